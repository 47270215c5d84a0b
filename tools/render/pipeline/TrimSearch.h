#pragma once

#include <optional>

namespace skyfold::render
{

// What a render at a trim (a gain ahead of the processor) measured of its outputs.
struct PassLevels
{
    double trimDb = 0.0;
    double widestTruePeakDb = 0.0; // of every channel of the bed and of the stems written
    long long clamped = 0;         // samples the engine's output clamp changed
    double loudnessLufs = 0.0;     // of what the loudness target is set on
};

// What the trim is to reach: outputs below a true-peak ceiling and, optionally, a loudness.
struct TrimGoal
{
    double ceilingDb = -1.0;
    std::optional<double> loudnessLufs; // none: no louder than the trim asked for at first
    double startDb = 0.0;               // the trim without a loudness target
};

// The trim of the next render, or none when `levels` meets the goal as closely as it can be
// met. The engine is not linear in level everywhere, so every step is measured again: below
// the ceiling a step follows the loudness or comes back to the start; at or above it, or with
// samples clamped (whose peaks then read too low), it lowers the trim by at least half a dB.
std::optional<double> nextTrim(const PassLevels& levels, const TrimGoal& goal);

// The highest trim the ceiling allows by `levels`, nothing clamped.
double ceilingTrim(const PassLevels& levels, const TrimGoal& goal);

} // namespace skyfold::render
