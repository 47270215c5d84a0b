#include "UpmixEngine.h"

namespace qmsk
{

void UpmixEngine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    prepared = true;
    updateBlockParameters();
    reset();
}

void UpmixEngine::updateBlockParameters() {}

void UpmixEngine::reset() {}

void UpmixEngine::process(const float* const*, int, float* const*, int, float* const*, int,
                          float* const*, int, float* const*, int, int)
{
}

} // namespace qmsk
