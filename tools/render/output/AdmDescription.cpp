#include "output/AdmDescription.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace skyfold::render
{
namespace
{

struct SpeakerPosition
{
    const char* speaker; // the engine's name for it
    const char* label;   // its BS.2051 speaker label within this layout
};

struct AdmLayout
{
    const char* bed;
    const char* commonPack; // BS.2094 common definition, or nullptr when there is none
    std::array<SpeakerPosition, 12> positions;
};

// The beds as BS.2051 places their speakers. A height pair sits at +-30 and +-110 degrees over
// a 5.x bed and at +-45 and +-135 over a 7.x bed, as the common packs have them; the top-middle
// pair of a 7.x.2 bed, which no common pack holds, is overhead at the sides (+-90).
// clang-format off
constexpr AdmLayout kLayouts[] = {
    {"7.1.4", "AP_00010017", {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"}, {"LFE", "LFE"},
                               {"Lss", "M+090"}, {"Rss", "M-090"}, {"Lrs", "M+135"}, {"Rrs", "M-135"},
                               {"Ltf", "U+045"}, {"Rtf", "U-045"}, {"Ltr", "U+135"}, {"Rtr", "U-135"}}}},
    {"7.0.4", nullptr,       {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"},
                               {"Lss", "M+090"}, {"Rss", "M-090"}, {"Lrs", "M+135"}, {"Rrs", "M-135"},
                               {"Ltf", "U+045"}, {"Rtf", "U-045"}, {"Ltr", "U+135"}, {"Rtr", "U-135"}}}},
    {"7.1.2", nullptr,       {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"}, {"LFE", "LFE"},
                               {"Lss", "M+090"}, {"Rss", "M-090"}, {"Lrs", "M+135"}, {"Rrs", "M-135"},
                               {"Ltm", "U+090"}, {"Rtm", "U-090"}}}},
    {"7.0.2", nullptr,       {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"},
                               {"Lss", "M+090"}, {"Rss", "M-090"}, {"Lrs", "M+135"}, {"Rrs", "M-135"},
                               {"Ltm", "U+090"}, {"Rtm", "U-090"}}}},
    {"5.1.4", "AP_00010005", {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"}, {"LFE", "LFE"},
                               {"Ls", "M+110"}, {"Rs", "M-110"},
                               {"Ltf", "U+030"}, {"Rtf", "U-030"}, {"Ltr", "U+110"}, {"Rtr", "U-110"}}}},
    {"5.1.2", "AP_00010004", {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"}, {"LFE", "LFE"},
                               {"Ls", "M+110"}, {"Rs", "M-110"}, {"Ltm", "U+030"}, {"Rtm", "U-030"}}}},
    {"7.1",   "AP_0001000f", {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"}, {"LFE", "LFE"},
                               {"Lss", "M+090"}, {"Rss", "M-090"}, {"Lrs", "M+135"}, {"Rrs", "M-135"}}}},
    {"7.0",   nullptr,       {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"},
                               {"Lss", "M+090"}, {"Rss", "M-090"}, {"Lrs", "M+135"}, {"Rrs", "M-135"}}}},
    {"5.1",   "AP_00010003", {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"}, {"LFE", "LFE"},
                               {"Ls", "M+110"}, {"Rs", "M-110"}}}},
    {"5.0",   nullptr,       {{{"L", "M+030"}, {"R", "M-030"}, {"C", "M+000"},
                               {"Ls", "M+110"}, {"Rs", "M-110"}}}},
    {"stereo", "AP_00010002", {{{"L", "M+030"}, {"R", "M-030"}}}},
    {"mono",  "AP_00010001", {{{"M", "M+000"}}}},
    // The LFE stem on its own.
    {"lfe",   nullptr,       {{{"LFE", "LFE"}}}},
};
// clang-format on

struct CommonTrack
{
    const char* label;
    int number; // of its common channel, stream and track formats: AC_0001xxxx, AT_0001xxxx_01
};

