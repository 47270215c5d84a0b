#include "LookAndFeel.h"

#include "Colours.h"
#include "Fonts.h"
#include "KnobFace.h"

#include <cmath>

namespace skyfold::ui
{
namespace
{
// Button outlines are stroked on a rectangle inset by half the stroke, so they end flush with
// the component's edge.
constexpr float kOutlineThickness = 1.4f;

juce::Rectangle<float> outlinedArea(float width, float height)
{
    const float inset = kOutlineThickness / 2.0f;
    return {inset, inset, juce::jmax(0.0f, width - kOutlineThickness),
            juce::jmax(0.0f, height - kOutlineThickness)};
}

void strokeOutline(juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path outline;
    outline.addRectangle(area);
    g.strokePath(outline, juce::PathStrokeType(kOutlineThickness));
}

constexpr float kFocusRingThickness = 1.5f;
constexpr float kFocusRingInset = 3.0f;
// Tooltip text: its height, the longest line before it wraps, and the padding around it.
constexpr float kTooltipTextHeight = 13.5f;
constexpr float kTooltipLineWidth = 440.0f;
constexpr int kTooltipPadX = 8, kTooltipPadY = 5;

bool isAccented(const juce::String& role)
{
    return role == "accent" || role == "danger";
}
} // namespace

juce::Rectangle<float> LookAndFeel::buttonTextArea(int width, int height)
{
    return {4.0f, 0.0f, static_cast<float>(juce::jmax(0, width - 8)), static_cast<float>(height)};
}

juce::Font LookAndFeel::buttonTextFont(const juce::String& text, float width, bool bold)
{
    // Narrow segments set their words smaller rather than squeezing or cutting them, but never
    // below what still reads at 100 % scale: a text that needs less calls for a wider control.
    return largestFitting(text, width, 13.0f, 9.0f,
                          [bold](float height)
                          { return Fonts::get().grotesk(height, bold, 0.08f); });
}

LookAndFeel::LookAndFeel(juce::Colour accentColour, juce::Colour accentTextColour)
    : accent(accentColour), accentText(accentTextColour)
{
    const auto selection = accent.withAlpha(juce::uint8(0x59));
    const std::pair<int, juce::Colour> scheme[] = {
        {juce::ResizableWindow::backgroundColourId, Colours::cream},
        {juce::Label::textColourId, Colours::ink},
        {juce::Slider::textBoxTextColourId, Colours::ink},
        {juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack},
        {juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack},
        {juce::Slider::textBoxHighlightColourId, selection},
        {juce::TextEditor::backgroundColourId, Colours::cream},
        {juce::TextEditor::textColourId, Colours::ink},
        {juce::TextEditor::highlightColourId, selection},
        {juce::TextEditor::highlightedTextColourId, Colours::ink},
        {juce::TextEditor::outlineColourId, Colours::ink},
        {juce::TextEditor::focusedOutlineColourId, accent},
        {juce::CaretComponent::caretColourId, Colours::ink},
        {juce::ComboBox::backgroundColourId, Colours::cream},
        {juce::ComboBox::textColourId, Colours::ink},
        {juce::ComboBox::outlineColourId, Colours::ink},
        {juce::ComboBox::arrowColourId, Colours::ink},
        {juce::PopupMenu::backgroundColourId, Colours::cream},
        {juce::PopupMenu::textColourId, Colours::ink},
        {juce::PopupMenu::highlightedBackgroundColourId, accent},
        {juce::PopupMenu::highlightedTextColourId, accentText},
        {juce::TooltipWindow::backgroundColourId, Colours::ink},
        {juce::TooltipWindow::textColourId, Colours::cream},
        {juce::TooltipWindow::outlineColourId, Colours::ink},
    };
    for (const auto& [id, colour] : scheme)
        setColour(id, colour);
}

juce::String LookAndFeel::roleOf(const juce::Component& component)
{
    return component.getProperties().getWithDefault("qmRole", "ink").toString();
}

void LookAndFeel::paintButton(juce::Graphics& g, juce::Button& button, bool highlighted,
                              bool down) const
{
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled();
    const bool accented = isAccented(roleOf(button));
    const auto area =
        outlinedArea(static_cast<float>(button.getWidth()), static_cast<float>(button.getHeight()));

    const auto litFill = enabled ? (accented ? accent : Colours::ink) : Colours::hair;
    g.setColour(on ? litFill : Colours::cream);
    g.fillRect(area);

    if (!on && (highlighted || down))
    {
        g.setColour(accent.withAlpha(juce::uint8(down ? 0x38 : 0x1f)));
        g.fillRect(area);
    }

    g.setColour(!enabled ? Colours::hair : on && accented ? accent : Colours::ink);
    strokeOutline(g, area);

    if (button.hasKeyboardFocus(false))
        drawFocusRing(g, area, on && enabled);
}

void LookAndFeel::drawFocusRing(juce::Graphics& g, juce::Rectangle<float> area,
                                bool onLitFill) const
{
    // On a lit fill the accent would vanish into it: the ring takes the fill's text colour.
    g.setColour(onLitFill ? accentText : accent);
    g.drawRect(area.reduced(kFocusRingInset), kFocusRingThickness);
}

void LookAndFeel::paintButtonText(juce::Graphics& g, juce::Button& button) const
{
    const bool on = button.getToggleState();
    const auto role = roleOf(button);

    const auto litText = isAccented(role) ? accentText : Colours::cream;
    const auto area = buttonTextArea(button.getWidth(), button.getHeight());
    g.setColour(!button.isEnabled() ? Colours::mute : on ? litText : Colours::ink);
    g.setFont(buttonTextFont(button.getButtonText(), area.getWidth(), on && role == "danger"));
    g.drawText(button.getButtonText(), area, juce::Justification::centred, false);
}

void LookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                       bool highlighted, bool down)
{
    paintButton(g, button, highlighted, down);
}

void LookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    paintButtonText(g, button);
}

// Toggles are boxed buttons without a tick: lit when on, like a latched text button.
void LookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                   bool down)
{
    paintButton(g, button, highlighted, down);
    paintButtonText(g, button);
}

juce::Font LookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return Fonts::get().grotesk(13.0f, false, 0.06f);
}

void LookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(Colours::cream);
    g.setColour(Colours::ink);
    g.drawRect(0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return Fonts::get().sans(14.5f);
}

void LookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                               juce::ComboBox& box)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const auto area = outlinedArea(w, h);
    g.setColour(Colours::cream);
    g.fillRect(area);
    // The focus test includes children: while the box is being typed into, its editor has focus.
    const bool focused = box.hasKeyboardFocus(true);
    g.setColour(focused ? accent : Colours::ink);
    strokeOutline(g, area);
    if (focused)
        drawFocusRing(g, area, false);

    juce::Path arrow;
    arrow.addTriangle(w - 22.5f, h / 2.0f - 2.5f, w - 13.5f, h / 2.0f - 2.5f, w - 18.0f,
                      h / 2.0f + 3.0f);
    g.setColour(Colours::ink);
    g.fillPath(arrow);
}

juce::Font LookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return Fonts::get().sans(14.0f);
}

void LookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(8, 1, box.getWidth() - 34, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void LookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                   float sliderPos, float startAngle, float endAngle,
                                   juce::Slider& slider)
{
    const juce::Rectangle<int> bounds(x + 2, y + 2, juce::jmax(0, width - 4),
                                      juce::jmax(0, height - 4));
    const auto area = bounds.toFloat();
    const bool enabled = slider.isEnabled();

    if (enabled && slider.isMouseOverOrDragging())
    {
        g.setColour(accent.withAlpha(juce::uint8(0x12)));
        g.fillEllipse(area);
    }

    knobs::knurledSage(g, area, sliderPos, startAngle, endAngle, accent, enabled);

    if (slider.hasKeyboardFocus(false))
    {
        const float diameter = juce::jmin(area.getWidth(), area.getHeight());
        g.setColour(accent);
        g.drawEllipse(area.withSizeKeepingCentre(diameter, diameter).expanded(1.0f),
                      kFocusRingThickness);
    }
}

