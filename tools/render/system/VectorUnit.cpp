#include "system/VectorUnit.h"

namespace skyfold::render
{

VectorUnit widestVectorUnit()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // True only where the system also saves the 256-bit registers.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? VectorUnit::avx2 : VectorUnit::portable;
#else
    return VectorUnit::portable;
#endif
}

} // namespace skyfold::render
