/*
 * Tests for the new-project wizard built over a main component with fake settings and toolkit
 * hosts. The wizard reads stored size, colour, paper and background-mode keys when built, writes
 * choices back as they are made, and hands a settings object to its owner when done, when a
 * picture is dropped, or on the message loop after a picture is chosen; then it closes. Owner
 * takes over each settings object and counts closes and open-project requests. WizardScene adds
 * the wizard to an 870 x 560 main component and deletes it only if it never closed.
 */
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "panels/SxNewProjectWizard.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    struct Owner  : SxNewProjectWizardCallback
    {
        // Takes ownership of the settings pointer the wizard passes.
        void newProjectChosen (SxNewProjectSettings* s) override    { result.reset (s); }
        void newProjectWizardClosed (SxNewProjectWizard*) override  { ++closed; }
        void openProjectRequested (SxNewProjectWizard*) override    { ++openRequests; }

        std::unique_ptr<SxNewProjectSettings> result;
        int closed = 0, openRequests = 0;
    };

    // Blank 40 x 30 images, one per tip, as the wizard's tip pictures.
    std::vector<juce::Image> tipImages (int n)
    {
        std::vector<juce::Image> images;
        for (int i = 0; i < n; ++i)
            images.push_back (juce::Image (juce::Image::ARGB, 40, 30, true));
        return images;
    }

    std::vector<juce::String> tipCaptions (int n)
    {
        std::vector<juce::String> captions;
        for (int i = 0; i < n; ++i)
            captions.push_back ("tip " + juce::String (i));
        return captions;
    }

    /** A wizard built over a main component, as an owner shows it. */
    struct WizardScene
    {
        explicit WizardScene (int tips = 3)
        {
            main.setSize (870, 560);
            // The tip images and captions always have the same count.
            wizard = new SxNewProjectWizard (&owner, tipImages (tips), "https://example.com/info", tipCaptions (tips));
            main.addAndMakeVisible (wizard);
            wizard->setSize (870, 560);
        }

        ~WizardScene()
        {
            // A closed wizard is not deleted here, so the scene deletes it only while the owner
            // has counted no close.
            if (owner.closed == 0)
                delete wizard;
        }

        void build()    { wizard->buildWizard(); }
        // Done is driven by passing its button to controlChanged.
        void done()     { wizard->controlChanged (wizard->getDoneButton()); }

        FakePanelHost panelHost;
        juce::Component main;
        FakeToolkitHost host { &main };
        Owner owner;
        SxNewProjectWizard* wizard = nullptr;
    };
}

TEST (NewProjectWizard, WithoutSettingsOpensOnWideWhiteColourAndDoneHandsThatOver)
{
    WizardScene scene;
    scene.build();
    auto& w = *scene.wizard;

    EXPECT_TRUE (w.isBuilt());
    EXPECT_TRUE (w.getColourPicker()->isVisible());
    EXPECT_FALSE (w.getImageList()->isVisible());
    // With no stored settings, size button 2 is the one selected.
    EXPECT_TRUE (w.getSizeButton (2)->isSelected());
    EXPECT_FALSE (w.getSizeButton (0)->isSelected());
    EXPECT_FALSE (w.getCustomSizeArea()->isVisible());
    // With the custom size area hidden, the start area sits at y 343.
    EXPECT_EQ (w.getStartArea()->getY(), 343);

    scene.done();
    ASSERT_NE (scene.owner.result, nullptr);
    // The size expected for the default preset, together with the white colour and paper expected
    // below.
    EXPECT_EQ (scene.owner.result->width, 3360);
    EXPECT_EQ (scene.owner.result->height, 2376);
    EXPECT_EQ (scene.owner.result->backgroundMode, 1);
    EXPECT_EQ (scene.owner.result->backgroundColour, 0xFFFFFFFFu);
    EXPECT_EQ (scene.owner.result->textureName, "sketch01");
    EXPECT_EQ (scene.owner.closed, 1);
    // After Done the wizard has left the main component.
    EXPECT_EQ (scene.main.getNumChildComponents(), 0);
}

