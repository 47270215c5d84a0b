#include "CommandLine.h"
#include "DemoProgramme.h"
#include "Failure.h"
#include "InputFile.h"
#include "PendingFile.h"
#include "PluginSettings.h"
#include "Progress.h"
#include "QcReport.h"
#include "RenderLoop.h"
#include "WavOutput.h"

#include "EditorSnapshot.h"
#include "PluginProcessor.h"

#include <csignal>
#include <cstdio>
#include <numeric>

namespace skyfold::render
{
namespace
{

std::atomic<bool> stopRequested{false};

void requestStop(int)
{
    stopRequested.store(true);
}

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

    const auto programme = options.demo ? createDemoProgramme() : openInputFile(options.input);
    const double rate = programme->sampleRate;
    const auto sourceName =
        options.demo ? juce::String("demo programme") : options.input.getFileName();

    // Every output is opened before the render, so a bad path fails before any work is done.
    const BedFormat& bed = *options.bed;
    WavOutput bedOutput(options.bedOutput, rate, bed.channelMask(), bed.fileOrder(), options.bits);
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
        stemOutputs[(size_t)s] = std::make_unique<WavOutput>(target, rate, format.channelMask,
                                                             identityOrder(channels), options.bits);
        job.stems[(size_t)s] = true;
    }
    std::unique_ptr<PendingFile> stateOutput, jsonOutput;
    if (options.stateOutput != juce::File())
        stateOutput = std::make_unique<PendingFile>(options.stateOutput);
    if (options.jsonOutput != juce::File())
        jsonOutput = std::make_unique<PendingFile>(options.jsonOutput);

    const FoldSettings fold{plainParameterValue(processor, "compatibility", 0.0f) >= 0.5f,
                            plainParameterValue(processor, "downmixIncludeLfe", 0.0f) >= 0.5f};
    QcMeter meter(bed, rate, fold);
    double unitySumErrorDb = -240.0;
    juce::int64 done = 0;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    {
        Progress progress(!options.quiet, programme->lengthInSamples, rate);
        renderProgramme(
            processor, *programme, job,
            [&](const RenderedBlock& block)
            {
                bedOutput.write(block.bed, block.numSamples);
                for (size_t s = 0; s < numStems; ++s)
                    if (stemOutputs[s] != nullptr)
                        stemOutputs[s]->write(block.stems[s], block.numSamples);
                meter.add(block);
                unitySumErrorDb = std::max<double>(
                    unitySumErrorDb, processor.published.frame.read().unitySumErrorDb);
                progress.update(done += block.numSamples);
            },
            stopRequested);
    }
    const double renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    auto report = meter.finish(sourceName, renderSeconds);
    report.unitySumErrorDb = unitySumErrorDb;
    report.stemsRoutedOut =
        std::any_of(job.stems.begin(), job.stems.end(), [](bool s) { return s; }) &&
        plainParameterValue(processor, "stemMode", 0.0f) >= 0.5f;

    bedOutput.commit();
    for (auto& output : stemOutputs)
        if (output != nullptr)
            output->commit();
    if (stateOutput != nullptr)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        stateOutput->check(stateOutput->stream().write(blob.getData(), blob.getSize()));
        stateOutput->commit();
    }
    if (jsonOutput != nullptr)
    {
        jsonOutput->check(jsonOutput->stream().writeText(report.json(), false, false, nullptr));
        jsonOutput->commit();
    }
    if (options.snapshotOutput != juce::File() &&
        !writeEditorSnapshot(processor, options.snapshotDetail, options.snapshotOutput))
        failFile("cannot write the snapshot " + options.snapshotOutput.getFullPathName());
    if (!options.quiet)
        print(report.text());
    return ExitCode::ok;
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
    return render(options);
}

} // namespace
} // namespace skyfold::render

int main(int argc, char* argv[])
{
    using namespace skyfold::render;
    // The processor's timers and deferred updates need a message manager on this thread.
    const juce::ScopedJuceInitialiser_GUI juceSystem;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    try
    {
        return static_cast<int>(run(args));
    }
    catch (const Failure& failure)
    {
        std::fprintf(stderr, "skyfold-render: %s\n", failure.what());
        return static_cast<int>(failure.code);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "skyfold-render: %s\n", error.what());
        return static_cast<int>(ExitCode::fileProblem);
    }
}
