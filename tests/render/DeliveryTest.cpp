#include "RenderFixture.h"
#include "RiffReader.h"

#include "output/BedFormats.h"
#include "output/Delivery.h"
#include "system/Failure.h"

#include <cstring>

#include <map>

namespace skyfold::test
{
namespace
{

using render::ChannelOrder;
using render::Delivery;
using render::OutputFormat;

// BS.2094's common DirectSpeakers track formats, read back into speaker labels: written out
// here from the standard's tables, apart from the renderer's own.
const std::map<juce::String, juce::String> kLabelOfTrackFormat = {
    {"AT_00010001_01", "M+030"}, {"AT_00010002_01", "M-030"}, {"AT_00010003_01", "M+000"},
    {"AT_00010004_01", "LFE"},   {"AT_00010005_01", "M+110"}, {"AT_00010006_01", "M-110"},
    {"AT_0001000a_01", "M+090"}, {"AT_0001000b_01", "M-090"}, {"AT_0001000d_01", "U+030"},
    {"AT_0001000f_01", "U-030"}, {"AT_00010010_01", "U+110"}, {"AT_00010012_01", "U-110"},
    {"AT_00010013_01", "U+090"}, {"AT_00010014_01", "U-090"}, {"AT_0001001c_01", "M+135"},
    {"AT_0001001d_01", "M-135"}, {"AT_0001001e_01", "U+135"}, {"AT_0001001f_01", "U-135"},
    {"AT_00010022_01", "U+045"}, {"AT_00010023_01", "U-045"}};

struct AdmCase
{
    const char* bed;
    const char* pack; // the common pack, or "" where the file must define its own
    // The speaker labels of the file's tracks, in WAV order.
    std::vector<juce::String> labels;
    // The channels as mediainfo names them from the file's mask.
    const char* mediainfoLayout;
};

const AdmCase kAdmCases[] = {
    {"7.1.4",
     "AP_00010017",
     {"M+030", "M-030", "M+000", "LFE", "M+135", "M-135", "M+090", "M-090", "U+045", "U-045",
      "U+135", "U-135"},
     "L R C LFE Lb Rb Ls Rs Tfl Tfr Tbl Tbr"},
    {"5.1.4",
     "AP_00010005",
     {"M+030", "M-030", "M+000", "LFE", "M+110", "M-110", "U+030", "U-030", "U+110", "U-110"},
     "L R C LFE Lb Rb Tfl Tfr Tbl Tbr"},
    {"5.1.2",
     "AP_00010004",
     {"M+030", "M-030", "M+000", "LFE", "M+110", "M-110", "U+030", "U-030"},
     "L R C LFE Lb Rb Tfl Tfr"},
    {"7.1.2",
     "",
     {"M+030", "M-030", "M+000", "LFE", "M+135", "M-135", "M+090", "M-090", "U+090", "U-090"},
     "L R C LFE Lb Rb Ls Rs Tfl Tfr"},
    {"7.1",
     "AP_0001000f",
     {"M+030", "M-030", "M+000", "LFE", "M+135", "M-135", "M+090", "M-090"},
     "L R C LFE Lb Rb Ls Rs"},
    {"5.1", "AP_00010003", {"M+030", "M-030", "M+000", "LFE", "M+110", "M-110"}, "L R C LFE Lb Rb"},
    {"stereo", "AP_00010002", {"M+030", "M-030"}, "L R"},
    {"mono", "AP_00010001", {"M+000"}, "C"},
};

render::SignalLayout layoutOf(const render::BedFormat& bed)
{
    render::SignalLayout signal{bed.name, bed.name + " bed", {}, {}};
    for (const auto& channel : bed.channels)
    {
        signal.speakers.add(channel.label);
        signal.waveBits.push_back(channel.waveBit);
    }
    return signal;
}

// Every channel a constant of its own, so a file channel tells which bed channel it carries.
std::vector<std::vector<float>> markedChannels(int numChannels, int numSamples)
{
    std::vector<std::vector<float>> channels;
    for (int k = 0; k < numChannels; ++k)
        channels.emplace_back((size_t)numSamples, static_cast<float>(k + 1) / 32.0f);
    return channels;
}

class Delivered : public RenderFixture
{
protected:
    // Writes `numSamples` of marked channels as `bed` into `target`, committed as a render is.
    void deliver(const render::BedFormat& bed, const Delivery& delivery, const juce::File& target,
                 const render::ProgrammeMetadata& metadata = {}, int numSamples = 4800)
    {
        const auto channels = markedChannels(bed.numChannels(), numSamples);
        std::vector<const float*> pointers;
        for (const auto& channel : channels)
            pointers.push_back(channel.data());
        render::OutputTransaction outputs;
        const auto signal = layoutOf(bed);
        const auto targets = delivery.split ? render::splitTargets(target, signal.speakers)
                                            : std::vector<juce::File>{target};
        render::DeliveredOutput output(outputs, targets, signal, delivery, 48000.0, metadata,
                                       {"Quillmoor Skyfold 1.0.0",
                                        bed.name + " bed",
                                        48000.0,
                                        delivery.bitsPerSample,
                                        "Wide Cinematic",
                                        {{"separation", "55 %"}}});
        output.write(pointers.data(), numSamples);
        output.finish();
        outputs.commit();
    }

