#include "PluginEditor.h"

#include "ChoiceSegment.h"
#include "Colours.h"
#include "EditorLayout.h"
#include "FocusOrder.h"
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
#include "WindowFit.h"

namespace skyfold::plugin
{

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
        setTooltipBelow(component, ui::guideTooltip(id, japanese));
    for (auto* child : component.getChildren())
        setGuideTooltips(*child, japanese);
}

void setTextIfChanged(juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText(text);
}

// Buttons take the focus from the Tab key only: a click leaves it where it was, so the focus
// ring marks only what the keyboard reaches.
void keepClicksFromFocusingButtons(juce::Component& component)
{
    if (dynamic_cast<juce::Button*>(&component) != nullptr)
        component.setMouseClickGrabsKeyboardFocus(false);
    for (auto* child : component.getChildren())
        keepClicksFromFocusingButtons(*child);
}

// What the window around the editor adds on each side, where the editor is on screen.
juce::BorderSize<int> chromeAround(const juce::Component& editor, juce::Rectangle<int> window)
{
    const auto inner = editor.getScreenBounds();
    return {inner.getY() - window.getY(), inner.getX() - window.getX(),
            window.getBottom() - inner.getBottom(), window.getRight() - inner.getRight()};
}
} // namespace

QuillmoorSkyfoldEditor::QuillmoorSkyfoldEditor(QuillmoorSkyfoldProcessor& p)
    : juce::AudioProcessorEditor(p), processor(p), tree(p.parameters),
      lookAndFeel(ui::Colours::upmix, ui::Colours::cream), brandPanel(ui::upmixProduct()),
      bypassToggle(tree, dsp::pid::bypass, "BYPASS", "danger")
{
    for (const auto& entry : ui::kPageControls)
        pageControls.add(ui::makeControl(tree, entry));

    setLookAndFeel(&lookAndFeel);

    addAndMakeVisible(brandPanel);
    addAndMakeVisible(topBar);
    addAndMakeVisible(hintBar);

    presetBox.addItemList(presetChoices(), 1);
    presetAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        tree, dsp::pid::preset, presetBox);
    topBar.setSlots(presetBox, bypassToggle);
    wireTopBar();

    for (auto* control : pageControls)
    {
        addChildComponent(control);
        control->setVisible(ui::layout::isInCompactView(control->getComponentID()));
        attachHint(*control, control->getComponentID());
    }
    attachHint(presetBox, dsp::pid::preset);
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

    // Everything scrolls with the page.
    while (getNumChildComponents() > 0)
        scrollHost.page.addChildComponent(getChildComponent(0));
    // A click on the page's empty space takes the focus off the controls rather than handing
    // it to the first of them (the preset box, which would then load presets from the arrow
    // keys). The bars and the panel keep it where it was.
    scrollHost.page.setWantsKeyboardFocus(true);
    for (auto* strip : std::initializer_list<juce::Component*>{&topBar, &hintBar, &brandPanel})
        strip->setMouseClickGrabsKeyboardFocus(false);
    keepClicksFromFocusingButtons(scrollHost.page);
    scrollHost.page.addMouseListener(this, false);
    hintBar.addMouseListener(this, false);
    scrollHost.viewport.onVisibleAreaChanged = [this] { placeHintBar(); };
    scrollHost.page.paintCallback = [this](juce::Graphics& g)
    {
        const auto view = pageView();
        pageBackdrop.paint(g, {pageWidth, pageHeight}, ui::Colours::cream,
                           [&view](juce::Graphics& backdrop)
                           { ui::paintPageBackdrop(backdrop, view); });
        ui::paintPageStatus(g, status, view);
    };
    addAndMakeVisible(scrollHost);
    // Above the scrolling page, so that a tip stays inside the window, which stays on screen.
    tooltipWindow = std::make_unique<juce::TooltipWindow>(this, 250);

    const auto& english = ui::guidePhrases(false);
    const auto& japanese = ui::guidePhrases(true);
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

    zoomPercent = ui::offeredZoom(userZoom->getPercent());
    scrollHost.setZoom(static_cast<float>(zoomPercent) / 100.0f);
    lookAndFeel.setTooltipScale(scrollHost.getZoom());
    setExpanded(processor.isUiExpanded());
    refreshHintTooltips();
    startTimer(41);
}

