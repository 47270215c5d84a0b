#include "TopBar.h"

#include "Colours.h"
#include "Fonts.h"
#include "LookAndFeel.h"

namespace skyfold::ui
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

void TopBar::setSlots(juce::Component& leadingComponent, juce::Component& trailingComponent)
{
    leading = &leadingComponent;
    trailing = &trailingComponent;
    addAndMakeVisible(leadingComponent);
    addAndMakeVisible(trailingComponent);
}

void TopBar::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    int free = width;
    // Takes up to `wanted` pixels of what is still free.
    auto take = [&free](int wanted)
    {
        const int taken = juce::jmin(free, wanted);
        free -= taken;
        return taken;
    };

    const int leadingWidth = leading != nullptr ? take(230) : 0;
    if (leading != nullptr)
        leading->setBounds(0, 0, leadingWidth, height);

    const int x = leadingWidth + take(10);
    const int aWidth = take(34);
    aButton.setBounds(x, 0, aWidth, height);
    const int bWidth = take(34);
    bButton.setBounds(x + aWidth - 1, 0, bWidth, height); // shares its border with A
    const int copyX = x + aWidth + bWidth + take(6);
    const int copyWidth = take(58);
    copyButton.setBounds(copyX, 0, copyWidth, height);
    const int copyRight = copyX + copyWidth;

    const int detailWidth = take(92);
    detailButton.setBounds(width - detailWidth, 0, detailWidth, height);
    take(8);
    if (trailing != nullptr)
    {
        const int trailingWidth = juce::jmin(free, 86);
        trailing->setBounds(copyRight + free - trailingWidth, 0, trailingWidth, height);
        free -= trailingWidth;
    }

    labelArea = {copyRight + 12, 0, juce::jmax(free - 24, 0), juce::jmax(height, 0)};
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

juce::Font TopBar::statusFont(bool bold, float width) const
{
    return largestFitting(status, width, kStatusHeight, kSmallestStatusHeight,
                          [bold](float height)
                          { return Fonts::get().sans(height, bold, kStatusKerning); });
}

void TopBar::paintWarning(juce::Graphics& g) const
{
    // The pill stays inside the label area, clear of COPY, by setting its text smaller.
    const auto font = statusFont(true, static_cast<float>(labelArea.getWidth()) - kPillPadding);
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
    const auto font = statusFont(false, static_cast<float>(labelArea.getWidth()));
    g.setColour(Colours::mute);
    g.setFont(font);
    g.drawText(status, labelArea, juce::Justification::centredRight, false);
}
} // namespace skyfold::ui
