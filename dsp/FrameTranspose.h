#pragma once

#include <array>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace skyfold::dsp
{

#if defined(__SSE2__) || defined(_M_X64)
// Four floats from each of four places to four others, swapped over: to[k][j] = from[j][k], in
// one register transpose. Neither side needs any alignment.
inline void transpose4x4(const float* const (&from)[4], float* const (&to)[4])
{
    __m128 r0 = _mm_loadu_ps(from[0]);
    __m128 r1 = _mm_loadu_ps(from[1]);
    __m128 r2 = _mm_loadu_ps(from[2]);
    __m128 r3 = _mm_loadu_ps(from[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(to[0], r0);
    _mm_storeu_ps(to[1], r1);
    _mm_storeu_ps(to[2], r2);
    _mm_storeu_ps(to[3], r3);
}
#endif

// Writes n frames of N channels each into the first `channels` of the host's channel buffers,
// from sample `offset` on: out[c][offset + i] = frames[i][c]. Four channels of four frames at
// a time go through one register transpose where the machine packs floats.
template <std::size_t N>
void transposeInto(const std::array<float, N>* frames, int n, float* const* out, int channels,
                   int offset)
{
    const auto count = static_cast<std::size_t>(n);
    const auto width = static_cast<std::size_t>(channels < 0 ? 0 : channels);
    std::size_t c = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; c + 4 <= width && c + 4 <= N; c += 4)
    {
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const std::size_t at = static_cast<std::size_t>(offset) + i;
            transpose4x4({frames[i].data() + c, frames[i + 1].data() + c, frames[i + 2].data() + c,
                          frames[i + 3].data() + c},
                         {out[c] + at, out[c + 1] + at, out[c + 2] + at, out[c + 3] + at});
        }
        for (; i < count; ++i)
            for (std::size_t k = c; k < c + 4; ++k)
                out[k][static_cast<std::size_t>(offset) + i] = frames[i][k];
    }
#endif
    for (; c < width && c < N; ++c)
        for (std::size_t i = 0; i < count; ++i)
            out[c][static_cast<std::size_t>(offset) + i] = frames[i][c];
}

} // namespace skyfold::dsp