TEST (NewProjectWizard, StoredCustomModeAloneGivesTheCustomDefaults)
{
    WizardScene scene;
    // Only the size mode is stored; width and height come from defaults.
    scene.panelHost.settings.setValue (SxNewProjectWizard::sizeModeKey, 3);
    scene.build();

    EXPECT_TRUE (scene.wizard->getSizeButton (3)->isSelected());
    EXPECT_TRUE (scene.wizard->getCustomSizeArea()->isVisible());
    // Showing the custom size area pushes the start area down 60 px, from 343 to 403.
    EXPECT_EQ (scene.wizard->getStartArea()->getY(), 403);
    EXPECT_EQ (scene.wizard->getWidthBox()->getText(), "2000");

    scene.done();
    ASSERT_NE (scene.owner.result, nullptr);
    EXPECT_EQ (scene.owner.result->width, 2000);
    EXPECT_EQ (scene.owner.result->height, 2000);
}

TEST (NewProjectWizard, StoredColourAndPaperAreReadAndTheTailStoresThem)
{
    WizardScene scene;
    auto& s = scene.panelHost.settings;
    s.setValue (SxNewProjectWizard::redKey, 10);
    s.setValue (SxNewProjectWizard::greenKey, 20);
    s.setValue (SxNewProjectWizard::blueKey, 30);
    // Background mode 2 shows the paper list instead of the colour picker.
    s.setValue (SxNewProjectWizard::backgroundModeKey, 2);
    s.setValue (SxNewProjectWizard::textureKey, "sketch00");
    scene.build();

    EXPECT_TRUE (scene.wizard->getImageList()->isVisible());
    EXPECT_NE (scene.wizard->getImageList()->getFace(), nullptr);

    // A paper index the archive does not list keeps the paper chosen before.
    scene.wizard->imageListSelectionChanged (scene.wizard->getImageList(), 99);
    EXPECT_EQ (scene.wizard->getTextureName(), "sketch00");
    // The stored colour is packed with 0xFF in the lowest byte, red in the next, then green, then
    // blue in the highest.
    EXPECT_EQ (scene.wizard->getBackgroundColour(), 0xFFu | (10u << 8) | (20u << 16) | (30u << 24));

    // Square stores its size and mode; the tail stores colour and paper and saves.
    scene.wizard->getSizeButton (0)->setSelected (true, false);
    scene.wizard->controlChanged (scene.wizard->getSizeButton (0));
    EXPECT_EQ (s.getIntValue (SxNewProjectWizard::sizeModeKey), 0);
    // The square preset writes its 3000 x 3000 into the custom width and height keys.
    EXPECT_EQ (s.getIntValue (SxNewProjectWizard::customWidthKey), 3000);
    EXPECT_EQ (s.getIntValue (SxNewProjectWizard::customHeightKey), 3000);
    EXPECT_EQ (s.getIntValue (SxNewProjectWizard::greenKey), 20);
    EXPECT_EQ (s.getValue (SxNewProjectWizard::textureKey), "sketch00");
    EXPECT_TRUE (scene.wizard->sizePresetJustChosen);
    EXPECT_GE (scene.panelHost.saves, 1);
    // Selecting one size button deselects the default one.
    EXPECT_FALSE (scene.wizard->getSizeButton (2)->isSelected());

    scene.done();
    ASSERT_NE (scene.owner.result, nullptr);
    EXPECT_EQ (scene.owner.result->width, 3000);
    EXPECT_EQ (scene.owner.result->backgroundMode, 2);
}

