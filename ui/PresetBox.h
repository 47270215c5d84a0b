#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skyfold::ui
{
// The preset box. Closed, it changes nothing from the keyboard: Return or Space opens the list,
// where the arrows choose and Return loads. The framework's box loads the next preset on every
// arrow key, which overwrites the user's settings from a stray press.
class PresetBox : public juce::ComboBox
{
public:
    PresetBox();

    bool keyPressed(const juce::KeyPress&) override;
};
} // namespace skyfold::ui
