#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

namespace skyfold::ui
{
// The zooms the editor offers, in per cent of the page's own size.
inline constexpr std::array<int, 5> kZoomPercents{75, 100, 125, 150, 200};

// `percent` when it is one of kZoomPercents, otherwise 100.
int offeredZoom(int percent);

// The next offered zoom above (steps > 0) or below (steps < 0) `percent`, held at the ends.
int steppedZoom(int percent, int steps);

// The editor's zoom, remembered for whoever uses this machine rather than with the session: one
// entry in a small settings file in the user's settings folder. Editors share it through
// juce::SharedResourcePointer, so the zoom chosen in one window is the next window's zoom.
class UserZoom
{
public:
    UserZoom();

    // The remembered zoom, 100 when there is none or the file holds anything but an offered one.
    int getPercent() const;
    void setPercent(int percent);

    // From now on keeps the setting in `file` instead, as a sandboxed run needs.
    void useFile(const juce::File& file);

private:
    std::unique_ptr<juce::PropertiesFile> settings;

    JUCE_DECLARE_NON_COPYABLE(UserZoom)
};
} // namespace skyfold::ui