juce::Label* LookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* box = LookAndFeel_V4::createSliderTextBox(slider);
    box->setFont(Fonts::get().grotesk(14.5f));
    box->setJustificationType(juce::Justification::centred);

    const std::pair<int, juce::Colour> boxColours[] = {
        {juce::Label::textColourId, Colours::ink},
        {juce::Label::backgroundColourId, juce::Colours::transparentBlack},
        {juce::Label::outlineColourId, juce::Colours::transparentBlack},
        {juce::Label::backgroundWhenEditingColourId, Colours::cream},
        {juce::Label::outlineWhenEditingColourId, accent},
        {juce::Label::textWhenEditingColourId, Colours::ink},
    };
    for (const auto& [id, colour] : boxColours)
        box->setColour(id, colour);
    return box;
}

juce::Font LookAndFeel::tooltipFont() const
{
    return Fonts::get().sans(kTooltipTextHeight * tooltipScale);
}

juce::StringArray LookAndFeel::tooltipLines(const juce::String& text, float maxWidth) const
{
    // Break after a space, or anywhere around a Japanese character: that text runs on without
    // spaces between its words.
    const auto font = tooltipFont();
    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines(text))
    {
        juce::String line, token;
        auto flush = [&]
        {
            if (line.isNotEmpty() && font.getStringWidthFloat((line + token).trimEnd()) > maxWidth)
            {
                lines.add(line.trimEnd());
                line = token.trimStart();
            }
            else
            {
                line += token;
            }
            token.clear();
        };
        for (const auto c : paragraph)
        {
            const bool wide = c >= 0x3000;
            if (wide)
                flush();
            token += juce::String::charToString(c);
            if (wide || c == ' ')
                flush();
        }
        flush();
        lines.add(line.trimEnd());
    }
    return lines;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds(const juce::String& text,
                                                   juce::Point<int> position,
                                                   juce::Rectangle<int> parentArea)
{
    const float room = static_cast<float>(parentArea.getWidth() - 2 * kTooltipPadX);
    const auto font = tooltipFont();
    const auto lines = tooltipLines(text, juce::jmin(kTooltipLineWidth * tooltipScale, room));
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = juce::jmax(widest, font.getStringWidthFloat(line));
    const int width = static_cast<int>(std::ceil(widest)) + 2 * kTooltipPadX;
    const int height =
        static_cast<int>(std::ceil(font.getHeight() * static_cast<float>(lines.size()))) +
        2 * kTooltipPadY;
    // Beside the pointer, on the side with more room.
    const int x = position.x > parentArea.getCentreX() ? position.x - width - 12 : position.x + 24;
    const int y = position.y > parentArea.getCentreY() ? position.y - height - 6 : position.y + 6;
    return juce::Rectangle<int>(x, y, width, height).constrainedWithin(parentArea);
}

void LookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(Colours::ink);
    g.setColour(Colours::cream);
    const auto font = tooltipFont();
    g.setFont(font);
    // One pixel of slack, so a line measured to the box's exact width does not wrap again.
    const auto lines = tooltipLines(text, static_cast<float>(width - 2 * kTooltipPadX) + 1.0f);
    const int lineHeight = static_cast<int>(std::ceil(font.getHeight()));
    for (int i = 0; i < lines.size() && kTooltipPadY + i * lineHeight < height; ++i)
        g.drawText(lines[i], kTooltipPadX, kTooltipPadY + i * lineHeight, width - 2 * kTooltipPadX,
                   lineHeight, juce::Justification::centredLeft, false);
}
} // namespace skyfold::ui