    static juce::String mediainfoText(const juce::File& file, const juce::String& inform)
    {
        juce::ChildProcess process;
        if (!process.start(
                juce::StringArray{"mediainfo", "--Inform=" + inform, file.getFullPathName()}))
            return "mediainfo did not start";
        return process.readAllProcessOutput().trim();
    }

    // The audio track of mediainfo's report on `file`.
    static juce::var mediainfoAudio(const juce::File& file)
    {
        juce::ChildProcess process;
        if (!process.start(juce::StringArray{"mediainfo", "--Output=JSON", file.getFullPathName()}))
            return {};
        const auto report = juce::JSON::parse(process.readAllProcessOutput());
        if (const auto* tracks = report["media"]["track"].getArray())
            for (const auto& track : *tracks)
                if (track["@type"] == "Audio")
                    return track;
        return {};
    }
};

TEST_F(Delivered, AdmFilesNameEveryTracksSpeakerForEveryLayout)
{
    for (const auto& c : kAdmCases)
    {
        SCOPED_TRACE(c.bed);
        const auto* bed = render::findBedFormat(c.bed);
        ASSERT_NE(bed, nullptr);
        const auto target = file(juce::String(c.bed) + ".wav");
        deliver(*bed, {OutputFormat::adm, ChannelOrder::wav, false, 24}, target);

        const auto riff = readRiff(target);
        ASSERT_TRUE(riff.valid) << riff.error;
        const auto chna = parseChna(riff.chunk("chna"));
        ASSERT_EQ(chna.size(), c.labels.size());
        const auto axml = juce::parseXML(riff.chunk("axml").toString());
        ASSERT_NE(axml, nullptr);
        auto* format = axml->getChildByName("coreMetadata")
                           ->getChildByName("format")
                           ->getChildByName("audioFormatExtended");
        ASSERT_NE(format, nullptr);
        auto* object = format->getChildByName("audioObject");
        ASSERT_NE(object, nullptr);
        const auto pack = object->getChildByName("audioPackFormatIDRef")->getAllSubText();
        if (*c.pack != 0)
            EXPECT_EQ(pack, c.pack);
        else
        {
            // A pack of the file's own, holding the common channels of its tracks.
            auto* own = format->getChildByAttribute("audioPackFormatID", pack);
            ASSERT_NE(own, nullptr) << pack << " is neither common nor in the file";
            EXPECT_EQ(own->getStringAttribute("typeDefinition"), "DirectSpeakers");
            EXPECT_EQ(own->getNumChildElements(), (int)c.labels.size());
        }
        for (size_t k = 0; k < chna.size(); ++k)
        {
            SCOPED_TRACE(testing::Message() << "track " << k + 1);
            EXPECT_EQ(chna[k].trackIndex, (int)k + 1);
            EXPECT_EQ(chna[k].packFormat, pack);
            const auto label = kLabelOfTrackFormat.find(chna[k].trackFormat);
            ASSERT_NE(label, kLabelOfTrackFormat.end()) << chna[k].trackFormat;
            EXPECT_EQ(label->second, c.labels[k]);
            // The UID the chunk names is one the object lists.
            EXPECT_NE(format->getChildByAttribute("UID", chna[k].uid), nullptr);
        }
        // The tracks are in WAV order, as the mask says.
        const auto header = readHeader(target);
        EXPECT_EQ(header.channelMask, bed->channelMask());
        const auto audio = read(target);
        const auto order = bed->fileOrder();
        for (size_t k = 0; k < order.size(); ++k)
            EXPECT_FLOAT_EQ(audio.getSample((int)k, 100), (float)(order[k] + 1) / 32.0f);

        const auto audioTrack = mediainfoAudio(target);
        EXPECT_EQ(audioTrack["extra"]["Metadata_Format"].toString(), "ADM, Version 2");
        EXPECT_EQ(audioTrack["extra"]["NumberOfTrackUIDs"].toString(),
                  juce::String(c.labels.size()));
        EXPECT_EQ(audioTrack["ChannelLayout"].toString(), c.mediainfoLayout);
    }
}

// A Broadcast WAV's own chunks, as a recorder writes them: a version-2 broadcast extension with a
// time reference, loudness fields and a coding history, INFO texts and an iXML document.
render::ProgrammeMetadata broadcastMetadata()
{
    render::ProgrammeMetadata metadata;
    juce::MemoryOutputStream bext;
    auto field = [&](const char* text, size_t size)
    {
        std::vector<char> bytes(size, 0);
        std::memcpy(bytes.data(), text, std::min(size, std::strlen(text)));
        bext.write(bytes.data(), size);
    };
    field("Reel 4, take 2", 256);
    field("Quillmoor QA", 32);
    field("QMQA0000000000000001", 32);
    field("2026-12-01", 10);
    field("10:20:30", 8);
    bext.writeInt64(1234567890123LL); // time reference, in samples since midnight
    bext.writeShort(2);               // version
    field("UMID-0123456789", 64);
    for (const int loudness : {-2300, 400, -100, -1800, -2000})
        bext.writeShort(static_cast<short>(loudness));
    field("", 180);
    bext.writeString("A=PCM,F=48000,W=24,M=stereo,T=original\r\n");
    metadata.bext = bext.getMemoryBlock();

    juce::MemoryOutputStream info;
    info.write("INFO", 4);
    for (const auto& [id, text] :
         {std::pair{"INAM", "Opening Titles"}, std::pair{"ISRC", "GBAYE2600001"}})
    {
        info.write(id, 4);
        const auto size = (int)std::strlen(text) + 1;
        info.writeInt(size);
        info.write(text, (size_t)size);
        if (size & 1)
            info.writeByte(0);
    }
    metadata.info = info.getMemoryBlock();
    const juce::String ixml = "<?xml version=\"1.0\"?><BWFXML><IXML_VERSION>2.10</IXML_VERSION>"
                              "<PROJECT>Catalogue</PROJECT><SCENE>4</SCENE></BWFXML>";
    metadata.ixml = juce::MemoryBlock(ixml.toRawUTF8(), ixml.getNumBytesAsUTF8());
    return metadata;
}

juce::String historyOf(const juce::MemoryBlock& bext)
{
    const auto* text = static_cast<const char*>(bext.getData()) + 602;
    return juce::String::fromUTF8(text, (int)strnlen(text, bext.getSize() - 602));
}

TEST_F(Delivered, BroadcastChunksAreCarriedWithTheRenderAddedToTheirHistory)
{
    const auto source = broadcastMetadata();
    // The input is read as a file, through the renderer's own reader.
    const auto input = file("take.wav");
    {
        writeWav(input, programme(2, 4800), 24);
        const auto riff = readRiff(input);
        juce::MemoryBlock bytes;
        input.loadFileAsData(bytes);
        juce::MemoryOutputStream out;
        out.write(bytes.getData(), bytes.getSize());
        for (const auto& [id, body] :
             {std::pair{"bext", source.bext}, std::pair{"LIST", source.info},
              std::pair{"iXML", source.ixml}})
        {
            out.write(id, 4);
            out.writeInt((int)body.getSize());
            out << body;
            if (body.getSize() & 1)
                out.writeByte(0);
        }
        auto whole = out.getMemoryBlock();
        const auto riffSize = (int)whole.getSize() - 8;
        std::memcpy(static_cast<char*>(whole.getData()) + 4, &riffSize, 4);
        ASSERT_TRUE(input.replaceWithData(whole.getData(), whole.getSize()));
    }
    const auto metadata = render::readProgrammeMetadata(render::RegularFile(input));
    EXPECT_TRUE(metadata.warnings.isEmpty()) << metadata.warnings.joinIntoString("; ");

    for (const auto format : {OutputFormat::wav, OutputFormat::adm})
    {
        SCOPED_TRACE(render::formatNames() + ": " + juce::String((int)format));
        const auto target = file("bed.wav");
        deliver(*render::findBedFormat("5.1"), {format, ChannelOrder::wav, false, 24}, target,
                metadata);
        const auto riff = readRiff(target);
        ASSERT_TRUE(riff.valid) << riff.error;
        const auto bext = riff.chunk("bext");
        ASSERT_GE(bext.getSize(), 602u);
        // Every fixed field as it was, time reference included, but the loudness of the
        // source, which is not the bed's: marked as not given.
        EXPECT_EQ(std::memcmp(bext.getData(), source.bext.getData(), 412), 0);
        for (int field = 0; field < 5; ++field)
            EXPECT_EQ(static_cast<const std::uint8_t*>(bext.getData())[412 + 2 * field] |
                          static_cast<const std::uint8_t*>(bext.getData())[413 + 2 * field] << 8,
                      0x7fff);
        EXPECT_EQ(historyOf(bext), "A=PCM,F=48000,W=24,M=stereo,T=original\r\n"
                                   "A=PCM,F=48000,W=24,M=multichannel,T=Quillmoor Skyfold 1.0.0 "
                                   "5.1 bed\r\n");
        EXPECT_EQ(riff.chunk("LIST"), source.info);
        const auto ixml = juce::parseXML(riff.chunk("iXML").toString());
        ASSERT_NE(ixml, nullptr);
        EXPECT_EQ(ixml->getChildElementAllSubText("PROJECT", {}), "Catalogue");
        EXPECT_EQ(ixml->getChildElementAllSubText("SCENE", {}), "4");
        const auto* ours = ixml->getChildByName("QUILLMOOR_SKYFOLD");
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->getChildElementAllSubText("PRESET", {}), "Wide Cinematic");
        const auto* parameter = ours->getChildByName("PARAMETER");
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getStringAttribute("ID"), "separation");
        EXPECT_EQ(parameter->getAllSubText(), "55 %");
        // An independent reader agrees on the texts, the history and the time reference.
        EXPECT_EQ(mediainfoText(target, "General;%Title%|%Description%|%Encoded_Library_Settings%"),
                  "Opening Titles|Reel 4, take 2|A=PCM,F=48000,W=24,M=stereo,T=original / "
                  "A=PCM,F=48000,W=24,M=multichannel,T=Quillmoor Skyfold 1.0.0 5.1 bed");
        EXPECT_EQ(mediainfoText(target, "Audio;%Delay%|%Delay_Source%"),
                  "25720164377.562500|Container (bext)");
    }