QuillmoorSkyfoldEditor::~QuillmoorSkyfoldEditor()
{
    stopTimer();
    cancelPendingUpdate();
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
        if (!ui::layout::isInCompactView(control->getComponentID()))
            control->setVisible(expanded);

    pageWidth = expanded ? ui::layout::detailPageWidth : ui::layout::compactPageWidth;
    pageHeight = expanded ? ui::layout::detailPageHeight : ui::layout::compactPageHeight;

    // Lay out even when the size stays: the controls and the backdrop must follow the view.
    pageBackdrop.invalidate();
    fitWindow();
    resized();
    repaint();
}

void QuillmoorSkyfoldEditor::setZoomPercent(int percent)
{
    zoomPercent = ui::offeredZoom(percent);
    userZoom->setPercent(zoomPercent);
    scrollHost.setZoom(static_cast<float>(zoomPercent) / 100.0f);
    lookAndFeel.setTooltipScale(scrollHost.getZoom());
    fitWindow();
    resized();
    repaint();
}

void QuillmoorSkyfoldEditor::fitWindow()
{
    const float zoom = scrollHost.getZoom();
    const juce::Point<int> page{ui::ScrollHost::zoomedLength(pageWidth, zoom),
                                ui::ScrollHost::zoomedLength(pageHeight, zoom)};

    auto* window = getTopLevelComponent();
    const bool onScreen = window->isOnDesktop();
    auto outer = getBounds();
    juce::BorderSize<int> chrome;
    if (onScreen)
    {
        outer = window->getScreenBounds();
        if (auto* peer = window->getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                outer = frame->addedTo(outer);
        chrome = chromeAround(*this, outer);
    }

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display =
        onScreen ? displays.getDisplayForRect(outer) : displays.getPrimaryDisplay();
    if (display == nullptr)
    {
        const auto size = ui::layout::windowSizeFor(page.x, page.y, std::nullopt);
        setResizeLimits(720, 300, juce::jmax(2400, size.x), juce::jmax(1800, size.y));
        setBounds(getX(), getY(), size.x, size.y);
        return;
    }

    const auto fit = ui::layout::fitWindow(page, display->userArea, chrome, outer.getTopLeft());
    // Dragged larger the window would leave the screen; smaller it may get on a small screen.
    const int roomWidth = juce::jmax(display->userArea.getWidth() - chrome.getLeftAndRight(), 1);
    const int roomHeight = juce::jmax(display->userArea.getHeight() - chrome.getTopAndBottom(), 1);
    setResizeLimits(juce::jmin(720, fit.editorSize.x), juce::jmin(300, fit.editorSize.y),
                    juce::jmax(roomWidth, fit.editorSize.x),
                    juce::jmax(roomHeight, fit.editorSize.y));
    setBounds(getX(), getY(), fit.editorSize.x, fit.editorSize.y);

    // A host owns the window it gives the editor and places it; a window of the editor's own
    // comes back onto the display.
    if (onScreen && window != this)
        window->setTopLeftPosition(window->getPosition() + fit.window.getTopLeft() -
                                   outer.getTopLeft());
}

void QuillmoorSkyfoldEditor::parentHierarchyChanged()
{
    // Once the editor is in its window, the window's frame and title bar are known: fit again.
    triggerAsyncUpdate();
}

void QuillmoorSkyfoldEditor::handleAsyncUpdate()
{
    if (getTopLevelComponent()->isOnDesktop())
    {
        fitWindow();
        resized();
    }
}

void QuillmoorSkyfoldEditor::resized()
{
    scrollHost.setContentMinimumSize(juce::jmax(pageWidth, 1), juce::jmax(pageHeight, 1));
    scrollHost.setBounds(0, 0, getWidth(),
                         juce::jmax(getHeight() - ui::layout::bottomStripHeight, 0));
    scrollHost.resized();

    const int barWidth = juce::jmax(pageWidth - 288, 0);
    brandPanel.setBounds(0, 0, 236, pageHeight);
    topBar.setBounds(262, 16, barWidth, 32);

    auto place = [this](const auto& table)
    {
        for (const auto& entry : table)
            if (auto* control = findControl(entry.id))
                control->setBounds(entry.bounds());
    };
    place(ui::layout::kCompact);
    if (expanded)
        place(ui::layout::kDetail);
    placeHintBar();
    setFocusOrder();
}

void QuillmoorSkyfoldEditor::placeHintBar()
{
    const int nominalY = pageHeight - 31;
    const auto seen = scrollHost.visiblePageArea();
    const int y = seen.isEmpty() ? nominalY : juce::jmin(nominalY, seen.getBottom() - 31);
    hintBar.setBounds(262, y, juce::jmax(pageWidth - 288, 0), 30);
    hintBar.setFloating(y != nominalY);
}

void QuillmoorSkyfoldEditor::setFocusOrder()
{
    // The top bar first, the controls in reading order, the hint bar last.
    topBar.setExplicitFocusOrder(1);
    std::vector<juce::Component*> shown;
    for (auto* control : pageControls)
        if (control->isVisible())
            shown.push_back(control);
    hintBar.setExplicitFocusOrder(ui::setReadingFocusOrder(shown, 2));
}

void QuillmoorSkyfoldEditor::mouseDown(const juce::MouseEvent& e)
{
    const bool background = e.eventComponent == &scrollHost.page || e.eventComponent == &hintBar ||
                            e.eventComponent == this;
    if (background && e.mods.isPopupMenu())
        showZoomMenu();
}

void QuillmoorSkyfoldEditor::showZoomMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&lookAndFeel);
    menu.addSectionHeader("Zoom");
    juce::Component::SafePointer<QuillmoorSkyfoldEditor> editor(this);
    for (const int percent : ui::kZoomPercents)
        menu.addItem(juce::String(percent) + " %", true, percent == zoomPercent,
                     [editor, percent]
                     {
                         if (editor != nullptr)
                             editor->setZoomPercent(percent);
                     });
    menu.showMenuAsync(juce::PopupMenu::Options());
}