// The common definitions' DirectSpeakers channels (BS.2094) the beds use.
constexpr CommonTrack kCommonTracks[] = {
    {"M+030", 0x01}, {"M-030", 0x02}, {"M+000", 0x03}, {"LFE", 0x04},   {"M+110", 0x05},
    {"M-110", 0x06}, {"M+090", 0x0a}, {"M-090", 0x0b}, {"U+030", 0x0d}, {"U-030", 0x0f},
    {"U+110", 0x10}, {"U-110", 0x12}, {"U+090", 0x13}, {"U-090", 0x14}, {"M+135", 0x1c},
    {"M-135", 0x1d}, {"U+135", 0x1e}, {"U-135", 0x1f}, {"U+045", 0x22}, {"U-045", 0x23}};

int commonTrackNumber(const juce::String& label)
{
    for (const auto& track : kCommonTracks)
        if (label == track.label)
            return track.number;
    return 0;
}

juce::String hex4(int value)
{
    return juce::String::toHexString(value).paddedLeft('0', 4);
}

juce::String trackUid(int track)
{
    return "ATU_" + juce::String::toHexString(track).paddedLeft('0', 8);
}

// ADM times: hours, minutes and seconds to five decimals.
juce::String admTime(double seconds)
{
    const auto hundredThousandths = static_cast<juce::int64>(std::llround(seconds * 100000.0));
    const auto whole = hundredThousandths / 100000;
    return juce::String::formatted("%02d:%02d:%02d.%05d", static_cast<int>(whole / 3600),
                                   static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60),
                                   static_cast<int>(hundredThousandths % 100000));
}

// Writes `text` as a fixed field of `size` bytes, cut or padded with zeros.
void putField(juce::MemoryOutputStream& out, const juce::String& text, size_t size)
{
    std::vector<char> field(size, 0);
    const auto* raw = text.toRawUTF8();
    std::memcpy(field.data(), raw, std::min(size, std::strlen(raw)));
    out.write(field.data(), size);
}

} // namespace

AdmObject admObjectFor(const juce::String& layout, const juce::StringArray& speakers,
                       const juce::String& objectName)
{
    AdmObject object;
    object.name = objectName;
    for (const auto& row : kLayouts)
    {
        if (!layout.equalsIgnoreCase(row.bed))
            continue;
        object.packName = row.bed;
        object.commonPack = row.commonPack != nullptr;
        object.packFormat = object.commonPack ? juce::String(row.commonPack) : juce::String();
        for (const auto& speaker : speakers)
        {
            const auto* position =
                std::find_if(row.positions.begin(), row.positions.end(),
                             [&](const SpeakerPosition& p)
                             { return p.speaker != nullptr && speaker == p.speaker; });
            const int number =
                position == row.positions.end() ? 0 : commonTrackNumber(position->label);
            if (number == 0)
                return {};
            object.speakerLabels.push_back(position->label);
            object.channelFormats.push_back("AC_0001" + hex4(number));
            object.trackFormats.push_back("AT_0001" + hex4(number) + "_01");
        }
        return object;
    }
    return {};
}

bool AdmDescription::add(AdmObject object)
{
    if (object.trackFormats.empty())
        return false;
    // Packs of our own take identities above the common definitions' range.
    if (!object.commonPack)
        object.packFormat = "AP_0001" + hex4(0x1001 + customPacks++);
    objects.push_back(std::move(object));
    return true;
}

int AdmDescription::numTracks() const
{
    int tracks = 0;
    for (const auto& object : objects)
        tracks += static_cast<int>(object.trackFormats.size());
    return tracks;
}

