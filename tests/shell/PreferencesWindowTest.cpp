/*
 * Drives the preferences sheet of a started main component in a 1024 x 700 window with real
 * clicks. Each choice is checked both in the component and in the settings file on disk, often
 * across a stop and start in the same temporary home. The fixture opens the sheet through the
 * command manager and waits out its slide. It clicks a component at its centre and reads keys back
 * from a freshly opened PropertiesFile. The tests cover where the sheet sits and that it is modal,
 * the pair of save-location checkboxes, tooltips, the background colour and the preset rebuild.
 */
#include "StartedWindow.h"
#include "document/DocumentTestSupport.h"

#include "layers/Layer.h"
#include "shell/WindowCommands.h"
#include "shell/DocumentView.h"
#include "shell/OstrelleAppComponent.h"
#include "shell/SxFileChoosers.h"
#include "shell/SxPreferenceComponent.h"
#include "document/SxSettingsStore.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxLabelColorPicker.h"

namespace
{
    /** The main component in a 1024 x 700 window; it can be closed and started again
        in the same home, as a restart does. */
    struct PreferencesWindowTest  : ::testing::Test
    {
        /** The "Preferences" command, as the File menu gives it; the sheet once it has
            slid in. */
        SxPreferenceComponent* openSheet()
        {
            // Passing false runs the command synchronously, so the dialog already exists when it
            // is looked up on the next line.
            component->getCommandManager().invokeDirectly (GenericAppCommands::preferences, false);
            auto* sheet = dynamic_cast<SxPreferenceComponent*> (component->getPreferencesDialog());

            // Waits up to 3 s for the slide to end; a null sheet is returned without waiting.
            if (sheet != nullptr)
                pumpMessagesUntil ([&] { return ! component->getWindowLayout().isAnimating (sheet); }, 3000);

            return sheet;
        }

        void click (juce::Component& c)
        {
            // Clicks the centre of c in window coordinates, then pumps messages so its handlers
            // have run before the caller asserts.
            mouse.click (window.getLocalArea (&c, c.getLocalBounds()).getCentre());
            pumpPendingMessages();
        }

        /** The value of a key as the settings file on disk holds it now. */
        juce::String onDisk (const juce::String& key)
        {
            // A new PropertiesFile reads the disk, so a value that is held only in memory shows up
            // as stale; "<missing>" tells an absent key apart from an empty one.
            juce::PropertiesFile file (home.settingsFile(), SxSettingsStore::makeOptions ("Ostrelle"));
            return file.containsKey (key) ? file.getValue (key) : juce::String ("<missing>");
        }

        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        StartedWindow<OstrelleAppComponent> component { window };
        MouseDriver mouse { window };
    };
}

//==============================================================================
TEST_F (PreferencesWindowTest, SheetSlidesInFromTheTopAndDoneTakesItAway)
{
    auto* sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    EXPECT_EQ (sheet->getComponentID(), "preferenceDialog");
    // The 450-wide sheet is centred: (1024 - 450) / 2 = 287, with its top at -26 and a height of
    // 235.
    EXPECT_EQ (sheet->getBounds(), juce::Rectangle<int> ((1024 - 450) / 2, -26, 450, 235));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), sheet);

    // One sheet at a time.
    EXPECT_EQ (openSheet(), sheet);

    // Done must close the sheet, release modality and leave no child with the sheet's ID.
    click (*sheet->getDoneButton());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return component->getPreferencesDialog() == nullptr; }, 3000));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (component->findChildWithID ("preferenceDialog"), nullptr);
}

