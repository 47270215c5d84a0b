#pragma once

namespace skyfold::dsp
{

// 1/sqrt(2), the gain of a -3 dB share: in double, and as the float nearest to it for the paths
// that work in float.
constexpr double kInvSqrt2 = 0.7071067811865476;
constexpr float kInvSqrt2f = static_cast<float>(kInvSqrt2);

} // namespace skyfold::dsp
