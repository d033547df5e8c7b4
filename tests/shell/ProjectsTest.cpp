/*
 * Exercises project and preset files end to end through a test subclass of the app component,
 * whose save question, replace question, file chooser and error reporting are answered or recorded
 * through plain fields the test sets and reads. ProjectTest builds the component inside a window,
 * opens a generated photograph and waits for rendering to stop. Tests then edit styles, save,
 * reopen, and compare the document through Snapshot or the style's settings. Byte-level checks
 * read the container header directly: a four-byte tag, a little-endian preview offset at 4, a
 * preview length at 8 and a pair count at 12. Call settle() after anything that starts a render,
 * because snapshots and teardown expect no render to be running.
 */
#include "ShellTestSupport.h"
#include "document/DocumentTestSupport.h"

#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "layers/PresetFile.h"
#include "layers/PresetFileWriter.h"
#include "layers/styles/EffectStyleParameters.h"
#include "presets/PresetManager.h"
#include "shell/GenericApplication.h"
#include "shell/OstrelleAppComponent.h"
#include "document/SxProjectFiles.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/controls/SxRoundRectangleButton.h"

#include <sys/resource.h>

using namespace document_test;

namespace
{
    /** The product component with the questions and the chooser answered by the test
        and errors recorded instead of shown. */
    struct ProjectComponent  : OstrelleAppComponent
    {
        // A small working image: the saves render their previews from it, and the real
        // styles are slow under the sanitizers.
        juce::Rectangle<int> getPreviewBounds() const override   { return { 0, 0, 240, 240 }; }

        // Counts each question and returns answer. As the tests use it, 0 stops the open, 1 saves
        // first through the chooser, and 2 goes on without saving.
        int askToSaveChanges() override                         { ++questions; return answer; }
        // Records the name asked about and returns replaceAnswer, so a test can check whether the
        // question came up at all (an empty replaceAsked means it did not).
        bool confirmReplacePreset (const juce::String& name) override { replaceAsked = name; return replaceAnswer; }

        // Returns chosen as the user's pick. An empty File acts as a cancelled chooser.
        // offeredStart keeps the suggested file so the default name can be checked.
        juce::File chooseProjectSaveFile (const juce::File& startFile) override
        {
            offeredStart = startFile;
            ++choosersShown;
            return chosen;
        }

        // Errors are counted rather than shown. Tests compare the count before and after a call
        // and look for the file name in lastMessage.
        void reportDocumentError (const juce::String& title, const juce::String& message) override
        {
            ++errors;
            lastTitle = title;
            lastMessage = message;
        }

        using OstrelleAppComponent::requestRender;

        // Every request is counted, but it is passed on only while renders is true. The using
        // declaration above keeps the base's other requestRender overloads visible, which this
        // override would otherwise hide.
        void requestRender (bool showOverlay, const SxRect* area) override
        {
            ++renderRequests;

            if (renders)
                OstrelleAppComponent::requestRender (showOverlay, area);
        }

        // Gives the class name of the effect layer, or an empty string when there is none. Tests
        // compare these names across saves and opens.
        juce::String styleName() const
        {
            auto* effect = getLayerManager()->getEffectLayer();
            return effect != nullptr ? getLayerClassName (*effect) : juce::String();
        }

        // Flattens the effect layer's settings into string pairs so whole setting sets can be
        // compared with ==. The result is empty when there is no effect layer.
        juce::StringPairArray styleSettings() const
        {
            SxPropertySet set;

            if (auto* effect = getLayerManager()->getEffectLayer())
                effect->saveSettings (set, false);

            return set.getAllProperties();
        }

        /** Picks a style and gives it random settings, as an edit of the user's would. */
        void edit (int styleIndex, juce::int64 seed)
        {
            // Seeds the random source before randomize, so the values drawn depend on the seed
            // passed in. Afterwards the document counts as changed: the first test reads
            // freshProject as false right after an edit.
            selectEffect (styleIndex, false);
            seedRandomFloat (seed);
            getLayerManager()->getEffectLayer()->randomize();
            saveUndoState();
            saveUndoState();
        }

        // answer starts at 2, so an open that asks about unsaved changes goes on without saving
        // unless a test changes it.
        int answer = 2, questions = 0, choosersShown = 0, errors = 0, renderRequests = 0;
        bool replaceAnswer = true;
        bool renders = false;       // previews are rendered by the saves themselves; none else is needed
        juce::String replaceAsked, lastTitle, lastMessage;
        juce::File chosen, offeredStart;
    };

    struct ProjectTest  : ::testing::Test
    {
        // The component is initialised before its UI is built, then sized to the window. The
        // photograph is 96 by 64 at 300 dpi, the size and resolution the first test expects back
        // after a project round trip.
        ProjectTest()
        {
            component.initialise();
            component.buildUI();
            window.addAndMakeVisible (component);
            component.setBounds (window.getLocalBounds());

            photo = writePhotograph (folder().getChildFile ("photo.jpg"), 96, 64, 1, 300);
            EXPECT_TRUE (component.getDocuments().open (photo, false)) << component.getDocuments().getLastError();
            settle();
        }

        ~ProjectTest() override
        {
            // Waits for any render to finish before the component leaves the window and is
            // destroyed.
            settle();
            window.removeChildComponent (&component);
        }

        void settle()
        {
            // Pumps the message loop until no render is running. EXPECT rather than ASSERT lets a
            // timeout fail the test without leaving the constructor or destructor early.
            EXPECT_TRUE (pumpMessagesUntil ([&] { return ! component.isRenderRunning(); }));
        }

        juce::File folder() const               { return home.temp.getFolder(); }
        // The user settings store, where ImagePath, freshProject, NeedsToLoadImagePath and
        // startupLayerSettings are read back by the tests.
        juce::PropertiesFile& user()            { return *component.getUserSettings(); }

