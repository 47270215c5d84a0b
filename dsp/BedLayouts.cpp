#include "BedLayouts.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace skyfold::dsp
{

namespace
{

using S = Speaker;
using F = StereoFold;
using Land = Landing;

constexpr Fallback kNoFallback{S::kCount, Land::plays};

// WAVE_FORMAT_EXTENSIBLE speaker bits. A 7.1.2 bed's top pair is written as the top-front pair:
// the format has no top-side speakers.
enum WaveBit : std::uint32_t
{
    FL = 0x1,
    FR = 0x2,
    FC = 0x4,
    LF = 0x8,
    BL = 0x10,
    BR = 0x20,
    FLC = 0x40,
    FRC = 0x80,
    BC = 0x100,
    SL = 0x200,
    SR = 0x400,
    TFL = 0x1000,
    TFR = 0x4000,
    TBL = 0x8000,
    TBR = 0x20000
};

// clang-format off
const SpeakerInfo kSpeakerTable[kSpeakers] = {
    // speaker  name   stereo fold         WAVE  frame channel  where its channel goes without it
    {S::M,   "M",   F::mono,            FC,  -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::L,   "L",   F::left,            FL,  bed::L,    {kNoFallback, kNoFallback, kNoFallback}},
    {S::R,   "R",   F::right,           FR,  bed::R,    {kNoFallback, kNoFallback, kNoFallback}},
    {S::C,   "C",   F::centre,          FC,  bed::C,    {kNoFallback, kNoFallback, kNoFallback}},
    {S::LFE, "LFE", F::lfe,             LF,  bed::LFE,  {kNoFallback, kNoFallback, kNoFallback}},
    {S::Ls,  "Ls",  F::leftMinus3,      BL,  -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::Rs,  "Rs",  F::rightMinus3,     BR,  -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::Lss, "Lss", F::leftMinus3,      SL,  bed::Lss,  {{{S::Ls, Land::plays}, {S::Lrs, Land::plays}, {S::L, Land::folds}}}},
    {S::Rss, "Rss", F::rightMinus3,     SR,  bed::Rss,  {{{S::Rs, Land::plays}, {S::Rrs, Land::plays}, {S::R, Land::folds}}}},
    {S::Lrs, "Lrs", F::leftMinus3,      BL,  bed::Lrs,  {{{S::Ls, Land::plays}, {S::Lss, Land::plays}, {S::L, Land::folds}}}},
    {S::Rrs, "Rrs", F::rightMinus3,     BR,  bed::Rrs,  {{{S::Rs, Land::plays}, {S::Rss, Land::plays}, {S::R, Land::folds}}}},
    {S::Ltf, "Ltf", F::leftMinus3,      TFL, bed::Ltf,  {{{S::Ltm, Land::folds}, {S::Lss, Land::with}, kNoFallback}}},
    {S::Rtf, "Rtf", F::rightMinus3,     TFR, bed::Rtf,  {{{S::Rtm, Land::folds}, {S::Rss, Land::with}, kNoFallback}}},
    {S::Ltm, "Ltm", F::leftMinus3,      TFL, -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::Rtm, "Rtm", F::rightMinus3,     TFR, -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::Ltr, "Ltr", F::leftRearHeight,  TBL, bed::Ltr,  {{{S::Ltm, Land::folds}, {S::Lrs, Land::with}, kNoFallback}}},
    {S::Rtr, "Rtr", F::rightRearHeight, TBR, bed::Rtr,  {{{S::Rtm, Land::folds}, {S::Rrs, Land::with}, kNoFallback}}},
    {S::Lc,  "Lc",  F::none,            FLC, -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::Rc,  "Rc",  F::none,            FRC, -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::Cs,  "Cs",  F::none,            BC,  -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::Lw,  "Lw",  F::none,            0,   -1,        {kNoFallback, kNoFallback, kNoFallback}},
    {S::Rw,  "Rw",  F::none,            0,   -1,        {kNoFallback, kNoFallback, kNoFallback}},
};
// clang-format on

constexpr BedLayoutInfo layout(const char* name, std::initializer_list<Speaker> speakers,
                               bool byWidth = false, bool nameByWidth = false)
{
    BedLayoutInfo info{name, {}, 0, byWidth, byWidth || nameByWidth};
    for (const Speaker s : speakers)
        info.speakers[static_cast<std::size_t>(info.count++)] = s;
    return info;
}

// Every channel set the host framework names, up to 16 channels, each in the engine's order.
// clang-format off
const std::array<BedLayoutInfo, kBedLayouts> kLayouts{{
    layout("Mono",       {S::M}, true),
    layout("Stereo",     {S::L, S::R}, true),
    layout("LCR",        {S::L, S::R, S::C}),
    layout("LRS",        {S::L, S::R, S::Cs}),
    layout("LCRS",       {S::L, S::R, S::C, S::Cs}),
    layout("Quad",       {S::L, S::R, S::Ls, S::Rs}),
    layout("5.0",        {S::L, S::R, S::C, S::Ls, S::Rs}),
    layout("Pentagonal", {S::L, S::R, S::C, S::Lrs, S::Rrs}),
    layout("5.1",        {S::L, S::R, S::C, S::LFE, S::Ls, S::Rs}, true),
    layout("6.0",        {S::L, S::R, S::C, S::Ls, S::Rs, S::Cs}),
    layout("6.0 Music",  {S::L, S::R, S::Ls, S::Rs, S::Lss, S::Rss}),
    layout("Hexagonal",  {S::L, S::R, S::C, S::Lrs, S::Rrs, S::Cs}),
    layout("6.1",        {S::L, S::R, S::C, S::LFE, S::Ls, S::Rs, S::Cs}),
    layout("6.1 Music",  {S::L, S::R, S::LFE, S::Ls, S::Rs, S::Lss, S::Rss}),
    layout("7.0",        {S::L, S::R, S::C, S::Lss, S::Rss, S::Lrs, S::Rrs}),
    layout("7.0 SDDS",   {S::L, S::R, S::C, S::Ls, S::Rs, S::Lc, S::Rc}),
    layout("7.1",        {S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs}, true),
    layout("7.1 SDDS",   {S::L, S::R, S::C, S::LFE, S::Ls, S::Rs, S::Lc, S::Rc}),
    layout("Octagonal",  {S::L, S::R, S::C, S::Ls, S::Rs, S::Cs, S::Lw, S::Rw}),
    layout("5.1.2",      {S::L, S::R, S::C, S::LFE, S::Ls, S::Rs, S::Ltm, S::Rtm}),
    layout("7.0.2",      {S::L, S::R, S::C, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltm, S::Rtm}),
    layout("5.1.4",      {S::L, S::R, S::C, S::LFE, S::Ls, S::Rs, S::Ltf, S::Rtf, S::Ltr, S::Rtr}),
    layout("7.1.2",      {S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltm, S::Rtm}, true),
    layout("7.0.4",      {S::L, S::R, S::C, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltf, S::Rtf, S::Ltr, S::Rtr}),
    layout("7.1.4",      {S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltf, S::Rtf, S::Ltr, S::Rtr}, true),
    layout("7.1.6",      {S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltf, S::Rtf, S::Ltr, S::Rtr, S::Ltm, S::Rtm}, false, true),
    layout("9.1.6",      {S::L, S::R, S::C, S::LFE, S::Lss, S::Rss, S::Lrs, S::Rrs, S::Ltf, S::Rtf, S::Ltr, S::Rtr, S::Lw, S::Rw, S::Ltm, S::Rtm}),
}};
// clang-format on

const BedLayoutInfo& fullBed()
{
    return *findBedLayout("7.1.4");
}

} // namespace

const SpeakerInfo& speakerInfo(Speaker speaker)
{
    return kSpeakerTable[std::min(static_cast<int>(speaker), kSpeakers - 1)];
}

bool BedSpeakers::operator==(const BedSpeakers& other) const
{
    return count == other.count &&
           std::equal(speakers.begin(), speakers.begin() + std::clamp(count, 0, kMaxBedSpeakers),
                      other.speakers.begin());
}

bool canServe(const BedSpeakers& bed)
{
    if (bed.count < 1 || bed.count > kMaxBedSpeakers)
        return false;
    std::array<bool, kSpeakers> seen{};
    for (int k = 0; k < bed.count; ++k)
    {
        const int s = static_cast<int>(bed.speakers[static_cast<std::size_t>(k)]);
        if (s < 0 || s >= kSpeakers || seen[static_cast<std::size_t>(s)])
            return false;
        seen[static_cast<std::size_t>(s)] = true;
    }
    if (seen[static_cast<std::size_t>(Speaker::M)])
        return bed.count == 1;
    return seen[static_cast<std::size_t>(Speaker::L)] && seen[static_cast<std::size_t>(Speaker::R)];
}

BedSpeakers BedLayoutInfo::bed() const
{
    return {speakers, count};
}

bool BedLayoutInfo::hasSpeaker(Speaker speaker) const
{
    return std::find(speakers.begin(), speakers.begin() + count, speaker) !=
           speakers.begin() + count;
}

std::uint32_t BedLayoutInfo::waveMask() const
{
    std::uint32_t mask = 0;
    for (int k = 0; k < count; ++k)
    {
        const std::uint32_t bit = speakerInfo(speakers[static_cast<std::size_t>(k)]).waveMask;
        if (bit == 0 || (mask & bit) != 0)
            return 0;
        mask |= bit;
    }
    return mask;
}

const std::array<BedLayoutInfo, kBedLayouts>& bedLayouts()
{
    return kLayouts;
}

const BedLayoutInfo* findBedLayout(const char* name)
{
    for (const auto& info : kLayouts)
        if (std::strcmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

const BedLayoutInfo* findBedLayout(const BedSpeakers& bed)
{
    const auto end = bed.speakers.begin() + std::clamp(bed.count, 0, kMaxBedSpeakers);
    for (const auto& info : kLayouts)
        if (info.count == bed.count &&
            std::all_of(bed.speakers.begin(), end, [&](Speaker s) { return info.hasSpeaker(s); }))
            return &info;
    return nullptr;
}

const BedLayoutInfo& bedLayoutForWidth(int width)
{
    for (const auto& info : kLayouts)
        if (info.byWidth && info.count == width)
            return info;
    return fullBed();
}

const char* bedLayoutNameForWidth(int width)
{
    for (const auto& info : kLayouts)
        if (info.nameByWidth && info.count == width)
            return info.name;
    return "Bed";
}

const char* bedChannelNameForWidth(int width, int index)
{
    const BedLayoutInfo& info = bedLayoutForWidth(width);
    return index >= 0 && index < info.count
               ? speakerInfo(info.speakers[static_cast<std::size_t>(index)]).name
               : "";
}

} // namespace skyfold::dsp
