#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace skyfold::ui
{
// The one-line guide strip at the foot of the page: the description of the last control the
// pointer entered, a language button (EN/JP) and a guide button (GUIDE ON/OFF).
class HintBar : public juce::Component
{
public:
    HintBar();

    // Called after either button changed the bar's language or guide state.
    std::function<void()> onChange;

    juce::TextButton languageButton, guideButton;

    // Empty texts fall back to the idle texts.
    void setHint(const juce::String& english, const juce::String& japanese);
    void setIdleTexts(const juce::String& english, const juce::String& japanese);

    bool isJapanese() const noexcept { return japanese; }
    bool isGuideOn() const noexcept { return guideOn; }

    // What the bar shows now, in its language.
    juce::String shownText() const;

    // Floating, the bar is held in view over a scrolled page: it comes to the front and covers
    // what lies beneath it.
    void setFloating(bool shouldFloat);
    bool isFloating() const noexcept { return floating; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void flipLanguage();
    void flipGuide();

    juce::String hintEnglish, hintJapanese, idleEnglish, idleJapanese;
    bool japanese;
    bool guideOn = true;
    bool floating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HintBar)
};
} // namespace skyfold::ui