bool QuillmoorSkyfoldEditor::keyPressed(const juce::KeyPress& key)
{
    if (!key.getModifiers().isCommandDown())
        return false;
    const int code = key.getKeyCode();
    if (code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd)
        setZoomPercent(ui::steppedZoom(zoomPercent, 1));
    else if (code == '-' || code == juce::KeyPress::numberPadSubtract)
        setZoomPercent(ui::steppedZoom(zoomPercent, -1));
    else if (code == '0' || code == juce::KeyPress::numberPad0)
        setZoomPercent(100);
    else
        return false;
    return true;
}

void QuillmoorSkyfoldEditor::paint(juce::Graphics& g)
{
    g.fillAll(ui::Colours::paper);
}

ui::PageView QuillmoorSkyfoldEditor::pageView() const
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
    const auto stems = ui::stemsLeftOutOfBed(parameters);
    status.stemsToAux = stems.toAux;
    status.stemList = stems.list;

    const int mainBusChannels =
        processor.getBusCount(false) > 0 ? processor.getChannelCountOfBus(false, 0) : 0;
    status.bedChannels = ui::displayedBedChannels(
        processor.published.bedChannelCount.load(std::memory_order_relaxed), mainBusChannels);
    showBedNames();

    const auto qc =
        ui::topBarQcStatus(parameters, status.frame.signalPresent, status.frame.foldInRange);
    topBar.setStatus(qc.text, qc.warning);

    // A restore by the host may have changed the active slot.
    showSlotLights();
    repaint();
}

void QuillmoorSkyfoldEditor::showBedNames()
{
    brandPanel.setTagline(ui::taglineFor(status.bedChannels, status.bedSpeakers));

    const auto label = ui::monitorBedLabelFor(status.bedChannels, status.bedSpeakers);
    if (label == status.monitorBedLabel)
        return;
    status.monitorBedLabel = label;

    // The first choice is the bed itself: name the one the host actually gives.
    auto* monitor = dynamic_cast<ui::ChoiceSegment*>(findControl(dsp::pid::monitor));
    if (monitor == nullptr || monitor->getNumSegments() == 0)
        return;
    auto& first = monitor->getSegment(0);
    const auto text = ui::monitorSegmentText(label);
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
    if (ui::hintFor(id, english, japanese))
        hintBar.setHint(english, japanese);
    else
        hintBar.setHint({}, {});
    hintBar.repaint();
}

void QuillmoorSkyfoldEditor::refreshHintTooltips()
{
    setGuideTooltips(*this, hintBar.isJapanese());
}

} // namespace skyfold::plugin
