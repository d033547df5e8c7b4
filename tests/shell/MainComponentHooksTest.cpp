/*
 * Checks the overridable hooks of the product's main component: preset thumbnail rendering,
 * property-set XML parsing, the project-opened notification, the apply-to-host button, the alert
 * sound and host image combining. HookComponent overrides hooks to count calls, shrinks the
 * preview and exposes a host type setter. OpenedHookTest builds the component's UI in a desktop
 * window and opens a 96 x 64 photograph before each test, waiting for renders at both ends. The
 * other tests use a bare component whose UI is never built.
 */
#include "ShellTestSupport.h"
#include "document/DocumentTestSupport.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "layers/PresetFile.h"
#include "presets/PresetImageList.h"
#include "presets/PresetManager.h"
#include "shell/OstrelleAppComponent.h"

using namespace document_test;

namespace
{
    /** The product component as a product that renders preset thumbnails, counting the
        hooks the tests look at. */
    struct HookComponent  : OstrelleAppComponent
    {
        // A small working image keeps the thumbnail renders short under the sanitizers.
        juce::Rectangle<int> getPreviewBounds() const override  { return { 0, 0, 160, 160 }; }
        // thumbnails decides whether the component reports that it renders preset previews; a test
        // turns it off to check the folder-change path.
        bool rendersPresetPreviews() const override             { return thumbnails; }
        void projectOpened() override                           { ++projectsOpened; }
        void saveImage() override                               { ++saves; }
        // Counts failures instead of showing them, so a failed project open can be checked without
        // a modal window.
        void reportDocumentError (const juce::String&, const juce::String&) override   { ++errors; }

        // Writes the inherited hostType directly; the button test restores 0 after its click.
        void setHostType (int type) noexcept                    { hostType = type; }

        bool thumbnails = true;
        int projectsOpened = 0, saves = 0, errors = 0;
    };

    struct OpenedHookTest  : ::testing::Test
    {
        OpenedHookTest()
        {
            // Initialisation and UI building come before the component is placed in the window and
            // sized; the photograph opens only after that.
            component.initialise();
            component.buildUI();
            window.addAndMakeVisible (component);
            component.setBounds (window.getLocalBounds());

            photo = writePhotograph (folder().getChildFile ("photo.jpg"), 96, 64);
            EXPECT_TRUE (component.getDocuments().open (photo, false)) << component.getDocuments().getLastError();
            settle();
        }

        ~OpenedHookTest() override
        {
            // Renders finish before the component leaves the window, so none is still running when
            // it is removed.
            settle();
            window.removeChildComponent (&component);
        }

        void settle()
        {
            // Uses pumpMessagesUntil's default timeout; the expectation fails if the render has
            // not stopped by then.
            EXPECT_TRUE (pumpMessagesUntil ([&] { return ! component.isRenderRunning(); }));
        }

        juce::File folder() const       { return home.temp.getFolder(); }

        /** Whether the browser holds a rendered thumbnail for the file. */
        bool hasThumbnail (const juce::File& preset) const
        {
            // A linear scan of the previews the list has rendered, matched by file.
            for (auto* cached : component.getPresetManager()->getPresetList()->getRenderedPreviews())
                if (cached->presetFile == preset)
                    return true;

            return false;
        }

        /** A preset the browser lists (an XML one: it carries no stored picture). */
        juce::File addListedPreset (const juce::String& name)
        {
            SxPropertySet set;
            set.setFloatValue ("strength", 0.4f);
            auto file = component.getPresets().getSaveFolder().getChildFile (name + ".pre");
            // A single float property stored as XML text under a .pre name. The list is reloaded
            // so the new file is listed at once.
            file.replaceWithText (SxPropertySet::storedXmlText (*set.createXml()));
            component.getPresetManager()->getPresetList()->reload();
            return file;
        }

        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        HookComponent component;
        juce::File photo;
    };

    SxImageRgbaBytes filled (int w, int h, uint32_t colour)
    {
        SxImageRgbaBytes image (w, h);
        image.fill (colour);
        return image;
    }
}