juce::MemoryBlock AdmDescription::chna() const
{
    juce::MemoryOutputStream out;
    out.writeShort(static_cast<short>(numTracks())); // tracks in the file
    out.writeShort(static_cast<short>(numTracks())); // track UIDs described
    int track = 0;
    for (const auto& object : objects)
        for (const auto& trackFormat : object.trackFormats)
        {
            ++track;
            out.writeShort(static_cast<short>(track));
            putField(out, trackUid(track), 12);
            putField(out, trackFormat, 14);
            putField(out, object.packFormat, 11);
            out.writeByte(0);
        }
    return out.getMemoryBlock();
}

juce::String AdmDescription::axml(const juce::String& programmeName, double sampleRate,
                                  int bitsPerSample, std::uint64_t numFrames) const
{
    const auto duration = admTime(static_cast<double>(numFrames) / sampleRate);
    juce::XmlElement root("ebuCoreMain");
    root.setAttribute("xmlns:dc", "http://purl.org/dc/elements/1.1/");
    root.setAttribute("xmlns", "urn:ebu:metadata-schema:ebuCore_2015");
    root.setAttribute("schema", "EBU_CORE_20150522.xsd");
    root.setAttribute("version", "1.6");
    auto* extended = root.createNewChildElement("coreMetadata")
                         ->createNewChildElement("format")
                         ->createNewChildElement("audioFormatExtended");
    extended->setAttribute("version", "ITU-R_BS.2076-2");

    auto* programme = extended->createNewChildElement("audioProgramme");
    programme->setAttribute("audioProgrammeID", "APR_1001");
    programme->setAttribute("audioProgrammeName", programmeName);
    programme->setAttribute("start", admTime(0.0));
    programme->setAttribute("end", duration);
    programme->createNewChildElement("audioContentIDRef")->addTextElement("ACO_1001");

    auto* content = extended->createNewChildElement("audioContent");
    content->setAttribute("audioContentID", "ACO_1001");
    content->setAttribute("audioContentName", programmeName);

    int track = 0;
    std::vector<std::unique_ptr<juce::XmlElement>> trackUids;
    for (size_t k = 0; k < objects.size(); ++k)
    {
        const auto& object = objects[k];
        const auto objectId = "AO_" + juce::String(1001 + static_cast<int>(k));
        content->createNewChildElement("audioObjectIDRef")->addTextElement(objectId);
        auto* element = extended->createNewChildElement("audioObject");
        element->setAttribute("audioObjectID", objectId);
        element->setAttribute("audioObjectName", object.name);
        element->setAttribute("start", admTime(0.0));
        element->setAttribute("duration", duration);
        element->createNewChildElement("audioPackFormatIDRef")->addTextElement(object.packFormat);
        if (!object.commonPack)
        {
            auto* pack = extended->createNewChildElement("audioPackFormat");
            pack->setAttribute("audioPackFormatID", object.packFormat);
            pack->setAttribute("audioPackFormatName", object.packName);
            pack->setAttribute("typeLabel", "0001");
            pack->setAttribute("typeDefinition", "DirectSpeakers");
            for (const auto& channel : object.channelFormats)
                pack->createNewChildElement("audioChannelFormatIDRef")->addTextElement(channel);
        }
        for (const auto& trackFormat : object.trackFormats)
        {
            const auto uid = trackUid(++track);
            element->createNewChildElement("audioTrackUIDRef")->addTextElement(uid);
            auto uidElement = std::make_unique<juce::XmlElement>("audioTrackUID");
            uidElement->setAttribute("UID", uid);
            uidElement->setAttribute("sampleRate", juce::roundToInt(sampleRate));
            uidElement->setAttribute("bitDepth", bitsPerSample);
            uidElement->createNewChildElement("audioTrackFormatIDRef")->addTextElement(trackFormat);
            uidElement->createNewChildElement("audioPackFormatIDRef")
                ->addTextElement(object.packFormat);
            trackUids.push_back(std::move(uidElement));
        }
    }
    // The track UIDs follow the objects that refer to them.
    for (auto& uid : trackUids)
        extended->addChildElement(uid.release());
    return root.toString();
}

} // namespace skyfold::render