TEST_F (PreferencesWindowTest, SaveLocationIsStoredAtOnceAndKeptAfterARestart)
{
    auto* sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    // By default the image location is chosen and the save location is not.
    EXPECT_TRUE (sheet->getImageLocationCheckbox()->isChecked());
    EXPECT_FALSE (sheet->getSaveLocationCheckbox()->isChecked());

    // The choice reaches the disk at once, before Done is pressed.
    click (*sheet->getSaveLocationCheckbox());
    EXPECT_EQ (onDisk ("useImageLocation"), "0");
    EXPECT_FALSE (sheet->getImageLocationCheckbox()->isChecked());
    EXPECT_TRUE (sheet->getSaveLocationCheckbox()->isChecked());
    EXPECT_FALSE (component->usesImageLocation());

    // A second click on the checked choice keeps it: the pair never has none checked.
    click (*sheet->getSaveLocationCheckbox());
    EXPECT_TRUE (sheet->getSaveLocationCheckbox()->isChecked());
    EXPECT_EQ (onDisk ("useImageLocation"), "0");

    // A restart in the same home must read the stored choice back.
    component.stop();
    component.start();
    EXPECT_FALSE (component->usesImageLocation());
    sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    EXPECT_FALSE (sheet->getImageLocationCheckbox()->isChecked());
    EXPECT_TRUE (sheet->getSaveLocationCheckbox()->isChecked());

    // Switching back writes "1" and turns image location on.
    click (*sheet->getImageLocationCheckbox());
    EXPECT_EQ (onDisk ("useImageLocation"), "1");
    EXPECT_TRUE (component->usesImageLocation());
}

TEST_F (PreferencesWindowTest, LastSavedLocationStartsTheSaveChooserAtTheLastSaveAlsoAfterAnOpen)
{
    const auto folder = home.temp.getFolder();

    for (auto* name : { "holiday", "garden", "saves" })
        ASSERT_TRUE (folder.getChildFile (name).createDirectory().wasOk());

    const auto first = document_test::writePhotograph (folder.getChildFile ("holiday/first.jpg"), 120, 90);
    const auto second = document_test::writePhotograph (folder.getChildFile ("garden/second.jpg"), 90, 120);
    const auto saves = folder.getChildFile ("saves");

    std::vector<juce::File> starts;
    juce::File answer;
    // Answers every chooser without a dialog, returning the current answer and recording where
    // each "Save Image Location" chooser starts.
    SxFileChoosers::setAnswerForTesting ([&] (const SxFileChoosers::Request& r)
    {
        if (r.title == "Save Image Location")
            starts.push_back (r.startFile);

        return answer;
    });

    const auto openAndSave = [&] (const juce::File& photo, const juce::File& target)
    {
        // Opens the photograph and waits up to 60 s for its render and for the controls, before
        // saving to target.
        ASSERT_TRUE (component->getDocuments().open (photo, false));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! component->isRenderRunning() && component->areControlsEnabled(); }, 60000));
        EXPECT_EQ (component->getUserSettings()->getValue ("ImagePath"), photo.getFullPathName()) << "an open still writes it";
        answer = target;
        component->saveImage();
        EXPECT_TRUE (target.existsAsFile());
    };

    // "Last Saved Location" chosen on the sheet.
    auto* sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    click (*sheet->getSaveLocationCheckbox());
    click (*sheet->getDoneButton());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return component->getPreferencesDialog() == nullptr; }, 3000));
    ASSERT_FALSE (component->usesImageLocation());

    openAndSave (first, saves.getChildFile ("first edited.png"));
    openAndSave (second, saves.getChildFile ("second edited.png"));
    ASSERT_EQ (starts.size(), 2u);
    // After "first edited.png", the next save starts at "first edited.jpg", because the photograph
    // is a jpg.
    EXPECT_EQ (starts[1].getFullPathName(), saves.getChildFile ("first edited.jpg").getFullPathName()) << "the last save's file, with the photograph's extension";

    // The next start still knows it; "Use Image Location" starts at the photograph.
    component.stop();
    component.start();
    // After the restart, the chooser starts at the last save made before the stop.
    openAndSave (first, saves.getChildFile ("third.png"));
    ASSERT_EQ (starts.size(), 3u);
    EXPECT_EQ (starts[2].getFullPathName(), saves.getChildFile ("second edited.jpg").getFullPathName());

    sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    click (*sheet->getImageLocationCheckbox());
    click (*sheet->getDoneButton());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return component->getPreferencesDialog() == nullptr; }, 3000));
    openAndSave (second, saves.getChildFile ("fourth.png"));
    ASSERT_EQ (starts.size(), 4u);
    // With image location chosen, the chooser starts at the photograph itself.
    EXPECT_EQ (starts[3].getFullPathName(), second.getFullPathName());

    // Removes the test answer so later choosers behave normally.
    SxFileChoosers::setAnswerForTesting ({});
}

