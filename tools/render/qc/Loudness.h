#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace skyfold::render
{

// Integrated loudness (EBU R128) of a mono or stereo signal: K-weighted, in 400 ms blocks every
// 100 ms, gated at -70 LUFS and then 10 LU below the mean of the blocks that passed. This is the
// reading of libebur128's integrated mode, which the QC has always reported, to the last bit:
// the same filter steps, the same block sums in the order that library adds them, the same gates.
class LoudnessMeter
{
public:
    LoudnessMeter(int channels, int sampleRate);

    void add(const float* interleaved, int frames);
    // LUFS; minus infinity when no block passes the gates or the rate cannot be measured.
    double integrated() const;

private:
    // Blocks whose sums run side by side: each is one long chain of additions.
    static constexpr int batchBlocks = 4;
    static constexpr int blockHops = 4;
    static constexpr int storeHops = batchBlocks + blockHops - 1;
    static constexpr int lanes = 2; // one per channel; a mono meter leaves the second silent

    void filter(const float* interleaved, int frames, double* out);
    // The energies of the batch of blocks that starts with block `first` (numbered from 0).
    std::array<double, batchBlocks> batchEnergies(std::int64_t first) const;
    void keepIfAudible(double energy);

    const int numChannels;
    bool measurable = false; // a rate the library accepts
    int hopFrames = 1;       // 100 ms, rounded
    int ringHops = 4;        // the library's ring of filtered audio, in hops: its sums' order
    std::array<double, 5> b{}, a{};
    std::array<double, 4 * lanes> state{}; // the filter's last four intermediate values
    std::vector<double> store;             // the filtered hops still to be summed, interleaved
    std::int64_t hopsDone = 0;
    int framesInHop = 0;
    std::int64_t blocksSummed = 0;
    std::vector<double> energies; // of every summed block above the absolute gate, in order
};

} // namespace skyfold::render
