#include "pipeline/TrimSearch.h"

#include <algorithm>
#include <cmath>

namespace skyfold::render
{
namespace
{

// Kept below the ceiling, so that rounding in the next render does not touch it.
constexpr double marginDb = 0.02;
// Closer than this to the trim it was rendered at, a step is not worth a render.
constexpr double settledDb = 0.01;
constexpr double clampStepDb = 0.5;

} // namespace

double ceilingTrim(const PassLevels& levels, const TrimGoal& goal)
{
    double highest = levels.trimDb + goal.ceilingDb - levels.widestTruePeakDb - marginDb;
    if (levels.clamped > 0)
        highest = std::min(highest, levels.trimDb - clampStepDb);
    return highest;
}

std::optional<double> nextTrim(const PassLevels& levels, const TrimGoal& goal)
{
    const double wanted =
        goal.loudnessLufs ? levels.trimDb + *goal.loudnessLufs - levels.loudnessLufs : goal.startDb;
    const double next = std::min(wanted, ceilingTrim(levels, goal));
    const bool fits = levels.clamped == 0 && levels.widestTruePeakDb < goal.ceilingDb;
    if (fits && std::abs(next - levels.trimDb) < settledDb)
        return std::nullopt;
    if (!std::isfinite(next))
        return std::nullopt; // silence: no trim makes it louder
    return next;
}

} // namespace skyfold::render
