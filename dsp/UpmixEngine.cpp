#include "UpmixEngine.h"

#include "FrameTranspose.h"

#include <algorithm>
#include <cmath>

namespace skyfold::dsp
{

namespace
{
template <typename Filter>
void prepareLinkwitzRiley(Filter& f, double rate, double cutoff, int order)
{
    f.setSampleRate(rate);
    f.setLinkwitzRiley(cutoff, order);
}

// Corner of the rear and height high cuts; 19999 Hz or more parks it where the filter is off.
double highCutCorner(float setting, double rate)
{
    return setting >= 19999.0f ? 0.45 * rate : setting;
}

constexpr double kPhaseLockFactor = 0.35;
constexpr float kPhaseLockReductionDb = -9.11863899230957f; // 20 log10(0.35)
} // namespace

template <typename Fn> void UpmixEngine::forEachFilter(Fn&& fn)
{
    auto all = [&](auto& filters)
    {
        for (auto& f : filters)
            fn(f);
    };
    for (ButterworthPair* f : {&lfeLowpass, &bassSplitHighpass, &rearHighCut, &anchorLfeLowpass,
                               &heightAirHighpass, &bassMeterFront, &bassMeterSource})
        fn(*f);
    all(verticalHighpass);
    all(heightHighCut);
    all(hfCoherentLowpass);
    all(anchorMonoFilters);
    all(midCoreFilters);
    all(bandDepthHighpass);
    all(bandDepthLowpass);
    all(binauralCompEq);
    fn(guardHighpass);
    fn(bassMeterLfe);
}

void UpmixEngine::setEditorMeasures(bool on) noexcept
{
    // Bass meters that sat idle would start from whatever they last heard.
    if (on && !editorMeasures)
    {
        bassMeterFront.reset();
        bassMeterSource.reset();
        bassMeterLfe.reset();
    }
    editorMeasures = on;
}

void UpmixEngine::prepare(double newSampleRate, const EngineSettings& newSettings)
{
    settings = newSettings;
    sampleRate = validSampleRate(newSampleRate);
    const double fs = sampleRate;

    for (ButterworthPair* f : {&lfeLowpass, &bassSplitHighpass})
        prepareLinkwitzRiley(*f, fs, f->getCutoff(), f->getOrder());
    for (ButterworthPair& f : verticalHighpass)
        f.prepare(fs, 110.0, 24);
    rearHighCut.prepare(fs);
    for (ButterworthPair& f : heightHighCut)
        f.prepare(fs);
    lfePhase.prepare(fs);
    transient.prepare(fs);
    bedMonitor.prepare(fs);
    sourceMonitor.prepare(fs);
    decorrelators.prepare(fs, 0.0);
    frontPunch.prepare(fs);
    bassMeterFront.prepare(fs, 80.0, 24);
    bassMeterSource.prepare(fs, 80.0, 24);
    bassMeterLfe.prepare(fs, 80.0, 24);
    for (ButterworthPair& f : hfCoherentLowpass)
        f.prepare(fs, 5000.0, 24);
    for (PeakingPair& eq : binauralCompEq)
    {
        eq.prepare(fs);
        eq.setPeak(7750.0, 1.9, 0.0);
    }
    anchorCrossover.prepare(fs);
    anchorCrossover.setCutoff(200.0);
    for (ButterworthPair& f : anchorMonoFilters)
        prepareLinkwitzRiley(f, fs, 80.0, 24);
    prepareLinkwitzRiley(anchorLfeLowpass, fs, 80.0, 24);
    midCoreFilters[0].prepare(fs, 250.0, 12);
    midCoreFilters[1].prepare(fs, 2500.0, 12);
    guardHighpass.setSampleRate(fs);
    guardHighpass.design(std::min(4000.0, 0.5 * 0.95 * fs), Butterworth::kLinkwitzRileyDamping);
    guardHighpass.reset();
    heightAirHighpass.prepare(fs, 3000.0, 12);
    for (ButterworthPair& f : bandDepthHighpass)
        f.prepare(fs, 300.0, 12);
    for (ButterworthPair& f : bandDepthLowpass)
        f.prepare(fs, 2000.0, 12);
    punchTransient.prepare(fs);
    smoothers.setTimes(fs);

    prepared = true;
    updateBlockParameters();
    reset();
}

void UpmixEngine::setSettings(const EngineSettings& newSettings) noexcept
{
    settings = newSettings;
    updateBlockParameters();
}

void UpmixEngine::updateBlockParameters() noexcept
{
    const EngineSettings& s = settings;
    const double fs = sampleRate;

    // Phase lock thins the side content while the fold's correlation estimate is poor.
    const bool engaged = s.phaseLock && frame.foldCorrelation < 0.4f;
    const double lockFactor = engaged ? kPhaseLockFactor : 1.0;
    frame.phaseLockEngaged = engaged;
    frame.phaseLockReductionDb = engaged ? kPhaseLockReductionDb : 0.0f;

    const double lfeCorner = std::clamp(double(s.lfeLpf), 30.0, 240.0);
    const int lfeOrder = s.lfeSlope == LfeSlope::db12 ? 12 : 24;
    lfeLowpass.setLinkwitzRiley(lfeCorner, lfeOrder);
    bassSplitHighpass.setLinkwitzRiley(lfeCorner, lfeOrder);

    rearHighCut.setSecondOrder(highCutCorner(s.rearHighCut, fs));
    for (ButterworthPair& f : heightHighCut)
        f.setSecondOrder(highCutCorner(s.heightHighCut, fs));

    lfePhase.setTarget(lfeCorner, s.lfePhase);

    decorrelators.setGain(
        std::min(std::clamp(s.decorrelation * 0.01f, 0.0f, 1.0f) * 0.6f + 0.15f, 0.85f));

    smoothers.setTargets(s, lockFactor);

    const double anchorCorner =
        s.lowAnchor <= 0.5f || s.lowAnchor < 80.0f ? 200.0 : std::min(double(s.lowAnchor), 300.0);
    anchorCrossover.setCutoff(anchorCorner);
    for (ButterworthPair& f : anchorMonoFilters)
        f.setLinkwitzRiley(80.0, 24);
    anchorLfeLowpass.setLinkwitzRiley(lfeCorner, lfeOrder);

    for (PeakingPair& eq : binauralCompEq)
        eq.setPeak(7750.0, 1.9, s.binauralComp);

    const double hfCorner = std::clamp(double(s.hfCut), 3000.0, 8000.0);
    for (ButterworthPair& f : hfCoherentLowpass)
        f.retune(hfCorner);
}

void UpmixEngine::reset() noexcept
{
    forEachFilter([](auto& f) { f.reset(); });
    anchorCrossover.reset();
    lfePhase.reset();
    decorrelators.reset();
    bedMonitor.reset();
    sourceMonitor.reset();
    transient.reset();
    punchTransient.reset();
    frontPunch.reset();

    updateBlockParameters();
    smoothers.snapToTargets();
    lfePhase.setTarget(settings.lfeLpf, settings.lfePhase);
    guard.reset();
    widthAverage = 0.0f;
    clampCounts = {};
    resetFrame();
}

void UpmixEngine::resetFrame()
{
    // The fold level and correlation, and the phase-lock state drawn from them, outlive a reset.
    FieldFrame fresh;
    fresh.foldLevelDb = frame.foldLevelDb;
    fresh.foldCorrelation = frame.foldCorrelation;
    fresh.foldInRange = frame.foldInRange;
    fresh.phaseLockEngaged = frame.phaseLockEngaged;
    fresh.phaseLockReductionDb = frame.phaseLockReductionDb;
    frame = fresh;
    analysis = AnalysisState{};
}

const BedRouting& UpmixEngine::routeTo(int numBed) noexcept
{
    if (settings.bed != routedBed || numBed != routedWidth)
    {
        bedRouting = routeBed(settings.bed, numBed);
        routedBed = settings.bed;
        routedWidth = numBed;
    }
    return bedRouting;
}

BlockContext UpmixEngine::beginBlock(int numBed)
{
    const EngineSettings& s = settings;
    BlockContext block;
    // A stem leaves the bed only when its own output is there to take it.
    const bool complementary = s.stemMode == StemMode::complementaryObject;
    block.directToAux = complementary && s.excludeDirect && s.directBusActive;
    block.ambienceToAux = complementary && s.excludeAmbience && s.ambienceBusActive;
    block.lfeToAux = complementary && s.excludeLfe && s.lfeBusActive;
    block.guardAmount = std::clamp(s.binauralGuard * 0.01f, 0.0f, 1.0f);
    block.guardOn = block.guardAmount > 0.0001f;
    block.renderBinaural = block.guardOn || s.monitor == Monitor::binaural;
    smoothers[Smoother::guardGain].setTarget(guard.gainTarget(block.guardAmount));
    smoothers.beginBlock();
    guard.beginBlock(sampleRate);
    block.bedWidth = std::clamp(numBed, 0, int(bed::kChannels));
    block.routing = &routeTo(numBed);
    return block;
}

namespace
{
// A NaN or infinity from upstream would poison every filter, delay line and smoother until the
// next reset; read it as silence so the engine recovers as soon as the input is clean again.
float finiteOrZero(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}
} // namespace

void UpmixEngine::readSource(const float* const* in, int numIn, int start, int length)
{
    FloatPair* const source = chunk.source.data();
    const auto count = static_cast<std::size_t>(length);
    if (in == nullptr)
    {
        std::fill_n(source, count, FloatPair{0.0f, 0.0f});
        return;
    }
    // A mono input plays on both sides.
    const float* const left = in[0] + start;
    const float* const right = (numIn >= 2 ? in[1] : in[0]) + start;
    for (std::size_t i = 0; i < count; ++i)
        source[i] = {finiteOrZero(left[i]), finiteOrZero(right[i])};
}

void UpmixEngine::process(const float* const* in, int numIn, float* const* bed, int numBed,
                          float* const* direct, int numDirect, float* const* ambience,
                          int numAmbience, float* const* lfe, int numLfe, int numSamples) noexcept
{
    if (!prepared)
        return;
    updateBlockParameters();
    const BlockContext block = beginBlock(numBed);
    const EngineOutputs outputs{direct, numDirect, ambience, numAmbience, lfe, numLfe};
    const bool hasInput = in != nullptr && numIn >= 1;
    BlockMeters meters;
    const bool levelsMove = smoothers.moves(SmootherStage::afterDiffusion);
    FeedLevels levels = feedLevels();

    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int length = std::min(kChunk, numSamples - start);
        // The whole chunk is read before anything of it is written: the bed may share the
        // input's storage.
        readSource(hasInput ? in : nullptr, numIn, start, length);
        splitAnchorBands(length);
        for (int i = 0; i < length; ++i)
        {
            const auto at = static_cast<std::size_t>(i);
            PendingSample& p = chunk.pending[at];
            smoothers.step(SmootherStage::beforeDiffusion);
            p.punchPercent = smoothers.value(Smoother::microPunch);
            p.source = renderSource(chunk.source[at], chunk.anchorBands[at]);
            p.extraction = extract(p.source);
            p.diffusion = prepareDiffusion(p.extraction, p.punchPercent);
            queueDiffusion(p.diffusion, i);
        }
        diffuseChunk(length);
        for (int i = 0; i < length; ++i)
        {
            const PendingSample& p = chunk.pending[static_cast<std::size_t>(i)];
            smoothers.step(SmootherStage::afterDiffusion);
            const float guardGain = smoothers.next(Smoother::guardGain);
            if (levelsMove)
                levels = feedLevels();
            const AmbienceFeeds feeds = renderFeeds(p, i, guardGain, levels);
            BedSignals bedSignals = assembleBed(block, p.source, p.extraction, feeds, i, meters);
            renderOutput(block, p.source, bedSignals, p.punchPercent, outputs, start + i, i,
                         meters);
        }
        if (editorMeasures)
            meterBass(length, meters);
        if (bed != nullptr)
            transposeInto(chunk.bed.data(), length, bed, block.bedWidth, start);
    }

    analyseBlock(meters, numSamples, block.bedWidth, sampleRate, analysis, frame);
    if (block.guardOn && guard.windowOpen())
        closeGuardWindow(block);
    frame.guardGain = static_cast<float>(smoothers[Smoother::guardGain].getCurrent());
    frame.guardPulling = block.guardOn && guard.getMeasure() > 0.02f;
}

} // namespace skyfold::dsp
