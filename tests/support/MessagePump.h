#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own single-message dispatch, which its modal loop is built on; the plug-in
// builds without modal loops, so tests drive the queue through it directly.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace skyfold::test
{

// Runs the message loop on the calling (message) thread until `done()` holds or `milliseconds`
// pass; returns whether `done()` held.
template <typename Done> bool pumpMessagesUntil(Done&& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}

// Runs the message loop for `milliseconds`.
inline void pumpMessages(int milliseconds)
{
    pumpMessagesUntil([] { return false; }, milliseconds);
}

} // namespace skyfold::test
