#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The main content component's look-and-feel: striped popup menus in the colours of
    the popup-menu colour ids, dark tooltips, and an alert sound that the main
    component may silence (through SxToolkitHost's alert-sound flag).

    Everything it does not replace draws as the framework's LookAndFeel_V2.
*/
class SxMainLookAndFeel  : public juce::LookAndFeel_V2
{
public:
    /** Makes DejaVu Sans its default sans-serif typeface. */
    SxMainLookAndFeel();

    /** Rings the system's alert sound only while the host's alert-sound flag is set. */
    void playAlertSound() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

    /** The laid-out text 8 px larger each way. */
    juce::Rectangle<int> getTooltipSize (const juce::String& tipText);

    /** The size above, placed beside the mouse as the framework places tooltips. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    /** (66, 66, 66) in a white outline, white 13 px bold text wrapped at 300 px. */
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainLookAndFeel)
};

//==============================================================================
/**
    The main window's look-and-feel: its menu bar and the menus opening from it in a
    dark style with fixed colours, and dark call-out bubbles.
*/
class SxMainWindowLookAndFeel  : public juce::LookAndFeel_V2
{
public:
    /** Makes DejaVu Sans its default sans-serif typeface. */
    SxMainWindowLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainWindowLookAndFeel)
};
