#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::render
{

// Progress of one render, at most ten times a second: a one-line bar on standard error
// (percentage, speed as a multiple of real time and the time left), drawn only when standard
// error is a terminal; or, for a batch's worker, "progress DONE TOTAL RATE" lines on standard
// output for the batch to read.
class Progress
{
public:
    enum class Style
    {
        none,
        terminal,
        lines
    };

    Progress(Style style, juce::int64 totalSamples, double sampleRate);
    ~Progress();

    void update(juce::int64 samplesDone);

private:
    void clear();

    const Style style;
    const juce::int64 total;
    const double sampleRate;
    const double startMs;
    double lastDrawMs = 0.0;
};

// What a batch has done so far, for its progress line.
struct BatchCounts
{
    int finished = 0, failed = 0, total = 0;
    double fractionDone = 0.0; // of the batch's files, counting the part of those in progress
    double audioSeconds = 0.0; // rendered so far
};

// The progress line of a whole batch on standard error, when it is a terminal: files done,
// hours of audio, speed and the time left.
class BatchProgress
{
public:
    explicit BatchProgress(bool wanted);
    ~BatchProgress();

    void update(const BatchCounts& counts);
    void clear();

private:
    const bool enabled;
    const double startMs;
    double lastDrawMs = 0.0;
};

} // namespace skyfold::render
