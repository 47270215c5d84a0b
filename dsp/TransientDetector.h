#pragma once

#include <algorithm>

namespace skyfold::dsp
{

// Attack measure from a fast and a slow envelope of the summed level, with a held release so
// an attack keeps its effect for a few tens of milliseconds.
struct TransientDetector
{
    void prepare(double newSampleRate);
    void reset() noexcept { fastEnvelope = slowEnvelope = held = 0.0f; }

    // Takes the level |L| + |R| and returns the held measure, 0 at rest and above 0 on attacks.
    float process(float level) noexcept
    {
        fastEnvelope += (level <= fastEnvelope ? fastRelease : fastAttack) * (level - fastEnvelope);
        slowEnvelope += (level <= slowEnvelope ? slowRelease : slowAttack) * (level - slowEnvelope);
        const float rise = (fastEnvelope - slowEnvelope) / std::max(slowEnvelope, 0.00001f);
        const float t = rise < 0.0f ? 0.0f : std::clamp(std::min(rise, 4.0f) * 0.5f, 0.0f, 1.0f);
        if (t > held)
            held = t;
        else
            held += (t - held) * holdRelease;
        return held;
    }

private:
    double sampleRate = 48000.0;
    float fastAttack = 1.0f;
    float fastRelease = 1.0f;
    float slowAttack = 1.0f;
    float slowRelease = 1.0f;
    float holdRelease = 1.0f;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    float held = 0.0f;
};

} // namespace skyfold::dsp
