#include "TransientDetector.h"

#include <cmath>

namespace qmsk
{

namespace
{
float coefficient(double seconds, double sampleRate)
{
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * sampleRate)));
}
} // namespace

void TransientDetector::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    fastAttack = coefficient(0.00025, sampleRate);
    fastRelease = coefficient(0.012, sampleRate);
    slowAttack = coefficient(0.030, sampleRate);
    slowRelease = coefficient(0.220, sampleRate);
    holdRelease = coefficient(0.035, sampleRate);
    reset();
}

} // namespace qmsk
