#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace skyfold::render
{

// An output written to a hidden temporary file beside its target and moved into place only by
// commit(), so a failed or interrupted run never leaves a partial file nor replaces a good one.
class PendingFile
{
public:
    // Throws a file Failure when the temporary file cannot be created.
    explicit PendingFile(const juce::File& target);

    juce::OutputStream& stream() { return *output; }
    const juce::File& target() const { return file.getTargetFile(); }

    // Throws a file Failure when writing or renaming failed.
    void commit();

    // Throws a file Failure naming the target when `ok` is false.
    void check(bool ok) const;

private:
    juce::TemporaryFile file;
    std::unique_ptr<juce::FileOutputStream> output;
};

// Writes `data` to `target` through a PendingFile.
void writeFileAtomically(const juce::File& target, const void* data, size_t size);

} // namespace skyfold::render
