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
        checkCommon();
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
        bool haveFormat = false;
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
            else if (named(header, "fmt "))
            {
                readWavFormat(body, size);
                haveFormat = true;
            }
            else if (named(header, "data") && !dataBytes)
            {
                layout.dataOffset = body;
                dataBytes = rf64 && size == 0xffffffffu && ds64DataSize ? *ds64DataSize : size;
                if (haveFormat)
                    break;
                // Bounded so that a lying size cannot overflow the position.
                span = std::min<std::uint64_t>(*dataBytes, 1ull << 62);
            }
            at = body + static_cast<juce::int64>(span + (span & 1));
        }
        if (!haveFormat)
            failFile(name + " is a " + layout.format + " file without a format chunk");
        if (!dataBytes)
            failFile(name + " is a " + layout.format + " file without a data chunk");
        setLengths(*dataBytes, *dataBytes / static_cast<std::uint64_t>(layout.frameBytes()));
    }

    void readWavFormat(juce::int64 body, std::uint64_t size)
    {
        if (size < 16)
            failFile(name + " has a WAV format chunk of " + juce::String(size) +
                     " bytes, too short for one");
        Bytes fmt{};
        input.readAt(body, fmt.data(), static_cast<size_t>(std::min<std::uint64_t>(size, 40)));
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
        bool haveCommon = false;
        std::optional<std::uint64_t> soundBytes;
        std::uint8_t header[8];
        for (juce::int64 at = 12; chunkAt(at, header);)
        {
            const std::uint64_t size = bigEndian(header + 4, 4);
            const juce::int64 body = at + 8;
            if (named(header, "COMM"))
            {
                readAiffCommon(body, size, compressed);
                haveCommon = true;
            }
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
        if (!haveCommon)
            failFile(name + " is an " + layout.format + " file without a COMM chunk");
        if (!soundBytes)
            failFile(name + " holds no audio (an " + layout.format + " file without sound data)");
        // AIFF states its length in frames; the sound chunk's size only bounds what is held.
        setLengths(*soundBytes, aiffFrames);
    }

    void readAiffCommon(juce::int64 body, std::uint64_t size, bool compressed)
    {
        if (size < 18)
            failFile(name + " has an AIFF COMM chunk of " + juce::String(size) +
                     " bytes, too short for one");
        Bytes comm{};
        input.readAt(body, comm.data(), static_cast<size_t>(std::min<std::uint64_t>(size, 22)));
        layout.channels = static_cast<int>(bigEndian(&comm[0], 2));
        aiffFrames = bigEndian(&comm[2], 4);
        layout.bits = static_cast<int>(bigEndian(&comm[6], 2));
        layout.containerBytes = (layout.bits + 7) / 8;
        layout.sampleRate = extendedToDouble(&comm[8]);
        if (compressed && size >= 22)
            readCompression(&comm[18]);
        checkChannels();
        checkBits();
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
        const auto inFile =
            static_cast<std::uint64_t>(std::max<juce::int64>(0, input.size() - layout.dataOffset));
        const auto held = std::min(std::min(bytes, inFile) / frame, promised);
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

    void checkCommon() const
    {
        const double rate = layout.sampleRate;
        if (!(rate >= lowestSampleRate && rate <= highestSampleRate))
            failFile(name + " is at " +
                     (!std::isfinite(rate) ? juce::String("an invalid rate")
                      : rate == std::floor(rate) && std::abs(rate) < 1.0e18
                          ? juce::String(static_cast<juce::int64>(rate))
                          : juce::String(rate, 3)) +
                     " Hz; the plug-in serves " + juce::String(lowestSampleRate, 0) + " to " +
                     juce::String(highestSampleRate, 0) + " Hz");
    }

    const RegularFile& input;
    const juce::String name;
    InputLayout layout;
    std::uint64_t aiffFrames = 0;
};

} // namespace

InputLayout probeInput(const RegularFile& input)
{
    return Probe(input).run();
}

} // namespace skyfold::render