    // A plain input gives a plain file; an ADM file still says how it was made.
    const auto plain = file("plain.wav");
    deliver(*render::findBedFormat("5.1"), {OutputFormat::wav, ChannelOrder::wav, false, 24},
            plain);
    EXPECT_EQ(readRiff(plain).order, (std::vector<juce::String>{"JUNK", "fmt ", "data"}));
    const auto adm = file("plain-adm.wav");
    deliver(*render::findBedFormat("5.1"), {OutputFormat::adm, ChannelOrder::wav, false, 24}, adm);
    EXPECT_EQ(readRiff(adm).order,
              (std::vector<juce::String>{"JUNK", "fmt ", "iXML", "chna", "data", "axml"}));
}

TEST_F(Delivered, DamagedBroadcastChunksAreLeftOutWithAWarning)
{
    const auto input = file("damaged.wav");
    writeWav(input, programme(2, 480), 16);
    juce::MemoryBlock bytes;
    input.loadFileAsData(bytes);
    juce::MemoryOutputStream out;
    out << bytes;
    out.write("bext", 4);
    out.writeInt(100); // shorter than the broadcast extension's fixed fields
    for (int i = 0; i < 100; ++i)
        out.writeByte('x');
    out.write("iXML", 4);
    out.writeInt(4000); // promises more than the file holds
    out.write("<BWFXML>", 8);
    ASSERT_TRUE(input.replaceWithData(out.getData(), out.getDataSize()));
    const auto metadata = render::readProgrammeMetadata(render::RegularFile(input));
    EXPECT_TRUE(metadata.empty());
    ASSERT_EQ(metadata.warnings.size(), 2);
    EXPECT_TRUE(metadata.warnings[0].contains("bext chunk is shorter"));
    EXPECT_TRUE(metadata.warnings[1].contains("iXML chunk is cut short"));
}

