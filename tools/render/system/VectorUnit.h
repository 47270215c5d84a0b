#pragma once

namespace skyfold::render
{

// The vector unit the meters' and the writer's inner loops run on. Both give the same bits: the
// wide loops do the same IEEE and integer operations in the same order, four doubles or eight
// integers at a time, never fused into one rounding.
enum class VectorUnit
{
    portable, // what every processor the build targets has (SSE2 on x86-64)
    avx2      // 256-bit lanes, where the processor and the system support them
};

// The widest unit this processor runs.
VectorUnit widestVectorUnit();

} // namespace skyfold::render
