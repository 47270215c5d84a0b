#pragma once

#include "qc/QcReport.h"

namespace skyfold::render
{

// A last guard before a block is written: once an output has held a sample that is not finite
// (NaN or an infinity), the render fails (exit 1) naming the channel, so no file of it is
// committed and the report never calls it good. It reads the channel peaks, so `meter` must
// have taken the block's peaks first. The plug-in keeps every setting legal, so this should
// never fire.
void requireFiniteOutput(const QcMeter& meter);

} // namespace skyfold::render
