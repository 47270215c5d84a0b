#include "Render.h"

#include "RenderRecord.h"

#include "input/DemoProgramme.h"
#include "input/InputFile.h"
#include "input/ProgrammeMetadata.h"
#include "output/Delivery.h"
#include "output/OutputTransaction.h"
#include "pipeline/PluginSettings.h"
#include "pipeline/RenderLoop.h"
#include "pipeline/TrimSearch.h"
#include "qc/ClampCounts.h"
#include "qc/FiniteOutput.h"
#include "system/Failure.h"

#include "EditorSnapshot.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>

// Where each part of a render runs:
//   the caller's thread   the processor, block by block (renderProgramme), then the outputs'
//                         last bytes and the commit;
//   the reader's thread   decodes the input a couple of chunks ahead (ReadAhead);
//   stage thread 1        the source's and the fold's meters (measureStage);
//   stage thread 2        every output's peaks, the guard on them, then the writes (writeStage);
//   stage thread 3        the true peak of each bed channel (bedTruePeakStage);
//   stage thread 4        the true peak of each stem channel and the bed's loudness
//                         (loudnessStage).
// Each stage thread keeps up with the processor, so a render takes no longer than its
// processor; the per-channel true peaks and the bed's loudness would not keep up on one.

namespace skyfold::render
{
namespace
{

// The editor draws with the windowing system's fonts and displays, so a snapshot cannot be
// taken without one; say so before spending the render.
void checkSnapshotDisplay(const RenderRequest& request)
{
    if (request.writes(Output::snapshot) &&
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        failFile("--snapshot needs a display, and none was found (on a server, run under "
                 "xvfb-run)");
}

// Every output of the render, opened in one transaction.
class RenderFiles
{
public:
    RenderFiles(const RenderRequest& request, double rate, const ProgrammeMetadata& metadata,
                RenderDescription description)
    {
        std::array<std::vector<juce::File>, numOutputs> targets;
        for (const auto& [output, target] : request.written())
            targets[(size_t)output].push_back(target);
        for (int o = 0; o < numOutputs; ++o)
        {
            const auto output = static_cast<Output>(o);
            if (targets[(size_t)o].empty())
                continue;
            if (!outputKind(output).audio)
            {
                others[(size_t)o] = &transaction.add(targets[(size_t)o].front());
                continue;
            }
            const auto signal = request.signal(output);
            description.output = signal.description;
            audio[(size_t)o] = std::make_unique<DeliveredOutput>(transaction, targets[(size_t)o],
                                                                 signal, request.delivery(output),
                                                                 rate, metadata, description);
        }
    }

    void write(const RenderedBlock& block)
    {
        audio[(size_t)Output::bed]->write(block.bed, block.numSamples);
        for (int s = 0; s < numStems; ++s)
            if (auto& stem = audio[(size_t)stemOutput(static_cast<Stem>(s))])
                stem->write(block.stems[(size_t)s], block.numSamples);
    }

    void finishAudio()
    {
        for (auto& output : audio)
            if (output != nullptr)
                output->finish();
    }

    // The file for a non-audio output, or nullptr when it is not written.
    PendingFile* file(Output output) const { return others[(size_t)output]; }

    void commit() { transaction.commit(); }

private:
    OutputTransaction transaction;
    std::array<std::unique_ptr<DeliveredOutput>, numOutputs> audio;
    std::array<PendingFile*, numOutputs> others{};
};

// Stage thread 1.
BlockStage measureStage(QcMeter& meter)
{
    return [&meter](const RenderedBlock& block)
    {
        meter.addSource(block);
        meter.addFold(block);
    };
}

// Stage thread 3.
BlockStage bedTruePeakStage(QcMeter& meter)
{
    return [&meter](const RenderedBlock& block) { meter.addBedTruePeaks(block); };
}

// Stage thread 4.
BlockStage loudnessStage(QcMeter& meter)
{
    return [&meter](const RenderedBlock& block) { meter.addBedLoudness(block); };
}

// Stage thread 2: the peaks come before the write, as its guard.
BlockStage writeStage(QcMeter& meter, RenderFiles& files)
{
    return [&meter, &files](const RenderedBlock& block)
    {
        meter.addPeaks(block);
        requireFiniteOutput(meter);
        files.write(block);
    };
}

bool isOn(juce::AudioProcessor& processor, const juce::String& id)
{
    return plainParameterValue(processor, id, 0.0f) >= 0.5f;
}

void writeText(PendingFile* file, const juce::String& text)
{
    if (file != nullptr)
        file->check(file->stream().writeText(text, false, false, nullptr));
}

} // namespace

namespace
{

// One run of the processor over the whole programme at a trim: its audio written to files not
// yet committed, its QC measured.
struct Pass
{
    std::unique_ptr<skyfold::plugin::QuillmoorSkyfoldProcessor> processor;
    std::unique_ptr<RenderFiles> files;
    QcReport report;
    juce::String inputHash; // of the input's audio, for the record
};

Pass renderPass(const RenderRequest& request, double trimDb, const RenderCallbacks& callbacks)
{
    Pass pass;
    pass.processor = std::make_unique<skyfold::plugin::QuillmoorSkyfoldProcessor>();
    auto& processor = *pass.processor;
    applySettings(processor, request.settings);
    // Only a snapshot shows the editor's measures; without one they are not worked out.
    processor.setEditorMeasures(request.writes(Output::snapshot));

    auto input = request.demo ? InputFile{} : openInputFile(request.input, request.allowTruncated);
    const auto programme = request.demo ? createDemoProgramme() : std::move(input.reader);
    const double rate = programme->sampleRate;
    const auto sourceName =
        request.demo ? juce::String("demo programme") : request.input.getFileName();

    // A Broadcast WAV's chunks say what the programme is; every output keeps them.
    const auto metadata =
        request.demo ? ProgrammeMetadata{} : readProgrammeMetadata(RegularFile(request.input));
    // Every output is opened before the render, so a bad path fails before any work is done.
    pass.files = std::make_unique<RenderFiles>(
        request, rate, metadata,
        RenderDescription{juce::String("Quillmoor Skyfold ") + SKYFOLD_VERSION,
                          {},
                          rate,
                          request.bits,
                          request.settings.preset,
                          changedParameters(processor)});
    // Taken before the render, which reads the input again from the page cache.
    pass.inputHash = request.writes(Output::record) ? inputAudioHash(request) : juce::String();
    RenderJob job{*request.bed};
    job.blockSize = request.blockSize;
    job.bits = request.bits;
    job.dither = request.dither;
    job.trimGain = static_cast<float>(juce::Decibels::decibelsToGain(trimDb, -1000.0));
    for (int s = 0; s < numStems; ++s)
        job.stems[(size_t)s] = request.writes(stemOutput(static_cast<Stem>(s)));

    const FoldSettings fold{isOn(processor, skyfold::dsp::pid::compatibility),
                            isOn(processor, skyfold::dsp::pid::downmixIncludeLfe)};
    QcMeter meter(*request.bed, rate, fold, (int)programme->numChannels,
                  WordLength::fullScale(request.bits));
    double unitySumErrorDb = -240.0;
    skyfold::dsp::UpmixEngine::ClampCounts clampCounts{};
    juce::int64 done = 0;
    const auto stop = [&callbacks] { return callbacks.stop && callbacks.stop(); };
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    const auto nonFiniteSamples = renderProgramme(
        processor, *programme, job,
        {measureStage(meter), writeStage(meter, *pass.files), bedTruePeakStage(meter),
         loudnessStage(meter)},
        [&](int numSamples)
        {
            unitySumErrorDb =
                std::max<double>(unitySumErrorDb, processor.published.frame.read().unitySumErrorDb);
            clampCounts = processor.getEngine().clampedSamples();
            done += numSamples;
            if (callbacks.progress)
                callbacks.progress(done, programme->lengthInSamples, rate);
        },
        stop);
    const double renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    auto& report = pass.report;
    report = meter.finish(sourceName, renderSeconds, request.order);
    report.trimDb = trimDb;
    report.sourceFormat = {request.demo ? juce::String("demo") : input.format, rate,
                           (int)programme->bitsPerSample, (int)programme->numChannels};
    report.outputFormat = {formatName(request.delivery(Output::bed).format),
                           request.order,
                           request.split,
                           request.bits,
                           request.bed->channelMask(),
                           request.bed->numChannels()};
    report.changedSettings = changedParameters(processor);
    report.unitySumErrorDb = unitySumErrorDb;
    report.clamped = clampedChannels(clampCounts, job.stems);
    report.warnings = input.warnings;
    report.warnings.addArray(metadata.warnings);
    if (nonFiniteSamples > 0)
        report.warnings.add("source samples that are not finite numbers, played as silence: " +
                            juce::String(nonFiniteSamples));
    report.stemsRoutedOut =
        std::any_of(job.stems.begin(), job.stems.end(), [](bool s) { return s; }) &&
        isOn(processor, skyfold::dsp::pid::stemMode);
    return pass;
}

PassLevels levelsOf(const QcReport& report, bool ofFold)
{
    PassLevels levels;
    levels.trimDb = report.trimDb;
    levels.widestTruePeakDb = -std::numeric_limits<double>::infinity();
    for (const auto& peak : report.peaks)
        levels.widestTruePeakDb = std::max(levels.widestTruePeakDb, peak.truePeakDb);
    for (const auto& channel : report.clamped)
        levels.clamped += channel.count;
    levels.loudnessLufs = ofFold ? report.foldLufs : report.bedLufs;
    return levels;
}

bool fitsUnder(const PassLevels& levels, double ceilingDb)
{
    return levels.clamped == 0 && levels.widestTruePeakDb < ceilingDb;
}

// The most renders a search for the trim makes; each one is measured again.
constexpr int maxPasses = 8;

// A loudness this close to its target reads as the target in the QC.
constexpr double loudnessToleranceDb = 0.05;

// Renders again at the trims nextTrim() asks for until one meets the goal; the pass kept is the
// last one under the ceiling (or the last one, when none is). A loudness target the ceiling
// stops short, or a search that ends without meeting its goal, is a warning in the QC.
Pass searchTrim(const RenderRequest& request, Pass pass, const RenderCallbacks& callbacks)
{
    const double ceilingDb = request.headroomCeilingDb.value_or(defaultCeilingDb);
    TrimGoal goal;
    // The frame before the output gain stays under the ceiling too, so the clamp never acts.
    const double outputGainDb =
        plainParameterValue(*pass.processor, skyfold::dsp::pid::outputGain, 0.0f);
    goal.ceilingDb = ceilingDb + std::min(0.0, outputGainDb);
    goal.loudnessLufs = request.loudnessLufs;
    goal.startDb = request.trimDb;

    int passes = 1;
    std::optional<Pass> kept;
    for (;;)
    {
        const auto levels = levelsOf(pass.report, request.loudnessOfFold);
        const auto next = nextTrim(levels, goal);
        if (fitsUnder(levels, goal.ceilingDb))
            kept = std::move(pass);
        if (!next || passes == maxPasses)
        {
            if (!kept)
                kept = std::move(pass);
            break;
        }
        pass = renderPass(request, *next, callbacks);
        ++passes;
    }
    auto& report = kept->report;
    report.headroomCeilingDb = ceilingDb;
    report.loudnessTargetLufs = request.loudnessLufs;
    report.loudnessOf = request.loudnessOfFold ? "fold" : "bed";
    report.levelPasses = passes;
    const auto levels = levelsOf(report, request.loudnessOfFold);
    if (!fitsUnder(levels, goal.ceilingDb))
        report.warnings.add("no trim found under the true-peak ceiling in " + juce::String(passes) +
                            " renders");
    if (request.loudnessLufs &&
        std::abs(levels.loudnessLufs - *request.loudnessLufs) >= loudnessToleranceDb)
    {
        const bool stopped = levels.trimDb + *request.loudnessLufs - levels.loudnessLufs >
                             ceilingTrim(levels, goal) - loudnessToleranceDb;
        report.warnings.add("the " + report.loudnessOf + " reaches " +
                            juce::String(levels.loudnessLufs, 1) + " LUFS, not the target of " +
                            juce::String(*request.loudnessLufs, 1) +
                            (stopped ? " LUFS: the true-peak ceiling of " +
                                           juce::String(ceilingDb, 1) + " dBTP stops it short"
                                     : " LUFS in " + juce::String(passes) + " renders"));
    }
    return std::move(*kept);
}

} // namespace

QcReport render(const RenderRequest& request, const RenderCallbacks& callbacks)
{
    checkRequest(request);
    checkSnapshotDisplay(request);
    auto pass = renderPass(request, request.trimDb, callbacks);
    if (request.headroomCeilingDb || request.loudnessLufs)
        pass = searchTrim(request, std::move(pass), callbacks);

    auto& processor = *pass.processor;
    auto& files = *pass.files;
    const auto& report = pass.report;
    const auto stop = [&callbacks] { return callbacks.stop && callbacks.stop(); };
    files.finishAudio();
    if (auto* state = files.file(Output::savedState))
    {
        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        state->check(state->stream().write(blob.getData(), blob.getSize()));
    }
    writeText(files.file(Output::qcJson), report.json());
    if (request.writes(Output::record))
        writeText(files.file(Output::record), recordJson(request, pass.inputHash, report));
    if (auto* snapshot = files.file(Output::snapshot))
        snapshot->check(juce::PNGImageFormat().writeImageToStream(
            skyfold::plugin::snapshotEditor(processor, request.snapshotDetail),
            snapshot->stream()));
    if (stop())
        throw Failure(ExitCode::interrupted, "interrupted; no file was written");
    files.commit();
    return report;
}

} // namespace skyfold::render
