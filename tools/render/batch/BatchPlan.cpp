#include "batch/BatchPlan.h"

#include "batch/BatchFiles.h"
#include "batch/Manifest.h"
#include "batch/ParallelLimit.h"
#include "pipeline/PluginSettings.h"
#include "system/Failure.h"
#include "system/FileIdentity.h"

#include <algorithm>
#include <map>
#include <sched.h>
#include <set>

namespace skyfold::render
{
namespace
{

// What a folder is searched for; a file of another kind beside them is not a render.
const juce::StringArray audioExtensions{".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac"};

// The audio files below `folder`, as paths relative to it, in name order.
juce::StringArray audioFilesIn(const juce::File& folder)
{
    juce::StringArray found;
    for (const auto& entry : juce::RangedDirectoryIterator(
             folder, true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles,
             juce::File::FollowSymlinks::noCycles))
    {
        const auto& file = entry.getFile();
        if (audioExtensions.contains(file.getFileExtension(), true))
            found.add(file.getRelativePathFrom(folder));
    }
    found.sort(false);
    return found;
}

// The cores this process may run on: a scheduler's allocation (Slurm, a container) narrows
// them to fewer than the machine has.
int availableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 0)
        return CPU_COUNT(&cores);
    return juce::SystemStats::getNumCpus();
}

class Planner
{
public:
    explicit Planner(const Options& batchOptions) : options(batchOptions) {}

    void addManifest(const juce::File& manifest)
    {
        const auto base = manifest.getParentDirectory();
        for (const auto& line : readManifest(manifest))
        {
            const auto where = manifest.getFileName() + ":" + juce::String(line.number);
            if (line.fields.size() < 2)
                failUsage(where + ": a line needs an input and an output");
            add(where, [&] { return manifestLineRequest(options, line.fields, base); });
        }
    }

    void addListed(const juce::File& input, const juce::File& folder)
    {
        if (!input.isDirectory())
        {
            addFile(input, folder);
            return;
        }
        if (isSameOrInside(folder, input))
            failUsage("the output folder " + folder.getFullPathName() +
                      " is inside the input folder " + input.getFullPathName() +
                      " (its renders would be taken for inputs)");
        for (const auto& relative : audioFilesIn(input))
        {
            const auto file = input.getChildFile(relative);
            addFile(file, folder.getChildFile(relative).getParentDirectory());
        }
    }

    const std::vector<BatchJob>& allJobs() const { return jobs; }

    BatchPlan finish()
    {
        BatchPlan plan;
        const auto limit =
            limitParallel(options.batch.jobs > 0 ? options.batch.jobs : availableCores());
        plan.parallel = limit.jobs;
        plan.parallelNote = limit.note;
        plan.batchSize = jobs.size();
        for (const auto index :
             shardSlice(jobs.size(), options.batch.shardIndex, options.batch.shardCount))
            plan.jobs.push_back(jobs[index]);
        std::set<juce::String> folders;
        for (const auto& job : plan.jobs)
        {
            const auto folder = job.request.output(Output::bed).getParentDirectory();
            if (listedFolders.count(folder.getFullPathName()) > 0 &&
                folders.insert(folder.getFullPathName()).second)
                plan.folders.push_back(folder);
        }
        return plan;
    }

private:
    // The outputs' extension: FLAC's own, else a WAV's (an ADM file is a WAV).
    juce::String extension() const
    {
        return options.request.format == OutputFormat::flac ? ".flac" : ".wav";
    }

    void addFile(const juce::File& input, const juce::File& folder)
    {
        auto job = options.request;
        job.input = input;
        const auto stem = input.getFileNameWithoutExtension();
        job.output(Output::bed) = folder.getChildFile(
            stem + "." + juce::String(job.bed->name).removeCharacters(".") + extension());
        for (int s = 0; s < numStems; ++s)
            if (options.batch.stems)
                job.output(stemOutput(static_cast<Stem>(s))) = folder.getChildFile(
                    stem + "." + stemFormat(static_cast<Stem>(s)).name + extension());
        listedFolders.insert(folder.getFullPathName());
        // Every check a one-file render gets.
        add(input.getFullPathName(),
            [&]
            {
                checkRequest(job);
                return job;
            });
    }

    template <typename Parse> void add(const juce::String& where, Parse parse)
    {
        BatchJob job;
        job.where = where;
        try
        {
            job.request = parse();
        }
        catch (const Failure& failure)
        {
            failUsage(where + ": " + failure.what());
        }
        job.name = job.request.input.getFullPathName();
        jobs.push_back(std::move(job));
    }

    const Options& options;
    std::vector<BatchJob> jobs;
    std::set<juce::String> listedFolders; // made by the batch, below its -o
};

} // namespace

std::vector<size_t> shardSlice(size_t count, int shard, int shards)
{
    std::vector<size_t> slice;
    for (size_t i = (size_t)(shard - 1); i < count; i += (size_t)shards)
        slice.push_back(i);
    return slice;
}

void checkBatchSettings(const BatchPlan& plan)
{
    QuillmoorSkyfoldProcessor processor;
    for (const auto& job : plan.jobs)
    {
        try
        {
            applySettings(processor, job.request.settings);
        }
        catch (const Failure& failure)
        {
            throw Failure(failure.code, job.where + ": " + failure.what());
        }
    }
}

BatchPlan planBatch(const Options& options)
{
    const auto& batch = options.batch;
    const auto& folder = options.request.output(Output::bed); // in a batch, the output folder
    Planner planner(options);
    if (batch.manifest != juce::File())
    {
        if (!batch.inputs.empty())
            failUsage("give files and folders or a --manifest, not both");
        if (folder != juce::File())
            failUsage("-o does not go with --manifest: each line names its output");
        if (batch.stems)
            failUsage("--stems does not go with --manifest: name the stems on each line with "
                      "--direct, --ambience and --lfe");
        planner.addManifest(batch.manifest);
    }
    else
    {
        if (batch.inputs.empty())
            failUsage("no files or folders given to --batch (or --manifest LIST; see --help)");
        if (folder == juce::File())
            failUsage("no output folder given: -o FOLDER");
        if (folder.exists() && !folder.isDirectory())
            failUsage("-o names " + folder.getFullPathName() +
                      ", which is not a folder; in a batch -o is the output folder");
        for (const auto& input : batch.inputs)
            planner.addListed(input, folder);
    }
    std::vector<std::pair<juce::String, juce::File>> summaries;
    for (const auto& [option, summary] : {std::pair{"--summary-csv", batch.summaryCsv},
                                          std::pair{"--summary-json", batch.summaryJson}})
    {
        if (summary == juce::File())
            continue;
        if (!summary.getParentDirectory().isDirectory())
            failUsage("cannot write " + summary.getFullPathName() + " (" + option +
                      "): no such directory");
        summaries.emplace_back(option, summary);
    }
    checkBatchFiles(planner.allJobs(), batch.manifest, summaries);
    return planner.finish();
}

} // namespace skyfold::render
