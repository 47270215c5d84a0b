#pragma once

#include "BedLayout.h"
#include "BedRouting.h"
#include "DoublePair.h"
#include "InverseSqrt2.h"

#include <cstddef>

namespace skyfold::dsp
{

struct StereoPair
{
    double left;
    double right;
};

// Weights of the height pairs in the stereo fold. Everything else folds at 1/sqrt(2).
struct HeightFold
{
    double front;
    double rear;
};

// exactness 0 folds the rear heights at 1/sqrt(2) ("Broad"), 1 at 0.5 ("Exact"). A bed that folds
// a height pair into speakers that fold at 1/sqrt(2) themselves takes that pair at 0.5.
inline HeightFold heightFoldFor(double exactness, const BedRouting& routing)
{
    return {routing.frontHeightsFolded ? 0.5 : kInvSqrt2,
            routing.rearHeightsFolded ? 0.5 : kInvSqrt2 - (kInvSqrt2 - 0.5) * exactness};
}

// What every channel but the front pair contributes to the stereo fold, left and right as the
// two lanes of a DoublePair: each lane is exactly the scalar sum, term by term.
inline DoublePair foldShare(const BedFrame& f, HeightFold heights)
{
    using namespace bed;
    auto pairFrom = [&f](std::size_t left) {
        return DoublePair::fromFloats({f[left], f[left + 1]});
    };
    const DoublePair k(kInvSqrt2);
    return heights.rear * pairFrom(Ltr) + heights.front * pairFrom(Ltf) + k * pairFrom(Lrs) +
           k * DoublePair(double(f[C])) + k * pairFrom(Lss);
}

// The ITU stereo downmix of a frame: its front pair plus its fold share, plus half the LFE on
// request.
inline DoublePair stereoDownmix(const BedFrame& f, DoublePair share, bool includeLfe)
{
    const double lfe = includeLfe ? 0.5 * f[bed::LFE] : 0.0;
    return DoublePair::fromFloats({f[bed::L], f[bed::R]}) + share + DoublePair(lfe);
}

// Fits the canonical frame to the host's bed: out[k] is the routing's row k, for the first
// min(width, 12) rows (the rest are silent).
void fitToBed(const BedFrame& frame, const BedRouting& routing, float* out);

} // namespace skyfold::dsp
