#pragma once

#include "output/Stems.h"
#include "qc/QcReport.h"

#include "UpmixEngine.h"

#include <array>
#include <vector>

namespace skyfold::render
{

// The engine's clamp counts of the bed's frame and of the stems that were written, channel by
// channel, leaving out those it never touched.
std::vector<ClampedChannel> clampedChannels(const skyfold::dsp::UpmixEngine::ClampCounts& counts,
                                            const std::array<bool, numStems>& stemsWritten);

} // namespace skyfold::render
