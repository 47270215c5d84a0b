#include "PluginEditor.h"

#include "ChoiceSegment.h"
#include "Colours.h"
#include "EditorLayout.h"
#include "GuideText.h"
#include "PageControls.h"
#include "ParameterIds.h"
#include "Parameters.h"
#include "PluginProcessor.h"
#include "PublishedStatus.h"
#include "SkyfoldHints.h"
#include "StatusPage.h"
#include "StatusText.h"
#include "UpmixProduct.h"

namespace
{
const juce::Identifier hintIdProperty{"hintId"};

void setTooltipBelow(juce::Component& component, const juce::String& tip)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&component))
        client->setTooltip(tip);
    for (auto* child : component.getChildren())
        setTooltipBelow(*child, tip);
}

// Depth first, so a described component nested in another one overrides its tip.
void setGuideTooltips(juce::Component& component, bool japanese)
{
    const auto id = component.getProperties()[hintIdProperty].toString();
    if (id.isNotEmpty())
        setTooltipBelow(component, qmui::guideTooltip(id, japanese));
    for (auto* child : component.getChildren())
        setGuideTooltips(*child, japanese);
}

void setTextIfChanged(juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText(text);
}
} // namespace

QuillmoorSkyfoldEditor::QuillmoorSkyfoldEditor(QuillmoorSkyfoldProcessor& p)
    : juce::AudioProcessorEditor(p), processor(p), tree(p.parameters),
      lookAndFeel(qmui::Colours::upmix, qmui::Colours::cream), brandPanel(qmui::upmixProduct()),
      bypassToggle(tree, qmsk::pid::bypass, "BYPASS", "danger")
{
    for (const auto& entry : qmui::kPageControls)
        pageControls.add(qmui::makeControl(tree, entry));

    setLookAndFeel(&lookAndFeel);
    tooltipWindow = std::make_unique<juce::TooltipWindow>(this, 250);

    addAndMakeVisible(brandPanel);
    addAndMakeVisible(topBar);
    addAndMakeVisible(hintBar);

    presetBox.addItemList(qmsk::presetChoices(), 1);
    presetAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        tree, qmsk::pid::preset, presetBox);
    topBar.setSlots(presetBox, bypassToggle);
    wireTopBar();

    for (auto* control : pageControls)
    {
        addChildComponent(control);
        control->setVisible(qmui::layout::isInCompactView(control->getComponentID()));
        attachHint(*control, control->getComponentID());
    }
    attachHint(presetBox, qmsk::pid::preset);
    attachHint(bypassToggle, "act:bypass");
    const std::pair<juce::Component*, const char*> buttons[] = {
        {&topBar.aButton, "act:a"},
        {&topBar.bButton, "act:b"},
        {&topBar.copyButton, "act:copy"},
        {&topBar.detailButton, "act:detail"},
        {&hintBar.languageButton, "act:lang"},
        {&hintBar.guideButton, "act:guide"},
    };
    for (const auto& [button, id] : buttons)
        attachHint(*button, id);

    // Everything scrolls with the page, the tooltip window included.
    while (getNumChildComponents() > 0)
        scrollHost.page.addChildComponent(getChildComponent(0));
    scrollHost.page.paintCallback = [this](juce::Graphics& g)
    {
        const auto view = pageView();
        pageBackdrop.paint(g, {pageWidth, pageHeight}, qmui::Colours::cream,
                           [&view](juce::Graphics& backdrop)
                           { qmui::paintPageBackdrop(backdrop, view); });
        qmui::paintPageStatus(g, status, view);
    };
    addAndMakeVisible(scrollHost);

    const auto& english = qmui::guidePhrases(false);
    const auto& japanese = qmui::guidePhrases(true);
    hintBar.setIdleTexts(juce::String::fromUTF8(english.idle),
                         juce::String::fromUTF8(japanese.idle));
    hintBar.repaint();
    hintBar.onChange = [this]
    {
        refreshHintTooltips();
        showHint(currentHintId);
        repaint();
    };

    setResizable(true, true);
    setResizeLimits(720, 300, 2400, 1800);
    setOpaque(true);

    setExpanded(processor.isUiExpanded());
    refreshHintTooltips();
    startTimer(41);
}

QuillmoorSkyfoldEditor::~QuillmoorSkyfoldEditor()
{
    stopTimer();
    setLookAndFeel(nullptr);
}

void QuillmoorSkyfoldEditor::wireTopBar()
{
    topBar.aButton.onClick = [this]
    {
        processor.selectSlot(0);
        showSlotLights();
    };
    topBar.bButton.onClick = [this]
    {
        processor.selectSlot(1);
        showSlotLights();
    };
    topBar.copyButton.onClick = [this] { processor.copyActiveSlotToOther(); };
    topBar.detailButton.onClick = [this] { setExpanded(!expanded); };
    showSlotLights();
}

void QuillmoorSkyfoldEditor::showSlotLights()
{
    const int active = processor.getActiveSlot();
    topBar.aButton.setToggleState(active == 0, juce::dontSendNotification);
    topBar.bButton.setToggleState(active == 1, juce::dontSendNotification);
}

