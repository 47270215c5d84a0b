#include "EditorLayout.h"
#include "Fonts.h"
#include "LookAndFeel.h"
#include "PageControls.h"
#include "PageDecor.h"
#include "PageView.h"
#include "PluginEditor.h"
#include "StatusText.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Text the page sets without ellipsis is cut at the first glyph that does not fit, so every
// caption and every button text must fit its area whole, in both views.

void collectShownButtons(juce::Component& component, std::vector<juce::Button*>& found)
{
    if (!component.isVisible())
        return;
    if (auto* button = dynamic_cast<juce::Button*>(&component))
        found.push_back(button);
    for (auto* child : component.getChildren())
        collectShownButtons(*child, found);
}

// The caption as the look-and-feel sets it, bold being the widest case. Every control the
// editor shows has room for its text at the full button size: none has to set it smaller.
void expectButtonTextFits(const juce::String& text, int width, int height,
                          const juce::String& where)
{
    const auto area = skyfold::ui::LookAndFeel::buttonTextArea(width, height);
    const auto font = skyfold::ui::LookAndFeel::buttonTextFont(text, area.getWidth(), true);
    EXPECT_LE(font.getStringWidthFloat(text), area.getWidth()) << where << ": " << text;
    EXPECT_EQ(font.getHeight(), 13.0f) << where << ": " << text;
}

float captionWidth(const juce::String& text, float size)
{
    return skyfold::ui::Fonts::get()
        .sans(size, false, 0.14f)
        .getStringWidthFloat(text.toUpperCase());
}

TEST(TextFit, EveryButtonTextFitsInBothViews)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    editor.setVisible(true);
    for (const bool expanded : {false, true})
    {
        editor.setExpanded(expanded);
        std::vector<juce::Button*> buttons;
        collectShownButtons(editor, buttons);
        EXPECT_GT(buttons.size(), expanded ? 35u : 20u);
        for (auto* button : buttons)
            expectButtonTextFits(button->getButtonText(), button->getWidth(), button->getHeight(),
                                 (expanded ? "detail " : "compact ") +
                                     button->getParentComponent()->getComponentID());
    }

    // The monitor's first segment names whatever bed the host gives.
    const auto& first =
        dynamic_cast<juce::Button&>(*editor.findControl("monitor")->getChildComponent(0));
    for (const int channels : {0, 2, 6, 8, 10, 12, 16})
        expectButtonTextFits(
            skyfold::ui::monitorSegmentText(skyfold::ui::monitorBedLabelFor(channels)),
            first.getWidth(), first.getHeight(), "monitor bed");
}

TEST(TextFit, KnobCaptionsAndPageCaptionsFitTheirAreas)
{
    const auto widthIn = [](const auto& table, const char* id)
    {
        for (const auto& place : table)
            if (juce::String(place.id) == id)
                return place.width;
        return 0;
    };
    for (const auto& entry : skyfold::ui::kPageControls)
        if (entry.kind == skyfold::ui::ControlKind::knob)
            for (const int width : {widthIn(skyfold::ui::layout::kCompact, entry.id),
                                    widthIn(skyfold::ui::layout::kDetail, entry.id)})
                if (width > 0)
                {
                    EXPECT_LE(captionWidth(entry.label, 11.5f), static_cast<float>(width))
                        << entry.label;
                }

    for (const bool expanded : {false, true})
    {
        const skyfold::ui::PageView view{
            expanded, expanded ? 1200 : 980, expanded ? 1160 : 782, {}};
        for (const auto& c : skyfold::ui::pageDecor(expanded).captions)
        {
            const float width = c.width == 0.0f ? view.contentWidth() : c.width;
            EXPECT_LE(captionWidth(juce::CharPointer_UTF8(c.text), c.size), width) << c.text;
        }
    }
}
} // namespace
