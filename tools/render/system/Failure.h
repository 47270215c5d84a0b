#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace skyfold::render
{

// Exit codes of the renderer.
enum class ExitCode
{
    ok = 0,
    fileProblem = 1,  // missing, unreadable, unsupported or unwritable file
    usageProblem = 2, // unknown option, parameter or preset, or a value out of range
    toCheck = 3,      // with --strict: rendered, and the QC's verdict is "check"
    interrupted = 130
};

// A failure the user must hear about: one line of text and the exit code it maps to. Raised
// anywhere in the tool and reported once, in main().
class Failure : public std::runtime_error
{
public:
    Failure(ExitCode exitCode, const juce::String& message)
        : std::runtime_error(message.toStdString()), code(exitCode)
    {
    }

    const ExitCode code;
};

[[noreturn]] inline void failUsage(const juce::String& message)
{
    throw Failure(ExitCode::usageProblem, message);
}

[[noreturn]] inline void failFile(const juce::String& message)
{
    throw Failure(ExitCode::fileProblem, message);
}

} // namespace skyfold::render
