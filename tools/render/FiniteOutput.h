#pragma once

#include "BedFormats.h"
#include "RenderLoop.h"

namespace skyfold::render
{

// A last guard before anything is written: a block holding a sample that is not finite (NaN or
// an infinity) fails the render (exit 1) and names the channel, so no file of it is committed
// and the report never calls it good. The plug-in keeps every setting legal, so this should
// never fire.
void requireFiniteOutput(const RenderedBlock& block, const BedFormat& bed);

} // namespace skyfold::render
