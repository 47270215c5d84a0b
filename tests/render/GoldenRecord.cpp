#include "GoldenRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace skyfold::test
{
namespace
{

constexpr std::uint64_t fnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001b3ull;

void hashByte(std::uint64_t& hash, std::uint8_t byte)
{
    hash ^= byte;
    hash *= fnvPrime;
}

juce::String hex(std::uint64_t value)
{
    return "0x" + juce::String::toHexString(static_cast<juce::int64>(value)).paddedLeft('0', 16);
}

std::uint64_t fromHex(const juce::var& text)
{
    return static_cast<std::uint64_t>(text.toString().substring(2).getHexValue64());
}

// The speakers of a WAV channel mask, in file order.
constexpr const char* speakerNames[] = {"FL", "FR", "FC", "LFE", "BL",  "BR",  "FLC", "FRC", "BC",
                                        "SL", "SR", "TC", "TFL", "TFC", "TFR", "TBL", "TBC", "TBR"};

// Where a WAV file keeps its samples, and how.
struct WavLayout
{
    int channels = 0, bytesPerSample = 0;
    bool isFloat = false;
    std::uint32_t channelMask = 0;
    size_t dataOffset = 0, dataBytes = 0;

    size_t frames() const
    {
        return channels > 0 && bytesPerSample > 0 ? dataBytes / (size_t)(channels * bytesPerSample)
                                                  : 0;
    }

    juce::String channelName(int channel) const
    {
        int seen = 0;
        for (int bit = 0; bit < (int)std::size(speakerNames); ++bit)
            if ((channelMask >> bit & 1u) != 0 && seen++ == channel)
                return juce::String(channel) + " (" + speakerNames[bit] + ")";
        return juce::String(channel);
    }
};

std::uint32_t le(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes; --i >= 0;)
        value = value << 8 | p[i];
    return value;
}

WavLayout layoutOf(const juce::MemoryBlock& file)
{
    WavLayout layout;
    const auto* bytes = static_cast<const std::uint8_t*>(file.getData());
    const size_t size = file.getSize();
    if (size < 12 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return layout;
    for (size_t at = 12; at + 8 <= size;)
    {
        const auto* chunk = bytes + at;
        const size_t length = le(chunk + 4, 4);
        const size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && body + 16 <= size)
        {
            const auto tag = le(chunk + 8, 2);
            layout.channels = (int)le(chunk + 10, 2);
            layout.bytesPerSample = (int)le(chunk + 22, 2) / 8;
            const bool extensible = tag == 0xfffe && body + 26 <= size;
            layout.channelMask = extensible ? le(chunk + 28, 4) : 0;
            layout.isFloat = tag == 3 || (extensible && le(chunk + 32, 2) == 3);
        }
        if (std::memcmp(chunk, "data", 4) == 0)
        {
            layout.dataOffset = body;
            layout.dataBytes = std::min(length, size - body); // RF64 says 0xffffffff here
            return layout;
        }
        at = body + length + (length & 1);
    }
    return layout;
}

// One sample as it is stored: the code of a PCM sample, the value of a float one.
juce::String sampleText(const juce::MemoryBlock& file, const WavLayout& layout, size_t frame,
                        int channel)
{
    const auto* p =
        static_cast<const std::uint8_t*>(file.getData()) + layout.dataOffset +
        (frame * (size_t)layout.channels + (size_t)channel) * (size_t)layout.bytesPerSample;
    const auto word = le(p, layout.bytesPerSample);
    if (layout.isFloat && layout.bytesPerSample == 4)
    {
        float value;
        std::memcpy(&value, &word, sizeof(value));
        char text[32];
        std::snprintf(text, sizeof(text), "%.9g", (double)value); // enough to tell floats apart
        return text;
    }
    const int shift = 32 - 8 * layout.bytesPerSample;
    return juce::String(static_cast<std::int32_t>(word << shift) >> shift);
}

struct WavPrint
{
    WavLayout layout;
    std::uint64_t whole = fnvOffset, header = fnvOffset;
    std::vector<std::uint64_t> channels;
};

WavPrint printOf(const juce::MemoryBlock& file)
{
    WavPrint print;
    print.layout = layoutOf(file);
    const auto& layout = print.layout;
    const auto* bytes = static_cast<const std::uint8_t*>(file.getData());
    for (size_t i = 0; i < file.getSize(); ++i)
    {
        hashByte(print.whole, bytes[i]);
        if (i < layout.dataOffset || i >= layout.dataOffset + layout.dataBytes)
            hashByte(print.header, bytes[i]);
    }
    print.channels.assign((size_t)std::max(layout.channels, 0), fnvOffset);
    const size_t frameBytes = (size_t)(layout.channels * layout.bytesPerSample);
    for (size_t f = 0; f < layout.frames(); ++f)
        for (size_t b = 0; b < frameBytes; ++b)
            hashByte(print.channels[b / (size_t)layout.bytesPerSample],
                     bytes[layout.dataOffset + f * frameBytes + b]);
    return print;
}

// Where a WAV file that should match its record first differs from it.
juce::String wavDifference(const WavPrint& got, const juce::var& expected,
                           const juce::MemoryBlock& gotFile, const juce::File& kept)
{
    juce::String where;
    if (got.header != fromHex(expected["header"]))
        where << "the header differs (now " << got.layout.channels << " channels of "
              << got.layout.bytesPerSample * 8 << " bits, " << (juce::int64)got.layout.frames()
              << " frames); ";
    const auto* channels = expected["channels"].getArray();
    int channel = -1;
    for (int c = 0; channels != nullptr && c < channels->size() && channel < 0; ++c)
        if (c >= (int)got.channels.size() || got.channels[(size_t)c] != fromHex((*channels)[c]))
            channel = c;
    if (channel < 0)
        return where.isEmpty() ? "the channel count differs" : where;
    where << "first differing channel " << got.layout.channelName(channel);

    // The outputs of the last run that matched give the expected samples.
    juce::MemoryBlock keptFile;
    if (!kept.loadFileAsData(keptFile) ||
        printOf(keptFile).whole != fromHex(expected["fingerprint"]))
        return where + "; no matching output of an earlier run is kept in this build folder to "
                       "show the sample (run the test once on a build that passes)";
    const auto keptLayout = layoutOf(keptFile);
    const size_t frames = std::min(got.layout.frames(), keptLayout.frames());
    for (size_t f = 0; f < frames; ++f)
    {
        const auto now = sampleText(gotFile, got.layout, f, channel);
        const auto before = sampleText(keptFile, keptLayout, f, channel);
        if (now != before)
            return where + ", sample " + juce::String((juce::int64)f) + ": got " + now +
                   ", expected " + before;
    }
    return where + ": the samples they share agree; the length differs (" +
           juce::String((juce::int64)got.layout.frames()) + " frames, expected " +
           juce::String((juce::int64)keptLayout.frames()) + ")";
}

// The first field, by its path, in which two parsed JSON reports differ; empty when none does.
juce::String fieldDifference(const juce::var& got, const juce::var& expected,
                             const juce::String& path)
{
    if (auto* want = expected.getDynamicObject())
    {
        auto* have = got.getDynamicObject();
        if (have == nullptr)
            return path + ": no longer an object";
        for (const auto& property : want->getProperties())
        {
            const auto name = path + (path.isEmpty() ? "" : ".") + property.name.toString();
            if (!have->hasProperty(property.name))
                return name + ": missing";
            if (const auto d =
                    fieldDifference(have->getProperty(property.name), property.value, name);
                d.isNotEmpty())
                return d;
        }
        for (const auto& property : have->getProperties())
            if (!want->hasProperty(property.name))
                return path + (path.isEmpty() ? "" : ".") + property.name.toString() + ": new";
        return {};
    }
    if (const auto* want = expected.getArray(); want != nullptr && got.isArray())
    {
        const auto* have = got.getArray();
        for (int i = 0; i < std::min(want->size(), have->size()); ++i)
            if (const auto d =
                    fieldDifference((*have)[i], (*want)[i], path + "[" + juce::String(i) + "]");
                d.isNotEmpty())
                return d;
        if (want->size() != have->size())
            return path + ": " + juce::String(have->size()) + " entries, expected " +
                   juce::String(want->size());
        return {};
    }
    const auto now = juce::JSON::toString(got, true), before = juce::JSON::toString(expected, true);
    return now == before ? juce::String() : path + ": got " + now + ", expected " + before;
}

juce::String lineDifference(const juce::String& got, const juce::var& expected)
{
    juce::StringArray now;
    now.addLines(got);
    const auto* before = expected.getArray();
    const int count = before != nullptr ? before->size() : 0;
    for (int i = 0; i < std::max(now.size(), count); ++i)
    {
        const auto want = i < count ? (*before)[i].toString() : juce::String("(no line)");
        const auto have = i < now.size() ? now[i] : juce::String("(no line)");
        if (want != have)
            return "line " + juce::String(i + 1) + ": got '" + have + "', expected '" + want + "'";
    }
    return "the line breaks differ";
}

juce::var newObject()
{
    return juce::var(new juce::DynamicObject());
}

// The member `name` of an object, made when it is missing and `make` is set.
juce::var member(juce::var& object, const juce::String& name, bool make)
{
    if (make && !object[juce::Identifier(name)].isObject())
        object.getDynamicObject()->setProperty(name, newObject());
    return object[juce::Identifier(name)];
}

} // namespace

