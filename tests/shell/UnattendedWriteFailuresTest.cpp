#include "StartedWindow.h"
#include "document/DocumentTestSupport.h"

#include "core/storage/SxWriteErrors.h"
#include "shell/OstrelleAppComponent.h"
#include "document/SxSettingsStore.h"
#include "toolkit/base/SxAlerts.h"

#include <cstdlib>
#include <unistd.h>

// Writes nobody waits for (the settings, the unedited photograph kept for the crop) that
// fail are told in the window, once per file, however often they fail.

namespace
{
    /** Every write of this process into the folder finds the disk full while it lasts. */
    struct FullDisk
    {
        explicit FullDisk (const juce::File& folder)
        {
            ::setenv ("OSTRELLE_TEST_FULL_DISK", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~FullDisk()     { ::unsetenv ("OSTRELLE_TEST_FULL_DISK"); }
    };

    /** The messages of the write-failure alerts showing in the window now. */
    juce::StringArray writeFailureAlerts (juce::Component& root)
    {
        juce::StringArray messages;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (c.getName() == "writeFailedAlert")
            {
                juce::String text;

                for (auto* child : c.getChildren())
                    if (auto* paint = dynamic_cast<SxAlertPaintComponent*> (child))
                        text = paint->text;

                messages.add (text);
            }

            for (auto* child : c.getChildren())
                visit (*child);
        };

        visit (root);
        return messages;
    }

    /** Answers the alert with OK and waits until it has gone. */
    bool dismissWriteFailureAlert (juce::Component& root)
    {
        std::function<SxAlertComponent* (juce::Component&)> find = [&] (juce::Component& c) -> SxAlertComponent*
        {
            if (auto* alert = dynamic_cast<SxAlertComponent*> (&c); alert != nullptr && c.getName() == "writeFailedAlert")
                return alert;

            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;

            return nullptr;
        };

        auto* alert = find (root);

        if (alert == nullptr)
            return false;

        // OK is ignored while the alert still slides in.
        juce::Component::SafePointer<SxAlertComponent> safe (alert);
        pumpMessagesUntil ([&] { return safe == nullptr || safe->getY() == -25; }, 10000);

        if (safe != nullptr)
            safe->getDoneButton()->triggerClick();

        return pumpMessagesUntil ([&] { return find (root) == nullptr; }, 10000);
    }

    int countContaining (const juce::StringArray& messages, const juce::String& a, const juce::String& b)
    {
        int n = 0;

        for (auto& m : messages)
            n += m.contains (a) && m.contains (b) ? 1 : 0;

        return n;
    }
}

TEST (UnattendedWriteFailures, OnAFullDiskTheWindowShowsOneAlertForTheSettingsAndOneForTheUneditedPhotograph)
{
    TemporaryHome home;
    ASSERT_TRUE (home.appFolder().createDirectory());
    ASSERT_TRUE (home.settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                                      "  <VALUE name=\"lastVersionNumber\" val=\"1\"/>\n</PROPERTIES>\n"));
    const auto before = home.settingsFile().loadFileAsString();

    // Failures told by earlier tests of this process are forgotten, and any alert they
    // queued has been shown elsewhere before this window exists.
    pumpPendingMessages();
    SxWriteErrors::resetUnattendedFailuresForTests();

    const FullDisk full (home.appFolder());
    DesktopWindow window { 1024, 700 };
    StartedWindow<OstrelleAppComponent> app (window);
    auto* store = app->getSettingsStore();
    ASSERT_NE (store, nullptr);