        /** The document as a test compares it. */
        struct Snapshot
        {
            // Images are compared by address, so two snapshots are equal only if no new image
            // objects were put in place. That is how the refused-container case proves nothing was
            // reloaded.
            SxImageRgbaBytes* working = nullptr;
            SxImageRgbaBytes* fullSize = nullptr;
            juce::String style, imagePath, title;
            juce::StringPairArray settings;
            float dpiX = 0, dpiY = 0;
            int undoLast = 0;

            bool operator== (const Snapshot& o) const
            {
                return working == o.working && fullSize == o.fullSize && style == o.style && imagePath == o.imagePath
                    && settings == o.settings && dpiX == o.dpiX && dpiY == o.dpiY && undoLast == o.undoLast
                    && title == o.title;
            }
        };

        Snapshot snapshot()
        {
            // Brace initialisation follows Snapshot's field order: working, full size, style,
            // image path, title, settings, both resolutions, then the last undo entry.
            return { component.getWorkingImage(), component.getFullSizeImage(), component.styleName(),
                     user().getValue ("ImagePath"), window.getName(), component.styleSettings(),
                     component.getDocumentResolutionX(), component.getDocumentResolutionY(),
                     component.getUndoHistory().getLast() };
        }

        // The declaration order fixes the lifetimes. home is built first and destroyed last, so
        // the temporary folders and settings outlive the component. The component is destroyed
        // before the window it sits in.
        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        ProjectComponent component;
        juce::File photo;
    };

    juce::MemoryBlock readBlock (const juce::File& file)
    {
        juce::MemoryBlock block;
        // If the file cannot be read, the block stays empty.
        file.loadFileAsData (block);
        return block;
    }

    juce::uint32 intAt (const juce::MemoryBlock& block, size_t offset)
    {
        // Reads four bytes as an unsigned little-endian integer. There is no bounds check, so
        // callers must make sure offset + 4 does not pass the block's size.
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    /** The stack keys of a project holding one style with these settings. */
    SxPropertySet stackSet (const juce::String& className, const SxPropertySet& settings)
    {
        // A single layer numbered 1 and selected. Its class and settings use keys suffixed with 1,
        // and the settings are nested as an XML value under EffectDictionary1, the key the tests
        // restore from.
        SxPropertySet set;
        set.setIntValue ("LayerCount", 1);
        set.setIntValue ("SelectedLayer", 1);
        set.setStringValue ("ClassName1", className);
        settings.saveAsXmlValue (set, "EffectDictionary1");
        return set;
    }

    SxRetained<SxImageRgbaBytes> picture (int w, int h)
    {
        auto image = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (w, h));

        // Each pixel gets the fields 255, x*5, y*7 and 90, cast to uint8 so large products wrap.
        // For example, y = 39 gives 273, which is stored as 17. Rows and columns differ, so
        // equals() catches shifted or swapped lines.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->getLinePointer (y)[x] = { 255, (uint8_t) (x * 5), (uint8_t) (y * 7), 90 };

        return image;
    }

    long peakResidentKilobytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        // ru_maxrss is the process's peak resident size so far, reported in kilobytes on Linux.
        // Only differences between two readings are used.
        return usage.ru_maxrss;
    }
}

//==============================================================================
TEST_F (ProjectTest, ASavedProjectReopensWithTheSameStyleSettingsSizeAndResolution)
{
    // Style 1 with seed 41 makes the document unsaved, which the freshProject check confirms
    // before the save.
    component.edit (1, 41);
    settle();
    const auto savedStyle = component.styleName();
    const auto savedSettings = component.styleSettings();
    ASSERT_FALSE (user().getBoolValue ("freshProject", true));

    // A chosen name without an extension gets the project's.
    component.chosen = folder().getChildFile ("trip");
    // The chooser suggests project.vzp. The bare name "trip" comes back with .vzp appended, and
    // saving marks the document fresh again.
    ASSERT_TRUE (component.saveProjectWithChooser (false)) << component.lastMessage;
    EXPECT_EQ (component.offeredStart.getFileName(), "project.vzp");
    const auto project = folder().getChildFile ("trip.vzp");
    ASSERT_TRUE (project.existsAsFile());
    EXPECT_TRUE (user().getBoolValue ("freshProject", false));

    // Header layout: the tag is at 0 and the preview offset at 4. The length at 8 must equal size
    // minus offset, so the preview runs to the end of the file. offset + 1 is checked against the
    // size before the two bytes there are indexed.
    const auto bytes = readBlock (project);
    EXPECT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 4), "VER3");
    const auto offset = intAt (bytes, 4);
    ASSERT_LT ((size_t) offset + 1, bytes.getSize());
    EXPECT_EQ ((juce::uint8) bytes[offset], 0xff);
    EXPECT_EQ ((juce::uint8) bytes[offset + 1], 0xd8);
    EXPECT_EQ (intAt (bytes, 8), bytes.getSize() - offset);
    // The embedded preview is 400 by 400 even though the working image comes from 240 by 240
    // preview bounds.
    const auto preview = PresetFile::loadEmbeddedPreview (project);
    EXPECT_EQ (preview.getWidth(), 400);
    EXPECT_EQ (preview.getHeight(), 400);

    // Edit on, then reopen the project without saving the edits.
    component.edit (2, 99);
    settle();
    ASSERT_NE (component.styleName(), savedStyle);
    // With answer 2 the single question asked discards the style-2 edits, so the open restores
    // what trip.vzp holds.
    component.answer = 2;
    ASSERT_TRUE (component.getProjects().open (project)) << component.lastMessage;
    EXPECT_EQ (component.questions, 1);
    settle();

    EXPECT_EQ (component.styleName(), savedStyle);
    EXPECT_EQ (component.styleSettings(), savedSettings);
    // The full-size image keeps the photograph's 96 by 64 and its 300 dpi. The undo history starts
    // over at 0, and the window is titled with the project's file name.
    EXPECT_EQ (component.getFullSizeImage()->width, 96);
    EXPECT_EQ (component.getFullSizeImage()->height, 64);
    EXPECT_EQ (component.getWorkingImage()->width, 241);      // the test's preview bounds
    EXPECT_FLOAT_EQ (component.getDocumentResolutionX(), 300.0f);
    EXPECT_FLOAT_EQ (component.getDocumentResolutionY(), 300.0f);
    EXPECT_EQ (user().getValue ("ImagePath"), project.getFullPathName());
    EXPECT_TRUE (user().getBoolValue ("freshProject", false));
    EXPECT_EQ (component.getUndoHistory().getLast(), 0);
    EXPECT_EQ (window.getName(), "trip.vzp");
    EXPECT_EQ (component.errors, 0);

    // The panel shows the project's style.
    ASSERT_NE (component.getEffectTitleLabel(), nullptr);
    EXPECT_EQ (component.getEffectTitleLabel()->getText(), component.getLayerManager()->getEffectLayer()->getEffectName());

    // Saving again goes over the open project without a chooser.
    component.edit (0, 7);
    settle();
    // The open project is now the target, so this save writes straight over trip.vzp.
    // choosersShown stays at 1, and reading the file back shows the style-0 class.
    ASSERT_TRUE (component.saveProjectWithChooser (false));
    EXPECT_EQ (component.choosersShown, 1);
    SxProjectFiles::Project reread;
    juce::String reason;
    ASSERT_TRUE (SxProjectFiles::readProject (project, reread, reason)) << reason;
    EXPECT_EQ (reread.settings.getValue ("ClassName1", {}), component.styleName());
}

