#include "UserZoom.h"

#include <algorithm>

namespace skyfold::ui
{
namespace
{
const juce::Identifier zoomKey{"editorZoomPercent"};

juce::PropertiesFile::Options userOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Quillmoor Skyfold";
    // On Linux the framework puts the folder straight into the home folder.
#if JUCE_LINUX || JUCE_BSD
    options.folderName = ".config/Quillmoor";
#else
    options.folderName = "Quillmoor";
#endif
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    // Written at once: a plug-in can be unloaded without warning.
    options.millisecondsBeforeSaving = 0;
    return options;
}
} // namespace

int offeredZoom(int percent)
{
    return std::find(kZoomPercents.begin(), kZoomPercents.end(), percent) != kZoomPercents.end()
               ? percent
               : 100;
}

int steppedZoom(int percent, int steps)
{
    const auto* current =
        std::find(kZoomPercents.begin(), kZoomPercents.end(), offeredZoom(percent));
    const auto index = std::clamp(static_cast<int>(current - kZoomPercents.begin()) + steps, 0,
                                  static_cast<int>(kZoomPercents.size()) - 1);
    return kZoomPercents[static_cast<std::size_t>(index)];
}

UserZoom::UserZoom() : settings(std::make_unique<juce::PropertiesFile>(userOptions())) {}

int UserZoom::getPercent() const
{
    const auto text = settings->getValue(zoomKey.toString()).trim();
    return text.containsOnly("0123456789") && text.length() <= 3 ? offeredZoom(text.getIntValue())
                                                                 : 100;
}

void UserZoom::setPercent(int percent)
{
    settings->setValue(zoomKey.toString(), offeredZoom(percent));
}

void UserZoom::useFile(const juce::File& file)
{
    settings = std::make_unique<juce::PropertiesFile>(file, userOptions());
}
} // namespace skyfold::ui
