#include "RenderRecord.h"

#include "input/InputProbe.h"
#include "output/FlacWriter.h"
#include "system/Failure.h"
#include "system/RegularFile.h"
#include "system/Sha256.h"
#include "system/ToolVersion.h"

#include <cstring>
#include <vector>

namespace skyfold::render
{
namespace
{

constexpr size_t hashChunkBytes = 1u << 20;
// A record holds one QC report; far less than this.
constexpr size_t maxRecordBytes = 4u << 20;

const char* outputName(Output output)
{
    return outputKind(output).name;
}

bool isCompleteWav(const juce::File& file)
{
    try
    {
        const RegularFile wav(file);
        char header[36] = {};
        if (wav.readAt(0, header, sizeof(header)) != sizeof(header) ||
            std::memcmp(header + 8, "WAVE", 4) != 0)
            return false;
        if (std::memcmp(header, "RIFF", 4) == 0)
            return static_cast<juce::int64>(juce::ByteOrder::littleEndianInt(header + 4)) + 8 ==
                   wav.size();
        // RF64 and BW64 keep the true size in their ds64 chunk.
        return (std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "BW64", 4) == 0) &&
               std::memcmp(header + 12, "ds64", 4) == 0 &&
               static_cast<juce::int64>(juce::ByteOrder::littleEndianInt64(header + 20)) + 8 ==
                   wav.size();
    }
    catch (const Failure&)
    {
        return false;
    }
}

// A bed or stem as the renderer writes it, WAV or FLAC, whole.
bool isCompleteAudio(const juce::File& file)
{
    try
    {
        char magic[4] = {};
        const RegularFile audio(file);
        if (audio.readAt(0, magic, 4) == 4 && std::memcmp(magic, "fLaC", 4) == 0)
            return isCompleteFlac(file);
    }
    catch (const Failure&)
    {
        return false;
    }
    return isCompleteWav(file);
}

bool isRegularFile(const juce::File& file)
{
    try
    {
        const RegularFile regular(file);
        return true;
    }
    catch (const Failure&)
    {
        return false;
    }
}

bool isComplete(Output output, const juce::File& file)
{
    return outputKind(output).audio ? isCompleteAudio(file) : isRegularFile(file);
}

// Adds bytes [from, to) of `file` to `hash`.
void addRange(Sha256& hash, const RegularFile& file, juce::int64 from, juce::int64 to)
{
    std::vector<char> chunk(hashChunkBytes);
    for (auto at = from; at < to;)
    {
        const auto want = (size_t)std::min<juce::int64>((juce::int64)chunk.size(), to - at);
        const auto got = file.readAt(at, chunk.data(), want);
        if (got == 0)
            break;
        hash.add(chunk.data(), got);
        at += (juce::int64)got;
    }
}

juce::String hashOfFile(const juce::File& file)
{
    const RegularFile input(file);
    Sha256 hash;
    addRange(hash, input, 0, input.size());
    return hash.hex();
}

juce::String hashOfLines(const juce::StringArray& lines)
{
    Sha256 hash;
    hash.add(lines.joinIntoString("\n"));
    return hash.hex();
}

// The outputs a request asks for, by name, as named (a split output by the name its speakers'
// files are made from), the record itself left out.
juce::var outputList(const RenderRequest& request)
{
    auto* outputs = new juce::DynamicObject();
    const juce::var list(outputs);
    for (int o = 0; o < numOutputs; ++o)
        if (const auto output = static_cast<Output>(o);
            output != Output::record && request.writes(output))
            outputs->setProperty(outputName(output), request.output(output).getFullPathName());
    return list;
}

juce::var readRecord(const juce::File& file)
{
    try
    {
        const auto data = readSmallFile(file, maxRecordBytes, "record");
        return juce::JSON::parse(
            juce::String::fromUTF8(static_cast<const char*>(data.getData()), (int)data.getSize()));
    }
    catch (const Failure&)
    {
        return {};
    }
}

// What the record's settings lack of the request's, to say what changed.
juce::String settingsChange(const juce::var& recorded, const juce::StringArray& now)
{
    juce::StringArray before, added;
    if (const auto* lines = recorded.getArray())
        for (const auto& line : *lines)
            before.add(line.toString());
    for (const auto& line : now)
        if (!before.contains(line))
            added.add(line);
    return added.isEmpty() ? juce::String() : " (now " + added.joinIntoString(", ") + ")";
}

} // namespace

juce::File recordFileFor(const juce::File& bed)
{
    return bed.withFileExtension("record.json");
}

