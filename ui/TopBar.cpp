#include "TopBar.h"

#include "Colours.h"
#include "Fonts.h"
#include "LookAndFeel.h"

namespace qmui
{
namespace
{
constexpr float kStatusHeight = 11.5f;
constexpr float kSmallestStatusHeight = 8.5f;
constexpr float kStatusKerning = 0.1f;
constexpr float kPillPadding = 20.0f;

struct ButtonSetup
{
    juce::TextButton TopBar::*button;
    const char* text;
    const char* tooltip;
    const char* role; // null leaves the look-and-feel's default
};

constexpr ButtonSetup kButtons[] = {
    {&TopBar::aButton, "A", "Recall the A setting", "ink"},
    {&TopBar::bButton, "B", "Recall the B setting", "ink"},
    {&TopBar::copyButton, "COPY", "Copy the selected setting to the other slot", nullptr},
    {&TopBar::detailButton, "DETAIL", "Show or hide the detailed controls", nullptr},
};
} // namespace

TopBar::TopBar()
{
    for (const auto& setup : kButtons)
    {
        auto& button = this->*setup.button;
        button.setButtonText(setup.text);
        button.setTooltip(setup.tooltip);
        if (setup.role != nullptr)
            button.getProperties().set("qmRole", setup.role);
        addAndMakeVisible(button);
    }
}

void TopBar::setStatus(const juce::String& text, bool isWarning)
{
    if (text == status && isWarning == warning)
        return;
    status = text;
    warning = isWarning;
    repaint();
}

void TopBar::paint(juce::Graphics& g)
{
    if (status.isEmpty())
        return;
    if (warning)
        paintWarning(g);
    else
        paintPlain(g);
}

void TopBar::paintWarning(juce::Graphics& g) const
{
    const auto font = Fonts::get().sans(kStatusHeight, true, kStatusKerning);
    const float pillWidth = font.getStringWidthFloat(status) + kPillPadding;
    const auto area = labelArea.toFloat();
    const auto pill = area.withLeft(area.getRight() - pillWidth);

    // Without our look-and-feel there is no accent to stand on: the text alone carries it.
    if (auto* look = dynamic_cast<const LookAndFeel*>(&getLookAndFeel()))
    {
        g.setColour(look->getAccent());
        g.fillRect(pill);
        g.setColour(look->getAccentText());
    }
    else
    {
        g.setColour(Colours::ink);
    }
    g.setFont(font);
    g.drawText(status, pill, juce::Justification::centred, false);
}

void TopBar::paintPlain(juce::Graphics& g) const
{
    float height = kStatusHeight;
    auto font = Fonts::get().sans(height, false, kStatusKerning);
    while (height > kSmallestStatusHeight &&
           font.getStringWidthFloat(status) > static_cast<float>(labelArea.getWidth()))
    {
        height -= 0.5f;
        font = Fonts::get().sans(height, false, kStatusKerning);
    }
    g.setColour(Colours::mute);
    g.setFont(font);
    g.drawText(status, labelArea, juce::Justification::centredRight, false);
}
} // namespace qmui