TEST_F (PreferencesWindowTest, TooltipsGoAtOnceAndStayOffAfterARestart)
{
    ASSERT_NE (component->getTooltipWindow(), nullptr);
    auto* sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    EXPECT_TRUE (sheet->getTooltipsCheckbox()->isChecked());

    click (*sheet->getTooltipsCheckbox());
    EXPECT_EQ (component->getTooltipWindow(), nullptr);
    EXPECT_EQ (onDisk ("showToolTips"), "0");

    component.stop();
    component.start();
    EXPECT_EQ (component->getTooltipWindow(), nullptr);
    sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    EXPECT_FALSE (sheet->getTooltipsCheckbox()->isChecked());
    click (*sheet->getTooltipsCheckbox());
    EXPECT_NE (component->getTooltipWindow(), nullptr);
    EXPECT_EQ (onDisk ("showToolTips"), "1");
}

TEST_F (PreferencesWindowTest, BackgroundColourIsStoredAndPaintedUnderThePhotograph)
{
    // A photograph whose left half is transparent: the background shows through there.
    const auto file = home.temp.getFolder().getChildFile ("half.png");
    {
        // A cleared ARGB image is transparent; only its right half is filled with dark green.
        juce::Image image (juce::Image::ARGB, 200, 150, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::darkgreen);
        g.fillRect (100, 0, 100, 150);
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }

    ASSERT_TRUE (component->getDocuments().open (file, false));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! component->isRenderRunning() && component->areControlsEnabled(); }));

    auto* sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    auto* chip = sheet->getColourChip();
    ASSERT_NE (chip, nullptr);

    // The chip's selector reports a new colour.
    chip->colorPickerChanged (chip->getPicker(), sxPackColour (255, 200, 30, 40));
    EXPECT_EQ (onDisk ("backgroundColor.red"), "200");
    EXPECT_EQ (onDisk ("backgroundColor.green"), "30");
    EXPECT_EQ (onDisk ("backgroundColor.blue"), "40");
    EXPECT_EQ (onDisk ("backgroundColor.alpha"), "255");

    click (*sheet->getDoneButton());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return component->getPreferencesDialog() == nullptr; }, 3000));

    // The unedited photograph's transparent half shows the colour.
    component->showOriginal (true);
    auto* view = component->getDocument();
    const auto p = view->imageToView (SxPoint (50.0f, 75.0f));
    const auto shot = view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_EQ (shot.getPixelAt ((int) p.x, (int) p.y), juce::Colour (200, 30, 40));
    component->showOriginal (false);
}

TEST_F (PreferencesWindowTest, RebuildAsksFirstAndKeepsTheUsersOwnPresets)
{
    // Uses the effect layer, or the first effect of the current group when no effect layer exists.
    auto* effect = component->getEffectLayer();

    if (effect == nullptr)
        effect = component->getCurrentGroupEffects().front();

    const auto folder = effect->getPresetFolder();
    // Deletes one factory preset and adds a user preset, so a rebuild can show what it restores
    // and what it keeps.
    auto factory = folder.findChildFiles (juce::File::findFiles, false, "*.pre");
    ASSERT_FALSE (factory.isEmpty());
    const auto removed = factory.getFirst();
    ASSERT_TRUE (removed.deleteFile());
    const auto own = folder.getChildFile ("My Own Look.pre");
    ASSERT_TRUE (own.replaceWithText ("mine"));

    auto* sheet = openSheet();
    ASSERT_NE (sheet, nullptr);
    int asked = 0;
    bool answer = false;
    // Replaces the confirmation dialog, counting each question and giving the chosen answer.
    sheet->confirmRebuild = [&] { ++asked; return answer; };

    // When the question is declined, nothing is rebuilt.
    click (*sheet->getRebuildButton());
    EXPECT_EQ (asked, 1);
    EXPECT_FALSE (removed.existsAsFile());

    answer = true;
    // When it is accepted, the deleted factory preset returns and the user's own file keeps its
    // text.
    click (*sheet->getRebuildButton());
    EXPECT_EQ (asked, 2);
    EXPECT_TRUE (removed.existsAsFile());
    EXPECT_EQ (own.loadFileAsString(), "mine");
}
