#include "BedFold.h"

#include <algorithm>
#include <cstdint>

namespace qmsk
{

namespace
{
constexpr std::int8_t kNone = -1;

// One channel of a narrower bed: its own channels plus 0.70710677 of the heights folded into it.
struct FoldRow
{
    std::int8_t heights[2];
    std::int8_t channels[2];
};

using namespace bed;

constexpr FoldRow copy(Channel c)
{
    return {{kNone, kNone}, {static_cast<std::int8_t>(c), kNone}};
}

constexpr FoldRow kFold6[] = {
    copy(L), copy(R), copy(C), copy(LFE), {{Ltf, Ltr}, {Lrs, Lss}}, {{Rtf, Rtr}, {Rrs, Rss}}};
constexpr FoldRow kFold8[] = {copy(L),
                              copy(R),
                              copy(C),
                              copy(LFE),
                              {{Ltf, kNone}, {Lss, kNone}},
                              {{Rtf, kNone}, {Rss, kNone}},
                              {{Ltr, kNone}, {Lrs, kNone}},
                              {{Rtr, kNone}, {Rrs, kNone}}};
constexpr FoldRow kFold10[] = {copy(L),
                               copy(R),
                               copy(C),
                               copy(LFE),
                               copy(Lss),
                               copy(Rss),
                               copy(Lrs),
                               copy(Rrs),
                               {{Ltf, Ltr}, {kNone, kNone}},
                               {{Rtf, Rtr}, {kNone, kNone}}};

float foldRow(const BedFrame& f, const FoldRow& row)
{
    auto at = [&f](std::int8_t c) { return f[static_cast<std::size_t>(c)]; };
    float value = 0.0f;
    bool started = false;
    if (row.heights[0] != kNone)
    {
        const float heights =
            row.heights[1] != kNone ? at(row.heights[0]) + at(row.heights[1]) : at(row.heights[0]);
        value = 0.70710677f * heights;
        started = true;
    }
    for (const std::int8_t c : row.channels)
    {
        if (c == kNone)
            continue;
        value = started ? value + at(c) : at(c);
        started = true;
    }
    return value;
}

// The stereo fold of the 2.0 bed, in double: front plus 1/sqrt(2) of centre, sides and heights.
StereoPair stereoBed(const BedFrame& f)
{
    return {f[L] + kStereoFold * (double(f[C]) + f[Lss] + f[Lrs] + f[Ltf] + f[Ltr]),
            f[R] + kStereoFold * (double(f[C]) + f[Rss] + f[Rrs] + f[Rtf] + f[Rtr])};
}
} // namespace

void fitToBedWidth(const BedFrame& f, int width, float* out)
{
    auto fold = [&](const auto& rows)
    {
        for (int c = 0; c < width; ++c)
            out[c] = foldRow(f, rows[c]);
    };
    switch (width)
    {
        case 1:
        {
            const StereoPair stereo = stereoBed(f);
            out[0] = static_cast<float>((stereo.left + stereo.right) * 0.70710678f);
            break;
        }
        case 2:
        {
            const StereoPair stereo = stereoBed(f);
            out[0] = static_cast<float>(stereo.left);
            out[1] = static_cast<float>(stereo.right);
            break;
        }
        case 6:
            fold(kFold6);
            break;
        case 8:
            fold(kFold8);
            break;
        case 10:
            fold(kFold10);
            break;
        default:
            std::copy_n(f.begin(), width, out);
    }
}

} // namespace qmsk
