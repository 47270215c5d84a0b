#include "input/InputProbe.h"

#include "system/Failure.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace skyfold::render
{
namespace
{

using Bytes = std::array<std::uint8_t, 64>;

// What is read of a WAV fmt and an AIFF COMM chunk: all that this tool uses.
constexpr std::uint64_t formatBytes = 40, commonBytes = 22;

std::uint32_t littleEndian(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes; i-- > 0;)
        value = value << 8 | p[i];
    return value;
}

std::uint64_t bigEndian(const std::uint8_t* p, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

std::uint64_t littleEndian64(const std::uint8_t* p)
{
    return littleEndian(p, 4) | static_cast<std::uint64_t>(littleEndian(p + 4, 4)) << 32;
}

bool named(const std::uint8_t* p, const char* id)
{
    return std::equal(p, p + 4, reinterpret_cast<const std::uint8_t*>(id));
}

// A four-character code as text, or its bytes in hex when they are not printable.
juce::String describeCode(const std::uint8_t* p, size_t size = 4)
{
    juce::String text, hex;
    bool printable = size > 0;
    for (size_t i = 0; i < size; ++i)
    {
        printable = printable && p[i] >= 0x20 && p[i] < 0x7f;
        text += static_cast<char>(p[i]);
        hex += juce::String::toHexString(p + i, 1) + (i + 1 < size ? " " : "");
    }
    return printable ? "'" + text + "'" : hex;
}

class Probe
{
public:
    explicit Probe(const RegularFile& file) : input(file), name(file.file().getFullPathName()) {}

    InputLayout run()
    {
        if (input.size() == 0)
            failFile(name + " is empty, not an audio file");
        Bytes head{};
        const auto got = input.readAt(0, head.data(), 12);
        if ((named(&head[0], "RIFF") || named(&head[0], "RF64") || named(&head[0], "BW64")) &&
            got == 12 && named(&head[8], "WAVE"))
            readWav(!named(&head[0], "RIFF"));
        else if (named(&head[0], "FORM") && got == 12 &&
                 (named(&head[8], "AIFF") || named(&head[8], "AIFC")))
            readAiff(named(&head[8], "AIFC"));
        else if (const auto flacAt = flacStart(head, got))
            readFlac(*flacAt);
        else
            failFile(name + " is not a WAV, AIFF or FLAC file (" + whatItIs(head, got) + ")");
        // A FLAC stream's frames state their own rate, which the reader checks.
        if (layout.encoding != SampleEncoding::flac)
            checkSampleRate(name, layout.sampleRate);
        return layout;
    }

private:
    // Where the "fLaC" marker is: at the start, or after an ID3v2 tag.
    std::optional<juce::int64> flacStart(const Bytes& head, size_t got) const
    {
        if (got >= 4 && named(&head[0], "fLaC"))
            return 0;
        if (got < 10 || !(head[0] == 'I' && head[1] == 'D' && head[2] == '3'))
            return std::nullopt;
        // The tag's size is four 7-bit bytes; a footer adds ten more.
        juce::int64 size = 0;
        for (int i = 6; i < 10; ++i)
            size = size << 7 | (head[(size_t)i] & 0x7f);
        const juce::int64 start = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
        std::uint8_t marker[4] = {};
        if (input.readAt(start, marker, 4) == 4 && named(marker, "fLaC"))
            return start;
        return std::nullopt;
    }

    static juce::String whatItIs(const Bytes& head, size_t got)
    {
        if (got >= 12 && (named(&head[0], "RIFF") || named(&head[0], "RIFX")))
            return "a RIFF file of type " + describeCode(&head[8]);
        if (got >= 12 && named(&head[0], "FORM"))
            return "an IFF file of type " + describeCode(&head[8]);
        if (got >= 4 && named(&head[0], "OggS"))
            return "an Ogg stream";
        return "it begins with " + describeCode(head.data(), std::min<size_t>(got, 4));
    }

    // Reads the chunk header at `at` into `id` and returns its size; false past the end.
    bool chunkAt(juce::int64 at, std::uint8_t* header)
    {
        return at + 8 <= input.size() && input.readAt(at, header, 8) == 8;
    }

    void readWav(bool rf64)
    {
        layout.format = rf64 ? "RF64 WAV" : "WAV";
        std::optional<std::uint64_t> ds64DataSize;
        std::optional<std::uint64_t> dataBytes;
        std::optional<Bytes> format;
        std::uint8_t header[8];
        // The RIFF size is not trusted: chunks are walked to the end of the file.
        for (juce::int64 at = 12; chunkAt(at, header);)
        {
            const std::uint64_t size = littleEndian(header + 4, 4);
            const juce::int64 body = at + 8;
            std::uint64_t span = size;
            if (named(header, "ds64") && rf64 && size >= 24)
            {
                Bytes ds64{};
                input.readAt(body, ds64.data(), 24);
                ds64DataSize = littleEndian64(&ds64[8]);
            }
            else if (named(header, "fmt ") && !format)
                format = readWavFormat(body, size);
            else if (named(header, "fmt "))
                warnIfDifferent(*format, body, size, formatBytes, "fmt");
            else if (named(header, "data") && !dataBytes)
            {
                layout.dataOffset = body;
                dataBytes = rf64 && ds64DataSize ? rf64DataBytes(size, *ds64DataSize) : size;
                if (format)
                    break;
                // Bounded so that a lying size cannot overflow the position.
                span = std::min<std::uint64_t>(*dataBytes, 1ull << 62);
            }
            at = body + static_cast<juce::int64>(span + (span & 1));
        }
        if (!format)
            failFile(name + " is a " + layout.format + " file without a format chunk");
        if (!dataBytes)
            failFile(name + " is a " + layout.format + " file without a data chunk");
        const auto frame = static_cast<std::uint64_t>(layout.frameBytes());
        const auto stated = *dataBytes / frame;
        const auto runOn = bytesToEnd() / frame;
        // A data chunk that says less than the file holds, with nothing after it that could be
        // another chunk: the frames run on to the end of the file, as a writer that never
        // went back to its header leaves them.
        if (runOn > stated && !endsChunk(*dataBytes))
        {
            layout.warnings.add("the data chunk says " + juce::String(stated) +
                                " frames, but whole frames run on to the end of the file: all " +
                                juce::String(runOn) + " were read");
            setLengths(runOn * frame, runOn);
            return;
        }
        setLengths(*dataBytes, stated);
    }

    // An RF64 data chunk's own size is a placeholder unless it agrees with the ds64 chunk;
    // where the two disagree, the one that the file's layout bears out is taken.
    std::uint64_t rf64DataBytes(std::uint64_t chunkSize, std::uint64_t ds64Size)
    {
        if (chunkSize == 0xffffffffu || chunkSize == ds64Size)
            return ds64Size;
        const bool chunkFits = endsChunk(chunkSize), ds64Fits = endsChunk(ds64Size);
        if (chunkFits == ds64Fits)
            failFile(name + " has a data chunk of " + juce::String(chunkSize) +
                     " bytes whose ds64 chunk says " + juce::String(ds64Size) +
                     ", and the file bears out " + (chunkFits ? "both" : "neither"));
        const auto taken = ds64Fits ? ds64Size : chunkSize;
        layout.warnings.add("the data chunk says " + juce::String(chunkSize) +
                            " bytes of audio and the ds64 chunk " + juce::String(ds64Size) +
                            "; the " + juce::String(taken) +
                            " that the file's layout bears out were read");
        return taken;
    }

    // The bytes of the file from the sound data on.
    std::uint64_t bytesToEnd() const
    {
        return static_cast<std::uint64_t>(
            std::max<juce::int64>(0, input.size() - layout.dataOffset));
    }

    // `bytes` of sound data from layout.dataOffset end where the file does, or where another
    // chunk begins (after the pad byte of an odd size): four printable characters and a size
    // that fits the file.
    bool endsChunk(std::uint64_t bytes) const
    {
        const auto left = bytesToEnd();
        const auto end = bytes + (bytes & 1);
        if (bytes > left || end >= left)
            return bytes <= left;
        std::uint8_t next[8] = {};
        if (end + 8 > left ||
            input.readAt(layout.dataOffset + static_cast<juce::int64>(end), next, 8) != 8)
            return false;
        const bool printable =
            std::all_of(next, next + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7f; });
        return printable && end + 8 + littleEndian(next + 4, 4) <= left;
    }

    // A second chunk of a kind that may appear once: ignored, with a warning when it says
    // something else than the first.
    void warnIfDifferent(const Bytes& first, juce::int64 body, std::uint64_t size,
                         std::uint64_t compared, const char* kind)
    {
        Bytes again{};
        input.readAt(body, again.data(), static_cast<size_t>(std::min(size, compared)));
        if (again != first)
            layout.warnings.add(juce::String("a second ") + kind +
                                " chunk disagrees with the first; the first was followed");
    }

    // Reads and checks the format; returns the chunk's first bytes, to compare another with.
    Bytes readWavFormat(juce::int64 body, std::uint64_t size)
    {
        if (size < 16)
            failFile(name + " has a WAV format chunk of " + juce::String(size) +
                     " bytes, too short for one");
        Bytes fmt{};
        input.readAt(body, fmt.data(), static_cast<size_t>(std::min(size, formatBytes)));
        const auto tag = littleEndian(&fmt[0], 2);
        layout.channels = static_cast<int>(littleEndian(&fmt[2], 2));
        layout.sampleRate = littleEndian(&fmt[4], 4);
        const auto blockAlign = static_cast<int>(littleEndian(&fmt[12], 2));
        const auto storedBits = static_cast<int>(littleEndian(&fmt[14], 2));
        auto code = tag;
        int validBits = storedBits;
        if (tag == 0xfffe)
        {
            // The sub-format GUID: its first two bytes are the format code, the rest the
            // standard KSDATAFORMAT tail.
            static constexpr std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                      0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
            if (size < 40)
                failFile(name + " has an extensible WAV format chunk of " + juce::String(size) +
                         " bytes, too short for one");
            code = littleEndian(&fmt[24], 2);
            if (!std::equal(tail, tail + sizeof(tail), &fmt[26]))
                failFile(name +
                         " is an extensible WAV file of a sub-format this tool cannot "
                         "decode (" +
                         describeCode(&fmt[24], 16) + ")");
            if (const auto valid = static_cast<int>(littleEndian(&fmt[18], 2)); valid != 0)
                validBits = valid;
        }
        if (code == 1)
            layout.encoding =
                storedBits <= 8 ? SampleEncoding::unsigned8 : SampleEncoding::signedLittle;
        else if (code == 3)
            layout.encoding = SampleEncoding::floatLittle;
        else
            failFile(name + " is a WAV file in " + wavFormatName(code) +
                     ", which this tool cannot decode (it reads PCM and floating point)");
        layout.bits = validBits;
        layout.containerBytes = (storedBits + 7) / 8;
        checkChannels();
        checkBits();
        if (blockAlign != layout.frameBytes())
            failFile(name + " has frames of " + juce::String(blockAlign) + " bytes, but " +
                     juce::String(layout.channels) + " channels of " + juce::String(storedBits) +
                     " bits take " + juce::String(layout.frameBytes()));
        return fmt;
    }

    static juce::String wavFormatName(std::uint32_t code)
    {
        static const std::pair<std::uint32_t, const char*> names[] = {
            {0x0002, "ADPCM"},     {0x0006, "A-law"},      {0x0007, "mu-law"},
            {0x0011, "IMA ADPCM"}, {0x0050, "MPEG audio"}, {0x0055, "MPEG layer 3"}};
        for (const auto& [number, text] : names)
            if (number == code)
                return juce::String(text) + " (format " + juce::String(code) + ")";
        return "format " + juce::String(code);
    }

    void readAiff(bool compressed)
    {
        layout.format = compressed ? "AIFF-C" : "AIFF";
        layout.encoding = SampleEncoding::signedBig;
        std::optional<Bytes> common;
        std::optional<std::uint64_t> soundBytes;
        std::uint8_t header[8];
        for (juce::int64 at = 12; chunkAt(at, header);)
        {
            const std::uint64_t size = bigEndian(header + 4, 4);
            const juce::int64 body = at + 8;
            if (named(header, "COMM") && !common)
                common = readAiffCommon(body, size, compressed);
            else if (named(header, "COMM"))
                warnIfDifferent(*common, body, size, commonBytes, "COMM");
            else if (named(header, "SSND") && !soundBytes && size >= 8)
            {
                std::uint8_t offsets[8] = {};
                input.readAt(body, offsets, 8);
                const auto skip = bigEndian(offsets, 4);
                layout.dataOffset = body + 8 + static_cast<juce::int64>(skip);
                soundBytes = size - 8 > skip ? size - 8 - skip : 0;
            }
            at = body + static_cast<juce::int64>(size + (size & 1));
        }
        if (!common)
            failFile(name + " is an " + layout.format + " file without a COMM chunk");
        if (!soundBytes)
            failFile(name + " holds no audio (an " + layout.format + " file without sound data)");
        setAiffLengths(*soundBytes);
    }

    // AIFF states its length in frames, and the sound chunk its size in bytes. Where they
    // disagree, the sound data is followed when it holds more whole frames than the COMM chunk
    // says; a file that holds fewer is truncated. When the sound data would hold exactly the
    // stated frames with the other channel count, either field may be the wrong one, and no
    // reading is safe.
    void setAiffLengths(std::uint64_t soundBytes)
    {
        const auto frame = static_cast<std::uint64_t>(layout.frameBytes());
        if (soundBytes / frame == aiffFrames)
            return setLengths(soundBytes, aiffFrames);
        const int otherChannels = 3 - layout.channels;
        const auto otherFrame = static_cast<std::uint64_t>(otherChannels * layout.containerBytes);
        if (aiffFrames > 0 && soundBytes / otherFrame == aiffFrames)
            failFile(name + " says " + juce::String(layout.channels) + " channel" +
                     (layout.channels == 1 ? "" : "s") + " of " + juce::String(aiffFrames) +
                     " frames, but its sound data holds as many frames of " +
                     juce::String(otherChannels) + " channel" + (otherChannels == 1 ? "" : "s") +
                     "; either count may be the wrong one");
        const auto present = std::min(soundBytes, bytesToEnd()) / frame;
        if (present <= aiffFrames)
            return setLengths(soundBytes, aiffFrames);
        layout.warnings.add("the COMM chunk says " + juce::String(aiffFrames) +
                            " frames, the sound data holds " + juce::String(present) + ": all " +
                            juce::String(present) + " were read");
        setLengths(present * frame, present);
    }

    // Reads and checks the COMM chunk; returns its first bytes, to compare another with.
    Bytes readAiffCommon(juce::int64 body, std::uint64_t size, bool compressed)
    {
        if (size < 18)
            failFile(name + " has an AIFF COMM chunk of " + juce::String(size) +
                     " bytes, too short for one");
        Bytes comm{};
        input.readAt(body, comm.data(), static_cast<size_t>(std::min(size, commonBytes)));
        layout.channels = static_cast<int>(bigEndian(&comm[0], 2));
        aiffFrames = bigEndian(&comm[2], 4);
        layout.bits = static_cast<int>(bigEndian(&comm[6], 2));
        layout.containerBytes = (layout.bits + 7) / 8;
        layout.sampleRate = extendedToDouble(&comm[8]);
        if (compressed && size >= commonBytes)
            readCompression(&comm[18]);
        checkChannels();
        checkBits();
        return comm;
    }

    void readCompression(const std::uint8_t* type)
    {
        struct Compression
        {
            const char* code;
            SampleEncoding encoding;
        };
        static constexpr Compression decodable[] = {
            {"NONE", SampleEncoding::signedBig},    {"twos", SampleEncoding::signedBig},
            {"sowt", SampleEncoding::signedLittle}, {"fl32", SampleEncoding::floatBig},
            {"FL32", SampleEncoding::floatBig},     {"fl64", SampleEncoding::floatBig},
            {"FL64", SampleEncoding::floatBig}};
        for (const auto& c : decodable)
            if (named(type, c.code))
            {
                layout.encoding = c.encoding;
                return;
            }
        failFile(name + " is AIFF-C compressed as " + describeCode(type) +
                 ", which this tool cannot decode");
    }

    // The 80-bit extended float of an AIFF sample rate; NaN when it is not a finite number.
    static double extendedToDouble(const std::uint8_t* p)
    {
        const int exponent = static_cast<int>(bigEndian(p, 2) & 0x7fff);
        const auto mantissa = bigEndian(p + 2, 8);
        if (exponent == 0x7fff)
            return std::nan("");
        const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
        return (p[0] & 0x80) != 0 ? -magnitude : magnitude;
    }

    void readFlac(juce::int64 start)
    {
        layout.format = "FLAC";
        layout.encoding = SampleEncoding::flac;
        Bytes info{};
        if (input.readAt(start + 4, info.data(), 4 + 34) != 38 || (info[0] & 0x7f) != 0 ||
            bigEndian(&info[1], 3) < 34)
            failFile(name + " is a FLAC file without a stream header");
        const auto packed = bigEndian(&info[4 + 10], 8);
        layout.sampleRate = static_cast<double>(packed >> 44);
        layout.channels = static_cast<int>((packed >> 41) & 0x7) + 1;
        layout.bits = static_cast<int>((packed >> 36) & 0x1f) + 1;
        const auto total = static_cast<juce::int64>(packed & 0xfffffffffull);
        layout.promisedFrames = total > 0 ? total : -1;
        checkChannels();
    }

    // The frames the header promises, and those that the sound data of `bytes` at
    // layout.dataOffset holds within the file.
    void setLengths(std::uint64_t bytes, std::uint64_t promised)
    {
        const auto frame = static_cast<std::uint64_t>(layout.frameBytes());
        const auto held = std::min(std::min(bytes, bytesToEnd()) / frame, promised);
        // Far beyond any real file, and small enough to count in.
        constexpr std::uint64_t limit = 1ull << 62;
        layout.promisedFrames = static_cast<juce::int64>(std::min(promised, limit));
        layout.heldFrames = static_cast<juce::int64>(held);
    }

    void checkChannels() const
    {
        if (layout.channels < 1 || layout.channels > 2)
            failFile(name + " has " + juce::String(layout.channels) +
                     " channels; only mono and stereo sources can be upmixed");
    }

    void checkBits() const
    {
        const bool isFloat = layout.encoding == SampleEncoding::floatLittle ||
                             layout.encoding == SampleEncoding::floatBig;
        const int bits = layout.bits;
        const bool decodable =
            isFloat ? (bits == 32 || bits == 64) && layout.containerBytes * 8 == bits
                    : (bits == 8 || bits == 12 || bits == 16 || bits == 20 || bits == 24 ||
                       bits == 32) &&
                          layout.containerBytes * 8 >= bits && layout.containerBytes <= 4;
        if (!decodable)
            failFile(name + " holds " + juce::String(bits) + "-bit " +
                     (isFloat ? "floating-point" : "PCM") + " samples" +
                     (layout.containerBytes * 8 != bits
                          ? " in " + juce::String(layout.containerBytes * 8) + "-bit words"
                          : juce::String()) +
                     "; this tool decodes 8-, 12-, 16-, 20-, 24- and 32-bit PCM and 32- and "
                     "64-bit floating point");
    }

    const RegularFile& input;
    const juce::String name;
    InputLayout layout;
    std::uint64_t aiffFrames = 0;
};

} // namespace

void checkSampleRate(const juce::String& name, double rate)
{
    if (!(rate >= lowestSampleRate && rate <= highestSampleRate))
        failFile(name + " is at " +
                 (!std::isfinite(rate) ? juce::String("an invalid rate")
                  : rate == std::floor(rate) && std::abs(rate) < 1.0e18
                      ? juce::String(static_cast<juce::int64>(rate))
                      : juce::String(rate, 3)) +
                 " Hz; the plug-in serves " + juce::String(lowestSampleRate, 0) + " to " +
                 juce::String(highestSampleRate, 0) + " Hz");
}

InputLayout probeInput(const RegularFile& input)
{
    return Probe(input).run();
}

} // namespace skyfold::render
