#pragma once

#include "BedLayout.h"

namespace qmsk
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

// exactness 0 folds the rear heights at 1/sqrt(2) ("Broad"), 1 at 0.5 ("Exact"). Beds of 6, 8 and
// 10 channels fold the heights into channels that fold at 1/sqrt(2) themselves: 0.5 for both.
HeightFold heightFoldFor(double exactness, int bedWidth);

// What every channel but the front pair contributes to the stereo fold.
StereoPair foldShare(const BedFrame& frame, HeightFold heights);

// The ITU stereo downmix of a frame: its front pair plus its fold share, plus half the LFE on
// request.
StereoPair stereoDownmix(const BedFrame& frame, StereoPair share, bool includeLfe);

// Fits the canonical frame to a host bed of `width` channels (1 ... 12): 1, 2, 6, 8 and 10
// get folds, any other width the first channels as they are.
void fitToBedWidth(const BedFrame& frame, int width, float* out);

} // namespace qmsk
