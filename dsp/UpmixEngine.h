#pragma once

#include "EngineSettings.h"
#include "FieldFrame.h"

namespace qmsk
{

// The per-sample signal graph from the stereo source to the 12-channel bed, stems and monitors.
class UpmixEngine
{
public:
    double sampleRate = 48000.0;
    bool prepared = false;
    EngineSettings settings;
    FieldFrame frame;

    void prepare(double newSampleRate);
    void updateBlockParameters();
    void reset();
    void process(const float* const* in, int numIn, float* const* bed, int numBed,
                 float* const* direct, int numDirect, float* const* ambience, int numAmbience,
                 float* const* lfe, int numLfe, int numSamples);
};

} // namespace qmsk
