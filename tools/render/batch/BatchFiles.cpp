#include "batch/BatchFiles.h"

#include "system/Failure.h"
#include "system/FileIdentity.h"

#include <map>

namespace skyfold::render
{
namespace
{

constexpr size_t noJob = static_cast<size_t>(-1);

// One use of a file by the batch.
struct Use
{
    juce::String path;
    juce::String user; // "list.txt:3", "--summary-csv"
    juce::String what; // for a read: "the input of list.txt:3"
    size_t job = noJob;
    bool state = false; // a state a job reads
};

class Uses
{
public:
    void read(const juce::File& file, Use use)
    {
        if (file != juce::File())
            reads.emplace(fileIdentity(file), std::move(use));
    }

    void write(const juce::File& file, Use use)
    {
        if (file == juce::File())
            return;
        const auto identity = fileIdentity(file);
        if (const auto other = writes.find(identity); other != writes.end())
            failUsage(use.user + ": " + use.path + " is written by " + other->second.user +
                      " as well");
        writes.emplace(identity, std::move(use));
    }

    void checkNoWriteIsRead() const
    {
        for (const auto& [identity, writer] : writes)
        {
            const auto [from, to] = reads.equal_range(identity);
            for (auto reader = from; reader != to; ++reader)
                if (!(reader->second.state && reader->second.job == writer.job))
                    failUsage(writer.user + ": would overwrite " + writer.path + ", " +
                              reader->second.what);
        }
    }

private:
    std::multimap<std::string, Use> reads;
    std::map<std::string, Use> writes;
};

} // namespace

void checkBatchFiles(const std::vector<BatchJob>& jobs, const juce::File& manifest,
                     const std::vector<std::pair<juce::String, juce::File>>& summaries)
{
    Uses uses;
    uses.read(manifest, {manifest.getFullPathName(), {}, "the manifest", noJob, false});
    for (size_t j = 0; j < jobs.size(); ++j)
    {
        const auto& where = jobs[j].where;
        const auto& request = jobs[j].request;
        const auto& state = request.settings.state;
        uses.read(request.input, {jobs[j].name, where, "the input of " + where, j, false});
        uses.read(state,
                  {state.getFullPathName(), where, "the state " + where + " reads", j, true});
        for (const auto& [kind, output] : request.written())
            uses.write(output, {output.getFullPathName(), where, {}, j, false});
    }
    for (const auto& [option, summary] : summaries)
        uses.write(summary, {summary.getFullPathName(), option, {}, noJob, false});
    uses.checkNoWriteIsRead();
}

} // namespace skyfold::render
