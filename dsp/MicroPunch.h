#pragma once

#include <algorithm>
#include <cmath>

namespace skyfold::dsp
{

// Short transient lift for the front channels. A fast and a slow peak envelope detect attacks;
// a very slow follower removes the long-term mean of the gain so only attack shape changes.
struct MicroPunch
{
    void prepare(double newSampleRate);
    void reset() noexcept { envFast = envSlow = gainDb = baseDb = 0.0; }
    // Set by the caller before each call: whether it runs, and the maximum lift in dB.
    void setEnabled(bool on) noexcept { enabled = on; }
    void setAmountDb(double maximumLiftDb) noexcept { amountDb = maximumLiftDb; }
    // The gain the attacks steer, before its long-term mean is taken out.
    double getGainDb() const noexcept { return gainDb; }

    // Scales the three samples in place; returns the applied gain in dB (0 when disabled).
    double process(float& left, float& right, float& centre) noexcept
    {
        if (!enabled)
            return 0.0;
        const double x = std::max({std::abs(left), std::abs(right), std::abs(centre)});
        envFast += (x - envFast) * coefFast;
        envSlow += (x - envSlow) * coefSlow;
        const double u = attack();
        const double target = u * amountDb + (1.0 - u) * -0.35 * (0.5 * amountDb);
        gainDb += (target - gainDb) * (target > gainDb ? coefAttack : coefRelease);
        baseDb += (gainDb - baseDb) * coefBase;
        const double appliedDb = gainDb - baseDb;
        const double g = std::pow(10.0, appliedDb / 20.0);
        left = static_cast<float>(left * g);
        right = static_cast<float>(right * g);
        centre = static_cast<float>(centre * g);
        return appliedDb;
    }

private:
    double sampleRate = 48000.0;
    double envFast = 0.0;
    double envSlow = 0.0;
    double gainDb = 0.0;
    double baseDb = 0.0;
    double amountDb = 0.0;
    double coefFast = 0.0;
    double coefSlow = 0.0;
    double coefBase = 0.0;
    double coefAttack = 0.0;
    double coefRelease = 0.0;
    bool enabled = false;

    // An attack starts once the fast envelope stands 4 dB above the slow one; 8 dB is full.
    // Below 1.5 times the slow level (3.5 dB) that is 0 however the logarithms round, so most
    // samples skip them.
    double attack() const
    {
        if (envFast + 1e-9 <= 1.5 * (envSlow + 1e-9))
            return 0.0;
        return std::clamp((levelDb(envFast) - levelDb(envSlow) - 4.0) * 0.25, 0.0, 1.0);
    }

    static double levelDb(double envelope)
    {
        const double level = envelope + 1e-9;
        return level > 1e-12 ? 20.0 * std::log10(level) : -240.0;
    }
};

} // namespace skyfold::dsp