TEST_F (ProjectTest, OlderProjectFormsOpenAndOnesWithoutAPhotographAreRefused)
{
    // One setting, a 50 by 40 picture and the class of style 1 are shared by the older forms built
    // below.
    SxPropertySet settings;
    settings.setFloatValue ("strength", 0.3f);
    auto image = picture (50, 40);
    auto& styles = OstrelleAppComponent::getEffectStyles();
    const auto antique = getLayerClassName (*styles[1]);

    // "VER2": the tag and the set, the photograph and resolution in the set.
    {
        auto set = stackSet (antique, settings);
        // In this form the photograph and both resolutions travel as keys in the set itself
        // (ORIG_IMAGE, doc_WidthDPI, doc_HeightDPI), right after the tag.
        ASSERT_TRUE (image->saveToPropertySet (set, "ORIG_IMAGE", false));
        set.setValue ("doc_WidthDPI", 240.0);
        set.setValue ("doc_HeightDPI", 180.0);

        juce::MemoryOutputStream out;
        out.writeInt ((int) PresetFile::ver2Tag);
        set.writeToStream (out);
        const auto file = folder().getChildFile ("old.vzp");
        file.replaceWithData (out.getData(), out.getDataSize());

        ASSERT_TRUE (component.getProjects().open (file)) << component.lastMessage;
        settle();
        EXPECT_EQ (component.styleName(), antique);
        EXPECT_EQ (component.getFullSizeImage()->width, 50);
        EXPECT_TRUE (component.getFullSizeImage()->equals (*image));
        EXPECT_FLOAT_EQ (component.getDocumentResolutionX(), 240.0f);
        EXPECT_FLOAT_EQ (component.getDocumentResolutionY(), 180.0f);
        // The strength is compared within 1e-6 because it goes through a float and back through
        // text.
        EXPECT_NEAR (component.styleSettings()["strength"].getFloatValue(), 0.3f, 1e-6f);
    }

    // The XML project: 4 bytes, the set's XML ending in a NUL, then the photograph's
    // stream form; the resolution stays as it was.
    {
        settings.setFloatValue ("strength", 0.7f);
        const auto set = stackSet (getLayerClassName (*styles[2]), settings);
        juce::MemoryOutputStream out;
        out.write ("PRJ1", 4);
        // The XML text is written without a terminator, so the zero byte after it is what
        // separates the set from the image stream.
        const auto text = SxPropertySet::storedXmlText (*set.createXml());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        auto other = picture (30, 20);
        ASSERT_TRUE (other->writeToStream (out));
        const auto file = folder().getChildFile ("older.vxp");
        file.replaceWithData (out.getData(), out.getDataSize());

        ASSERT_TRUE (component.getProjects().open (file)) << component.lastMessage;
        settle();
        // Style 2's class, the 30-wide image and strength 0.7 come from this file. The resolution
        // of 240 is left over from the VER2 open above.
        EXPECT_EQ (component.styleName(), getLayerClassName (*styles[2]));
        EXPECT_EQ (component.getFullSizeImage()->width, 30);
        EXPECT_FLOAT_EQ (component.getDocumentResolutionX(), 240.0f);
        EXPECT_NEAR (component.styleSettings()["strength"].getFloatValue(), 0.7f, 1e-6f);
    }

    // A container without the photograph is refused by name; nothing changes.
    {
        const auto before = snapshot();
        juce::MemoryOutputStream out;
        // A container written with nullptr as its third argument carries only the stack set.
        // Opening it must report an error naming the file and leave the whole snapshot, image
        // addresses included, unchanged.
        ASSERT_TRUE (PresetFileWriter::writeContainer (out, stackSet (antique, settings), nullptr));
        const auto file = folder().getChildFile ("bare.vzp");
        file.replaceWithData (out.getData(), out.getDataSize());

        EXPECT_FALSE (component.getProjects().open (file));
        EXPECT_TRUE (component.lastMessage.contains ("bare.vzp")) << component.lastMessage;
        EXPECT_TRUE (snapshot() == before);
    }
}

