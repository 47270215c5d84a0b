// skyfold-render: the command line over the renderer's library (Render.h). It parses the
// options, renders one file (or, as a batch's worker, the request on standard input) or a
// batch, prints the QC report and turns a Failure into its message and exit code.

#include "Render.h"
#include "RenderRecord.h"
#include "batch/BatchPlan.h"
#include "batch/BatchRunner.h"
#include "batch/BatchSummary.h"
#include "cli/CommandLine.h"
#include "output/OutputTransaction.h"
#include "output/PendingFile.h"
#include "pipeline/PluginSettings.h"
#include "pipeline/Progress.h"
#include "system/Failure.h"
#include "system/StopSignals.h"
#include "system/ToolVersion.h"

#include "PluginProcessor.h"

#include <cstdio>
#include <map>
#include <optional>

namespace skyfold::render
{
namespace
{

// A request is a few hundred bytes; this is room for any a batch could make.
constexpr size_t maxRequestBytes = 1u << 20;

void print(const juce::String& text)
{
    std::fputs(text.toRawUTF8(), stdout);
}

// A batch's worker is given its request on standard input.
RenderRequest requestOnStandardInput()
{
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0;)
        if ((text += std::string(buffer, got)).size() > maxRequestBytes)
            failUsage("the request on standard input is too long");
    return requestFromJson(juce::String::fromUTF8(text.data(), (int)text.size()));
}

ExitCode renderOne(const Options& options)
{
    const auto request = options.worker ? requestOnStandardInput() : options.request;
    const auto style = options.worker  ? Progress::Style::lines
                       : options.quiet ? Progress::Style::none
                                       : Progress::Style::terminal;
    std::optional<Progress> progress;
    RenderCallbacks callbacks;
    callbacks.progress = [&](juce::int64 done, juce::int64 total, double rate)
    {
        if (!progress)
            progress.emplace(style, total, rate);
        progress->update(done);
    };
    callbacks.stop = [] { return stopRequested().load(); };
    if (request.ifChanged)
    {
        const auto check = checkRecord(request);
        if (options.worker)
            print("reason " + check.reason + "\n");
        if (check.current)
        {
            if (options.worker)
                print("skipped\nqc " + juce::JSON::toString(check.qc, true) + "\n");
            if (!options.quiet)
                print("skipped: " + check.reason + "\n");
            return ExitCode::ok;
        }
    }
    const auto report = render(request, callbacks);
    progress.reset();
    if (options.worker)
        print("qc " + report.json(true));
    if (!options.quiet)
        print(report.text());
    if (options.strict)
        if (const auto verdict = qcVerdict(juce::JSON::parse(report.json()));
            verdict.verdict == "check")
        {
            std::fprintf(stderr, "skyfold-render: the QC says check: %s\n",
                         verdict.notes.joinIntoString("; ").toRawUTF8());
            return ExitCode::toCheck;
        }
    return ExitCode::ok;
}

// Every file the batch writes: a run that was killed left temporary files beside them.
std::vector<juce::File> batchOutputs(const Options& options, const BatchPlan& plan)
{
    std::vector<juce::File> outputs;
    for (const auto& summary : {options.batch.summaryCsv, options.batch.summaryJson})
        if (summary != juce::File())
            outputs.push_back(summary);
    for (const auto& job : plan.jobs)
        for (const auto& output : filesWritten(job.request))
            outputs.push_back(output);
    return outputs;
}

ExitCode renderBatch(const Options& options)
{
    const auto plan = planBatch(options);
    for (const auto& folder : plan.folders)
        if (const auto made = folder.createDirectory(); made.failed())
            failFile("cannot make the folder " + folder.getFullPathName() + ": " +
                     made.getErrorMessage());

    if (!options.quiet && plan.parallelNote.isNotEmpty())
        std::fprintf(stderr, "skyfold-render: note: %s\n", plan.parallelNote.toRawUTF8());
    removeAbandonedTemporaries(batchOutputs(options, plan));

    const auto results = runBatch(plan, options.batch.force, options.quiet);
    writeSummaries(plan, results, options.batch.summaryCsv, options.batch.summaryJson);

    std::map<juce::String, int> verdicts;
    for (const auto& result : results)
        ++verdicts[verdictOf(result).verdict];
    if (!options.quiet)
        print(juce::String(plan.jobs.size()) + (plan.jobs.size() == 1 ? " file" : " files") +
              (plan.jobs.size() < plan.batchSize
                   ? " (shard " + juce::String(options.batch.shardIndex) + "/" +
                         juce::String(options.batch.shardCount) + " of " +
                         juce::String(plan.batchSize) + ")"
                   : juce::String()) +
              ": " + juce::String(verdicts["ok"] + verdicts["check"]) + " rendered (" +
              juce::String(verdicts["check"]) + " to check), " + juce::String(verdicts["skipped"]) +
              " skipped, " + juce::String(verdicts["failed"]) + " failed\n");
    if (stopSignal() != 0)
    {
        std::fprintf(stderr,
                     "skyfold-render: stopped by %s; the files not rendered were left as "
                     "they were\n",
                     signalName(stopSignal()).toRawUTF8());
        return static_cast<ExitCode>(exitCodeForStop(stopSignal()));
    }
    if (verdicts["failed"] > 0)
        return ExitCode::fileProblem;
    return options.strict && verdicts["check"] > 0 ? ExitCode::toCheck : ExitCode::ok;
}

ExitCode run(const juce::StringArray& args)
{
    const auto options = parseCommandLine(args);
    switch (options.action)
    {
        case Options::Action::help:
            print(usageText());
            return ExitCode::ok;
        case Options::Action::manualPage:
            print(manualPage());
            return ExitCode::ok;
        case Options::Action::bashCompletion:
            print(bashCompletion());
            return ExitCode::ok;
        case Options::Action::version:
            print(toolVersion() + "\n");
            return ExitCode::ok;
        case Options::Action::listParameters:
        {
            skyfold::plugin::QuillmoorSkyfoldProcessor processor;
            print(parameterListing(processor));
            return ExitCode::ok;
        }
        case Options::Action::listPresets:
        {
            skyfold::plugin::QuillmoorSkyfoldProcessor processor;
            print(presetListing(processor));
            return ExitCode::ok;
        }
        case Options::Action::mergeSummaries:
        {
            const auto merged = mergeSummaries(options.batch.inputs);
            OutputTransaction output;
            auto& file = output.add(options.request.output(Output::bed));
            file.check(file.stream().writeText(merged, false, false, nullptr));
            output.commit();
            return ExitCode::ok;
        }
        case Options::Action::render:
            break;
    }
    return options.batch.enabled ? renderBatch(options) : renderOne(options);
}

} // namespace
} // namespace skyfold::render

int main(int argc, char* argv[])
{
    using namespace skyfold::render;
    // Before anything opens a file that could take the number of a closed standard stream.
    openMissingStandardStreams();
    installStopSignals();
    // The processor's timers and deferred updates need a message manager on this thread.
    const juce::ScopedJuceInitialiser_GUI juceSystem;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    try
    {
        return static_cast<int>(run(args));
    }
    catch (const Failure& failure)
    {
        if (failure.code == ExitCode::interrupted && stopSignal() != 0)
        {
            std::fprintf(stderr, "skyfold-render: stopped by %s; no file was written\n",
                         signalName(stopSignal()).toRawUTF8());
            return exitCodeForStop(stopSignal());
        }
        std::fprintf(stderr, "skyfold-render: %s\n", failure.what());
        return static_cast<int>(failure.code);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "skyfold-render: %s\n", error.what());
        return static_cast<int>(ExitCode::fileProblem);
    }
}