void QuillmoorSkyfoldEditor::setExpanded(bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;
    processor.setUiExpanded(expanded);

    brandPanel.setCompact(!expanded);
    brandPanel.repaint();
    setTextIfChanged(topBar.detailButton, expanded ? "COMPACT" : "DETAIL");

    for (auto* control : pageControls)
        if (!qmui::layout::isInCompactView(control->getComponentID()))
            control->setVisible(expanded);

    pageWidth = expanded ? qmui::layout::detailPageWidth : qmui::layout::compactPageWidth;
    pageHeight = expanded ? qmui::layout::detailPageHeight : qmui::layout::compactPageHeight;

    std::optional<juce::Rectangle<int>> userArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;
    const auto size = qmui::layout::windowSizeFor(pageWidth, pageHeight, userArea);

    // Lay out even when the size stays: the controls and the backdrop must follow the view.
    pageBackdrop.invalidate();
    setBounds(getX(), getY(), size.x, size.y);
    resized();
    repaint();
}

void QuillmoorSkyfoldEditor::resized()
{
    scrollHost.setContentMinimumSize(juce::jmax(pageWidth, 1), juce::jmax(pageHeight, 1));
    scrollHost.setBounds(0, 0, getWidth(),
                         juce::jmax(getHeight() - qmui::layout::bottomStripHeight, 0));
    scrollHost.resized();

    const int barWidth = juce::jmax(pageWidth - 288, 0);
    brandPanel.setBounds(0, 0, 236, pageHeight);
    topBar.setBounds(262, 16, barWidth, 32);
    hintBar.setBounds(262, pageHeight - 31, barWidth, 30);

    auto place = [this](const auto& table)
    {
        for (const auto& entry : table)
            if (auto* control = findControl(entry.id))
                control->setBounds(entry.bounds());
    };
    place(qmui::layout::kCompact);
    if (expanded)
        place(qmui::layout::kDetail);
}

void QuillmoorSkyfoldEditor::paint(juce::Graphics& g)
{
    g.fillAll(qmui::Colours::paper);
}

qmui::PageView QuillmoorSkyfoldEditor::pageView() const
{
    return {expanded, pageWidth, pageHeight, lookAndFeel.getAccent()};
}

void QuillmoorSkyfoldEditor::timerCallback()
{
    refresh();
}

void QuillmoorSkyfoldEditor::refresh()
{
    copyPublished(processor.published, status);
    const auto parameters = statusParameters.read();
    const auto stems = qmui::stemsLeftOutOfBed(parameters);
    status.stemsToAux = stems.toAux;
    status.stemList = stems.list;

    const int mainBusChannels =
        processor.getBusCount(false) > 0 ? processor.getChannelCountOfBus(false, 0) : 0;
    status.bedChannels = qmui::displayedBedChannels(
        processor.published.bedChannelCount.load(std::memory_order_relaxed), mainBusChannels);
    showBedNames();

    const auto qc =
        qmui::topBarQcStatus(parameters, status.frame.signalPresent, status.frame.foldInRange);
    topBar.setStatus(qc.text, qc.warning);

    // A restore by the host may have changed the active slot.
    showSlotLights();
    repaint();
}

void QuillmoorSkyfoldEditor::showBedNames()
{
    brandPanel.setTagline(qmui::taglineFor(status.bedChannels, status.bedSpeakers));

    const auto label = qmui::monitorBedLabelFor(status.bedChannels, status.bedSpeakers);
    if (label == status.monitorBedLabel)
        return;
    status.monitorBedLabel = label;

    // The first choice is the bed itself: name the one the host actually gives.
    auto* monitor = dynamic_cast<qmui::ChoiceSegment*>(findControl(qmsk::pid::monitor));
    if (monitor == nullptr || monitor->getNumSegments() == 0)
        return;
    auto& first = monitor->getSegment(0);
    const auto text = qmui::monitorSegmentText(label);
    if (first.getButtonText() == text)
        return;
    first.setButtonText(text);
    first.repaint();
    monitor->resized();
    monitor->repaint();
}

juce::Component* QuillmoorSkyfoldEditor::findControl(const juce::String& paramId) const
{
    for (auto* control : pageControls)
        if (control->getComponentID() == paramId)
            return control;
    return nullptr;
}

void QuillmoorSkyfoldEditor::attachHint(juce::Component& component, const juce::String& id)
{
    component.getProperties().set(hintIdProperty, id);
    component.addMouseListener(this, true);
}

void QuillmoorSkyfoldEditor::mouseEnter(const juce::MouseEvent& e)
{
    for (auto* component = e.eventComponent; component != nullptr;
         component = component->getParentComponent())
    {
        const auto id = component->getProperties()[hintIdProperty].toString();
        if (id.isNotEmpty())
        {
            showHint(id);
            return;
        }
    }
}

void QuillmoorSkyfoldEditor::showHint(const juce::String& id)
{
    currentHintId = id;
    juce::String english, japanese;
    if (qmui::hintFor(id, english, japanese))
        hintBar.setHint(english, japanese);
    else
        hintBar.setHint({}, {});
    hintBar.repaint();
}

void QuillmoorSkyfoldEditor::refreshHintTooltips()
{
    setGuideTooltips(*this, hintBar.isJapanese());
}