TEST_F (ProjectTest, TwoHundredCorruptedProjectsLeaveTheOpenDocumentAlone)
{
    // A small project of each form, then every damage: cuts at every 10th byte, the
    // counts and lengths set to 0, -1 and 2^31 - 1.
    component.edit (1, 5);
    settle();
    // good.vzp is the intact VER3 source that every damaged case below is cut or patched from.
    component.chosen = folder().getChildFile ("good.vzp");
    ASSERT_TRUE (component.saveProjectWithChooser (false));
    const auto ver3 = readBlock (component.chosen);

    juce::MemoryBlock xmlForm;
    {
        SxPropertySet settings;
        settings.setFloatValue ("strength", 0.4f);
        juce::MemoryOutputStream out;
        out.write ("PRJ1", 4);
        const auto faded = getLayerClassName (*OstrelleAppComponent::getEffectStyles()[2]);
        const auto text = SxPropertySet::storedXmlText (*stackSet (faded, settings).createXml());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        picture (24, 16)->writeToStream (out);
        // The same set in the XML form, with a 24 by 16 image stream after the terminator, as the
        // source for the XML cases.
        xmlForm = out.getMemoryBlock();
    }

    struct Case { juce::String name; juce::MemoryBlock bytes; };
    std::vector<Case> cases;
    // The preview offset marks where the set ends, so cuts are made only inside the header and the
    // set.
    const auto setEnd = (size_t) intAt (ver3, 4);

    // Cuts step by 10 bytes. The caps of 160, and 185 for the running total, bound how many cut
    // cases each form adds.
    for (size_t cut = 0; cut < setEnd && cases.size() < 160; cut += 10)
        cases.push_back ({ "VER3 cut at " + juce::String ((int) cut), juce::MemoryBlock (ver3.getData(), cut) });

    for (size_t cut = 0; cut < xmlForm.getSize() && cases.size() < 185; cut += 10)
        cases.push_back ({ "XML cut at " + juce::String ((int) cut), juce::MemoryBlock (xmlForm.getData(), cut) });

    // Searches for the first zero byte after the four-byte tag, which is the XML terminator, and
    // adds 1. For example, a terminator at byte 504 gives imageStart 505, and the field patched
    // below then covers bytes 509 to 512.
    const auto imageStart = (size_t) (std::find (static_cast<const char*> (xmlForm.getData()) + 4,
                                                 static_cast<const char*> (xmlForm.getData()) + xmlForm.getSize(), 0)
                                      - static_cast<const char*> (xmlForm.getData())) + 1;

    // -1 cast to uint32 becomes all ones. Each value is written little-endian over four bytes of a
    // fresh copy, so every case holds exactly one forged field.
    for (juce::int64 value : { (juce::int64) 0, (juce::int64) -1, (juce::int64) 0x7fffffff })
    {
        const struct { const char* field; const juce::MemoryBlock* source; size_t offset; } fields[] = {
            { "VER3 preview offset", &ver3, 4 }, { "VER3 preview length", &ver3, 8 },
            { "VER3 pair count", &ver3, 12 }, { "XML image length", &xmlForm, imageStart + 4 },
        };

        for (auto& f : fields)
        {
            juce::MemoryBlock bytes (*f.source);
            const auto v = (juce::uint32) value;
            bytes[f.offset] = (char) (v & 0xff);
            bytes[f.offset + 1] = (char) ((v >> 8) & 0xff);
            bytes[f.offset + 2] = (char) ((v >> 16) & 0xff);
            bytes[f.offset + 3] = (char) ((v >> 24) & 0xff);
            cases.push_back ({ juce::String (f.field) + " = " + juce::String (value), bytes });
        }

        // "VER2" with the same count.
        juce::MemoryBlock ver2;
        const auto tag = (juce::uint32) PresetFile::ver2Tag;
        ver2.append (&tag, 4);
        // Copies the VER3 bytes from offset 12 up to the end of the set behind a VER2 tag. The
        // pair count therefore lands at offset 4, where copyFrom then overwrites it.
        ver2.append (static_cast<const char*> (ver3.getData()) + 12, setEnd - 12);
        const auto v = (juce::uint32) value;
        ver2.copyFrom (&v, 4, 4);
        cases.push_back ({ "VER2 pair count = " + juce::String (value), ver2 });
    }

    // The set's strings cut off mid-way by a NUL-less tail, and a set of only garbage.
    for (int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 })
    {
        // Starting at byte 16, just past the header and pair count, any zero byte that falls on
        // the stride of n*7 (7 to 105) becomes 'x'. Neighbouring strings then run into each other.
        juce::MemoryBlock bytes (ver3.getData(), setEnd);
        for (size_t i = 16; i < bytes.getSize(); i += (size_t) (n * 7))
            if (bytes[i] == 0)
                bytes[i] = 'x';
        cases.push_back ({ "VER3 with NULs overwritten, step " + juce::String (n * 7), bytes });
    }

    // At most 185 cut cases, plus 15 patched fields and 15 overwrite steps, must add up to at
    // least 200.
    ASSERT_GE (cases.size(), 200u);

    // Re-open the intact project: that is the document each bad file must leave alone.
    component.answer = 2;
    // Reopening the intact project, with answer 2 so nothing is saved, gives the state that every
    // case is measured against.
    ASSERT_TRUE (component.getProjects().open (component.chosen));
    settle();
    const auto intact = snapshot();
    const int intactWidth = component.getFullSizeImage()->width;
    const auto file = folder().getChildFile ("bad.vzp");
    const auto peakBefore = peakResidentKilobytes();
    int refused = 0;

    for (auto& c : cases)
    {
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        const int errorsBefore = component.errors;

        // A file may open only if it gives exactly the intact document. The good project is then
        // reopened so the next case starts from the same state.
        if (component.getProjects().open (file))
        {
            // Only damage that readers never look at may open, and then to the very
            // document the intact file gives (the locator and what follows the set).
            EXPECT_EQ (component.styleName(), intact.style) << c.name;
            EXPECT_EQ (component.styleSettings(), intact.settings) << c.name;
            EXPECT_EQ (component.getFullSizeImage()->width, intactWidth) << c.name;
            ASSERT_TRUE (component.getProjects().open (component.chosen));
        }
        else
        {
            // A refusal must report exactly one error, and the error must name bad.vzp.
            ++refused;
            EXPECT_EQ (component.errors, errorsBefore + 1) << c.name;
            EXPECT_TRUE (component.lastMessage.contains ("bad.vzp")) << c.name;
        }

        // Refused or not, the document is the intact project's.
        const auto now = snapshot();
        // These fields leave out image addresses and the undo entry, since a successful open puts
        // new images in place even when the document is the same.
        EXPECT_EQ (now.style, intact.style) << c.name;
        EXPECT_EQ (now.settings, intact.settings) << c.name;
        EXPECT_EQ (now.imagePath, intact.imagePath) << c.name;
        EXPECT_EQ (now.dpiX, intact.dpiX) << c.name;
        EXPECT_EQ (now.title, intact.title) << c.name;
    }

    // Most cases must be refused, more than 150 of them.
    EXPECT_GT (refused, 150);

    // No forged count or length made anything large.
    EXPECT_LT (peakResidentKilobytes() - peakBefore, 256L * 1024L);
}

