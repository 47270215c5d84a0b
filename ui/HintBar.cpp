#include "HintBar.h"

#include "Colours.h"
#include "Fonts.h"
#include "GuideText.h"
#include "LookAndFeel.h"
#include "SkyfoldHints.h"

namespace skyfold::ui
{
namespace
{
constexpr int textInset = 14;
constexpr int buttonsWidth = 172; // the text stops this far before the right edge

void setCaption(juce::Button& button, const juce::String& caption)
{
    if (button.getButtonText() != caption)
        button.setButtonText(caption);
}
} // namespace

HintBar::HintBar() : japanese(guideJapanese())
{
    for (auto* button : {&languageButton, &guideButton})
    {
        button->getProperties().set("qmRole", "ink");
        addAndMakeVisible(button);
    }
    languageButton.setButtonText(japanese ? "JP" : "EN");
    languageButton.setTooltip("Switch the guide and the tooltips between English and Japanese.");
    languageButton.onClick = [this] { flipLanguage(); };
    guideButton.setButtonText("GUIDE ON");
    guideButton.setTooltip("Show or hide the control guide.");
    guideButton.onClick = [this] { flipGuide(); };
}

void HintBar::setHint(const juce::String& english, const juce::String& japaneseText)
{
    hintEnglish = english;
    hintJapanese = japaneseText;
}

void HintBar::setIdleTexts(const juce::String& english, const juce::String& japaneseText)
{
    idleEnglish = english;
    idleJapanese = japaneseText;
}

juce::String HintBar::shownText() const
{
    if (!guideOn)
        return juce::String::fromUTF8(guidePhrases(japanese).guideOff);
    const auto& hint = japanese ? hintJapanese : hintEnglish;
    return hint.isNotEmpty() ? hint : (japanese ? idleJapanese : idleEnglish);
}

void HintBar::flipLanguage()
{
    japanese = !japanese;
    guideJapanese() = japanese;
    setCaption(languageButton, japanese ? "JP" : "EN");
    repaint();
    if (onChange)
        onChange();
}

void HintBar::flipGuide()
{
    guideOn = !guideOn;
    setCaption(guideButton, guideOn ? "GUIDE ON" : "GUIDE OFF");
    repaint();
    if (onChange)
        onChange();
}

void HintBar::setFloating(bool shouldFloat)
{
    if (shouldFloat)
        toFront(false);
    if (floating == shouldFloat)
        return;
    floating = shouldFloat;
    setOpaque(floating);
    repaint();
}

void HintBar::paint(juce::Graphics& g)
{
    if (floating)
    {
        g.fillAll(Colours::cream);
        g.setColour(Colours::hair);
        g.fillRect(0, 0, getWidth(), 1);
    }
    g.fillAll(Colours::ink.withAlpha(juce::uint8(0x0d)));

    const auto* look = dynamic_cast<const LookAndFeel*>(&getLookAndFeel());
    g.setColour(look != nullptr ? look->getAccent() : Colours::ink);
    g.fillRect(0, 0, 3, getHeight());

    g.setColour(guideOn ? Colours::ink : Colours::mute);
    g.setFont(Fonts::get().sans(11.5f));
    const int textWidth = juce::jmax(0, juce::jmax(0, getWidth() - textInset) - buttonsWidth);
    g.drawText(shownText(), textInset, 0, textWidth, getHeight(), juce::Justification::centredLeft,
               true);
}

void HintBar::resized()
{
    const int buttonHeight = juce::jmax(0, getHeight() - 8);
    const int available = juce::jmax(0, getWidth() - 16);
    const int guideWidth = juce::jmin(available, 92);
    guideButton.setBounds(available - guideWidth + 8, 4, guideWidth, buttonHeight);

    const int beforeGuide = available - guideWidth;
    const int languageRight = beforeGuide - juce::jmin(beforeGuide, 6);
    const int languageWidth = juce::jmin(languageRight, 44);
    languageButton.setBounds(languageRight - languageWidth + 8, 4, languageWidth, buttonHeight);
}

} // namespace skyfold::ui
