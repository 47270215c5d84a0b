#include "pipeline/Progress.h"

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

juce::String hoursMinutesSeconds(double seconds)
{
    const int whole = juce::roundToInt(std::max(seconds, 0.0));
    return juce::String(whole / 3600) + ":" + minutesAndSeconds(whole % 3600).paddedLeft('0', 5);
}

void drawLine(const juce::String& line)
{
    std::fprintf(stderr, "\r%s\033[K", line.toRawUTF8());
    std::fflush(stderr);
}

void clearLine()
{
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}

// Whether it is time to draw again; remembers the time when it is.
bool due(double& lastDrawMs)
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastDrawMs < redrawIntervalMs)
        return false;
    lastDrawMs = now;
    return true;
}

} // namespace

Progress::Progress(Style wanted, juce::int64 totalSamples, double rate)
    : style(totalSamples <= 0 || (wanted == Style::terminal && isatty(STDERR_FILENO) == 0)
                ? Style::none
                : wanted),
      total(totalSamples), sampleRate(rate), startMs(juce::Time::getMillisecondCounterHiRes())
{
}

Progress::~Progress()
{
    clear();
}

void Progress::update(juce::int64 done)
{
    if (style == Style::none || !due(lastDrawMs))
        return;
    if (style == Style::lines)
    {
        std::printf("progress %lld %lld %.17g\n", static_cast<long long>(done),
                    static_cast<long long>(total), sampleRate);
        std::fflush(stdout);
        return;
    }

    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    const double elapsed = (lastDrawMs - startMs) / 1000.0;
    const double speed = elapsed > 0.0 ? static_cast<double>(done) / sampleRate / elapsed : 0.0;
    const double left = speed > 0.0 ? static_cast<double>(total - done) / sampleRate / speed : 0.0;
    const int filled = juce::roundToInt(fraction * barWidth);

    drawLine(juce::String(juce::roundToInt(fraction * 100.0)).paddedLeft(' ', 3) + "% [" +
             juce::String::repeatedString("#", filled) +
             juce::String::repeatedString(" ", barWidth - filled) + "] " + juce::String(speed, 1) +
             "x real time, " + minutesAndSeconds(left) + " left");
}

void Progress::clear()
{
    if (style == Style::terminal && lastDrawMs > 0.0)
        clearLine();
}

BatchProgress::BatchProgress(bool wanted)
    : enabled(wanted && isatty(STDERR_FILENO) != 0),
      startMs(juce::Time::getMillisecondCounterHiRes())
{
}

BatchProgress::~BatchProgress()
{
    clear();
}

void BatchProgress::update(const BatchCounts& counts)
{
    if (!enabled || !due(lastDrawMs))
        return;
    const double elapsed = (lastDrawMs - startMs) / 1000.0;
    const double speed = elapsed > 0.0 ? counts.audioSeconds / elapsed : 0.0;
    const double left = counts.fractionDone > 0.0
                            ? elapsed * (1.0 - counts.fractionDone) / counts.fractionDone
                            : 0.0;
    juce::String line = juce::String(counts.finished) + "/" + juce::String(counts.total) + " files";
    if (counts.failed > 0)
        line << " (" << counts.failed << " failed)";
    line << ", " << hoursMinutesSeconds(counts.audioSeconds) << " of audio, "
         << juce::String(speed, 1) << "x real time, "
         << (counts.fractionDone > 0.0 ? minutesAndSeconds(left) : juce::String("-:--")) << " left";
    drawLine(line);
}

void BatchProgress::clear()
{
    if (enabled && lastDrawMs > 0.0)
    {
        clearLine();
        lastDrawMs = 0.0;
    }
}

} // namespace skyfold::render
