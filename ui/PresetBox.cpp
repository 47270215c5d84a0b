#include "PresetBox.h"

namespace skyfold::ui
{
PresetBox::PresetBox()
{
    setTitle("Preset");
}

bool PresetBox::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        showPopup();
        return true;
    }
    // Arrows are swallowed rather than left to scroll the page under a box that has the focus.
    return key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey) ||
           key.isKeyCode(juce::KeyPress::leftKey) || key.isKeyCode(juce::KeyPress::rightKey);
}
} // namespace skyfold::ui
