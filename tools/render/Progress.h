#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::render
{

// A one-line progress bar on standard error: percentage, speed as a multiple of real time and
// the time left. It draws only when standard error is a terminal.
class Progress
{
public:
    Progress(bool wanted, juce::int64 totalSamples, double sampleRate);
    ~Progress();

    void update(juce::int64 samplesDone);

private:
    void clear();

    const bool enabled;
    const juce::int64 total;
    const double sampleRate;
    const double startMs;
    double lastDrawMs = 0.0;
};

} // namespace skyfold::render
