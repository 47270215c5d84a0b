#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace skyfold::test
{

// Hands `add` the interleaved frames `chunk` frames at a time, the last piece shorter, as a
// render hands a meter its blocks: add(first frame, number of frames).
template <typename Add>
void feedInChunks(const std::vector<float>& interleaved, int channels, int chunk, Add&& add)
{
    const size_t frames = interleaved.size() / (size_t)channels;
    for (size_t done = 0; done < frames; done += (size_t)chunk)
        add(interleaved.data() + done * (size_t)channels, std::min((size_t)chunk, frames - done));
}

} // namespace skyfold::test
