#include "batch/Manifest.h"

#include "system/Failure.h"
#include "system/RegularFile.h"

namespace skyfold::render
{
namespace
{

// Room for a catalogue of a few million lines, and no more memory than that for a stray file.
constexpr size_t maxManifestBytes = 256u << 20;

} // namespace

juce::StringArray splitManifestLine(const juce::String& line)
{
    juce::StringArray fields;
    juce::String field;
    bool inField = false;
    juce::juce_wchar quote = 0;
    for (auto p = line.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && (*p == '"' || *p == '\\'))
                field += p.getAndAdvance();
            else
                field += c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r')
        {
            if (inField)
                fields.add(field);
            field.clear();
            inField = false;
            continue;
        }
        if (c == '#' && !inField)
            break;
        inField = true;
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '\\' && !p.isEmpty())
            field += p.getAndAdvance();
        else
            field += c;
    }
    if (quote != 0)
        failUsage(juce::String("a ") + (quote == '"' ? "double" : "single") +
                  " quote is not closed");
    if (inField)
        fields.add(field);
    return fields;
}

std::vector<ManifestLine> readManifest(const juce::File& manifest)
{
    const auto data = readSmallFile(manifest, maxManifestBytes, "manifest");
    const auto text = juce::String::createStringFromData(data.getData(), (int)data.getSize());
    juce::StringArray lines;
    lines.addLines(text);

    std::vector<ManifestLine> result;
    for (int i = 0; i < lines.size(); ++i)
    {
        const int number = i + 1;
        try
        {
            auto fields = splitManifestLine(lines[i]);
            if (!fields.isEmpty())
                result.push_back({number, std::move(fields), {}});
        }
        catch (const Failure& failure)
        {
            result.push_back({number, {}, failure.what()});
        }
    }
    return result;
}

} // namespace skyfold::render
