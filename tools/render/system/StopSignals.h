#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace skyfold::render
{

// Makes SIGINT, SIGTERM, SIGHUP, SIGQUIT and a SIGPIPE sent by another process ask the render to
// stop, so it unwinds and removes its temporary files instead of dying with them on disk. A
// SIGPIPE the tool raises itself by writing to a closed pipe, and SIGXFSZ, are ignored: the
// write then fails with the system's reason like any other write error, and a reader that went
// away from standard error never kills a render.
void installStopSignals();

// Raised by the first stop signal.
const std::atomic<bool>& stopRequested();

// The signal that asked to stop, or 0.
int stopSignal();

// The exit code of a render stopped by `signal`: 128 + its number, except that SIGTERM keeps
// the 130 it has always given, which scripts around the tool test for.
int exitCodeForStop(int signal);

// "SIGHUP" and the like.
juce::String signalName(int signal);

// A standard stream that was closed when the tool started is opened on /dev/null, so no file
// the tool opens later can take its number and receive its messages.
void openMissingStandardStreams();

} // namespace skyfold::render
