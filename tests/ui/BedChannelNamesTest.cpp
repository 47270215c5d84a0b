#include "BedChannelNames.h"

#include <gtest/gtest.h>

namespace
{
TEST(BedChannelNames, TablesByChannelCount)
{
    struct Case
    {
        int channels;
        int index;
        const char* label;
    };
    const Case cases[] = {{1, 0, "M"},    {1, 1, ""},    {2, 1, "R"},     {2, 2, ""},
                          {6, 4, "Ls"},   {6, 3, "LFE"}, {8, 7, "Rrs"},   {10, 8, "Ltm"},
                          {12, 8, "Ltf"}, {7, 8, "Ltf"}, {16, 11, "Rtr"}, {16, 12, ""},
                          {0, 0, "L"},    {-3, 2, "C"},  {12, -1, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(qmui::outputChannelName(c.channels, c.index), c.label)
            << c.channels << " channels, index " << c.index;
}
} // namespace