//==============================================================================
TEST_F (OpenedHookTest, ThePresetThumbnailWorkerRendersListedPresetsAndAFolderChangeStartsIt)
{
    ASSERT_NE (component.getPresetManager(), nullptr);
    const auto first = addListedPreset ("First");
    ASSERT_TRUE (component.getPresetManager()->getPresetList()->listAllPresetFiles().contains (first));

    component.startPresetPreviewThread();
    // Waits up to 60 s, since the thumbnail is a full render.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return hasThumbnail (first); }, 60000));

    // A second start while one runs replaces it; a stop ends it and may come twice.
    const auto second = addListedPreset ("Second");
    // Two starts and two stops in a row: the worker must be off afterwards, and the repeated stop
    // must not fail.
    component.startPresetPreviewThread();
    component.startPresetPreviewThread();
    component.stopPresetPreviewThread();
    component.stopPresetPreviewThread();
    EXPECT_FALSE (component.getPresets().isPreviewThreadRunning());

    // A change of the preset folder starts the worker after its delay.
    component.presetFolderChanged (0, 0, false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return hasThumbnail (second); }, 60000));

    // Not in a product that renders none; the component's end stops a running worker.
    const auto third = addListedPreset ("Third");
    component.thumbnails = false;
    component.presetFolderChanged (0, 0, false);
    // With thumbnails off the folder change must start nothing; 800 ms of waiting gives any
    // started worker time to show a thumbnail.
    pumpMessagesUntil ([] { return false; }, 800);
    EXPECT_FALSE (hasThumbnail (third));
    component.startPresetPreviewThread();
}

TEST (MainComponentHooks, PresetXmlParsesOnlyTheXmlForm)
{
    TemporaryHome home;
    HookComponent component;
    UniqueTempFolder temp ("presetxml");
    SxPropertySet set;
    set.setFloatValue ("strength", 0.25f);
    set.setValue ("EffectName", "Antique");
    const auto xmlText = SxPropertySet::storedXmlText (*set.createXml());

    juce::MemoryOutputStream ver2;
    ver2.writeInt ((int) PresetFile::ver2Tag);
    set.writeToStream (ver2);

    struct Case { const char* name; juce::MemoryBlock bytes; int expectedPairs; };
    // Only the XML form yields pairs, its two properties. The binary ver2 form, the 8-byte text
    // form, the half-length XML and the empty file give none.
    const Case cases[] = {
        { "xml.pre",       juce::MemoryBlock (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()), 2 },
        { "ver2.pre",      ver2.getMemoryBlock(), 0 },
        { "legacy.pre",    juce::MemoryBlock ("1\n0.5\n3\n", 8), 0 },
        { "truncated.pre", juce::MemoryBlock (xmlText.toRawUTF8(), (size_t) xmlText.getNumBytesAsUTF8() / 2), 0 },
        { "empty.pre",     juce::MemoryBlock(), 0 },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.getFolder().getChildFile (c.name);
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        auto result = component.parsePropertySetXml (file);
        EXPECT_EQ (result.getAllProperties().size(), c.expectedPairs) << c.name;
    }

    auto xml = component.parsePropertySetXml (temp.getFolder().getChildFile ("xml.pre"));
    EXPECT_EQ (xml.getValue ("EffectName"), "Antique");
    EXPECT_FLOAT_EQ (xml.getDoubleValue ("strength"), 0.25);
    // A file that does not exist also gives an empty set.
    EXPECT_EQ (component.parsePropertySetXml (temp.getFolder().getChildFile ("missing.pre")).getAllProperties().size(), 0);
}

TEST_F (OpenedHookTest, ProjectOpenedFollowsOnlyAProjectThatOpened)
{
    const auto project = folder().getChildFile ("trip.vzp");
    // An empty string from writeProject means it wrote without error; writing does not count as
    // opening.
    ASSERT_EQ (component.writeProject (project), juce::String());
    EXPECT_EQ (component.projectsOpened, 0);

    EXPECT_TRUE (component.getProjects().open (project));
    // The count rises once the open has settled.
    settle();
    EXPECT_EQ (component.projectsOpened, 1);

    const auto broken = folder().getChildFile ("broken.vzp");
    broken.replaceWithText ("not a project");
    // A failed open leaves the count alone and reports one error through reportDocumentError.
    EXPECT_FALSE (component.getProjects().open (broken));
    EXPECT_EQ (component.projectsOpened, 1);
    EXPECT_EQ (component.errors, 1);
}

