#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

namespace skyfold::render
{

// One output on its way to its target: a hidden temporary file ".NAME.xxxxxx" beside the
// target, locked while it is written, through a buffered stream that keeps the system's
// reason for the first error. Only an OutputTransaction moves it into place; until then the
// target is left as it was.
class PendingFile
{
public:
    // Throws a usage Failure when the target exists and is not a regular file (it would be
    // replaced by one), and a file Failure when the temporary file cannot be created.
    explicit PendingFile(const juce::File& target);
    ~PendingFile(); // removes the temporary file unless it was moved into place

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    juce::OutputStream& stream();
    const juce::File& target() const { return targetFile; }
    const std::string& temporaryPath() const { return tempPath; }

    // Throws a file Failure naming the target, with the system's reason, when `ok` is false or
    // a write failed.
    void check(bool ok) const;

    // Writes out what is buffered, makes it durable and closes the file. Throws like check().
    void finish();

    // The temporary file has been renamed and must not be removed.
    void release() { tempPath.clear(); }

private:
    class Sink;

    juce::File targetFile;
    std::string tempPath;
    std::unique_ptr<Sink> sink;
    int lock = -1; // holds the temporary file locked while this object lives
};

// Removes the temporary files that PendingFiles for `targets` left when their process died
// (a crash, a kill): the files of their naming beside each target that no living writer holds
// locked. Returns how many were removed.
int removeAbandonedTemporaries(const std::vector<juce::File>& targets);

} // namespace skyfold::render
