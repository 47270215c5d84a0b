#include "batch/BatchPlan.h"

#include "RenderRecord.h"
#include "batch/BatchFiles.h"
#include "batch/Manifest.h"
#include "batch/ParallelLimit.h"
#include "pipeline/PluginSettings.h"
#include "system/Failure.h"
#include "system/FileIdentity.h"
#include "system/RegularFile.h"

#include <algorithm>
#include <map>
#include <sched.h>
#include <set>
#include <unistd.h>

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

// Empty when `folder` exists or (with `mayMake`) can be made, otherwise why not.
juce::String folderProblem(const juce::File& folder, bool mayMake)
{
    if (!mayMake && !folder.isDirectory())
        return "no such folder (and --no-mkdir)";
    auto existing = folder;
    while (!existing.exists() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();
    if (!existing.isDirectory())
        return existing.getFullPathName() + " is not a folder";
    if (access(existing.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "the folder " + existing.getFullPathName() + " is not writable";
    return {};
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
            if (line.error.isNotEmpty())
                problem(where, line.error);
            else if (line.fields.size() < 2)
                problem(where, "a line needs an input and an output");
            else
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
        {
            problem({}, "the output folder " + folder.getFullPathName() +
                            " is inside the input folder " + input.getFullPathName() +
                            " (its renders would be taken for inputs)");
            return;
        }
        for (const auto& relative : audioFilesIn(input))
        {
            const auto file = input.getChildFile(relative);
            addFile(file, folder.getChildFile(relative).getParentDirectory());
        }
    }

    // A summary goes into a folder that is there.
    void checkSummaryFolder(const juce::File& summary, const juce::String& option)
    {
        if (summary != juce::File() && !summary.getParentDirectory().isDirectory())
            problem({}, "cannot write " + summary.getFullPathName() + " (" + option +
                            "): no such directory");
    }

    void problem(const juce::String& where, const juce::String& message)
    {
        problems.add(where.isEmpty() ? message : where + ": " + message);
    }

    const std::vector<BatchJob>& allJobs() const { return jobs; }

    BatchPlan finish()
    {
        if (!problems.isEmpty())
            failUsage(juce::String(problems.size()) +
                      (problems.size() == 1 ? " problem" : " problems") +
                      " found before rendering; nothing was rendered:\n  " +
                      problems.joinIntoString("\n  "));
        BatchPlan plan;
        const auto limit =
            limitParallel(options.batch.jobs > 0 ? options.batch.jobs : availableCores());
        plan.parallel = limit.jobs;
        plan.parallelNote = limit.note;
        plan.shardIndex = options.batch.shardIndex;
        plan.shardCount = options.batch.shardCount;
        plan.batchSize = jobs.size();
        for (const auto index :
             shardSlice(jobs.size(), options.batch.shardIndex, options.batch.shardCount))
            plan.jobs.push_back(jobs[index]);
        std::set<juce::String> folders;
        for (const auto& job : plan.jobs)
            for (const auto& [output, file] : job.request.written())
                if (const auto folder = file.getParentDirectory();
                    folders.insert(folder.getFullPathName()).second)
                    plan.folders.push_back(folder);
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
            problem(where, failure.what());
            return;
        }
        // A job whose settings or input fail is kept, so the checks of what every job reads and
        // writes still see it.
        try
        {
            applySettings(processor, job.request.settings);
            // Opened and closed again: it exists, is a regular file and may be read.
            const RegularFile readable(job.request.input);
        }
        catch (const Failure& failure)
        {
            problem(where, failure.what());
        }
        // The batch keeps a record beside every bed, and renders only what it changes.
        if (!job.request.writes(Output::record))
            job.request.output(Output::record) = recordFileFor(job.request.output(Output::bed));
        job.request.ifChanged = !options.batch.force;
        job.name = job.request.input.getFullPathName();
        job.index = jobs.size();
        // One such problem a line: its bed and its record share a folder.
        for (const auto& [output, file] : job.request.written())
            if (const auto why = folderProblem(file.getParentDirectory(), !options.batch.noMkdir);
                why.isNotEmpty())
            {
                problem(where, "cannot write " + file.getFullPathName() + ": " + why);
                break;
            }
        jobs.push_back(std::move(job));
    }

    const Options& options;
    // Every job's settings are tried on it, so a mistyped preset or parameter on the last line
    // of a catalogue is found before the first file is rendered.
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    std::vector<BatchJob> jobs;
    juce::StringArray problems; // "where: what", in batch order
};

} // namespace

std::vector<size_t> shardSlice(size_t count, int shard, int shards)
{
    std::vector<size_t> slice;
    for (size_t i = (size_t)(shard - 1); i < count; i += (size_t)shards)
        slice.push_back(i);
    return slice;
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
        if (summary != juce::File())
        {
            planner.checkSummaryFolder(summary, option);
            summaries.emplace_back(option, summary);
        }
    // What every job reads and writes, by the files the paths name (links and other spellings
    // alike), listed with the other problems.
    try
    {
        checkBatchFiles(planner.allJobs(), batch.manifest, summaries);
    }
    catch (const Failure& failure)
    {
        planner.problem({}, failure.what());
    }
    return planner.finish();
}

} // namespace skyfold::render
