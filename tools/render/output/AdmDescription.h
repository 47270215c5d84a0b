#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace skyfold::render
{

// One audio object of an ADM BWF file: a bed (or a stem) as DirectSpeakers, each channel tagged
// with its speaker label (BS.2051, "M+030") and the common-definition track format it carries.
struct AdmObject
{
    juce::String name;       // "7.1.4 bed", "direct stem"
    juce::String packFormat; // "AP_00010017"
    juce::String packName;   // the layout, as the pack names it
    bool commonPack = false; // false: the pack is written into the axml chunk
    // Per file channel, in the file's order.
    std::vector<juce::String> speakerLabels;
    std::vector<juce::String> channelFormats; // "AC_00010001"
    std::vector<juce::String> trackFormats;   // "AT_00010001_01"
};

// The object describing a bed of `layout` (a name from the bed table, "7.1.4") whose channels,
// in the file's order, are the engine speakers `speakers` ("L", "Lss", "Ltf"...). Returns an
// object with no labels when a speaker has no ADM position in that layout.
AdmObject admObjectFor(const juce::String& layout, const juce::StringArray& speakers,
                       const juce::String& objectName);

// The ADM description of one file: its objects, their tracks numbered across the objects in
// order, and an identity for each pack that is not a common definition.
class AdmDescription
{
public:
    // False, adding nothing, when the object has no tracks.
    bool add(AdmObject object);

    int numTracks() const;

    // The `chna` chunk's body: one entry per track, linking track index, track UID, track
    // format and pack format.
    juce::MemoryBlock chna() const;

    // The `axml` chunk's body: one programme and content holding the objects, each object's
    // track UIDs, and the pack formats that are not common definitions.
    juce::String axml(const juce::String& programmeName, double sampleRate, int bitsPerSample,
                      std::uint64_t numFrames) const;

private:
    std::vector<AdmObject> objects;
    int customPacks = 0;
};

} // namespace skyfold::render
