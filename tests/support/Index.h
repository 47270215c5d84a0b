#pragma once

#include <cstddef>

namespace skyfold::test
{
// Tests count samples and channels in int, as the engine's interface does; containers index in
// size_t. A loop variable is never negative where it subscripts.
template <typename Int> constexpr std::size_t idx(Int i)
{
    return static_cast<std::size_t>(i);
}
} // namespace skyfold::test