    // The start-up's own save (the version number) fails, told once it is the window's;
    // more saves failing the same way add no alert.
    const auto settingsPath = home.settingsFile().getFullPathName();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! writeFailureAlerts (window).isEmpty(); }, 20000));

    for (int i = 0; i < 3; ++i)
    {
        app->setSettingBool ("useImageLocation", i % 2 == 0);
        EXPECT_FALSE (store->save());
        EXPECT_TRUE (store->getLastError().contains ("the disk is full")) << store->getLastError();
    }

    pumpPendingMessages();
    auto alerts = writeFailureAlerts (window);
    ASSERT_EQ (alerts.size(), 1) << alerts.joinIntoString ("\n");
    EXPECT_EQ (countContaining (alerts, settingsPath, "the disk is full"), 1) << alerts[0];
    EXPECT_EQ (home.settingsFile().loadFileAsString(), before);
    ASSERT_TRUE (dismissWriteFailureAlert (window));

    // The unedited photograph kept for the crop lands in the same folder: opening one
    // photograph tells that, opening another tells nothing more.
    const auto swapFile = home.appFolder().getChildFile ("origBeforeEdit.tmp").getFullPathName();

    for (auto* name : { "first.jpg", "second.jpg" })
    {
        const auto photo = document_test::writePhotograph (home.temp.getFolder().getChildFile (name), 96, 64);
        ASSERT_TRUE (app->getDocuments().open (photo, false));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! app->isRenderRunning(); }));
        pumpPendingMessages();
        alerts = writeFailureAlerts (window);

        if (juce::String (name) == "first.jpg")
        {
            ASSERT_EQ (alerts.size(), 1) << alerts.joinIntoString ("\n");
            EXPECT_EQ (countContaining (alerts, swapFile, "the disk is full"), 1) << alerts[0];
            ASSERT_TRUE (dismissWriteFailureAlert (window));
        }
        else
        {
            EXPECT_EQ (alerts.size(), 0) << alerts.joinIntoString ("\n");
        }
    }

    EXPECT_FALSE (juce::File (swapFile).exists());
    app.stop();
    SxWriteErrors::resetUnattendedFailuresForTests();
}

TEST (UnattendedWriteFailures, ASettingsLinkToNoFileIsKeptAndWrittenThroughOrToldOnce)
{
    UniqueTempFolder temp ("settingslinks");
    const auto& folder = temp.getFolder();
    SxWriteErrors::resetUnattendedFailuresForTests();
    juce::StringArray told;
    SxWriteErrors::setUnattendedFailureTeller ([&told] (const juce::String& m) { told.add (m); });

    // The copy the link names is not there yet: nothing is reset or kept aside, and the
    // first save makes it, private, the link kept.
    ASSERT_TRUE (folder.getChildFile ("dotfiles").createDirectory());
    const auto link = folder.getChildFile ("Ostrelle.plist");
    ASSERT_EQ (::symlink ("dotfiles/Ostrelle.plist", link.getFullPathName().toRawUTF8()), 0);
    {
        SxSettingsStore store (link);
        EXPECT_FALSE (store.wasReset());
        EXPECT_EQ (store.getKeptAsideFile(), juce::File());
        store.getUserSettings().setValue ("ImagePath", "/somewhere/photo.jpg");
        EXPECT_TRUE (store.save()) << store.getLastError();
    }
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (folder.getChildFile ("dotfiles/Ostrelle.plist").loadFileAsString().contains ("/somewhere/photo.jpg"));
    EXPECT_FALSE (folder.getChildFile ("Ostrelle.plist.bad").exists());

    // Its folder is gone too: no save can go through, the link stays, and the failure is
    // told once, naming the link.
    const auto lost = folder.getChildFile ("Lost.plist");
    ASSERT_EQ (::symlink ("gone/Lost.plist", lost.getFullPathName().toRawUTF8()), 0);
    {
        SxSettingsStore store (lost);
        EXPECT_FALSE (store.wasReset());

        for (int i = 0; i < 3; ++i)
        {
            store.getUserSettings().setValue ("k", i);
            EXPECT_FALSE (store.save());
        }

        EXPECT_TRUE (store.getLastError().contains (lost.getFullPathName())) << store.getLastError();
    }
    EXPECT_TRUE (lost.isSymbolicLink());
    EXPECT_FALSE (folder.getChildFile ("gone").exists());
    EXPECT_FALSE (folder.getChildFile ("Lost.plist.bad").exists());
    ASSERT_EQ (told.size(), 1) << told.joinIntoString ("\n");
    EXPECT_TRUE (told[0].contains ("The settings could not be saved")) << told[0];
    EXPECT_TRUE (told[0].contains (lost.getFullPathName())) << told[0];

    SxWriteErrors::setUnattendedFailureTeller (nullptr);
    SxWriteErrors::resetUnattendedFailuresForTests();
}
