#include "ChoiceSegment.h"
#include "EditorLayout.h"
#include "GuideText.h"
#include "Knob.h"
#include "PageControls.h"
#include "PluginEditor.h"
#include "SkyfoldHints.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
// Every component of the editor's tree that carries a hint id.
void collectHinted(juce::Component& component, std::vector<juce::Component*>& found)
{
    if (component.getProperties()["hintId"].toString().isNotEmpty())
        found.push_back(&component);
    for (auto* child : component.getChildren())
        collectHinted(*child, found);
}

// Every component that can hold a tooltip, with the tooltip it holds.
void collectTooltips(juce::Component& component, std::vector<juce::String>& tips)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&component))
        tips.push_back(client->getTooltip());
    for (auto* child : component.getChildren())
        collectTooltips(*child, tips);
}

struct EditorTest : ::testing::Test
{
    EditorTest() { skyfold::ui::guideJapanese() = false; }
    ~EditorTest() override { skyfold::ui::guideJapanese() = false; }

    std::unique_ptr<skyfold::plugin::QuillmoorSkyfoldEditor> open()
    {
        return std::make_unique<skyfold::plugin::QuillmoorSkyfoldEditor>(processor);
    }

    std::vector<juce::Component*> visibleControls(skyfold::plugin::QuillmoorSkyfoldEditor& editor)
    {
        std::vector<juce::Component*> visible;
        for (const auto& entry : skyfold::ui::kPageControls)
            if (auto* control = editor.findControl(entry.id); control->isVisible())
                visible.push_back(control);
        return visible;
    }

    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
};

template <typename Table> juce::Rectangle<int> placeIn(const Table& table, const juce::String& id)
{
    for (const auto& place : table)
        if (id == place.id)
            return place.bounds();
    return {};
}
} // namespace

TEST_F(EditorTest, EachViewShowsItsControlsWhereItsTablePutsThem)
{
    auto editor = open();
    for (const bool detail : {false, true, false})
    {
        SCOPED_TRACE(detail ? "detail" : "compact");
        editor->setExpanded(detail);
        const auto visible = visibleControls(*editor);
        EXPECT_EQ(visible.size(), detail ? 46u : 20u);
        for (auto* control : visible)
        {
            const auto id = control->getComponentID();
            EXPECT_EQ(control->getBounds(), detail ? placeIn(skyfold::ui::layout::kDetail, id)
                                                   : placeIn(skyfold::ui::layout::kCompact, id))
                << id;
            EXPECT_EQ(control->getParentComponent(), &editor->getScrollHost().page) << id;
        }
        for (size_t i = 0; i < visible.size(); ++i)
            for (size_t j = i + 1; j < visible.size(); ++j)
                EXPECT_FALSE(visible[i]->getBounds().intersects(visible[j]->getBounds()))
                    << visible[i]->getComponentID() << " and " << visible[j]->getComponentID();

        // The top bar carries the preset box and the bypass toggle in both views.
        const int barWidth = (detail ? 1200 : 980) - 288;
        EXPECT_EQ(editor->getTopBar().getBounds(), juce::Rectangle<int>(262, 16, barWidth, 32));
        EXPECT_TRUE(editor->getPresetBox().isShowing() || editor->getPresetBox().isVisible());
        EXPECT_EQ(editor->getPresetBox().getParentComponent(), &editor->getTopBar());
        EXPECT_TRUE(editor->getBypassToggle().isVisible());
        EXPECT_EQ(editor->getBypassToggle().getParentComponent(), &editor->getTopBar());
        // The hint bar closes the page, or the part of it in view where the page scrolls.
        const int seenBottom = editor->getScrollHost().visiblePageArea().getBottom();
        EXPECT_EQ(editor->getHintBar().getBounds(),
                  juce::Rectangle<int>(262, juce::jmin(detail ? 1160 : 782, seenBottom) - 31,
                                       barWidth, 30));
    }
}