TEST_F (ProjectTest, UnsavedChangesAreSavedBeforeAnotherProjectOpensOrTheOpenStops)
{
    // A project to open later.
    component.edit (2, 3);
    settle();
    component.chosen = folder().getChildFile ("other.vzp");
    // other.vzp holds style 2. This save accounts for the first chooser, and later counts build on
    // it.
    ASSERT_TRUE (component.saveProjectWithChooser (false));
    const auto other = component.chosen;
    const auto otherStyle = component.styleName();

    // A photograph with edits.
    ASSERT_TRUE (component.getDocuments().open (photo, false));
    settle();
    component.edit (1, 11);
    settle();
    const auto editedStyle = component.styleName();
    const auto editedSettings = component.styleSettings();
    ASSERT_NE (editedStyle, otherStyle);

    // Cancel: nothing happens.
    component.answer = 0;
    // Answer 0 stops the open before any chooser is shown.
    EXPECT_FALSE (component.getProjects().open (other));
    EXPECT_EQ (component.styleName(), editedStyle);
    EXPECT_EQ (component.choosersShown, 1);

    // Yes, then the chooser is cancelled: the edits stay unsaved and nothing opens.
    component.answer = 1;
    component.chosen = juce::File();
    // An empty chosen file acts as a cancelled chooser. The open fails, the document stays
    // unsaved, and NeedsToLoadImagePath is present but empty; the default "unset" would show if
    // the key were absent.
    EXPECT_FALSE (component.getProjects().open (other));
    EXPECT_EQ (component.choosersShown, 2);
    EXPECT_EQ (component.styleName(), editedStyle);
    EXPECT_FALSE (user().getBoolValue ("freshProject", true));
    EXPECT_EQ (user().getValue ("NeedsToLoadImagePath", "unset"), "");

    // Yes with a name: the edits are written first, then the project opens.
    component.chosen = folder().getChildFile ("edits.vzp");
    // The edits are saved to edits.vzp before other.vzp opens. Reading that file back shows the
    // edited class and strength.
    EXPECT_TRUE (component.getProjects().open (other));
    settle();
    EXPECT_EQ (component.styleName(), otherStyle);
    EXPECT_EQ (user().getValue ("ImagePath"), other.getFullPathName());
    EXPECT_EQ (user().getValue ("NeedsToLoadImagePath", "unset"), "");

    SxProjectFiles::Project saved;
    juce::String reason;
    ASSERT_TRUE (SxProjectFiles::readProject (component.chosen, saved, reason)) << reason;
    EXPECT_EQ (saved.settings.getValue ("ClassName1", {}), editedStyle);
    SxPropertySet savedSettings;
    ASSERT_TRUE (savedSettings.restoreFromXmlValue (saved.settings, "EffectDictionary1"));
    EXPECT_EQ (savedSettings.getValue ("strength", {}), editedSettings["strength"]);

    // Dropping a project opens it as a project.
    component.answer = 2;
    // A dropped project goes through the project open. With answer 2 nothing is saved, and
    // edits.vzp's style-1 edits come back.
    component.filesDropped ({ component.chosen.getFullPathName() }, 5, 5);
    settle();
    EXPECT_EQ (component.styleName(), editedStyle);
    EXPECT_EQ (user().getValue ("ImagePath"), component.chosen.getFullPathName());

    // A second start hands a project over (its path quoted, as a command line has it).
    handleAnotherInstance (nullptr, other.getFullPathName().quoted());
    settle();
    EXPECT_EQ (component.styleName(), otherStyle);
    EXPECT_EQ (user().getValue ("ImagePath"), other.getFullPathName());
}