TEST_F (OpenedHookTest, TheApplyToHostButtonSavesAndAMouseUpOnTheComponentDoesNothing)
{
    auto* button = component.createApplyToHostButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getComponentID(), "savePhotoButton");
    EXPECT_EQ (button->getButtonText(), "Apply to Photo");
    EXPECT_EQ (button->getTooltip(), "Apply your image back to Photos.");
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (15, 5, 130, 24));
    EXPECT_EQ (button->getParentComponent(), &component);
    // The created button is also held as saveButton.
    EXPECT_EQ (component.saveButton, button);

    // Inside a photo-library host the button saves (standalone, the save button's ID
    // opens the share list instead).
    component.setHostType (3);
    button->triggerClick();
    // The save may follow the click through the message loop, so the test waits up to 10 s for it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return component.saves == 1; }, 10000));
    component.setHostType (0);

    MouseDriver mouse { window };
    // A later click on the component's own area must not save again.
    mouse.click ({ 500, 400 });
    EXPECT_EQ (component.saves, 1);
}

TEST_F (OpenedHookTest, TheAlertSoundFollowsTheModalOverlayAndExclusivePanels)
{
    EXPECT_TRUE (component.isAlertSoundEnabled());

    juce::Component overlay;
    window.addAndMakeVisible (overlay);
    // A false second argument silences the sound until exit, while true keeps it. An exclusive
    // panel silences it, and ending the panel does not bring it back.
    component.enterModalOverlay (&overlay, false);
    EXPECT_FALSE (component.isAlertSoundEnabled());
    component.exitModalOverlay (&overlay);
    EXPECT_TRUE (component.isAlertSoundEnabled());
    EXPECT_TRUE (component.areControlsEnabled());

    component.enterModalOverlay (&overlay, true);
    EXPECT_TRUE (component.isAlertSoundEnabled());
    component.exitModalOverlay (&overlay);

    juce::Component panel;
    component.beginExclusivePanel (&panel);
    EXPECT_FALSE (component.isAlertSoundEnabled());
    component.endExclusivePanel();
    EXPECT_FALSE (component.isAlertSoundEnabled());
    window.removeChildComponent (&overlay);
}

TEST (MainComponentHooks, HostImageCombinesOnlyInsideAPlugInHostAndOnlyImagesOfOneSize)
{
    TemporaryHome home;
    HookComponent component;

    // Two solid colours and a mask set to 255 on the left 4 x 4 half of the 8 x 4 image.
    const auto blue = sxPackColour (255, 0, 0, 255), red = sxPackColour (255, 255, 0, 0);
    auto result = filled (8, 4, blue);
    const auto received = filled (8, 4, red);
    SxImageAlphaByte mask (8, 4);
    SxRect left (0, 0, 4, 4);
    mask.fillRect (left, 255);

    // Standalone: nothing is combined.
    EXPECT_FALSE (component.writeHostImage (result, received, mask));
    // writeHostImage returned false, and result must still equal the blue fill it started with.
    EXPECT_TRUE (result.equals (filled (8, 4, blue)));

    // A plug-in host: the received picture shows where the mask is set.
    for (int type : { 2, 3, 4, 8, 9, 10 })
    {
        component.setHostType (type);
        // Each listed host type must leave blue on the right half and the received red on the
        // left, where the mask is set.
        auto combined = filled (8, 4, blue);
        EXPECT_TRUE (component.writeHostImage (combined, received, mask)) << type;
        auto expected = filled (8, 4, blue);
        expected.fillRect (left, red);
        EXPECT_TRUE (combined.equals (expected)) << type;
    }

    // Another size, or a tablet host: refused, the result as it was.
    const auto small = filled (4, 4, red);
    // A 4 x 4 received image against the 8 x 4 result is refused.
    EXPECT_FALSE (component.writeHostImage (result, small, mask));
    EXPECT_TRUE (result.equals (filled (8, 4, blue)));
    component.setHostType (5);
    EXPECT_FALSE (component.writeHostImage (result, received, mask));
    EXPECT_TRUE (result.equals (filled (8, 4, blue)));
}
