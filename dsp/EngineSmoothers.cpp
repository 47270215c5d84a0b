#include "EngineSmoothers.h"
#include "InverseSqrt2.h"

#include <algorithm>

namespace skyfold::dsp
{

namespace
{
constexpr double percent(float value)
{
    return value * 0.01;
}
constexpr double flag(bool on)
{
    return on ? 1.0 : 0.0;
}

// Centre gains of "Music", "Discrete" and "Composite": the float 1/sqrt(2) and half of it.
constexpr double centreGainFor(CenterMode centerMode)
{
    if (centerMode == CenterMode::discrete)
        return double(kInvSqrt2f);
    if (centerMode == CenterMode::composite)
        return 0.5 * double(kInvSqrt2f);
    return 0.0;
}

constexpr bool anchorOn(const EngineSettings& s)
{
    return s.lowAnchor > 0.5f;
}

using S = const EngineSettings&;
constexpr SmootherStage kBefore = SmootherStage::beforeDiffusion;
constexpr SmootherStage kAfter = SmootherStage::afterDiffusion;
constexpr SmootherShape kLevel = SmootherShape::level;
// Read only as a share 0 ... 1.
constexpr SmootherShape kUnit = SmootherShape::unit;
// Glides in decibels, read as the gain.
constexpr SmootherShape kGain = SmootherShape::decibelGain;

struct SmootherRow
{
    Smoother id;
    SmootherStage stage;
    double seconds;
    SmootherShape shape;
    // Block target from the settings; null for the two smoothers the signal graph steers itself.
    double (*target)(const EngineSettings& settings, double lockFactor);
};

constexpr std::array<SmootherRow, kSmootherCount> kSmootherTable = {{
    {Smoother::separation, kBefore, 0.020, kLevel,
     [](S s, double) { return percent(s.separation); }},
    {Smoother::transientSens, kBefore, 0.030, kLevel,
     [](S s, double) { return percent(s.transientSens); }},
    {Smoother::ambienceLevel, kBefore, 0.020, kLevel,
     [](S s, double) { return percent(s.ambienceLevel); }},
    {Smoother::surroundLevel, kAfter, 0.020, kLevel,
     [](S s, double lock) { return percent(s.surroundLevel) * lock; }},
    {Smoother::rearLevel, kAfter, 0.020, kLevel, [](S s, double) { return percent(s.rearLevel); }},
    {Smoother::offPhase, kAfter, 0.030, kLevel,
     [](S s, double lock) { return percent(s.offPhase) * lock; }},
    {Smoother::onPhase, kBefore, 0.030, kLevel, [](S s, double) { return percent(s.onPhase); }},
    {Smoother::directWidth, kBefore, 0.030, kLevel,
     [](S s, double lock) { return percent(s.directWidth) * lock; }},
    {Smoother::heightRear, kAfter, 0.030, kLevel,
     [](S s, double) { return percent(s.heightRear); }},
    {Smoother::lfeSend, kBefore, 0.010, kLevel,
     [](S s, double) { return flag(s.lfeMode != LfeMode::off); }},
    {Smoother::bassSplit, kBefore, 0.010, kLevel,
     [](S s, double) { return flag(s.lfeMode == LfeMode::bassSplit); }},
    {Smoother::lfeGain, kBefore, 0.020, kGain, [](S s, double) { return double(s.lfeGain); }},
    {Smoother::exactFold, kAfter, 0.030, kUnit,
     [](S s, double) { return flag(s.compatibility == Compatibility::exact); }},
    {Smoother::dropVox, kBefore, 0.020, kLevel, [](S s, double) { return flag(s.dropVox); }},
    {Smoother::verticalLfeExclude, kBefore, 0.020, kLevel,
     [](S s, double) { return flag(s.verticalLfeExclude); }},
    {Smoother::outputGain, kAfter, 0.020, kGain, [](S s, double) { return double(s.outputGain); }},
    {Smoother::unmuted, kAfter, 0.010, kLevel, [](S s, double) { return flag(!s.kill); }},
    {Smoother::centreGain, kBefore, 0.030, kLevel,
     [](S s, double) { return centreGainFor(s.centerMode); }},
    {Smoother::auxDirectTrim, kAfter, 0.020, kGain,
     [](S s, double) { return double(s.auxDirectTrim); }},
    {Smoother::auxAmbienceTrim, kAfter, 0.020, kGain,
     [](S s, double) { return double(s.auxAmbienceTrim); }},
    {Smoother::auxLfeTrim, kAfter, 0.020, kGain, [](S s, double) { return double(s.auxLfeTrim); }},
    {Smoother::effectiveSeparation, SmootherStage::selfSteered, 0.005, kLevel, nullptr},
    {Smoother::microPunch, kBefore, 0.020, kLevel,
     [](S s, double) { return double(s.microPunch); }},
    {Smoother::hfCoherent, kAfter, 0.020, kLevel, [](S s, double) { return flag(s.hfCoherent); }},
    {Smoother::midProtect, kBefore, 0.020, kUnit,
     [](S s, double) { return std::clamp(percent(s.midProtect), 0.0, 1.0); }},
    {Smoother::lowAnchorOn, kBefore, 0.020, kUnit, [](S s, double) { return flag(anchorOn(s)); }},
    {Smoother::decoPrecision, kBefore, 0.030, kUnit,
     [](S s, double) { return std::clamp(percent(s.decoPrecision), 0.0, 1.0); }},
    {Smoother::anchorTrim, kBefore, 0.020, kGain,
     [](S s, double) { return std::clamp(double(s.anchorTrim), -3.0, 3.0); }},
    {Smoother::anchorCentre, kBefore, 0.020, kUnit,
     [](S s, double) { return flag(s.anchorTarget == AnchorTarget::leftCentreRight); }},
    {Smoother::anchorMono, kBefore, 0.020, kUnit, [](S s, double) { return flag(s.anchorMono); }},
    {Smoother::anchorLfe, kBefore, 0.020, kUnit,
     [](S s, double) { return flag(anchorOn(s) && s.anchorLfe); }},
    {Smoother::anchorToDirect, kBefore, 0.020, kUnit,
     [](S s, double) { return flag(s.anchorStem == AnchorStem::direct); }},
    {Smoother::guardGain, SmootherStage::selfSteered, 0.020, kLevel, nullptr},
}};

constexpr bool tableFollowsEnum()
{
    for (std::size_t i = 0; i < kSmootherTable.size(); ++i)
        if (static_cast<std::size_t>(kSmootherTable[i].id) != i)
            return false;
    return true;
}
static_assert(tableFollowsEnum(), "one smoother row per Smoother, in enum order");
} // namespace

void EngineSmoothers::setTimes(double sampleRate)
{
    for (const SmootherRow& row : kSmootherTable)
    {
        (*this)[row.id].setTime(row.seconds, sampleRate);
        (*this)[row.id].setShape(row.shape);
    }
}

void EngineSmoothers::setTargets(const EngineSettings& settings, double lockFactor) noexcept
{
    for (const SmootherRow& row : kSmootherTable)
        if (row.target != nullptr)
            (*this)[row.id].setTarget(row.target(settings, lockFactor));
}

void EngineSmoothers::beginBlock() noexcept
{
    for (Moving& list : moving)
        list.count = 0;
    for (const SmootherRow& row : kSmootherTable)
        if (row.stage != SmootherStage::selfSteered && !(*this)[row.id].resting())
        {
            Moving& list = moving[static_cast<std::size_t>(row.stage)];
            list.ids[static_cast<std::size_t>(list.count++)] = row.id;
        }
}

void EngineSmoothers::snapToTargets() noexcept
{
    for (ParamSmoother& smoother : items)
        smoother.snapToTarget();
    (*this)[Smoother::effectiveSeparation].jumpTo(0.0);
    (*this)[Smoother::guardGain].jumpTo(1.0);
}

} // namespace skyfold::dsp