//==============================================================================
TEST_F (ProjectTest, SavingAPresetWritesTheContainerAndTheBrowserListsIt)
{
    auto* browser = component.getPresetManager();
    ASSERT_NE (browser, nullptr);
    const auto presetFolder = component.getPresets().getSaveFolder();
    // Presets are saved under the temporary application folder, never outside it.
    ASSERT_TRUE (presetFolder.isAChildOf (home.appFolder())) << presetFolder.getFullPathName();

    // The add-preset button opens the naming dialog; OK hands the name over.
    ASSERT_NE (browser->getAddPresetButton(), nullptr);
    // The click opens the naming dialog asynchronously, so the loop is pumped until it exists.
    browser->getAddPresetButton()->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return component.getPresets().getNamingDialog() != nullptr; }));
    auto* dialog = component.getPresets().getNamingDialog();
    EXPECT_EQ (dialog->getComponentID(), "PresetSaveDialog");

    // A stray Warm.jpg beside the preset must be removed by the save.
    presetFolder.getChildFile ("Warm.jpg").replaceWithText ("sidecar");
    dialog->getEditor()->setText ("Warm");
    // Waits for the dialog's animation to end before pressing OK.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! dialog->getAnimator().isAnimating (dialog); }));
    dialog->buttonClicked (dialog->getOkButton());
    const auto warm = presetFolder.getChildFile ("Warm.pre");
    // Waits for both the file to appear and the dialog to close.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return warm.existsAsFile() && component.getPresets().getNamingDialog() == nullptr; }));

    const auto bytes = readBlock (warm);
    EXPECT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 4), "VER3");
    const auto offset = intAt (bytes, 4);
    EXPECT_EQ ((juce::uint8) bytes[offset], 0xff);
    EXPECT_EQ ((juce::uint8) bytes[offset + 1], 0xd8);
    EXPECT_EQ (intAt (bytes, 8), bytes.getSize() - offset);
    EXPECT_EQ (PresetFile::loadEmbeddedPreview (warm).getWidth(), 400);
    EXPECT_FALSE (presetFolder.getChildFile ("Warm.jpg").exists());

    // Pairs counted by their NULs: two per pair after the count.
    int nuls = 0;
    for (size_t i = 16; i < offset; ++i)
        nuls += bytes[i] == 0 ? 1 : 0;
    EXPECT_EQ ((int) intAt (bytes, 12) * 2, nuls);

    // The browser lists it with its picture after the rebuild.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return browser->getPresetList()->getPresetFiles().contains (warm); }));

    // The preset applies to the style it was saved from.
    const auto saved = component.styleSettings();
    component.edit (0, 77);
    settle();
    ASSERT_NE (component.styleSettings(), saved);
    // Choosing the preset restores the settings it was saved from, undoing the style-0 edit.
    component.presetChosen (warm);
    settle();
    EXPECT_EQ (component.styleSettings(), saved);
}

