#pragma once

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace skyfold::test
{

constexpr double kTwoPi = 6.283185307179586;

inline double toDb(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// Steady-state complex response of a linear block at one frequency. Two copies of the block
// are driven with a cosine and a sine; after settling, their outputs form H * e^(jwn) exactly,
// with no windowing error. step(block, x) runs one sample and returns the output.
template <typename Block, typename Step>
std::complex<double> steadyResponse(const Block& block, Step step, double frequency,
                                    double sampleRate, int settleSamples = 96000)
{
    Block cosine = block;
    Block sine = block;
    const double w = kTwoPi * frequency / sampleRate;
    double re = 0.0;
    double im = 0.0;
    for (int n = 0; n < settleSamples; ++n)
    {
        re = step(cosine, std::cos(w * n));
        im = step(sine, std::sin(w * n));
    }
    return std::complex<double>(re, im) * std::polar(1.0, -w * (settleSamples - 1));
}

// Response at one frequency of a finite impulse response.
inline std::complex<double> spectrumAt(const std::vector<double>& response, double frequency,
                                       double sampleRate)
{
    const double w = kTwoPi * frequency / sampleRate;
    std::complex<double> sum;
    for (std::size_t n = 0; n < response.size(); ++n)
        sum += response[n] * std::polar(1.0, -w * static_cast<double>(n));
    return sum;
}

inline std::vector<float> whiteNoise(int length, float amplitude = 1.0f, unsigned seed = 7)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> samples(static_cast<std::size_t>(length));
    for (float& s : samples)
        s = uniform(generator);
    return samples;
}

} // namespace skyfold::test
