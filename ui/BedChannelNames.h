#pragma once

namespace qmui
{
// Short label of bed channel `index` for a main output of `numChannels` channels: what the bed
// meters are captioned with. Empty past the bed's last channel.
const char* outputChannelName(int numChannels, int index);
} // namespace qmui
