#pragma once

#include <cstdint>

namespace skyfold::render
{

// The auxiliary outputs, in the processor's bus order after the bed.
enum class Stem
{
    direct,
    ambience,
    lfe
};
constexpr int numStems = 3;

struct StemFormat
{
    const char* name;          // also the option that asks for it: --direct, --ambience, --lfe
    std::uint32_t channelMask; // of its file: FL FR for the stereo stems, LFE for the LFE
};

inline const StemFormat& stemFormat(Stem stem)
{
    static constexpr StemFormat formats[numStems] = {
        {"direct", 0x3}, {"ambience", 0x3}, {"lfe", 0x8}};
    return formats[static_cast<int>(stem)];
}

} // namespace skyfold::render
