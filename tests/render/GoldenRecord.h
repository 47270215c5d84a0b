#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace skyfold::test
{

// FNV-1a over bytes: enough to notice a single changed bit in a render.
std::uint64_t fingerprint(const void* data, size_t size);
std::uint64_t fingerprint(const juce::String& text);

// What a set of renders gave once, kept in tests/render/goldens/NAME.json, and checked bit for
// bit against what they give now. Each file is kept as its fingerprint and one per channel,
// each text and JSON report as its fingerprint and itself, so a mismatch says where: the first
// differing channel and sample (got and expected), text line or report field. The expected
// samples come from the outputs of the last run that matched, kept in the build folder.
//
// With SKYFOLD_RECORD_GOLDENS=1 in the environment the checks record instead, and save() writes
// the record back to the source tree: review its diff, then commit it.
class GoldenRecord
{
public:
    explicit GoldenRecord(const juce::String& name);
    // A record at `file`, with the matched outputs kept below `keptOutputs`.
    GoldenRecord(const juce::File& file, const juce::File& keptOutputs, bool recordIt);

    bool recording() const { return record; }

    // Each adds a test failure naming the first difference; true when it matched (or recorded).
    bool checkWav(const juce::String& caseName, const juce::String& fileName,
                  const juce::File& got);
    bool checkText(const juce::String& caseName, const juce::String& key, const juce::String& got);
    // `got` is a report's JSON text; its fields are compared when it differs.
    bool checkJson(const juce::String& caseName, const juce::String& key, const juce::String& got);

    // Writes the record when recording; returns where it went.
    juce::File save() const;

private:
    juce::var entry(const juce::String& caseName, const juce::String& key);
    // A text kept as its fingerprint and, for the message, `content` as `name`; `difference`
    // says where a changed text differs from the kept content.
    bool checkFingerprinted(const juce::String& caseName, const juce::String& key,
                            const juce::String& got, const char* name, const juce::var& content,
                            const std::function<juce::String(const juce::var&)>& difference);
    juce::File keptOutput(const juce::String& caseName, const juce::String& fileName) const;

    const juce::File path, keptDir;
    const bool record;
    juce::var expected;
};

} // namespace skyfold::test
