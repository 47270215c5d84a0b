#pragma once

#include "BlockMath.h"
#include "DoublePair.h"

#include <algorithm>
#include <array>
#include <vector>

namespace skyfold::dsp
{

// One speaker's delay line, read once for each ear: whole samples behind the write position
// plus a fraction towards one more, kept inside the line so a read never passes the write
// position. Both ears hear the same samples, so they share the line. Every sample is stored
// twice, a line length apart, so a read behind the write position never wraps.
struct SpeakerLine
{
    std::vector<float> buffer; // two copies of the circular line, one after the other
    int length = 0;            // samples in one copy
    int writeIndex = 0;
    std::array<int, 2> delayWhole{1, 1}; // left ear, right ear

    void prepare(int newLength);
    // Sets one ear's delay; returns its fraction towards one more sample.
    double setDelay(std::size_t ear, float delaySamples);
    void reset() noexcept;

    // The two stored samples each ear's delayed one lies between, nearer first, as the
    // (left ear, right ear) lanes of `nearer` and `further`.
    struct Taps
    {
        DoublePair nearer;
        DoublePair further;
    };

    // Writes x and returns both ears' taps from before the write.
    Taps taps(float x) noexcept
    {
        const int p = writeIndex;
        float* const line = buffer.data();
        // p + length - delay lies in (p, p + length), inside the two copies.
        const float* const l = line + (p + length - delayWhole[0]);
        const float* const r = line + (p + length - delayWhole[1]);
        const Taps t{DoublePair::fromFloats({l[0], r[0]}), DoublePair::fromFloats({l[-1], r[-1]})};
        line[p] = line[p + length] = flushBelow(x, 1e-20f);
        writeIndex = p + 1 == length ? 0 : p + 1;
        return t;
    }
};

// One speaker to both ears: per ear a level, a fractional delay and a one-pole head shadow.
// After the delay line the two ears run as the lanes of one pair.
struct SpeakerPaths
{
    SpeakerLine line;
    DoublePair gain{};
    DoublePair delayFraction{};
    DoublePair nearerWeight{1.0}; // 1 - delayFraction, the nearer tap's share
    DoublePair coefficient{};     // one-pole gain G of the shadow low-pass
    DoublePair shadowMix{};       // share of the shadowed signal, 0 ... 0.75
    DoublePair state{};

    // Shadow corners, each held at 200 Hz or above and at most 0.45 fs.
    void setShadow(double leftHz, double rightHz, double sampleRate);
    void reset() noexcept;

    // The speaker's sample as each ear hears it, times the ear's level.
    DoublePair process(float x) noexcept
    {
        if (line.length == 0)
            return gain * DoublePair(x);
        const SpeakerLine::Taps t = line.taps(x);
        const DoublePair delayed = nearerWeight * t.nearer + delayFraction * t.further;
        const DoublePair v = (delayed - state) * coefficient;
        const DoublePair lp = state + v;
        state = flushBelow(lp + v, 1e-24);
        return gain * (delayed + (lp - delayed) * shadowMix);
    }
};

// Twelve bed speakers to two ears with a spherical-head model: per ear a level, an interaural
// delay and a low-pass shadow on the far side.
struct BinauralMonitor
{
    static constexpr int kSpeakers = 12;

    struct SpeakerPosition
    {
        double azimuth;   // degrees, positive to the right
        double elevation; // degrees
    };
    // Bed order: L, R, C, LFE, Lss, Rss, Lrs, Rrs, Ltf, Rtf, Ltr, Rtr. LFE sits with the centre.
    static constexpr SpeakerPosition kPositions[kSpeakers] = {
        {-30, 0},  {30, 0},  {0, 0},    {0, 0},   {-100, 0},  {100, 0},
        {-150, 0}, {150, 0}, {-45, 45}, {45, 45}, {-135, 45}, {135, 45},
    };

    void prepare(double newSampleRate);
    void reset() noexcept;
    // Each speaker's lines and ear paths, in bed order.
    const std::array<SpeakerPaths, kSpeakers>& getPaths() const noexcept { return paths; }

    // Speakers from `count` on are silent.
    void process(const float* speakers, float& leftEar, float& rightEar,
                 std::size_t count = kSpeakers) noexcept
    {
        DoublePair sum{}; // left ear, right ear
        for (std::size_t k = 0; k < count; ++k)
        {
            const float x = speakers[k];
            // Silent speakers cost nothing; their lines pause and resume where they stopped.
            if (std::abs(x) < 1e-9)
                continue;
            sum = sum + paths[k].process(x);
        }
        const FloatPair ears = (0.62 * sum).toFloats();
        leftEar = ears.left;
        rightEar = ears.right;
    }

private:
    double sampleRate = 48000.0;
    std::array<SpeakerPaths, kSpeakers> paths;
};

} // namespace skyfold::dsp
