#include "StatusPage.h"

#include "Colours.h"
#include "Fonts.h"
#include "Meters.h"
#include "PageDecor.h"
#include "Caption.h"
#include "QcPanel.h"
#include "StatusState.h"
#include "StatusText.h"

namespace qmui
{
namespace
{
constexpr float captionRow = 143.0f;
constexpr float captionHeight = 14.0f;

void paintMeterCaptions(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    const auto caption = [&](const juce::String& text, float x, float width)
    {
        drawCaption(g, text, {x, captionRow, width, captionHeight},
                    juce::Justification::centredLeft, Colours::mute, 10.0f);
    };
    caption("in", PageView::left, 60.0f);
    caption(bedMeterCaption(s.bedChannels), 352.0f, 200.0f);
    caption("aux", view.contentRight() - 60.0f, 60.0f);
}

void paintClipWarning(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    const char* warning = clipWarningText(s);
    if (warning == nullptr)
        return;
    g.setColour(view.accent);
    g.setFont(Fonts::get().grotesk(11.0f, true, 0.1f));
    g.drawText(warning,
               juce::Rectangle<float>(PageView::left, captionRow,
                                      view.contentRight() - PageView::left, captionHeight),
               juce::Justification::centredRight, false);
}

void paintFooter(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    const auto height = static_cast<float>(view.pageHeight);
    drawCaption(g, footerText(s),
                {PageView::left, height - 59.0f, 0.45f * view.contentWidth(), 18.0f},
                juce::Justification::centredLeft, Colours::mute, 10.5f);

    g.setColour(Colours::ink);
    g.setFont(Fonts::get().grotesk(12.0f, true, 0.11f));
    g.drawText("QUILLMOOR",
               juce::Rectangle<float>(view.contentRight() - 84.0f, height - 58.0f, 84.0f, 16.0f),
               juce::Justification::centredRight, false);
}
} // namespace

void paintPage(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    g.setColour(Colours::ink);
    g.fillRect(juce::Rectangle<float>(PageView::left, 60.0f, view.contentWidth(), 1.5f));

    paintQc(g, s, view);
    paintMeterCaptions(g, s, view);
    paintMeters(g, meterBank(s, view), view);
    paintClipWarning(g, s, view);
    paintDecor(g, view);
    paintFooter(g, s, view);
}
} // namespace qmui