juce::String inputAudioHash(const RenderRequest& request)
{
    if (request.demo)
        return "demo";
    const RegularFile input(request.input);
    const auto layout = probeInput(input);
    Sha256 hash;
    hash.add(layout.format + " " + juce::String(layout.sampleRate) + " Hz " +
             juce::String(layout.channels) + " x " + juce::String(layout.bits) + " bits\n");
    // A FLAC file is taken whole: its samples cannot be told from its metadata without decoding.
    auto from = layout.dataOffset, to = input.size();
    if (layout.encoding == SampleEncoding::flac)
        from = 0;
    else if (layout.heldFrames >= 0)
        to = std::min(to, layout.dataOffset + layout.heldFrames * layout.frameBytes());
    addRange(hash, input, from, to);
    return hash.hex();
}

juce::StringArray settingsLines(const RenderRequest& request)
{
    juce::StringArray lines{"bed=" + request.bed->name, "bits=" + juce::String(request.bits),
                            "block=" + juce::String(request.blockSize),
                            "allowTruncated=" + juce::String(request.allowTruncated ? 1 : 0)};
    juce::StringArray written;
    for (int o = 0; o < numOutputs; ++o)
        if (const auto output = static_cast<Output>(o);
            output != Output::record && request.writes(output))
            written.add(outputName(output));
    const auto delivery = request.delivery(Output::bed);
    lines.addArray(
        {"outputs=" + written.joinIntoString(" "),
         juce::String("format=") + formatName(delivery.format),
         juce::String("order=") + (delivery.order == ChannelOrder::film ? "film" : "wav"),
         "split=" + juce::String(delivery.split ? 1 : 0)});
    if (request.settings.state != juce::File())
        lines.add("state=" + hashOfFile(request.settings.state));
    if (request.settings.preset.isNotEmpty())
        lines.add("preset=" + request.settings.preset.toLowerCase());
    for (const auto& [id, text] : request.settings.parameters)
        lines.add("set " + id + "=" + text.trim());
    return lines;
}

juce::String recordJson(const RenderRequest& request, const juce::String& inputHash,
                        const QcReport& report)
{
    const auto settings = settingsLines(request);
    auto* record = new juce::DynamicObject();
    const juce::var json(record);
    record->setProperty("recordVersion", recordVersion);
    record->setProperty("tool", toolVersion());
    record->setProperty("input", request.demo ? juce::String("demo programme")
                                              : request.input.getFullPathName());
    record->setProperty("inputAudioSha256", inputHash);
    record->setProperty("settingsSha256", hashOfLines(settings));
    record->setProperty("settings", juce::Array<juce::var>(settings.begin(), settings.size()));
    record->setProperty("outputs", outputList(request));
    record->setProperty("qc", juce::JSON::parse(report.json()));
    return juce::JSON::toString(json) + "\n";
}

bool outputsComplete(const RenderRequest& request)
{
    const auto outputs = request.written();
    return std::all_of(outputs.begin(), outputs.end(),
                       [](const auto& output) { return isComplete(output.first, output.second); });
}

RecordCheck checkRecord(const RenderRequest& request)
{
    if (!request.writes(Output::record))
        return {false, "no record is kept", {}};
    const auto outputs = request.written();
    if (std::none_of(outputs.begin(), outputs.end(),
                     [](const auto& output) { return output.second.exists(); }))
        return {false, "not rendered before", {}};
    for (const auto& [output, file] : outputs)
        if (!isComplete(output, file))
            return {false,
                    juce::String(outputName(output)) + " output " +
                        (file.exists() ? "incomplete: " : "missing: ") + file.getFullPathName(),
                    {}};

    const auto record = readRecord(request.output(Output::record));
    // The recorded QC goes into summaries as it is: it must at least be a report of this layout.
    if (!record.isObject() || (int)record["recordVersion"] != recordVersion ||
        (int)record["qc"]["schemaVersion"] != qcSchemaVersion || !record["qc"]["peaks"].isArray())
        return {false, "its record is unreadable", {}};
    if (record["tool"].toString() != toolVersion())
        return {false, "made by " + record["tool"].toString(), {}};
    const auto settings = settingsLines(request);
    if (record["settingsSha256"].toString() != hashOfLines(settings))
        return {false, "the settings changed" + settingsChange(record["settings"], settings), {}};
    if (juce::JSON::toString(record["outputs"]) != juce::JSON::toString(outputList(request)))
        return {false, "the outputs asked for changed", {}};
    if (record["inputAudioSha256"].toString() != inputAudioHash(request))
        return {false, "the input's audio changed", {}};
    return {true, "up to date: the same input, settings and version made its outputs",
            record["qc"]};
}

} // namespace skyfold::render
