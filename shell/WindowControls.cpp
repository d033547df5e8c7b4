/*
 * Keeps the main window's controls switched on or off as a group and tracks what may block them:
 * modal overlays, an exclusive panel, the tooltip window and the activity overlay, the last two
 * owned here. Both enable and disable end in setControls, which reaches the top bar, the style
 * browser, the tool strip and the menus' command states through the Host. enable does nothing
 * while there is no working image or while an exclusive panel is active, so endExclusivePanel
 * clears that flag before calling it. The alert-sound flag is turned off while an overlay or panel
 * holds the window, and back on only when no modal component is left.
 */
#include "WindowControls.h"

#include "toolkit/base/SxActivityWindow.h"

GenericAppControls::GenericAppControls (Host& o) noexcept  : owner (o) {}

GenericAppControls::~GenericAppControls() = default;

void GenericAppControls::refresh()
{
    // Goes through enable, so with no working image or with an exclusive panel up the controls
    // stay as they were, yet the style browser is still switched on below.
    enable();
    owner.getControlsWindow().repaint();
    owner.setStyleBrowserEnabled (true);
    owner.repaintDocument();
}

void GenericAppControls::createTooltipWindow()
{
    // At most one window is created: a second call while one exists, or with the "showToolTips"
    // setting false, does nothing.
    if (owner.getSettingBool ("showToolTips", true) && tooltipWindow == nullptr)
    {
        // No parent component is given; the 700 ms delay passed here is replaced by 800 ms on the
        // next line.
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
        tooltipWindow->setMillisecondsBeforeTipAppears (800);
        tooltipWindow->setLookAndFeel (&owner.getControlsWindow().getLookAndFeel());
    }
}

void GenericAppControls::deleteTooltipWindow()
{
    tooltipWindow.reset();
}

void GenericAppControls::setControls (bool on)
{
    owner.setTopBarEnabled (on);
    owner.setStyleBrowserEnabled (on);

    // The host may return no tool tab controller, so it is switched only when one exists.
    if (owner.getToolTabController() != nullptr)
        owner.getToolTabController()->setEnabled (on);

    // Comes last, so the menus re-read the command states after every component has changed.
    owner.commandStatesChanged();
}

void GenericAppControls::enable()
{
    // Both flags, enabled and the components, stay untouched in this case.
    if (owner.getWorkingImage() == nullptr || exclusivePanelActive)
        return;

    enabled = true;
    setControls (true);
}

void GenericAppControls::disable()
{
    enabled = false;
    setControls (false);
}

//==============================================================================
void GenericAppControls::enterModalOverlay (juce::Component* component, bool alertSound)
{
    alertSoundEnabled = alertSound;

    // Entered without taking keyboard focus, without a callback and without deleting the component
    // on dismissal, so the caller keeps ownership of it.
    if (component != nullptr)
        component->enterModalState (false, nullptr, false);

    // The controls go off even when no component is given.
    disable();
}

void GenericAppControls::exitModalOverlay (juce::Component* component)
{
    if (component != nullptr)
        component->exitModalState (1);

    // A nested overlay gives the controls back only when the last one has gone.
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
    {
        alertSoundEnabled = false;
        return;
    }

    // Only reached once no modal component is left, after any nested overlays have exited.
    alertSoundEnabled = true;
    enable();
}

void GenericAppControls::beginExclusivePanel (juce::Component* panel)
{
    // Disabled first, then the flag set, so any later enable returns early until
    // endExclusivePanel.
    disable();
    alertSoundEnabled = false;
    exclusivePanelActive = true;
    exclusivePanel = panel;

    if (owner.usesToolStrip() && owner.getToolTabController() != nullptr)
        owner.getToolTabController()->setVisible (false);

    owner.setStyleBrowserEnabled (false);
}

void GenericAppControls::endExclusivePanel()
{
    alertSoundEnabled = false;
    // Cleared before enable; otherwise enable would return at its exclusive-panel check.
    exclusivePanelActive = false;
    exclusivePanel = nullptr;
    enable();

    if (owner.usesToolStrip() && owner.getToolTabController() != nullptr)
        owner.getToolTabController()->setVisible (true);

    owner.setStyleBrowserEnabled (true);
}

//==============================================================================
void GenericAppControls::showActivityOverlay (const juce::String& text, bool spinning, bool show)
{
    auto& overlay = activityOverlay;

    // The overlay is created on the first call; when that call has show false it stops here
    // without adding the overlay to the document view.
    if (overlay == nullptr)
    {
        overlay = std::make_unique<SxActivityContainer>();

        if (! show)
            return;

        if (owner.getDocumentView() != nullptr)
            owner.getDocumentView()->addAndMakeVisible (overlay.get());
    }

    if (show)
    {
        // Centred only when it has a parent; without one its position is left as it is.
        if (auto* parent = overlay->getParentComponent())
            overlay->setCentrePosition (parent->getWidth() / 2, parent->getHeight() / 2);

        overlay->setMessage (text);
        // A still image is used when not spinning, and the spinner is started only when spinning.
        overlay->setSpinnerImage (! spinning);

        if (spinning)
            overlay->startSpinner();
    }
}

void GenericAppControls::hideActivityOverlay()
{
    auto& overlay = activityOverlay;

    if (overlay == nullptr)
        return;

    // Removed from its parent before the unique_ptr destroys it.
    if (auto* parent = overlay->getParentComponent())
        parent->removeChildComponent (overlay.get());

    overlay.reset();
}
