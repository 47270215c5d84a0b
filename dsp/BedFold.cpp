#include "BedFold.h"

#include <algorithm>

namespace skyfold::dsp
{

namespace
{

// A front speaker, in double as the stereo fold: its own channel plus 1/sqrt(2) of the rest.
double frontRow(const BedFrame& f, const BedRow& row)
{
    double value = row.numPlays > 0 ? double(f[row.plays[0]]) : 0.0;
    if (row.numFolded > 0)
    {
        double folded = f[row.folded[0]];
        for (std::size_t k = 1; k < row.numFolded; ++k)
            folded += f[row.folded[k]];
        value += kInvSqrt2 * folded;
    }
    return value;
}

// Any other speaker, in float: the folded channels at -3 dB, then the channels it plays, the
// last one in frame order first. The order is the rounding every recorded render was made with.
float otherRow(const BedFrame& f, const BedRow& row)
{
    float value = 0.0f;
    bool started = false;
    if (row.numFolded > 0)
    {
        float folded = f[row.folded[0]];
        for (std::size_t k = 1; k < row.numFolded; ++k)
            folded += f[row.folded[k]];
        value = kInvSqrt2f * folded;
        started = true;
    }
    for (std::size_t k = row.numPlays; k-- > 0;)
    {
        value = started ? value + f[row.plays[k]] : f[row.plays[k]];
        started = true;
    }
    return value;
}

} // namespace

void fitToBed(const BedFrame& f, const BedRouting& routing, float* out)
{
    if (routing.mono)
    {
        const double sides = frontRow(f, routing.rows[0]) + frontRow(f, routing.rows[1]);
        out[0] = static_cast<float>(sides * kInvSqrt2f);
        return;
    }
    const auto written =
        static_cast<std::size_t>(std::clamp(routing.width, 0, int(bed::kChannels)));
    for (std::size_t k = 0; k < written; ++k)
    {
        const BedRow& row = routing.rows[k];
        out[k] = row.front ? static_cast<float>(frontRow(f, row)) : otherRow(f, row);
    }
}

} // namespace skyfold::dsp
