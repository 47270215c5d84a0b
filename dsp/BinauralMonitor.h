#pragma once

#include "BlockMath.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qmsk
{

// One speaker-to-ear path: a short fractional delay followed by a one-pole head shadow.
struct EarLine
{
    std::vector<float> buffer; // circular delay line
    int writeIndex = 0;
    double sampleRate = 48000.0;
    double cutoff = 20000.0;  // Hz, of the shadow low-pass
    double coefficient = 0.0; // one-pole gain G
    double state = 0.0;
    // The delay as whole samples behind the write position plus a fraction towards one more.
    int delayWhole = 1;
    double delayFraction = 0.0;
    double shadowMix = 0.0; // share of the shadowed signal, 0 ... 0.75

    void prepare(double newSampleRate, int length);
    // Shadow corner, held at 200 Hz or above and at most 0.45 fs.
    void setCutoff(double hz);
    // Kept inside the prepared line, so the read never passes the write position.
    void setDelay(float delaySamples);
    void reset();

    // Writes x and returns the path's signal, delayed and shadowed.
    double process(float x)
    {
        if (buffer.empty())
            return x;
        const int n = static_cast<int>(buffer.size());
        const int p = writeIndex;
        // p - delayWhole lies in (-n, n), so one wrap replaces the modulo.
        const int r = p - delayWhole < 0 ? p - delayWhole + n : p - delayWhole;
        const float a = buffer[r];
        const float b = buffer[r == 0 ? n - 1 : r - 1];
        buffer[p] = flushBelow(x, 1e-20f);
        writeIndex = p + 1 == n ? 0 : p + 1;
        const double delayed = (1.0 - delayFraction) * a + delayFraction * b;
        const double v = (delayed - state) * coefficient;
        const double lp = state + v;
        state = flushBelow(lp + v, 1e-24);
        return delayed + (lp - delayed) * shadowMix;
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

    double sampleRate = 48000.0;
    std::array<EarLine, kSpeakers> leftLines;
    std::array<EarLine, kSpeakers> rightLines;
    std::array<float, kSpeakers> gainLeft{};
    std::array<float, kSpeakers> gainRight{};

    void prepare(double newSampleRate);
    void reset();

    void process(const float* speakers, float& leftEar, float& rightEar)
    {
        double sumLeft = 0.0;
        double sumRight = 0.0;
        for (int k = 0; k < kSpeakers; ++k)
        {
            const float x = speakers[k];
            // Silent speakers cost nothing; their lines pause and resume where they stopped.
            if (std::abs(x) < 1e-9)
                continue;
            sumLeft += gainLeft[k] * leftLines[k].process(x);
            sumRight += gainRight[k] * rightLines[k].process(x);
        }
        leftEar = static_cast<float>(0.62 * sumLeft);
        rightEar = static_cast<float>(0.62 * sumRight);
    }
};

} // namespace qmsk