TEST_F (ProjectTest, ReplacePresetAsksAndCancelChangesNothingOnDisk)
{
    const auto presetFolder = component.getPresets().getSaveFolder();
    presetFolder.createDirectory();
    // An existing layer preset with the same base name is what makes the save ask about replacing.
    const auto prel = presetFolder.getChildFile ("Warm.prel");
    ASSERT_TRUE (prel.replaceWithText ("a layer preset"));

    // The dialog exists as soon as this call returns. After each namingDialogFinished call, the
    // test deletes the dialog itself.
    component.showSavePresetDialog();
    auto* dialog = component.getPresets().getNamingDialog();
    ASSERT_NE (dialog, nullptr);

    // Cancel: the files stay; the dialog comes back after 400 ms.
    component.replaceAnswer = false;
    component.namingDialogFinished ("Warm", dialog);
    EXPECT_EQ (component.replaceAsked, "Warm");
    delete dialog;
    EXPECT_EQ (prel.loadFileAsString(), "a layer preset");
    EXPECT_FALSE (presetFolder.getChildFile ("Warm.pre").exists());
    // The framework's timer thread may count time spent before the start against the
    // first tick, so the delay asked for is checked, not the wall time until it fired.
    EXPECT_EQ (component.getTimerInterval (GenericAppComponent::savePresetDialogTimer),
               (int) GenericAppComponent::namingDialogDelayMs);
    // After the cancelled replace, the timer brings the naming dialog back.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return component.getPresets().getNamingDialog() != nullptr; }));

    // OK: the layer preset goes, the effect preset comes.
    dialog = component.getPresets().getNamingDialog();
    component.replaceAnswer = true;
    // Confirming removes Warm.prel and writes Warm.pre.
    component.namingDialogFinished ("Warm", dialog);
    delete dialog;
    EXPECT_FALSE (prel.exists());
    EXPECT_TRUE (presetFolder.getChildFile ("Warm.pre").existsAsFile());

    // Names that could leave the folder are refused before anything is asked.
    const auto root = home.temp.getFolder();
    // Lists every file anywhere under the temporary root whose name contains ".pre" (which also
    // matches .prel) or "evil". Comparing the lists before and after catches anything written
    // outside the preset folder.
    const auto presetsUnder = [&root]
    {
        juce::StringArray found;
        for (const auto& e : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
            if (e.getFile().getFileName().containsIgnoreCase (".pre") || e.getFile().getFileName().containsIgnoreCase ("evil"))
                found.add (e.getFile().getFullPathName());
        return found;
    };
    const auto before = presetsUnder();

    // Each name, whether it holds a separator, is "..", or starts with a dot, reports one error
    // without asking about replacing. Calling savePreset directly refuses it too.
    for (auto name : { "../evil", "a/b", "..", ".hidden" })
    {
        component.showSavePresetDialog();
        dialog = component.getPresets().getNamingDialog();
        ASSERT_NE (dialog, nullptr);
        component.replaceAsked = {};
        const int errors = component.errors;
        component.namingDialogFinished (name, dialog);
        delete dialog;
        EXPECT_EQ (component.errors, errors + 1) << name;
        EXPECT_TRUE (component.replaceAsked.isEmpty()) << name;
        EXPECT_FALSE (component.savePreset (name, 0)) << name;
    }

    // An empty name does nothing at all.
    component.showSavePresetDialog();
    dialog = component.getPresets().getNamingDialog();
    const int errors = component.errors;
    // An empty name reports no error and writes nothing.
    component.namingDialogFinished ("", dialog);
    delete dialog;
    EXPECT_EQ (component.errors, errors);

    // The predicate is never true, so this only lets queued messages and timers run before the
    // final listing.
    pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (presetsUnder(), before);
}

TEST (Projects, ClearAppDataDeletesOnlyTheApplicationsOwnVisibleFiles)
{
    struct NamedComponent  : OstrelleAppComponent
    {
        // Each instance overrides the application name, so clearAppData can be tried with names
        // that point outside the application's folder.
        explicit NamedComponent (juce::String n) : name (std::move (n)) { registerAsInstance(); }
        juce::String getApplicationName() const override    { return name; }
        juce::String name;
    };

    TemporaryHome home;
    // keep.txt stands for another application's data in the shared config folder and must survive
    // every call.
    const auto config = home.config();
    const auto sentinel = config.getChildFile ("keep.txt");
    ASSERT_TRUE (sentinel.create().wasOk());
    ASSERT_TRUE (sentinel.replaceWithText ("another application's"));
    const auto app = home.appFolder();
    ASSERT_TRUE (app.getChildFile ("EffectPresets/Style/a.pre").create().wasOk());
    ASSERT_TRUE (app.getChildFile ("Ostrelle.plist").replaceWithText ("<plist/>"));
    ASSERT_TRUE (app.getChildFile (".hidden").replaceWithText ("kept"));

    // Empty, parent-relative and blank names are all refused, and neither the sentinel nor the
    // plist is touched.
    for (auto name : { "", "..", "../Other", " " })
    {
        NamedComponent other (name);
        EXPECT_FALSE (other.clearAppData()) << name;
        EXPECT_TRUE (sentinel.existsAsFile()) << name;
        EXPECT_TRUE (app.getChildFile ("Ostrelle.plist").existsAsFile()) << name;
    }

    // The real name removes the preset tree and the plist but keeps the dot file and the other
    // application's file.
    NamedComponent own ("Ostrelle");
    ASSERT_TRUE (own.clearAppData());
    EXPECT_FALSE (app.getChildFile ("EffectPresets").exists());
    EXPECT_FALSE (app.getChildFile ("Ostrelle.plist").exists());
    EXPECT_TRUE (app.getChildFile (".hidden").existsAsFile());
    EXPECT_TRUE (sentinel.existsAsFile());
}

//==============================================================================
TEST_F (ProjectTest, StartUpSettingsAndTheFactoryPresetsRebuild)
{
    // The active style's settings become the stored start-up settings.
    component.edit (1, 21);
    settle();
    // Saving stores the active style's settings as XML under startupLayerSettings and starts the
    // default-settings timer. The timer is stopped so it cannot fire later in the test.
    component.saveStartupLayerSettings();
    auto xml = SxPropertySet::parseStoredXml (user().getValue ("startupLayerSettings"));
    ASSERT_NE (xml, nullptr);
    SxPropertySet stored;
    stored.restoreFromXml (*xml);
    EXPECT_EQ (stored.getAllProperties(), component.styleSettings());
    EXPECT_TRUE (component.isTimerRunning (GenericAppComponent::defaultSettingsTimer));
    component.stopTimer (GenericAppComponent::defaultSettingsTimer);

    // A style folder emptied by the user is filled again, and the browser lists it.
    const auto presetFolder = component.getPresets().getSaveFolder();
    ASSERT_TRUE (presetFolder.isDirectory());
    // More than one factory file must be present, so the count after the rebuild means something.
    const int factory = presetFolder.getNumberOfChildFiles (juce::File::findFiles);
    ASSERT_GT (factory, 1);
    ASSERT_TRUE (presetFolder.deleteRecursively());
    component.getPresetManager()->getPresetList()->reload();
    EXPECT_TRUE (component.getPresetManager()->getPresetList()->getPresetFiles().isEmpty());

    // The rebuild recreates the same number of files and refills the list without reporting any
    // error.
    component.rebuildPresets();
    EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFiles), factory);
    EXPECT_FALSE (component.getPresetManager()->getPresetList()->getPresetFiles().isEmpty());
    EXPECT_EQ (component.errors, 0);
}

TEST (Projects, StartUpClearsTheDataOnlyWhenTheLastRunIsBelowTheClearingVersion)
{
    struct ClearingComponent  : OstrelleAppComponent
    {
        // Overrides the clearing version, so one start-up can be made to clear and another to
        // keep.
        explicit ClearingComponent (int v) : version (v) {}
        int getClearDataVersion() const override    { return version; }
        int version;
    };

    TemporaryHome home;
    const auto stale = home.appFolder().getChildFile ("EffectPresets/Old Style/old.pre");

    // stale is recreated before each pass, so each pass starts with it present. With -1 it
    // survives; with the other value the start-up removes it.
    for (auto version : { -1, 0x024F00 + 1 })
    {
        ASSERT_TRUE (stale.create().wasOk());
        ClearingComponent c (version);
        c.initialise();
        EXPECT_EQ (stale.existsAsFile(), version == -1) << version;
    }
}

