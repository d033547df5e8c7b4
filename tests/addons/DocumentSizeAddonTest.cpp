/*
 * Tests DocumentSizeAddon, which shows the document size as a label in a bar and opens a popover
 * editor when the label is clicked. SizeOwner records each size the addon reports and decides
 * whether the editor may open. The tests check the label layout and the input filter of each
 * field. They also check that only real positive sizes reach the owner and close the callout.
 */
#include "toolkit/ToolkitTestSupport.h"

#include "drawing/addons/DocumentSizeAddon.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxSimpleComponents.h"

#include <gtest/gtest.h>

namespace
{
    // Records every reported size; allowEditor gates showSizeEditor.
    struct SizeOwner  : DocumentSizeAddonCallback
    {
        void documentSizeChanged (DocumentSizeAddon*, SxPoint size) override   { sizes.push_back (size); }
        bool shouldShowSizeEditor (DocumentSizeAddon*) override                { return allowEditor; }

        std::vector<SxPoint> sizes;
        bool allowEditor = true;
    };

    void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        // Clears without a change message, then types at the caret so the field's filter applies.
        editor.setText ({}, false);
        editor.grabKeyboardFocus();
        // Typed text goes through the input filter; setText would bypass it.
        editor.insertTextAtCaret (text);
    }

    // Finds the apply button by its component name among the popover's children; null if absent.
    juce::Button* applyButtonOf (DocumentSizeAddon& addon)
    {
        for (auto* child : addon.getPopover()->getChildren())
            if (child->getName() == "applyButton")
                return dynamic_cast<juce::Button*> (child);
        return nullptr;
    }
}

TEST (DocumentSizeAddon, LabelHugsTheRightEdge)
{
    juce::Component bar;
    bar.setSize (800, 30);
    SizeOwner owner;
    DocumentSizeAddon addon (&owner);
    addon.buildSizeDisplay (&bar);
    addon.setDocumentSize ({ 1024.0f, 768.0f });

    auto* label = addon.getSizeLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Doc Size: 1024 x 768");
    const int t = label->getTextWidth();
    auto* container = addon.getContainer();
    // The container is the text width plus 19, sits 20 pixels in from the bar's right edge and
    // takes the full 30-pixel height.
    EXPECT_EQ (container->getWidth(), t + 19);
    EXPECT_EQ (container->getRight(), 800 - 20);
    EXPECT_EQ (container->getHeight(), 30);
    EXPECT_EQ (container->getNumChildComponents(), 3);   // two dividers around the label

    // Rebuilt in place: still one container.
    addon.setDocumentSize ({ 12.5f, 3.0f });
    EXPECT_EQ (addon.getSizeLabel()->getText(), "Doc Size: 12.5 x 3");
    EXPECT_EQ (bar.getNumChildComponents(), 1);
    bar.deleteAllChildren();
}

TEST (DocumentSizeAddon, EditorFiltersInputAndReportsOnlyRealSizes)
{
    FakeToolkitHost host;
    DesktopWindow window (800, 300);
    host.mainWindow = &window;
    auto barOwner = std::make_unique<juce::Component>();
    auto* bar = barOwner.get();
    window.addAndMakeVisible (bar);
    bar->setBounds (0, 0, 800, 30);

    SizeOwner owner;
    DocumentSizeAddon addon (&owner);
    // Without the modal loop the callout returns at once, so the test can drive it.
    addon.runsModalLoop = false;
    addon.buildSizeDisplay (bar);
    addon.setDocumentSize ({ 1024.0f, 768.0f });

    owner.allowEditor = false;
    // The owner refuses, so no callout is made.
    addon.showSizeEditor();
    EXPECT_EQ (addon.getCallOut(), nullptr);

    owner.allowEditor = true;
    MouseDriver mouse (window);
    // The label's centre is mapped into window coordinates for the click; the fields open
    // prefilled with the current size.
    mouse.click (window.getLocalArea (addon.getContainer(), addon.getSizeLabel()->getBounds()).getCentre());
    ASSERT_NE (addon.getCallOut(), nullptr);
    EXPECT_TRUE (addon.getCallOut()->isVisible());
    EXPECT_EQ (addon.getWidthEditor()->getText(), "1024");
    EXPECT_EQ (addon.getHeightEditor()->getText(), "768");

    // Four characters from digits, plus and minus; each field has its own filter.
    typeInto (*addon.getWidthEditor(), "12345");
    // The fifth character exceeds the four-character limit.
    EXPECT_EQ (addon.getWidthEditor()->getText(), "1234");
    typeInto (*addon.getHeightEditor(), "6a0b0");
    // Letters are dropped, leaving "600".
    EXPECT_EQ (addon.getHeightEditor()->getText(), "600");

    auto* apply = applyButtonOf (addon);
    ASSERT_NE (apply, nullptr);

    // "-5", "+" and an empty field are refused: nothing reaches the owner.
    for (auto bad : { "-5", "+", "" })
    {
        typeInto (*addon.getHeightEditor(), bad);
        addon.buttonClicked (apply);
        EXPECT_TRUE (owner.sizes.empty()) << bad;
        EXPECT_FALSE (addon.getCallOut()->isClosed());
    }

    typeInto (*addon.getWidthEditor(), "1234");
    typeInto (*addon.getHeightEditor(), "600");
    // A valid pair is reported once as floats, and the callout closes with no modal component
    // left.
    addon.buttonClicked (apply);
    ASSERT_EQ (owner.sizes.size(), 1u);
    EXPECT_EQ (owner.sizes[0].x, 1234.0f);
    EXPECT_EQ (owner.sizes[0].y, 600.0f);
    EXPECT_TRUE (addon.getCallOut()->isClosed());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // Apply leaves the label to the owner.
    EXPECT_EQ (addon.getSizeLabel()->getText(), "Doc Size: 1024 x 768");
    // Deletes the label's container; barOwner still owns the bar itself.
    bar->deleteAllChildren();
}
