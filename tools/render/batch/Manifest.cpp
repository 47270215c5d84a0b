#include "batch/Manifest.h"

#include "system/Failure.h"
#include "system/QuotedField.h"
#include "system/RegularFile.h"

#include <cstring>
#include <string>

namespace skyfold::render
{
namespace
{

// Room for a catalogue of a few million lines, and no more memory than that for a stray file.
constexpr size_t maxManifestBytes = 256u << 20;

// No path this system opens, and no option, is longer.
constexpr size_t maxFieldBytes = 4096;

// The fields of one line's UTF-8 bytes, in one pass: each byte is looked at once and appended
// to a growing field at most once.
juce::StringArray splitFields(const char* p, const char* const end)
{
    juce::StringArray fields;
    std::string field;
    bool inField = false;
    char quote = 0;
    const auto add = [&]
    {
        fields.add(juce::String::fromUTF8(field.data(), static_cast<int>(field.size())));
        field.clear();
    };
    while (p != end)
    {
        const char c = *p++;
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && p != end && (*p == '"' || *p == '\\'))
                field += *p++;
            else
                field += c;
        }
        else if (c == ' ' || c == '\t' || c == '\r')
        {
            if (inField)
                add();
            inField = false;
        }
        else if (c == '#' && !inField)
            break;
        else
        {
            inField = true;
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '\\' && p != end)
                field += *p++;
            else
                field += c;
        }
        if (field.size() > maxFieldBytes)
        {
            // Enough of it to quote, cut where a character begins.
            int cut = 4 * quotedPrefixLength;
            while (cut > 0 && (static_cast<unsigned char>(field[(size_t)cut]) & 0xc0) == 0x80)
                --cut;
            failUsage("a field is longer than any path or option (more than " +
                      juce::String(maxFieldBytes) +
                      " bytes): " + quoteField(juce::String::fromUTF8(field.data(), cut)));
        }
    }
    if (quote != 0)
        failUsage(juce::String("a ") + (quote == '"' ? "double" : "single") +
                  " quote is not closed");
    if (inField)
        add();
    return fields;
}

// A line is text: a control byte (a NUL, an escape...) is in no path or option, and taking it
// for the end of the line or of the manifest would lose what follows.
void checkText(const char* begin, const char* end)
{
    for (const char* p = begin; p != end; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f)
            failUsage("holds the control byte " + juce::String::toHexString(p, 1) + " at byte " +
                      juce::String(p - begin + 1) + "; a manifest is text, one render per line");
    }
    if (!juce::CharPointer_UTF8::isValidString(begin, static_cast<int>(end - begin)))
        failUsage("is not UTF-8 text");
}

} // namespace

juce::StringArray splitManifestLine(const juce::String& line)
{
    const auto bytes = line.toStdString();
    return splitFields(bytes.data(), bytes.data() + bytes.size());
}

std::vector<ManifestLine> readManifest(const juce::File& manifest)
{
    const auto data = readSmallFile(manifest, maxManifestBytes, "manifest");
    const auto* p = static_cast<const char*>(data.getData());
    const auto* const end = p + data.getSize();
    if (data.getSize() >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0)
        p += 3; // a byte-order mark

    std::vector<ManifestLine> result;
    for (int number = 1; p < end; ++number)
    {
        const auto* newline = static_cast<const char*>(std::memchr(p, '\n', (size_t)(end - p)));
        const auto* const lineEnd = newline != nullptr ? newline : end;
        try
        {
            checkText(p, lineEnd);
            auto fields = splitFields(p, lineEnd);
            if (!fields.isEmpty())
                result.push_back({number, std::move(fields), {}});
        }
        catch (const Failure& failure)
        {
            result.push_back({number, {}, failure.what()});
        }
        p = lineEnd + 1;
    }
    return result;
}

} // namespace skyfold::render
