#pragma once

#include "BedFold.h"
#include "BedLayout.h"
#include "DoublePair.h"

#include <array>

namespace skyfold::dsp
{

// The values one sample hands from stage to stage inside UpmixEngine::process.

// Source, Low Anchor and LFE.
struct SourceSignals
{
    float srcL = 0.0f, srcR = 0.0f; // the raw source, for the monitors and the analysis
    float upL = 0.0f, upR = 0.0f;   // what the upmix analyses and distributes
    float lowL = 0.0f, lowR = 0.0f; // the anchor band, after trim and Anchor Mono
    float centreAnchor = 0.0f;
    float anchorToDirect = 0.0f; // share of the anchor band that belongs to the direct stem
    float lfe = 0.0f;
};

// Direct and ambience extraction.
struct ExtractionSignals
{
    float level = 0.0f;     // |upL| + |upR|
    float transient = 0.0f; // scaled by the transient sensitivity
    float dL = 0.0f, dR = 0.0f;
    float centre = 0.0f;
    float widthL = 0.0f, widthR = 0.0f;
    float onFrontL = 0.0f, onFrontR = 0.0f;
    float onRearL = 0.0f, onRearR = 0.0f;
    float ambRawL = 0.0f, ambRawR = 0.0f; // the ambience stem's share of the front pair
    float ambL = 0.0f, ambR = 0.0f;       // at the ambience level, for the immersive feeds
    float verticalLfeExclude = 0.0f;
};

// Immersive feeds 0 ... 7: Lss, Rss, Lrs, Rrs, Ltf, Rtf, Ltr, Rtr.
constexpr int kFeeds = 8;

// The ambience after Mid Protect and the duck, as the decorrelators take it: feeds 0 ... 3 draw
// on amb, feeds 4 ... 7 on height, even feeds on the left.
struct DiffusionInputs
{
    FloatPair amb{};
    FloatPair height{};
    float precision = 0.0f; // Deco Precision 0 ... 1; the micro chains run above 0.0001
};

// One sample between the stages before the decorrelators and the stages after them.
struct PendingSample
{
    SourceSignals source;
    ExtractionSignals extraction;
    DiffusionInputs diffusion;
    float punchPercent = 0.0f;
};

// The gains of the four feed pairs (sides, rears, front and rear heights): the levels set the
// balance between the eight feeds, not the total ambience power.
struct FeedLevels
{
    std::array<float, kFeeds / 2> gain{};
};

struct AmbienceFeeds
{
    std::array<float, kFeeds> feed{};
    float ambL = 0.0f, ambR = 0.0f; // the side and rear ambience after Mid Protect and the duck
};

// The bed after stem removal and everything the output stage and the analysis need from it.
// assembleBed writes every field on every sample, so none is initialised here.
struct BedSignals
{
    BedFrame bed;
    float directSendL, directSendR;
    float ambienceSendL, ambienceSendR;
    float lfeSend;
    float trimDirect;
    DoublePair downmix;
};

// Per-block decisions, fixed before the sample loop.
struct BlockContext
{
    bool directToAux = false;
    bool ambienceToAux = false;
    bool lfeToAux = false;
    float guardAmount = 0.0f;
    bool guardOn = false;
    bool renderBinaural = false;
    int bedWidth = 0;                    // bed channels the engine writes, at most 12
    const BedRouting* routing = nullptr; // how the frame is fitted to the host's bed
};

// The host's aux output channels for one block; null or a count of 0 or less means absent.
struct EngineOutputs
{
    float* const* direct;
    int numDirect;
    float* const* ambience;
    int numAmbience;
    float* const* lfe;
    int numLfe;
};

} // namespace skyfold::dsp