TEST (NewProjectWizard, DropsAreJudgedByEndingAndUseTheFirstPicture)
{
    WizardScene scene;
    scene.build();

    // Neither name has a picture ending, so the drag is refused.
    EXPECT_FALSE (scene.wizard->isInterestedInFileDrag ({ "a.txt", "b.doc" }));
    // The endings are matched without regard to case, and one picture among the files is enough.
    EXPECT_TRUE (scene.wizard->isInterestedInFileDrag ({ "notes.TXT", "b.TiFf" }));

    scene.wizard->filesDropped ({ "/tmp/notes.TXT", "/tmp/b.TiFf", "/tmp/c.jpg" }, 0, 0);
    ASSERT_NE (scene.owner.result, nullptr);
    // The text file is skipped and the first picture is used; the later jpg is ignored.
    EXPECT_EQ (scene.owner.result->customImageFile.getFileName(), "b.TiFf");
    EXPECT_EQ (scene.owner.result->backgroundMode, 0);
    EXPECT_EQ (scene.owner.closed, 1);
}

TEST (NewProjectWizard, CustomBoxesAreReadBackAndAtLeastOnePixel)
{
    WizardScene scene;
    scene.build();
    auto& w = *scene.wizard;

    // Text that is empty, a lone sign, zero or negative becomes 1 in that dimension.
    const struct { const char* width; const char* height; int expectedWidth, expectedHeight; } cases[] = {
        { "1234", "567", 1234, 567 },
        { "+", "-", 1, 1 },
        { "", "0", 1, 1 },
        { "-20", "99", 1, 99 },
    };

    for (auto& c : cases)
    {
        w.getWidthBox()->getLabel()->setText (c.width, juce::dontSendNotification);
        w.getHeightBox()->getLabel()->setText (c.height, juce::dontSendNotification);
        // The label text is set without notification, so the change is sent by hand, and only for
        // the width box; both boxes are read back.
        w.controlChanged (w.getWidthBox());
        EXPECT_EQ (w.getProjectWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ (w.getProjectHeight(), c.expectedHeight) << c.height;
        // Editing a box switches the size mode to 3 and selects its button.
        EXPECT_EQ (w.getSizeMode(), 3);
        EXPECT_TRUE (w.getSizeButton (3)->isSelected());
        EXPECT_EQ (scene.panelHost.settings.getIntValue (SxNewProjectWizard::customWidthKey), c.expectedWidth);
    }
}

TEST (NewProjectWizard, TipsStepWithinTheirRangeAndTheButtonsFollow)
{
    WizardScene one (1);
    one.build();
    // With one tip the left button is disabled, yet the right stays enabled.
    EXPECT_FALSE (one.wizard->getLeftButton()->isEnabled());
    EXPECT_TRUE (one.wizard->getRightButton()->isEnabled());
    // Pressing right on the only tip keeps the index at 0.
    one.wizard->controlChanged (one.wizard->getRightButton());
    EXPECT_EQ (one.wizard->getTipIndex(), 0);
    // One page dot gives a 9 px wide holder.
    EXPECT_EQ (one.wizard->getPageDotHolder()->getWidth(), 9);
    // The layout expression works in fractions: 435 - 4.5 - 180.
    EXPECT_EQ (one.wizard->getPageDotHolder()->getX(), 250);

    WizardScene three (3);
    three.build();
    auto& w = *three.wizard;

    // Steps back to the first tip, wherever the wizard opened.
    while (w.getTipIndex() > 0)
        w.controlChanged (w.getLeftButton());

    w.controlChanged (w.getRightButton());
    EXPECT_EQ (w.getTipIndex(), 1);
    EXPECT_EQ (w.getCaptionLabel()->getText(), "tip 1");
    EXPECT_TRUE (w.getLeftButton()->isEnabled());
    w.controlChanged (w.getRightButton());
    // A third right press at the last tip keeps the index at 2 and disables the right button.
    w.controlChanged (w.getRightButton());
    EXPECT_EQ (w.getTipIndex(), 2);
    EXPECT_FALSE (w.getRightButton()->isEnabled());
    EXPECT_EQ (w.getPageDots().size(), 3u);
}

TEST (NewProjectWizard, WithoutTipsNothingIsSelectedAndNothingBreaks)
{
    WizardScene none (0);
    none.build();
    // Both buttons are pressed with no tips to confirm stepping an empty range changes nothing.
    none.wizard->controlChanged (none.wizard->getRightButton());
    none.wizard->controlChanged (none.wizard->getLeftButton());
    EXPECT_EQ (none.wizard->getTipIndex(), 0);
    EXPECT_TRUE (none.wizard->getPageDots().empty());
    EXPECT_EQ (none.wizard->getCaptionLabel()->getText(), "");
}

TEST (NewProjectWizard, ImageSegmentIsNeverStoredAndAChosenPictureFinishesAtTheNextTick)
{
    WizardScene scene;
    // A stored mode of 2 is used to show that choosing Image later leaves it unchanged.
    scene.panelHost.settings.setValue (SxNewProjectWizard::backgroundModeKey, 2);
    scene.build();
    auto& w = *scene.wizard;

    // A picture already in the control: choosing Image opens no chooser.
    const auto picture = scene.panelHost.folder.getChildFile ("pic.png");
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
        juce::FileOutputStream out (picture);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    w.getCustomImageControl()->loadFile (picture, false);
    ASSERT_TRUE (w.getCustomImageControl()->getHasImage());

    // Choosing the first segment sets mode 0 and shows the image control, while the stored mode
    // stays 2.
    w.getSegmentControl()->segmentChanged (0, nullptr);
    EXPECT_EQ (w.getBackgroundMode(), 0);
    EXPECT_TRUE (w.getCustomImageControl()->isVisible());
    EXPECT_EQ (scene.panelHost.settings.getIntValue (SxNewProjectWizard::backgroundModeKey), 2);

    w.imageSelected (nullptr, picture);
    // Choosing a picture hides the wizard at once but gives the owner nothing yet.
    EXPECT_FALSE (w.isVisible());
    EXPECT_EQ (scene.owner.result, nullptr);

    // The result comes on a later message, so the loop is pumped for up to 5000 ms.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return scene.owner.result != nullptr; }, 5000));
    EXPECT_EQ (scene.owner.result->backgroundMode, 0);
    EXPECT_EQ (scene.owner.result->customImageFile, picture);
    EXPECT_EQ (scene.owner.closed, 1);
}

TEST (NewProjectWizard, OpenProjectAndMoreInfoLeaveTheWizardOpen)
{
    WizardScene scene;
    scene.build();
    juce::Component* open = nullptr;
    juce::Component* info = nullptr;

    // The two buttons are found by component name among the wizard's children.
    for (auto* c : scene.wizard->getChildren())
    {
        if (c->getName() == "openProjectButton") open = c;
        if (c->getName() == "urlButton") info = c;
    }

    ASSERT_NE (open, nullptr);
    ASSERT_NE (info, nullptr);
    scene.wizard->controlChanged (open);
    scene.wizard->controlChanged (info);
    EXPECT_EQ (scene.owner.openRequests, 1);
    // More info opens the wizard's URL through the panel host.
    EXPECT_EQ (scene.panelHost.openedUrls, juce::StringArray ("https://example.com/info"));
    EXPECT_EQ (scene.owner.closed, 0);
}

TEST (NewProjectWizard, AClickOnTheDocumentViewClosesIt)
{
    DesktopWindow window (870, 560);
    juce::Component document;
    document.setName ("GenericAppDocument");
    window.addAndMakeVisible (document);
    document.setBounds (window.getLocalBounds());

    FakePanelHost panelHost;
    FakeToolkitHost host (&window);
    // The document view is the component whose click closes the wizard.
    host.documentView = &document;
    Owner owner;
    auto* wizard = new SxNewProjectWizard (&owner, tipImages (2), {}, tipCaptions (2));
    window.addAndMakeVisible (wizard);
    wizard->setBounds (0, 0, 870, 300);
    wizard->buildWizard();

    MouseDriver mouse (window);
    mouse.click ({ 400, 200 });    // on the wizard itself
    EXPECT_EQ (owner.closed, 0);

    // A click below the wizard's 300 px height lands on the document and closes without a result.
    mouse.click ({ 400, 450 });    // on the document below it
    EXPECT_EQ (owner.closed, 1);
    EXPECT_EQ (owner.result, nullptr);
}