//==============================================================================
TEST (ProjectTools, PresetSaveProjectSaveAndProjectOpenPrintWhatTheyWrote)
{
    TemporaryHome home;
    const auto folder = home.temp.getFolder();
    // The sxtool executable is expected next to the test executable.
    const auto sxtool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("sxtool");

    auto run = [&] (juce::StringArray args, juce::String& output)
    {
        args.insert (0, sxtool.getFullPathName());
        juce::ChildProcess child;

        // A start failure returns -1, which fails every exit-code check.
        if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;

        // Output is read before waiting. The wait is capped at 120000 ms.
        output = child.readAllProcessOutput();
        child.waitForProcessToFinish (120000);
        return (int) child.getExitCode();
    };

    // Gives the text after "key: " on the first line that starts with it. "<missing>" makes a
    // failed comparison show that the key was absent.
    auto value = [] (const juce::String& output, const juce::String& key)
    {
        for (auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith (key + ": "))
                return line.fromFirstOccurrenceOf (": ", false, false);

        return juce::String ("<missing>");
    };

    // A preset: the printed layout is the file's.
    const auto presets = folder.getChildFile ("presets");
    juce::String out;
    // The printed path, tag, offset, length and pair count must match the file's own header, and
    // the strength must read back as 0.25.
    ASSERT_EQ (run ({ "preset-save", "Antique", "Warm", presets.getFullPathName(), "--settings", "strength=0.25" }, out), 0) << out;
    const auto warm = presets.getChildFile ("Warm.pre");
    ASSERT_TRUE (warm.existsAsFile()) << out;
    EXPECT_EQ (value (out, "path"), warm.getFullPathName());
    EXPECT_EQ (value (out, "tag"), "VER3");
    const auto bytes = readBlock (warm);
    EXPECT_EQ (value (out, "offset"), juce::String (intAt (bytes, 4)));
    EXPECT_EQ (value (out, "length"), juce::String ((juce::int64) bytes.getSize() - intAt (bytes, 4)));
    EXPECT_EQ (value (out, "pairs"), juce::String (intAt (bytes, 12)));
    EXPECT_FALSE (presets.getChildFile ("Warm.jpg").exists());
    EXPECT_NEAR (PresetFile::readFile (warm).settings.getDoubleValue ("strength", 0.0), 0.25, 1e-6);

    // Saving the same name as a layer preset replaces Warm.pre with Warm.prel.
    ASSERT_EQ (run ({ "preset-save", "Antique", "Warm", presets.getFullPathName(), "--kind", "prel" }, out), 0) << out;
    EXPECT_TRUE (presets.getChildFile ("Warm.prel").existsAsFile());
    EXPECT_FALSE (warm.exists());

    // Bad names, the empty one included, end with a nonzero exit and write no evil.pre.
    for (auto bad : { "../evil", "a/b", "..", "" })
    {
        EXPECT_NE (run ({ "preset-save", "Antique", bad, presets.getFullPathName() }, out), 0) << bad;
        EXPECT_FALSE (folder.getChildFile ("evil.pre").exists());
    }

    // A project saved and opened again: style, settings, size and resolution.
    const auto photo = writePhotograph (folder.getChildFile ("photo.jpg"), 120, 80, 1, 300);
    const auto project = folder.getChildFile ("trip.vzp");
    // The tool saves a project in the Faded style with seed 4. Opening it prints the form, style,
    // size, resolution and a nonzero settings count.
    ASSERT_EQ (run ({ "project-save", photo.getFullPathName(), project.getFullPathName(), "--style", "Faded", "--seed", "4" }, out), 0) << out;
    EXPECT_EQ (value (out, "tag"), "VER3");
    EXPECT_EQ (value (out, "style"), "Faded");

    ASSERT_EQ (run ({ "project-open", project.getFullPathName() }, out), 0) << out;
    EXPECT_EQ (value (out, "form"), "VER3");
    EXPECT_EQ (value (out, "style"), "Faded");
    EXPECT_EQ (value (out, "width"), "120");
    EXPECT_EQ (value (out, "height"), "80");
    EXPECT_EQ (value (out, "dpiX"), "300");
    EXPECT_EQ (value (out, "dpiY"), "300");
    EXPECT_NE (value (out, "settings"), "0");

    const auto cut = folder.getChildFile ("cut.vzp");
    const auto whole = readBlock (project);
    // Half the preview offset falls inside the settings, so the open must fail and name cut.vzp.
    cut.replaceWithData (whole.getData(), intAt (whole, 4) / 2);     // inside the settings
    EXPECT_NE (run ({ "project-open", cut.getFullPathName() }, out), 0);
    EXPECT_TRUE (out.contains ("cut.vzp")) << out;
}

// A saved preset and a saved project name the form of the style's settings they hold;
// each reads back into the same settings.
TEST_F (ProjectTest, SavedPresetsAndProjectsNameTheFormOfTheStyleSettings)
{
    component.edit (2, 55);
    settle();
    const auto saved = component.styleSettings();

    // The preset file carries styleSettingsVersionKey equal to styleSettingsVersion.
    ASSERT_TRUE (component.savePreset ("Formed", 0));
    const auto preset = PresetFile::readFile (component.getPresets().getSaveFolder().getChildFile ("Formed.pre"));
    EXPECT_EQ (preset.settings.getIntValue (styleSettingsVersionKey, 0), styleSettingsVersion);

    component.chosen = folder().getChildFile ("formed.vzp");
    ASSERT_TRUE (component.saveProjectWithChooser (false)) << component.lastMessage;
    SxProjectFiles::Project project;
    juce::String reason;
    ASSERT_TRUE (SxProjectFiles::readProject (component.chosen, project, reason)) << reason;
    SxPropertySet layerSet;
    // The project nests the same version key inside the layer's settings under EffectDictionary1.
    ASSERT_TRUE (layerSet.restoreFromXmlValue (project.settings, "EffectDictionary1"));
    EXPECT_EQ (layerSet.getIntValue (styleSettingsVersionKey, 0), styleSettingsVersion);

    component.edit (2, 56);
    settle();
    ASSERT_NE (component.styleSettings(), saved);
    // After a fresh style-2 edit, choosing Formed.pre brings the saved settings back.
    component.presetChosen (component.getPresets().getSaveFolder().getChildFile ("Formed.pre"));
    settle();
    EXPECT_EQ (component.styleSettings(), saved);
}
