#pragma once

#include <array>
#include <cstddef>
#include <limits>

namespace skyfold::dsp
{

// The arguments a filter's coefficients were last worked out from. The engine asks again for
// every design on every block; asking for the design already held then costs one comparison.
template <std::size_t N> class DesignMemo
{
public:
    DesignMemo() { forget(); }

    // True when `arguments` are the ones last kept; otherwise keeps them and returns false. A NaN
    // argument matches nothing.
    bool repeats(const std::array<double, N>& arguments)
    {
        if (arguments == last)
            return true;
        last = arguments;
        return false;
    }

    // The coefficients were set by other means: the next design is worked out, whatever it is.
    void forget() { last.fill(std::numeric_limits<double>::quiet_NaN()); }

private:
    std::array<double, N> last;
};

} // namespace skyfold::dsp
