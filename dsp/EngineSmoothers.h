#pragma once

#include "EngineSettings.h"
#include "ParamSmoother.h"

#include <array>

namespace qmsk
{

// Every control that reaches the signal glides through one of these, in the order of the table.
enum class Smoother : int
{
    separation,
    transientSens,
    ambienceLevel,
    surroundLevel,
    rearLevel,
    offPhase,
    onPhase,
    directWidth,
    heightRear,
    lfeSend,
    bassSplit,
    lfeGainDb,
    exactFold,
    dropVox,
    verticalLfeExclude,
    outputGainDb,
    unmuted,
    centreGain,
    auxDirectTrimDb,
    auxAmbienceTrimDb,
    auxLfeTrimDb,
    effectiveSeparation,
    microPunch,
    hfCoherent,
    midProtect,
    lowAnchorOn,
    decoPrecision,
    anchorTrimDb,
    anchorCentre,
    anchorMono,
    anchorLfe,
    anchorToDirect,
    guardGain,
    count
};

constexpr int kSmootherCount = static_cast<int>(Smoother::count);

struct EngineSmoothers
{
    std::array<ParamSmoother, kSmootherCount> items;

    ParamSmoother& operator[](Smoother id) { return items[static_cast<std::size_t>(id)]; }
    const ParamSmoother& operator[](Smoother id) const
    {
        return items[static_cast<std::size_t>(id)];
    }
    float next(Smoother id) { return (*this)[id].next(); }

    void setTimes(double sampleRate);
    void setTargets(const EngineSettings& settings, double lockFactor);
    // Every settings-driven smoother lands on its target; the two self-steered ones restart
    // from rest (no separation, full guard gain).
    void snapToTargets();
};

} // namespace qmsk
