#include "batch/BatchPlan.h"
#include "batch/BatchRunner.h"
#include "batch/BatchSummary.h"
#include "cli/CommandLine.h"
#include "input/DemoProgramme.h"
#include "input/InputFile.h"
#include "output/OutputTransaction.h"
#include "output/WavOutput.h"
#include "pipeline/PluginSettings.h"
#include "pipeline/Progress.h"
#include "pipeline/RenderLoop.h"
#include "qc/FiniteOutput.h"
#include "qc/QcReport.h"
#include "system/Failure.h"
#include "system/StopSignals.h"

#include "EditorSnapshot.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

#include <cstdio>
#include <map>
#include <numeric>

namespace skyfold::render
{
namespace
{

void print(const juce::String& text)
{
    std::fputs(text.toRawUTF8(), stdout);
}

// Parameters, preset and state, in the order the help text promises.
void configure(QuillmoorSkyfoldProcessor& processor, const Options& options)
{
    if (options.stateInput != juce::File())
        restoreState(processor, options.stateInput);
    if (options.preset.isNotEmpty())
        applyPreset(processor, options.preset);
    for (const auto& [id, text] : options.settings)
        setParameterFromText(processor, id, text);
}

std::vector<int> identityOrder(int numChannels)
{
    std::vector<int> order((size_t)numChannels);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// The editor draws with the windowing system's fonts and displays, so a snapshot cannot be
// taken without one; say so before spending the render.
void checkSnapshotDisplay(const Options& options)
{
    if (options.snapshotOutput != juce::File() &&
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        failFile("--snapshot needs a display, and none was found (on a server, run under "
                 "xvfb-run)");
}

ExitCode render(const Options& options)
{
    checkSnapshotDisplay(options);
    QuillmoorSkyfoldProcessor processor;
    configure(processor, options);
    // Only a snapshot shows the editor's measures; without one they are not worked out.
    processor.setEditorMeasures(options.snapshotOutput != juce::File());

    auto input = options.demo ? InputFile{} : openInputFile(options.input, options.allowTruncated);
    const auto programme = options.demo ? createDemoProgramme() : std::move(input.reader);
    const double rate = programme->sampleRate;
    const auto sourceName =
        options.demo ? juce::String("demo programme") : options.input.getFileName();

    // Every output is opened before the render, so a bad path fails before any work is done.
    OutputTransaction outputs;
    const BedFormat& bed = *options.bed;
    WavOutput bedOutput(outputs.add(options.bedOutput), rate, bed.channelMask(), bed.fileOrder(),
                        options.bits);
    RenderJob job{bed};
    job.blockSize = options.blockSize;
    std::array<std::unique_ptr<WavOutput>, numStems> stemOutputs;
    for (int s = 0; s < numStems; ++s)
    {
        const auto& target = options.stemOutputs[(size_t)s];
        if (target == juce::File())
            continue;
        const auto& format = stemFormat(static_cast<Stem>(s));
        const int channels = juce::countNumberOfBits(format.channelMask);
        stemOutputs[(size_t)s] = std::make_unique<WavOutput>(
            outputs.add(target), rate, format.channelMask, identityOrder(channels), options.bits);
        job.stems[(size_t)s] = true;
    }
    auto pending = [&](const juce::File& target)
    { return target == juce::File() ? nullptr : &outputs.add(target); };
    PendingFile* const stateOutput = pending(options.stateOutput);
    PendingFile* const jsonOutput = pending(options.jsonOutput);
    PendingFile* const snapshotOutput = pending(options.snapshotOutput);

    const FoldSettings fold{plainParameterValue(processor, qmsk::pid::compatibility, 0.0f) >= 0.5f,
                            plainParameterValue(processor, qmsk::pid::downmixIncludeLfe, 0.0f) >=
                                0.5f};
    QcMeter meter(bed, rate, fold);
    double unitySumErrorDb = -240.0;
    juce::int64 done = 0, nonFiniteSamples = 0;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    {
        Progress progress(options.worker  ? Progress::Style::lines
                          : options.quiet ? Progress::Style::none
                                          : Progress::Style::terminal,
                          programme->lengthInSamples, rate);
        // Two threads beside the processor's keep up with it, so a render takes no longer
        // than its processor; a thread more would only add wake-ups and cache traffic, which
        // a batch on every core pays for. The peaks come before the write: they are its guard.
        std::vector<BlockStage> stages{[&](const RenderedBlock& block)
                                       {
                                           meter.addSource(block);
                                           meter.addFold(block);
                                       },
                                       [&](const RenderedBlock& block)
                                       {
                                           meter.addPeaks(block);
                                           requireFiniteOutput(meter);
                                           bedOutput.write(block.bed, block.numSamples);
                                           for (size_t s = 0; s < numStems; ++s)
                                               if (stemOutputs[s] != nullptr)
                                                   stemOutputs[s]->write(block.stems[s],
                                                                         block.numSamples);
                                       }};
        nonFiniteSamples = renderProgramme(
            processor, *programme, job, std::move(stages),
            [&](int numSamples)
            {
                unitySumErrorDb = std::max<double>(
                    unitySumErrorDb, processor.published.frame.read().unitySumErrorDb);
                progress.update(done += numSamples);
            },
            stopRequested());
    }
    const double renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    auto report = meter.finish(sourceName, renderSeconds);
    report.unitySumErrorDb = unitySumErrorDb;
    report.warnings = input.warnings;
    if (nonFiniteSamples > 0)
        report.warnings.add("source samples that are not finite numbers, played as silence: " +
                            juce::String(nonFiniteSamples));
    report.stemsRoutedOut =
        std::any_of(job.stems.begin(), job.stems.end(), [](bool s) { return s; }) &&
        plainParameterValue(processor, qmsk::pid::stemMode, 0.0f) >= 0.5f;

    bedOutput.finish();
    for (auto& output : stemOutputs)
        if (output != nullptr)
            output->finish();
    if (stateOutput != nullptr)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        stateOutput->check(stateOutput->stream().write(blob.getData(), blob.getSize()));
    }
    if (jsonOutput != nullptr)
        jsonOutput->check(jsonOutput->stream().writeText(report.json(), false, false, nullptr));
    if (snapshotOutput != nullptr)
        snapshotOutput->check(juce::PNGImageFormat().writeImageToStream(
            snapshotEditor(processor, options.snapshotDetail), snapshotOutput->stream()));
    if (stopRequested().load())
        throw Failure(ExitCode::interrupted, "interrupted; no file was written");
    outputs.commit();
    if (options.worker)
        print("qc " + report.json(true));
    if (!options.quiet)
        print(report.text());
    return ExitCode::ok;
}

// Writes the batch's summaries, each complete or not at all.
void writeSummaries(const Options& options, const BatchPlan& plan,
                    const std::vector<BatchResult>& results)
{
    OutputTransaction outputs;
    const std::pair<juce::File, juce::String> summaries[] = {
        {options.batch.summaryCsv, summaryCsv(plan, results)},
        {options.batch.summaryJson, summaryJson(plan, results)}};
    for (const auto& [target, text] : summaries)
        if (target != juce::File())
        {
            auto& file = outputs.add(target);
            file.check(file.stream().writeText(text, false, false, nullptr));
        }
    outputs.commit();
}

// Every file's settings are tried on a processor first, so a mistyped preset or parameter on
// the last line of a catalogue is found before the first file is rendered.
void checkBatchSettings(const BatchPlan& plan)
{
    QuillmoorSkyfoldProcessor processor;
    for (const auto& job : plan.jobs)
    {
        try
        {
            configure(processor, job.options);
        }
        catch (const Failure& failure)
        {
            throw Failure(failure.code, job.where + ": " + failure.what());
        }
    }
}

ExitCode renderBatch(const Options& options)
{
    const auto plan = planBatch(options);
    checkBatchSettings(plan);
    for (const auto& folder : plan.folders)
        if (const auto made = folder.createDirectory(); made.failed())
            failFile("cannot make the folder " + folder.getFullPathName() + ": " +
                     made.getErrorMessage());

    const auto results = runBatch(plan, options.batch.force, options.quiet);
    writeSummaries(options, plan, results);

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
    return verdicts["failed"] > 0 ? ExitCode::fileProblem : ExitCode::ok;
}

ExitCode run(const juce::StringArray& args)
{
    const auto options = parseCommandLine(args);
    switch (options.action)
    {
        case Options::Action::help:
            print(usageText());
            return ExitCode::ok;
        case Options::Action::version:
            print(juce::String("skyfold-render ") + SKYFOLD_VERSION + "\n");
            return ExitCode::ok;
        case Options::Action::listParameters:
        {
            QuillmoorSkyfoldProcessor processor;
            print(parameterListing(processor));
            return ExitCode::ok;
        }
        case Options::Action::listPresets:
        {
            QuillmoorSkyfoldProcessor processor;
            print(presetListing(processor));
            return ExitCode::ok;
        }
        case Options::Action::render:
            break;
    }
    return options.batch.enabled ? renderBatch(options) : render(options);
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
