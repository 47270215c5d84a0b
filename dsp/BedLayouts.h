#pragma once

#include "BedLayout.h"

#include <array>
#include <cstdint>

namespace skyfold::dsp
{

// Every speaker a host's bed may have. The order is the engine's: a bed's channels leave the
// engine sorted by it, so the beds known by their width keep the frame's own order.
enum class Speaker : std::uint8_t
{
    M,
    L,
    R,
    C,
    LFE,
    Ls,
    Rs,
    Lss,
    Rss,
    Lrs,
    Rrs,
    Ltf,
    Rtf,
    Ltm,
    Rtm,
    Ltr,
    Rtr,
    Lc,
    Rc,
    Cs,
    Lw,
    Rw,
    kCount
};
constexpr int kSpeakers = static_cast<int>(Speaker::kCount);
constexpr int kMaxBedSpeakers = 16;

// How a speaker enters the ITU stereo fold of the host's bed.
enum class StereoFold : std::uint8_t
{
    left,            // straight to the left side
    right,           // straight to the right side
    centre,          // both sides at -3 dB
    leftMinus3,      // left side at -3 dB
    rightMinus3,     // right side at -3 dB
    leftRearHeight,  // left side at -3 dB ("Broad") or -6 dB ("Exact")
    rightRearHeight, // right side likewise
    lfe,             // both sides at -6 dB when the downmix includes the LFE, else not at all
    mono,            // the whole mono fold
    none             // a speaker the engine leaves silent
};

// Where a frame channel goes in a bed without its own speaker.
enum class Landing : std::uint8_t
{
    plays, // the speaker plays it as one of its own
    folds, // the speaker takes it at -3 dB
    with   // it folds in wherever the named frame speaker's channel went
};

struct Fallback
{
    Speaker speaker;
    Landing landing;
};

// One row per speaker: everything the host, the files and the engine need to know of it.
struct SpeakerInfo
{
    Speaker speaker;
    const char* name;
    StereoFold fold;
    std::uint32_t waveMask; // its WAVE_FORMAT_EXTENSIBLE bit; 0 where that format has none
    int channel;            // the frame channel it plays, or -1: the engine makes nothing for it
    // For a frame speaker the bed lacks: the first of these the bed has takes its channel.
    // A centre without its speaker goes to both front speakers; an LFE is dropped.
    std::array<Fallback, 3> fallback;
};

const SpeakerInfo& speakerInfo(Speaker speaker);

// A host's bed: the speaker of each of its channels, in the host's order. A count of 0 leaves
// the layout to the bed's width (discrete channels).
struct BedSpeakers
{
    std::array<Speaker, kMaxBedSpeakers> speakers{};
    int count = 0;

    bool operator==(const BedSpeakers& other) const;
    bool operator!=(const BedSpeakers& other) const { return !(*this == other); }
};

// Whether a bed can be served: known speakers, each once, with a front pair to carry the source
// (or a single M).
bool canServe(const BedSpeakers& bed);

// The named beds. `byWidth` marks the layout a bed of discrete channels of that width takes
// (and whose name the status shows for the width); `nameByWidth` only names the width.
struct BedLayoutInfo
{
    const char* name;
    std::array<Speaker, kMaxBedSpeakers> speakers;
    int count;
    bool byWidth;
    bool nameByWidth;

    BedSpeakers bed() const;
    // Its WAVE_FORMAT_EXTENSIBLE channel mask, or 0 when two speakers would share a bit or one
    // has none.
    std::uint32_t waveMask() const;
    bool hasSpeaker(Speaker speaker) const;
};

constexpr int kBedLayouts = 27;
const std::array<BedLayoutInfo, kBedLayouts>& bedLayouts();

// The layout called `name` (as written in the table), or nullptr.
const BedLayoutInfo* findBedLayout(const char* name);

// The layout with exactly the speakers of `bed`, in whatever order the host gives them, or
// nullptr.
const BedLayoutInfo* findBedLayout(const BedSpeakers& bed);

// The layout that a bed of `width` discrete channels takes: a named one, else the 7.1.4 bed
// (its first channels as they are, or padded with silent ones).
const BedLayoutInfo& bedLayoutForWidth(int width);

// The name of a bed by its width alone, "Bed" where no layout claims the width.
const char* bedLayoutNameForWidth(int width);

// The label of channel `index` of a bed of `width` discrete channels, "" outside it.
const char* bedChannelNameForWidth(int width, int index);

} // namespace skyfold::dsp
