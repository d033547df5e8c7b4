/*
 * Static helpers that act on the GenericAppComponent passed in: they switch its controls as a
 * group and manage the overlays that block them. Both enable and disable go through setControls,
 * which also refreshes the menu states. Entering a modal overlay or an exclusive panel disables
 * the controls. Leaving the last modal overlay, or ending the panel, enables them again, and
 * alertSoundEnabled and exclusivePanelActive on the component are kept in step. The tooltip window
 * and the activity overlay are made on demand and held in the component's unique_ptrs.
 */
#include "GenericAppControls.h"
#include "GenericAppComponent.h"

#include "toolkit/base/SxActivityWindow.h"

void GenericAppControls::refresh (GenericAppComponent& c)
{
    c.enableControls();
    c.repaint();
    c.enableStyleBrowser (true);
    c.repaintDocument();
}

void GenericAppControls::createTooltipWindow (GenericAppComponent& c)
{
    // The window is made once, and only while tooltips are on. A call while one exists does
    // nothing, and turning the setting off does not remove an existing window.
    if (c.getSettingBool ("showToolTips", true) && c.tooltipWindow == nullptr)
    {
        c.tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
        c.tooltipWindow->setMillisecondsBeforeTipAppears (800);
        c.tooltipWindow->setLookAndFeel (&c.getLookAndFeel());
    }
}

void GenericAppControls::deleteTooltipWindow (GenericAppComponent& c)
{
    c.tooltipWindow.reset();
}

void GenericAppControls::setControls (GenericAppComponent& c, bool on)
{
    c.windowLayout.setTopBarEnabled (on);
    c.enableStyleBrowser (on);

    if (c.toolTabController != nullptr)
        c.toolTabController->setEnabled (on);

    c.menuItemsChanged();
}

void GenericAppControls::enable (GenericAppComponent& c)
{
    // With no working image, or with an exclusive panel open, the call does nothing, so
    // controlsEnabled keeps its old value.
    if (c.session.workingImage == nullptr || c.exclusivePanelActive)
        return;

    c.controlsEnabled = true;
    setControls (c, true);
}

void GenericAppControls::disable (GenericAppComponent& c)
{
    c.controlsEnabled = false;
    setControls (c, false);
}

//==============================================================================
void GenericAppControls::enterModalOverlay (GenericAppComponent& c, juce::Component* component, bool alertSound)
{
    c.alertSoundEnabled = alertSound;

    if (component != nullptr)
        component->enterModalState (false, nullptr, false);

    c.disableControls();
}

void GenericAppControls::exitModalOverlay (GenericAppComponent& c, juce::Component* component)
{
    if (component != nullptr)
        component->exitModalState (1);

    // A nested overlay gives the controls back only when the last one has gone.
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
    {
        c.alertSoundEnabled = false;
        return;
    }

    c.alertSoundEnabled = true;
    c.enableControls();
}

void GenericAppControls::beginExclusivePanel (GenericAppComponent& c, juce::Component* panel)
{
    c.disableControls();
    c.alertSoundEnabled = false;
    c.exclusivePanelActive = true;
    c.exclusivePanel = panel;

    if (c.usesToolStrip() && c.toolTabController != nullptr)
        c.toolTabController->setVisible (false);

    c.enableStyleBrowser (false);
}

void GenericAppControls::endExclusivePanel (GenericAppComponent& c)
{
    c.alertSoundEnabled = false;
    c.exclusivePanelActive = false;
    c.exclusivePanel = nullptr;
    c.enableControls();

    if (c.usesToolStrip() && c.toolTabController != nullptr)
        c.toolTabController->setVisible (true);

    c.enableStyleBrowser (true);
}

//==============================================================================
void GenericAppControls::showActivityOverlay (GenericAppComponent& c, const juce::String& text, bool spinning, bool show)
{
    auto& overlay = c.activityOverlay;

    // The container is made on first use even when show is false, but it is added to the document
    // view only by a creating call with show true.
    if (overlay == nullptr)
    {
        overlay = std::make_unique<SxActivityContainer>();

        if (! show)
            return;

        if (c.documentView != nullptr)
            c.documentView->addAndMakeVisible (overlay.get());
    }

    if (show)
    {
        if (auto* parent = overlay->getParentComponent())
            overlay->setCentrePosition (parent->getWidth() / 2, parent->getHeight() / 2);

        overlay->setMessage (text);
        // The still image is shown only when not spinning. With show false nothing here changes,
        // so hiding goes through hideActivityOverlay.
        overlay->setSpinnerImage (! spinning);

        if (spinning)
            overlay->startSpinner();
    }
}

void GenericAppControls::hideActivityOverlay (GenericAppComponent& c)
{
    auto& overlay = c.activityOverlay;

    if (overlay == nullptr)
        return;

    // The overlay is detached from its parent before the reset destroys it.
    if (auto* parent = overlay->getParentComponent())
        parent->removeChildComponent (overlay.get());

    overlay.reset();
}