std::uint64_t fingerprint(const void* data, size_t size)
{
    std::uint64_t hash = fnvOffset;
    for (size_t i = 0; i < size; ++i)
        hashByte(hash, static_cast<const std::uint8_t*>(data)[i]);
    return hash;
}

std::uint64_t fingerprint(const juce::String& text)
{
    return fingerprint(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

GoldenRecord::GoldenRecord(const juce::String& name)
    : GoldenRecord(juce::File(SKYFOLD_GOLDEN_DIR).getChildFile(name + ".json"),
                   juce::File(SKYFOLD_GOLDEN_KEPT_DIR).getChildFile(name),
                   juce::String(std::getenv("SKYFOLD_RECORD_GOLDENS")) == "1")
{
}

GoldenRecord::GoldenRecord(const juce::File& file, const juce::File& keptOutputs, bool recordIt)
    : path(file), keptDir(keptOutputs), record(recordIt)
{
    expected = record ? newObject() : juce::JSON::parse(path);
    if (!record && !expected.isObject())
        ADD_FAILURE() << "no golden record at " << path.getFullPathName()
                      << " (make one with SKYFOLD_RECORD_GOLDENS=1)";
}

juce::var GoldenRecord::entry(const juce::String& caseName, const juce::String& key)
{
    if (!expected.isObject())
        return {};
    auto cases = member(expected, "cases", record);
    auto one = member(cases, caseName, record);
    if (record)
        one.getDynamicObject()->setProperty(key, newObject());
    const auto found = one[juce::Identifier(key)];
    if (!found.isObject())
        ADD_FAILURE() << caseName << ", " << key << ": not in the record "
                      << path.getFullPathName();
    return found;
}

juce::File GoldenRecord::keptOutput(const juce::String& caseName,
                                    const juce::String& fileName) const
{
    return keptDir
        .getChildFile(juce::File::createLegalFileName(caseName.replaceCharacter(' ', '-')))
        .getChildFile(fileName);
}

bool GoldenRecord::checkWav(const juce::String& caseName, const juce::String& fileName,
                            const juce::File& got)
{
    juce::MemoryBlock bytes;
    if (!got.loadFileAsData(bytes))
    {
        ADD_FAILURE() << caseName << ", " << fileName << ": not written";
        return false;
    }
    const auto print = printOf(bytes);
    const auto kept = keptOutput(caseName, fileName);
    auto rec = entry(caseName, fileName);
    if (!rec.isObject())
        return false;
    if (record)
    {
        auto* object = rec.getDynamicObject();
        object->setProperty("fingerprint", hex(print.whole));
        object->setProperty("header", hex(print.header));
        juce::Array<juce::var> channels;
        for (const auto channel : print.channels)
            channels.add(hex(channel));
        object->setProperty("channels", channels);
    }
    else if (print.whole != fromHex(rec["fingerprint"]))
    {
        ADD_FAILURE() << caseName << ", " << fileName << ": "
                      << wavDifference(print, rec, bytes, kept);
        return false;
    }
    kept.getParentDirectory().createDirectory();
    EXPECT_TRUE(got.copyFileTo(kept)) << kept.getFullPathName();
    return true;
}

bool GoldenRecord::checkText(const juce::String& caseName, const juce::String& key,
                             const juce::String& got)
{
    juce::StringArray lines;
    lines.addLines(got);
    return checkFingerprinted(caseName, key, got, "lines",
                              juce::Array<juce::var>(lines.begin(), lines.size()),
                              [&](const juce::var& kept) { return lineDifference(got, kept); });
}

bool GoldenRecord::checkJson(const juce::String& caseName, const juce::String& key,
                             const juce::String& got)
{
    const auto report = juce::JSON::parse(got);
    return checkFingerprinted(caseName, key, got, "report", report,
                              [&](const juce::var& kept)
                              {
                                  const auto field = fieldDifference(report, kept, {});
                                  return field.isEmpty() ? "the same fields, written differently"
                                                         : field;
                              });
}

bool GoldenRecord::checkFingerprinted(
    const juce::String& caseName, const juce::String& key, const juce::String& got,
    const char* name, const juce::var& content,
    const std::function<juce::String(const juce::var&)>& difference)
{
    auto rec = entry(caseName, key);
    if (!rec.isObject())
        return false;
    if (record)
    {
        rec.getDynamicObject()->setProperty("fingerprint", hex(fingerprint(got)));
        rec.getDynamicObject()->setProperty(name, content);
        return true;
    }
    if (fingerprint(got) == fromHex(rec["fingerprint"]))
        return true;
    ADD_FAILURE() << caseName << ", " << key << ": " << difference(rec[name]);
    return false;
}

juce::File GoldenRecord::save() const
{
    if (record)
    {
        EXPECT_TRUE(path.replaceWithText(juce::JSON::toString(expected) + "\n"))
            << path.getFullPathName();
    }
    return path;
}

} // namespace skyfold::test
