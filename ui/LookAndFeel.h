#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skyfold::ui
{
// Flat, outlined widgets in the palette. Buttons take their colours from the component property
// "qmRole": "accent" and "danger" light up in the accent ("danger" with a bold caption), anything
// else, or no property at all, lights up in ink.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel(juce::Colour accent, juce::Colour accentText);

    juce::Colour getAccent() const noexcept { return accent; }

    // Where a button's caption goes, and the font it is set in: 13 px, down to 9 px when the
    // text would not fit the area's width otherwise.
    static juce::Rectangle<float> buttonTextArea(int width, int height);
    static juce::Font buttonTextFont(const juce::String& text, float width, bool bold);
    juce::Colour getAccentText() const noexcept { return accentText; }

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted,
                          bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX,
                      int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float startAngle, float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;

    // Tooltips are as large as their text, wrapped at a comfortable line length and kept
    // inside the area they show in; the scale follows the editor's zoom.
    void setTooltipScale(float scale) noexcept { tooltipScale = scale; }
    juce::Font tooltipFont() const;
    // The tip broken into lines no wider than maxWidth (a single word wider than that keeps
    // its own line).
    juce::StringArray tooltipLines(const juce::String& text, float maxWidth) const;
    juce::Rectangle<int> getTooltipBounds(const juce::String& text, juce::Point<int> position,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    static juce::String roleOf(const juce::Component&);
    void paintButton(juce::Graphics&, juce::Button&, bool highlighted, bool down) const;
    void paintButtonText(juce::Graphics&, juce::Button&) const;

    // The focus ring drawn inside a button or a box that has the keyboard focus.
    void drawFocusRing(juce::Graphics&, juce::Rectangle<float> area, bool onLitFill) const;

    const juce::Colour accent, accentText;
    float tooltipScale = 1.0f;
};
} // namespace skyfold::ui
