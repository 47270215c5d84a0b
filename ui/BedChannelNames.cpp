#include "BedChannelNames.h"

#include <cstddef>

namespace qmui
{
namespace
{
constexpr const char* bed1[] = {"M"};
constexpr const char* bed2[] = {"L", "R"};
constexpr const char* bed6[] = {"L", "R", "C", "LFE", "Ls", "Rs"};
constexpr const char* bed8[] = {"L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs"};
constexpr const char* bed10[] = {"L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Ltm", "Rtm"};
constexpr const char* bed12[] = {"L",   "R",   "C",   "LFE", "Lss", "Rss",
                                 "Lrs", "Rrs", "Ltf", "Rtf", "Ltr", "Rtr"};

template <std::size_t N> const char* labelAt(const char* const (&table)[N], int index)
{
    return index >= 0 && index < static_cast<int>(N) ? table[index] : "";
}

} // namespace

const char* outputChannelName(int numChannels, int index)
{
    switch (numChannels)
    {
        case 1:
            return labelAt(bed1, index);
        case 2:
            return labelAt(bed2, index);
        case 6:
            return labelAt(bed6, index);
        case 8:
            return labelAt(bed8, index);
        case 10:
            return labelAt(bed10, index);
        default:
            return labelAt(bed12, index);
    }
}

} // namespace qmui