TEST_F(EditorTest, WindowIsSizedFromThePrimaryDisplayAndThePageNeverShrinks)
{
    auto editor = open();
    std::optional<juce::Rectangle<int>> userArea;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;

    for (const bool detail : {true, false})
    {
        editor->setExpanded(detail);
        const int pageWidth = detail ? 1200 : 980, pageHeight = detail ? 1160 : 782;
        const auto size = skyfold::ui::layout::windowSizeFor(pageWidth, pageHeight, userArea);
        EXPECT_EQ(editor->getWidth(), size.x);
        EXPECT_EQ(editor->getHeight(), size.y);
        EXPECT_EQ(editor->getScrollHost().getBounds(),
                  juce::Rectangle<int>(0, 0, size.x, size.y - 26));
        EXPECT_GE(editor->getScrollHost().page.getWidth(), pageWidth);
        EXPECT_GE(editor->getScrollHost().page.getHeight(), pageHeight);
        // Wherever the screen has room for the page across, it shows whole across.
        if (!userArea || userArea->getWidth() - 48 >= pageWidth)
        {
            EXPECT_FALSE(editor->getScrollHost().viewport.getHorizontalScrollBar().isVisible());
        }
    }

    // A user-dragged size is forgotten by the next switch.
    editor->setSize(1500, 1300);
    EXPECT_EQ(editor->getScrollHost().page.getWidth(), 1500) << "the page grows with the window";
    editor->setExpanded(false);
    EXPECT_EQ(editor->getWidth(), skyfold::ui::layout::windowSizeFor(980, 782, userArea).x);
}

TEST_F(EditorTest, ScrollHostLeavesRoomForTheScrollBarItNeeds)
{
    skyfold::ui::ScrollHost host;
    host.setContentMinimumSize(980, 782);
    host.setSize(980, 779);
    EXPECT_EQ(host.page.getWidth(), 980) << "never below the content width";
    EXPECT_EQ(host.page.getHeight(), 782);
    host.setSize(1300, 900);
    EXPECT_EQ(host.page.getBounds().getWidth(), 1300);
    EXPECT_EQ(host.page.getHeight(), 900);
    host.setContentMinimumSize(1400, 300);
    host.resized();
    EXPECT_EQ(host.page.getWidth(), 1400);
    EXPECT_EQ(host.page.getHeight(), 890) << "a horizontal scroll bar takes 10 px";
}

TEST_F(EditorTest, EveryHintedComponentHasAGuideRow)
{
    auto editor = open();
    std::vector<juce::Component*> hinted;
    collectHinted(*editor, hinted);

    std::set<std::string> ids;
    for (auto* component : hinted)
    {
        const auto id = component->getProperties()["hintId"].toString();
        juce::String english, japanese;
        EXPECT_TRUE(skyfold::ui::hintFor(id, english, japanese)) << id;
        ids.insert(id.toStdString());
    }
    // The editor describes every entry of the guide, each on one component.
    EXPECT_EQ(hinted.size(), skyfold::ui::kSkyfoldHints.size());
    EXPECT_EQ(ids.size(), skyfold::ui::kSkyfoldHints.size());
}

