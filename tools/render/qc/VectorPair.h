#pragma once

#include <cstring>

namespace skyfold::render
{

// Two doubles in one vector register (SSE2, NEON), as a GCC and Clang vector type: the meters
// run two channels, or two outputs, side by side with every lane's arithmetic unchanged.
using Pair = double __attribute__((vector_size(16)));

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
