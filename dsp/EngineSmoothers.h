#pragma once

#include "EngineSettings.h"
#include "ParamSmoother.h"

#include <array>

namespace skyfold::dsp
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
    lfeGain,
    exactFold,
    dropVox,
    verticalLfeExclude,
    outputGain,
    unmuted,
    centreGain,
    auxDirectTrim,
    auxAmbienceTrim,
    auxLfeTrim,
    effectiveSeparation,
    microPunch,
    hfCoherent,
    midProtect,
    lowAnchorOn,
    decoPrecision,
    anchorTrim,
    anchorCentre,
    anchorMono,
    anchorLfe,
    anchorToDirect,
    guardGain,
    count
};

constexpr int kSmootherCount = static_cast<int>(Smoother::count);

// Where in a sample a control is read, and so where it is stepped. The self-steered ones move
// their targets within a block and are stepped where they are read, with next().
enum class SmootherStage : int
{
    beforeDiffusion,
    afterDiffusion,
    selfSteered,
};

struct EngineSmoothers
{
    ParamSmoother& operator[](Smoother id) noexcept { return items[static_cast<std::size_t>(id)]; }
    const ParamSmoother& operator[](Smoother id) const noexcept
    {
        return items[static_cast<std::size_t>(id)];
    }
    float next(Smoother id) noexcept { return (*this)[id].next(); }
    float value(Smoother id) const noexcept { return (*this)[id].value(); }

    void setTimes(double sampleRate);
    void setTargets(const EngineSettings& settings, double lockFactor) noexcept;
    // Every settings-driven smoother lands on its target; the two self-steered ones restart
    // from rest (no separation, full guard gain).
    void snapToTargets() noexcept;

    // Settings move the targets only between blocks, so a smoother resting when a block starts
    // rests through it: beginBlock() lists the others, and step() advances those of one stage
    // once per sample (a resting one would not move anyway).
    void beginBlock() noexcept;
    // Whether any smoother of the stage moves in this block.
    bool moves(SmootherStage stage) const noexcept
    {
        return moving[static_cast<std::size_t>(stage)].count > 0;
    }
    void step(SmootherStage stage) noexcept
    {
        const Moving& list = moving[static_cast<std::size_t>(stage)];
        for (int i = 0; i < list.count; ++i)
            (*this)[list.ids[static_cast<std::size_t>(i)]].next();
    }

private:
    std::array<ParamSmoother, kSmootherCount> items;

    struct Moving
    {
        std::array<Smoother, kSmootherCount> ids{};
        int count = 0;
    };
    std::array<Moving, 2> moving{};
};

} // namespace skyfold::dsp
