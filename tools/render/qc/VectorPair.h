#pragma once

#include <cstring>

namespace skyfold::render
{

// Two doubles in one vector register (SSE2, NEON), as a GCC and Clang vector type: the meters
// run two channels, or two outputs, side by side with every lane's arithmetic unchanged.
using Pair = double __attribute__((vector_size(16)));

#if defined(__x86_64__)
// Four doubles in one 256-bit register: only inside the functions built for AVX2 (see
// VectorUnit), which the portable code never calls without checking the processor.
using Quad = double __attribute__((vector_size(32)));
#endif

// From and to memory that need not be aligned for the vector.
inline Pair loadPair(const double* from)
{
    Pair pair;
    std::memcpy(&pair, from, sizeof pair);
    return pair;
}

inline void storePair(const Pair& pair, double* to)
{
    std::memcpy(to, &pair, sizeof pair);
}

} // namespace skyfold::render
