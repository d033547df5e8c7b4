/*
 * Tests the row layout of SxTiledButtons and how CategoryImageListButton builds itself. Tile sizes
 * are checked against the first added image, at half its size. The tiles' container is checked
 * left-aligned and centred in the row, and a rebuild is shown to replace the row rather than stack
 * a second one. CategoryPictures registers the shadow and border images the category button draws
 * and clears every registered image when it goes out of scope. ImageListTestArchive supplies named
 * groups of solid-coloured images for the category tests.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ImageListTestSupport.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/CategoryImageList.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxTiledButtons.h"

using namespace imagelisttest;

TEST (SxTiledButtons, WithoutButtonsTheRowStaysEmpty)
{
    juce::Component parent;
    parent.setSize (300, 40);
    SxTiledButtons row (true);
    parent.addAndMakeVisible (row);
    row.setBounds (0, 0, 300, 40);
    // Building with no buttons, even twice, creates no row container and no children.
    row.buildButtons();
    row.buildButtons();
    EXPECT_EQ (row.getNumChildComponents(), 0);
    EXPECT_EQ (row.getRowContainer(), nullptr);
    parent.removeChildComponent (&row);
}

TEST (SxTiledButtons, TilesTakeHalfTheFirstImageAndSitSideBySide)
{
    for (bool centred : { false, true })
    {
        SCOPED_TRACE (centred ? "centred" : "left");
        juce::Component parent;
        parent.setSize (400, 40);
        SxTiledButtons row (centred);
        parent.addAndMakeVisible (row);
        row.setBounds (0, 0, 400, 40);

        // The three image sizes differ on purpose: every tile takes half of the first image,
        // 120x48, giving 60x24 tiles, whatever its own images are.
        row.addButton (solidImage (120, 48, juce::Colours::grey), solidImage (120, 48, juce::Colours::white),
                       solidImage (120, 48, juce::Colours::black), "Antique Photo");
        row.addButton (solidImage (200, 90, juce::Colours::grey), solidImage (200, 90, juce::Colours::white),
                       solidImage (200, 90, juce::Colours::black), "Faded Time");
        row.addButton (solidImage (60, 20, juce::Colours::grey), solidImage (60, 20, juce::Colours::white),
                       solidImage (60, 20, juce::Colours::black), "Ostrelle");
        // An extra image is not a button, so it adds nothing to the three tiles checked below.
        row.addImage (solidImage (10, 10, juce::Colours::red));
        row.buildButtons();
        row.buildButtons();   // a second build replaces the first

        ASSERT_EQ (row.getNumChildComponents(), 1);
        auto* container = row.getRowContainer();
        // Three 60 px tiles make a 180 px container. When centred in the 400 px row it starts at
        // 200 - 90 = 110, otherwise at 0.
        EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (centred ? 200 - 90 : 0, 0, 180, 40));

        for (int i = 0; i < 3; ++i)
        {
            auto* button = row.getButton (i);
            EXPECT_EQ (button->getParentComponent(), container);
            // Each button is named by its index, and its caption is centred at (30, 12) in the
            // 60x24 tile.
            EXPECT_EQ (button->getName(), juce::String (i));
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (60 * i, 0, 60, 24));
            ASSERT_EQ (button->getNumChildComponents(), 1);
            auto* caption = dynamic_cast<juce::Label*> (button->getChildComponent (0));
            ASSERT_NE (caption, nullptr);
            EXPECT_EQ (caption->getName(), "SxTiledButtonsLabel");
            EXPECT_EQ (caption->getBounds().getCentre(), juce::Point<int> (30, 12));
            bool self = true, children = true;
            caption->getInterceptsMouseClicks (self, children);
            // The caption lets clicks pass through to its button.
            EXPECT_FALSE (self);
        }

        // The normal state is drawn at 0.9 opacity.
        EXPECT_EQ (row.getButton (0)->getStateLook (SxImageButton::normalState).opacity, 0.9f);
        parent.removeChildComponent (&row);
    }
}

//==============================================================================
namespace
{
    struct CategoryPictures
    {
        CategoryPictures()
        {
            SxUiImages::registerImage ("shadow-image-list", solidImage (110, 110, juce::Colours::black.withAlpha (0.5f)));
            SxUiImages::registerImage ("ImageListBorder", solidImage (108, 108, juce::Colours::white.withAlpha (0.5f)));
        }

        ~CategoryPictures()     { SxUiImages::clearRegisteredImages(); }
    };
}

TEST (CategoryImageListButton, ShowsTheFirstImageOfTheGroupUnderShadowAndBorder)
{
    CategoryPictures pictures;
    ImageListTestArchive archive ({ { "Papers", { { "Linen", juce::Colours::green }, { "Kraft", juce::Colours::brown } } }
                                  });
    CategoryImageListButton item;
    // 54x54 leaves room for a 50x50 button inset by 2 px, with the shadow and border images around
    // it.
    item.setBounds (0, 0, 54, 54);

    // An empty item list builds nothing and leaves the button null.
    item.setItems ({});
    EXPECT_EQ (item.getNumChildComponents(), 0);
    EXPECT_EQ (item.getButton(), nullptr);

    item.setItems ({ { "Paper", "Papers" } });
    ASSERT_NE (item.getButton(), nullptr);
    EXPECT_EQ (item.getButton()->getBounds(), juce::Rectangle<int> (2, 2, 50, 50));
    // The expected colour comes from whichever image the archive lists first for "Papers", so the
    // test does not depend on that order.
    const auto firstName = getContentImageNames ("Papers", false).front();
    EXPECT_EQ (centreColour (item.getButton()->getNormalImage()),
               firstName == "Linen" ? juce::Colours::green : juce::Colours::brown);
    // Three children: the button first, with two more components stacked above it, the last of
    // them named "TempImageComp".
    ASSERT_EQ (item.getNumChildComponents(), 3);
    EXPECT_EQ (item.getChildComponent (0), item.getButton());
    EXPECT_EQ (item.getChildComponent (2)->getName(), "TempImageComp");

    // A second build: a new button, and a second shadow and border over it.
    auto* first = item.getButton();
    item.build ({ { "Paper", "Papers" } });
    EXPECT_NE (item.getButton(), nullptr);
    EXPECT_EQ (item.getNumChildComponents(), 5);
    juce::ignoreUnused (first);
}

TEST (CategoryImageListButton, GroupsWithoutUsableImagesLeaveTheButtonBare)
{
    CategoryPictures pictures;
    ImageListTestArchive archive ({ { "Papers", { { "Linen", juce::Colours::green } } } });
    CategoryImageListButton missing;
    missing.setBounds (0, 0, 54, 54);
    // An unknown group still produces a button and its two overlays, but the button has no valid
    // image.
    missing.setItems ({ { "Nothing", "NoSuchGroup" } });
    ASSERT_NE (missing.getButton(), nullptr);
    EXPECT_FALSE (missing.getButton()->getNormalImage().isValid());
    EXPECT_EQ (missing.getNumChildComponents(), 3);
}
