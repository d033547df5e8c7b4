#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;

//==============================================================================
/**
    The main component's controls as a group: enabling and disabling them, the modal
    overlay that blocks them while a dialog, call-out or render is up, the exclusive
    panel, the tooltip window and the activity overlay in the document view.

    The main component keeps the operations the other parts call and forwards here.
*/
struct GenericAppControls
{
    static void refresh (GenericAppComponent& c);
    static void enable (GenericAppComponent& c);
    static void disable (GenericAppComponent& c);

    static void enterModalOverlay (GenericAppComponent& c, juce::Component* component, bool alertSound);
    static void exitModalOverlay (GenericAppComponent& c, juce::Component* component);
    static void beginExclusivePanel (GenericAppComponent& c, juce::Component* panel);
    static void endExclusivePanel (GenericAppComponent& c);

    static void createTooltipWindow (GenericAppComponent& c);
    static void deleteTooltipWindow (GenericAppComponent& c);

    static void showActivityOverlay (GenericAppComponent& c, const juce::String& text, bool spinning, bool show);
    static void hideActivityOverlay (GenericAppComponent& c);

private:
    /** The group switch: top-bar buttons, style browser, tool strip, menu states. */
    static void setControls (GenericAppComponent& c, bool on);
};
