#include "TransientDetector.h"

#include "BlockMath.h"

namespace skyfold::dsp
{

namespace
{
float coefficient(double seconds, double sampleRate)
{
    return static_cast<float>(onePoleCoefficient(seconds, sampleRate));
}
} // namespace

void TransientDetector::prepare(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    fastAttack = coefficient(0.00025, sampleRate);
    fastRelease = coefficient(0.012, sampleRate);
    slowAttack = coefficient(0.030, sampleRate);
    slowRelease = coefficient(0.220, sampleRate);
    holdRelease = coefficient(0.035, sampleRate);
    reset();
}

} // namespace skyfold::dsp