TEST_F(EditorTest, TooltipsFollowTheLanguageAndEndWithTheHelpLine)
{
    auto editor = open();
    auto checkTooltips = [&](bool japanese)
    {
        const auto help = juce::String::fromUTF8(skyfold::ui::guidePhrases(japanese).mouseHelp);
        std::vector<juce::String> tips;
        for (const auto& entry : skyfold::ui::kPageControls)
            collectTooltips(*editor->findControl(entry.id), tips);
        collectTooltips(editor->getTopBar(), tips);
        collectTooltips(editor->getHintBar(), tips);
        ASSERT_GE(tips.size(), skyfold::ui::kSkyfoldHints.size());
        for (const auto& tip : tips)
            EXPECT_TRUE(tip.endsWith("  |  " + help)) << tip;
    };
    checkTooltips(false);
    EXPECT_EQ(editor->findControl("kill")->getProperties()["hintId"].toString(), "kill");
    EXPECT_EQ(dynamic_cast<juce::Button*>(editor->findControl("kill"))->getTooltip(),
              skyfold::ui::guideTooltip("kill", false));

    editor->showHint("kill");
    uitest::click(editor->getHintBar().languageButton);
    EXPECT_TRUE(skyfold::ui::guideJapanese());
    EXPECT_EQ(editor->getHintBar().languageButton.getButtonText(), "JP");
    checkTooltips(true);
    juce::String english, japanese;
    skyfold::ui::hintFor("kill", english, japanese);
    EXPECT_EQ(editor->getHintBar().shownText(), japanese);

    // A new window opens in the language chosen last.
    auto second = open();
    EXPECT_TRUE(second->getHintBar().isJapanese());
    EXPECT_EQ(second->getHintBar().shownText(),
              juce::String::fromUTF8(skyfold::ui::guidePhrases(true).idle));
}

TEST_F(EditorTest, GuideOffShowsTheSwitchedOffTextButKeepsTrackOfHovering)
{
    auto editor = open();
    auto& bar = editor->getHintBar();
    EXPECT_EQ(bar.shownText(), "Hover any control to read what it does.");

    uitest::click(bar.guideButton);
    EXPECT_EQ(bar.guideButton.getButtonText(), "GUIDE OFF");
    EXPECT_EQ(bar.shownText(), "Control guide is off. Press GUIDE ON to show descriptions.");

    editor->showHint("lfeGain");
    uitest::click(bar.guideButton);
    juce::String english, japanese;
    skyfold::ui::hintFor("lfeGain", english, japanese);
    EXPECT_EQ(bar.shownText(), english);

    // An id without a row falls back to the idle text.
    editor->showHint("bypass");
    EXPECT_EQ(bar.shownText(), "Hover any control to read what it does.");
}

TEST_F(EditorTest, EnteringAnyPartOfAControlShowsItsHint)
{
    // A real window and a real pointer: the hint must come through the listeners that
    // attachHint installs, from the innermost component the pointer enters.
    auto editor = open();
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);
    auto& knob = dynamic_cast<skyfold::ui::Knob&>(*editor->findControl("separation"));
    auto& segment = dynamic_cast<skyfold::ui::ChoiceSegment&>(*editor->findControl("centerMode"));
    juce::Component* valueBox = knob.getSlider().getChildComponent(0);
    ASSERT_NE(valueBox, nullptr);

    // Moves the pointer through the window's peer, as the windowing system would report it.
    auto pointTo = [&](juce::Component& part)
    {
        const auto position = editor->getLocalPoint(&part, part.getLocalBounds().getCentre());
        editor->getPeer()->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), {},
            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    };
    juce::String english, japanese;
    for (const auto& [part, id] : std::vector<std::pair<juce::Component*, const char*>>{
             {valueBox, "separation"},
             {&segment.getSegment(1), "centerMode"},
             {&editor->getTopBar().copyButton, "act:copy"}})
    {
        pointTo(*part);
        skyfold::ui::hintFor(id, english, japanese);
        EXPECT_EQ(editor->getHintBar().shownText(), english) << id;
    }

    // The empty page describes nothing, so the last hint stays.
    juce::Component spot;
    spot.setBounds(300, 100, 10, 10);
    editor->getScrollHost().page.addAndMakeVisible(spot);
    pointTo(spot);
    EXPECT_EQ(editor->getHintBar().shownText(), english);
    editor->removeFromDesktop();
}

