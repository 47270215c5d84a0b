#pragma once

#include <array>

// What the brand panel's tagline and the "monitor" segment's first choice read for a bed.
namespace uitest
{
struct BedNameCase
{
    int channels;
    const char* tagline; // UTF-8
    const char* segment;
};

inline constexpr std::array<BedNameCase, 7> kBedNameCases{{
    {12, "Stereo · 7.1.4 bed + objects", "7.1.4 BED"},
    {6, "Stereo · 5.1 bed + objects", "5.1 BED"},
    {10, "Stereo · 7.1.2 bed + objects", "7.1.2 BED"},
    {16, "Stereo · bed + objects", "BED"},
    {2, "Stereo · bed + objects", "BED"},
    {1, "Stereo · bed + objects", "BED"},
    {0, "Stereo · bed + objects", "BED"}, // no output bus
}};
} // namespace uitest
