#include "MicroPunch.h"

#include "BlockMath.h"

namespace skyfold::dsp
{

void MicroPunch::prepare(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    coefFast = onePoleCoefficient(0.003, sampleRate);
    coefSlow = onePoleCoefficient(0.060, sampleRate);
    coefBase = onePoleCoefficient(0.5, sampleRate);
    coefAttack = onePoleCoefficient(0.002, sampleRate);
    coefRelease = onePoleCoefficient(0.060, sampleRate);
    reset();
}

} // namespace skyfold::dsp