TEST_F(EditorTest, SlotButtonsRecallAndCopyTheSettings)
{
    auto editor = open();
    auto& bar = editor->getTopBar();
    auto& separation = *processor.parameters.getParameter("separation");
    auto setSeparation = [&](float percent)
    { separation.setValueNotifyingHost(separation.convertTo0to1(percent)); };
    auto current = [&] { return uitest::plainValue(processor, "separation"); };

    EXPECT_TRUE(bar.aButton.getToggleState());
    EXPECT_FALSE(bar.bButton.getToggleState());

    // The first B starts as a copy of A: nothing moves.
    setSeparation(10.0f);
    {
        uitest::GestureCounter gestures(separation);
        uitest::click(bar.bButton);
        EXPECT_EQ(gestures.values, 0);
    }
    EXPECT_FLOAT_EQ(current(), 10.0f);
    EXPECT_FALSE(bar.aButton.getToggleState());
    EXPECT_TRUE(bar.bButton.getToggleState());

    setSeparation(90.0f);
    uitest::click(bar.aButton);
    EXPECT_FLOAT_EQ(current(), 10.0f);
    EXPECT_TRUE(bar.aButton.getToggleState());

    // The active slot's button changes nothing, not even the stored slot.
    setSeparation(55.0f);
    uitest::click(bar.aButton);
    EXPECT_FLOAT_EQ(current(), 55.0f);
    uitest::click(bar.bButton);
    EXPECT_FLOAT_EQ(current(), 90.0f);

    // COPY, then the other slot: the same setting.
    uitest::click(bar.copyButton);
    EXPECT_TRUE(bar.bButton.getToggleState()) << "COPY changes no light";
    uitest::click(bar.aButton);
    EXPECT_FLOAT_EQ(current(), 90.0f);
}

TEST_F(EditorTest, LightsFollowTheProcessorsActiveSlotOnEveryTick)
{
    auto editor = open();
    processor.selectSlot(1);
    EXPECT_TRUE(editor->getTopBar().aButton.getToggleState());
    EXPECT_TRUE(skyfold::test::pumpMessagesUntil(
        [&] { return editor->getTopBar().bButton.getToggleState(); }, 1000));
    EXPECT_FALSE(editor->getTopBar().aButton.getToggleState());
}

TEST_F(EditorTest, ViewSwitchIsStoredWithTheStateAndReopensInThatView)
{
    juce::MemoryBlock state;
    {
        auto editor = open();
        auto& detail = editor->getTopBar().detailButton;
        EXPECT_EQ(detail.getButtonText(), "DETAIL");
        uitest::click(detail);
        EXPECT_TRUE(editor->isExpanded());
        EXPECT_TRUE(processor.isUiExpanded());
        EXPECT_EQ(detail.getButtonText(), "COMPACT");
        EXPECT_TRUE(editor->findControl("lfePhase")->isVisible());
        processor.getStateInformation(state);
        uitest::click(detail);
        EXPECT_FALSE(processor.isUiExpanded());
        EXPECT_FALSE(editor->findControl("lfePhase")->isVisible());
    }

    skyfold::plugin::QuillmoorSkyfoldProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    skyfold::plugin::QuillmoorSkyfoldEditor reopened(restored);
    EXPECT_TRUE(reopened.isExpanded());
    EXPECT_EQ(reopened.getTopBar().detailButton.getButtonText(), "COMPACT");
    EXPECT_EQ(visibleControls(reopened).size(), 46u);
}

TEST_F(EditorTest, OpensAndClosesWhileAnotherThreadProcesses)
{
    processor.prepareToPlay(48000.0, 256);
    const int channels =
        juce::jmax(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(channels, 256);
            juce::MidiBuffer midi;
            juce::Random random(7);
            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample(c, i, random.nextFloat() * 0.5f - 0.25f);
                processor.processBlock(buffer, midi);
                ++blocks;
            }
        });

    for (int round = 0; round < 12; ++round)
    {
        auto editor = open();
        editor->setExpanded(round % 2 == 0);
        // Host automation while the window is up reaches the controls through the loop.
        processor.parameters.getParameter("stemMode")
            ->setValueNotifyingHost(round % 2 ? 1.0f : 0.0f);
        skyfold::test::pumpMessages(30);
    }
    running = false;
    audio.join();
    processor.releaseResources();
    EXPECT_GT(blocks.load(), 12);
}
