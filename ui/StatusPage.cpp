#include "StatusPage.h"

#include "Caption.h"
#include "Colours.h"
#include "Fonts.h"
#include "Meters.h"
#include "PageDecor.h"
#include "QcPanel.h"
#include "StatusState.h"
#include "StatusText.h"

namespace skyfold::ui
{
namespace
{
constexpr float captionRow = 143.0f;
constexpr float captionHeight = 14.0f;
// Between the clip warning and the aux caption after it: wider than the page sets any two
// neighbouring captions apart (the channel names under the bed meters), so the warning never
// reads as one word with "AUX".
constexpr float clipWarningGap = 16.0f;

void meterCaption(juce::Graphics& g, const juce::String& text, float x, float width)
{
    drawCaption(g, text, {x, captionRow, width, captionHeight}, juce::Justification::centredLeft,
                Colours::mute, 10.0f);
}

void paintClipWarning(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    const char* warning = clipWarningText(s);
    if (warning == nullptr)
        return;
    g.setColour(view.accent);
    g.setFont(Fonts::get().grotesk(11.0f, true, 0.1f));
    const float right = auxMetersLeft(view) - clipWarningGap;
    g.drawText(warning,
               juce::Rectangle<float>(PageView::left, captionRow,
                                      juce::jmax(right - PageView::left, 0.0f), captionHeight),
               juce::Justification::centredRight, false);
}

void paintMaker(juce::Graphics& g, const PageView& view)
{
    g.setColour(Colours::ink);
    g.setFont(Fonts::get().grotesk(12.0f, true, 0.11f));
    g.drawText("QUILLMOOR",
               juce::Rectangle<float>(view.contentRight() - 84.0f,
                                      static_cast<float>(view.pageHeight) - 58.0f, 84.0f, 16.0f),
               juce::Justification::centredRight, false);
}

void paintFooter(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    drawCaption(g, footerText(s),
                {PageView::left, static_cast<float>(view.pageHeight) - 59.0f,
                 0.45f * view.contentWidth(), 18.0f},
                juce::Justification::centredLeft, Colours::mute, 10.5f);
}
} // namespace

void paintPageBackdrop(juce::Graphics& g, const PageView& view)
{
    g.setColour(Colours::ink);
    g.fillRect(juce::Rectangle<float>(PageView::left, 60.0f, view.contentWidth(), 1.5f));
    meterCaption(g, "in", PageView::left, 60.0f);
    meterCaption(g, "aux", auxMetersLeft(view), 60.0f);
    paintDecor(g, view);
    paintMaker(g, view);
}

void paintPageStatus(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    paintQc(g, s, view);
    meterCaption(g, bedMeterCaption(s.bedChannels, s.bedSpeakers), 352.0f, 200.0f);
    paintMeters(g, meterBank(s, view), view);
    paintClipWarning(g, s, view);
    paintFooter(g, s, view);
}

void paintPage(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    paintPageBackdrop(g, view);
    paintPageStatus(g, s, view);
}
} // namespace skyfold::ui