TEST_F(Delivered, SplitFilesCarryTheBedsChannelsOneSpeakerEach)
{
    const auto& bed = *render::findBedFormat("7.1.4");
    deliver(bed, {OutputFormat::wav, ChannelOrder::wav, true, 24}, file("song.714.wav"));
    const juce::StringArray expected{"song.714.L.wav",   "song.714.R.wav",   "song.714.C.wav",
                                     "song.714.LFE.wav", "song.714.Lss.wav", "song.714.Rss.wav",
                                     "song.714.Lrs.wav", "song.714.Rrs.wav", "song.714.Ltf.wav",
                                     "song.714.Rtf.wav", "song.714.Ltr.wav", "song.714.Rtr.wav"};
    auto names = expected;
    names.sort(false);
    EXPECT_EQ(filesInDir(), names);
    for (int k = 0; k < expected.size(); ++k)
    {
        SCOPED_TRACE(expected[k]);
        const auto header = readHeader(file(expected[k]));
        EXPECT_EQ(header.channels, 1);
        EXPECT_EQ(header.channelMask, bed.channels[(size_t)k].waveBit);
        EXPECT_FLOAT_EQ(read(file(expected[k])).getSample(0, 10), (float)(k + 1) / 32.0f);
    }
}

TEST_F(Delivered, AFailedSplitLeavesNoneOfItsFiles)
{
    // One speaker's name is taken by a folder: nothing of the split may appear.
    ASSERT_TRUE(file("song.Ltr.wav").createDirectory());
    EXPECT_ANY_THROW(deliver(*render::findBedFormat("7.1.4"),
                             {OutputFormat::wav, ChannelOrder::wav, true, 24}, file("song.wav")));
    // Not even a temporary file is left beside the folder.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F(Delivered, FilmOrderKeepsTheBedsOwnOrderAndItsMask)
{
    const auto& bed = *render::findBedFormat("7.1.4");
    deliver(bed, {OutputFormat::wav, ChannelOrder::film, false, 32}, file("film.wav"));
    EXPECT_EQ(readHeader(file("film.wav")).channelMask, bed.channelMask());
    const auto audio = read(file("film.wav"));
    for (int k = 0; k < bed.numChannels(); ++k)
        EXPECT_EQ(audio.getSample(k, 0), (float)(k + 1) / 32.0f) << bed.channels[(size_t)k].label;
}

TEST_F(Delivered, FlacDecodesToTheWavOfTheSameSettingsMaskIncluded)
{
    for (const char* layout : {"5.1", "7.1", "stereo", "mono"})
        for (const int bits : {16, 24})
        {
            SCOPED_TRACE(testing::Message() << layout << ", " << bits << " bits");
            const auto& bed = *render::findBedFormat(layout);
            deliver(bed, {OutputFormat::flac, ChannelOrder::wav, false, bits}, file("bed.flac"));
            deliver(bed, {OutputFormat::wav, ChannelOrder::wav, false, bits}, file("bed.wav"));
            juce::ChildProcess flac;
            ASSERT_TRUE(flac.start(juce::StringArray{"flac", "-d", "-s", "-f", "-o",
                                                     file("decoded.wav").getFullPathName(),
                                                     file("bed.flac").getFullPathName()}));
            flac.readAllProcessOutput();
            flac.waitForProcessToFinish(20000);
            ASSERT_EQ(flac.getExitCode(), 0u);
            const auto decoded = readHeader(file("decoded.wav"));
            // 16-bit mono and stereo decode as plain WAVs, whose speakers need no mask.
            const bool plain = bed.numChannels() <= 2 && bits == 16;
            EXPECT_EQ(decoded.channelMask, plain ? 0u : bed.channelMask());
            EXPECT_EQ(decoded.bits, bits);
            const auto a = read(file("decoded.wav")), b = read(file("bed.wav"));
            ASSERT_EQ(a.getNumChannels(), b.getNumChannels());
            ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
            for (int ch = 0; ch < a.getNumChannels(); ++ch)
                for (int i = 0; i < a.getNumSamples(); ++i)
                    ASSERT_EQ(a.getSample(ch, i), b.getSample(ch, i)) << "channel " << ch;
        }
}

TEST(Delivery, NamesAndDeliveriesThatContradictEachOtherAreRefused)
{
    using render::resolveFormat;
    EXPECT_EQ(resolveFormat(juce::File("/x/a.flac"), std::nullopt), OutputFormat::flac);
    EXPECT_EQ(resolveFormat(juce::File("/x/a.wav"), std::nullopt), OutputFormat::wav);
    EXPECT_EQ(resolveFormat(juce::File("/x/a.wav"), OutputFormat::adm), OutputFormat::adm);
    EXPECT_EQ(resolveFormat(juce::File("/x/a.bwf"), OutputFormat::adm), OutputFormat::adm);
    EXPECT_EQ(resolveFormat(juce::File("/x/a.out"), OutputFormat::flac), OutputFormat::flac);
    EXPECT_ANY_THROW(resolveFormat(juce::File("/x/a.flac"), OutputFormat::wav));
    EXPECT_ANY_THROW(resolveFormat(juce::File("/x/a.wav"), OutputFormat::flac));
    EXPECT_ANY_THROW(resolveFormat(juce::File("/x/a.flac"), OutputFormat::adm));

    struct Refused
    {
        Delivery delivery;
        int channels;
        const char* says;
    };
    const Refused refused[] = {
        {{OutputFormat::flac, ChannelOrder::wav, false, 24}, 12, "at most 8 channels"},
        {{OutputFormat::flac, ChannelOrder::wav, false, 32}, 6, "16 or 24 bits"},
        {{OutputFormat::flac, ChannelOrder::film, false, 24}, 6, "WAV order"},
        {{OutputFormat::adm, ChannelOrder::wav, true, 24}, 6, "cannot be an ADM file"},
    };
    for (const auto& r : refused)
    {
        try
        {
            render::checkDelivery(r.delivery, r.channels, "7.1.4 bed");
            ADD_FAILURE() << "accepted: " << r.says;
        }
        catch (const render::Failure& failure)
        {
            EXPECT_TRUE(juce::String(failure.what()).contains(r.says)) << failure.what();
        }
    }
    // A split bed of twelve speakers is twelve mono FLACs, which FLAC holds.
    EXPECT_NO_THROW(
        render::checkDelivery({OutputFormat::flac, ChannelOrder::wav, true, 24}, 12, "7.1.4 bed"));
}

} // namespace
} // namespace skyfold::test
