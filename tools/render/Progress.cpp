#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace skyfold::render
{
namespace
{

constexpr int barWidth = 30;
constexpr double redrawIntervalMs = 100.0;

juce::String minutesAndSeconds(double seconds)
{
    const int whole = juce::roundToInt(std::max(seconds, 0.0));
    return juce::String(whole / 60) + ":" + juce::String(whole % 60).paddedLeft('0', 2);
}

} // namespace

Progress::Progress(bool wanted, juce::int64 totalSamples, double rate)
    : enabled(wanted && isatty(STDERR_FILENO) != 0 && totalSamples > 0), total(totalSamples),
      sampleRate(rate), startMs(juce::Time::getMillisecondCounterHiRes())
{
}

Progress::~Progress()
{
    clear();
}

void Progress::update(juce::int64 done)
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (!enabled || now - lastDrawMs < redrawIntervalMs)
        return;
    lastDrawMs = now;

    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    const double elapsed = (now - startMs) / 1000.0;
    const double speed = elapsed > 0.0 ? static_cast<double>(done) / sampleRate / elapsed : 0.0;
    const double left = speed > 0.0 ? static_cast<double>(total - done) / sampleRate / speed : 0.0;
    const int filled = juce::roundToInt(fraction * barWidth);

    const auto line = juce::String(juce::roundToInt(fraction * 100.0)).paddedLeft(' ', 3) + "% [" +
                      juce::String::repeatedString("#", filled) +
                      juce::String::repeatedString(" ", barWidth - filled) + "] " +
                      juce::String(speed, 1) + "x real time, " + minutesAndSeconds(left) + " left";
    std::fprintf(stderr, "\r%s\033[K", line.toRawUTF8());
    std::fflush(stderr);
}

void Progress::clear()
{
    if (enabled && lastDrawMs > 0.0)
    {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
}

} // namespace skyfold::render
