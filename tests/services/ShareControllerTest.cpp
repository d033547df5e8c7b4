/*
 * Drives the share list component directly from tests. A recording owner stands in for the dialog
 * callback, and items are built between beginItems and clear. The checks read layout measures,
 * item ids, and how clicks and keys are routed. Recommended apps come from a candidate list that
 * outlives clear and can be filled from another thread; the hand-over lands only once the message
 * loop runs.
 */
#include <gtest/gtest.h>
#include <thread>

#include "common/MessagePumps.h"
#include "core/util/SxRandom.h"
#include "services/SxProShareController.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // Keeps every callback, so a test can compare the sequence of chosen ids and the number of
    // close requests against what it expects.
    struct RecordingOwner  : SxProShareDialogCallback
    {
        void shareItemChosen (int id) override  { chosen.push_back (id); }
        void closeShareDialog() override         { ++closes; }

        std::vector<int> chosen;
        int closes = 0;
    };

    // Collects the ids of the built items in the order the list returns them, so one expected
    // vector checks both which rows exist and their order.
    std::vector<int> idsOf (const SxProShareController& list)
    {
        std::vector<int> ids;

        for (auto* item : list.getItems())
            ids.push_back (item->id);

        return ids;
    }
}

TEST (ShareController, RowsAndSectionsAdvanceByTheirFixedMeasures)
{
    SxUiImages::useResourceStore();
    RecordingOwner owner;
    SxProShareController list (&owner);
    // Bounds are set before beginItems so rows have a width to lay out in. A list 280 wide gives
    // rows 240 wide at x 20, leaving 20 on each side, as the row bounds below show.
    list.setBounds (0, 0, 280, 1640);

    EXPECT_TRUE (list.isOpaque());
    list.beginItems();
    EXPECT_FALSE (list.isOpaque());
    EXPECT_EQ (list.getContentBottom(), 8);

    // The first section adds 15 (title and line), every later one 30; a row 45.
    list.addSection ("Save");
    EXPECT_EQ (list.getContentBottom(), 23);
    list.addItem ("Save", {}, 0);
    EXPECT_EQ (list.getContentBottom(), 68);
    list.addSection ("Social");
    EXPECT_EQ (list.getContentBottom(), 98);

    auto* row = list.findItemButton (0);
    ASSERT_NE (row, nullptr);
    // The row starts at the bottom the first section left (23) and is 32 high, 13 less than the 45
    // it moves the bottom down by.
    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (20, 23, 240, 32));
    // The inner content ends 5 below the last bottom: 98 after two sections and a row gives 103.
    EXPECT_EQ (list.getInside()->getHeight(), 98 + 5);

    // Icon and text are on the row and take no clicks.
    for (auto* child : row->getChildren())
    {
        bool self = true, children = true;
        child->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
    }

    // Clicks report the row's number; a close button asks to close.
    row->triggerClick();
    // JUCE's triggerClick delivers the click asynchronously, so the message loop must run before
    // the owner has seen it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (owner.chosen, std::vector<int> { 0 });

    // The list recognises a close button by its component ID, so a plain text button carrying that
    // ID is enough.
    juce::TextButton close ("close");
    close.setComponentID ("closeImage");
    list.buttonClicked (&close);
    EXPECT_EQ (owner.closes, 1);

    // Escape is handled and asks to close. Other keys return false so they pass on to other
    // handlers, which leaves the count at 2.
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (list.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (owner.closes, 2);

    list.clear();
    EXPECT_TRUE (list.isOpaque());
    EXPECT_FALSE (list.isBuilt());
    EXPECT_EQ (list.getContentBottom(), 8);
    EXPECT_TRUE (list.getItems().empty());
    EXPECT_EQ (list.getScroller(), nullptr);
    list.clear();   // twice is harmless
}

TEST (ShareController, RecommendedAppsAreAllOrThreeDistinctAndOutliveClear)
{
    RecordingOwner owner;
    SxProShareController list (&owner);
    list.setBounds (0, 0, 280, 1640);

    for (int i = 0; i < 2; ++i)
        list.recommendedCandidates.push_back (std::make_unique<ProShareObject> ("App " + juce::String (i), juce::Image(), 0));

    list.beginItems();
    list.addRecommendedApps();
    // With fewer than three candidates all of them are added, in candidate order, with ids
    // counting up from 15050.
    EXPECT_EQ (idsOf (list), (std::vector<int> { 15050, 15051 }));
    EXPECT_EQ (list.getItems()[1]->name, "App 1");

    list.clear();
    // clear empties the built items but leaves the candidates, so the next build can draw from
    // them again.
    ASSERT_EQ (list.recommendedCandidates.size(), 2u);
    EXPECT_EQ (list.recommendedCandidates[0]->name, "App 0");

    for (int i = 2; i < 6; ++i)
        list.recommendedCandidates.push_back (std::make_unique<ProShareObject> ("App " + juce::String (i), juce::Image(), 0));

    // Several rounds are run because the three are drawn at random. Each round must give three
    // different candidates, and the ids follow position, not which app was drawn.
    for (int round = 0; round < 5; ++round)
    {
        list.beginItems();
        list.addRecommendedApps();
        const auto chosen = list.getChosenRecommendedApps();
        ASSERT_EQ (chosen.size(), 3u);
        EXPECT_NE (chosen[0], chosen[1]);
        EXPECT_NE (chosen[0], chosen[2]);
        EXPECT_NE (chosen[1], chosen[2]);
        EXPECT_EQ (idsOf (list), (std::vector<int> { 15050, 15051, 15052 }));
        list.clear();
    }

    // Without candidates nothing is added, not even the title.
    SxProShareController empty (&owner);
    empty.setBounds (0, 0, 280, 1640);
    empty.beginItems();
    empty.addRecommendedApps();
    EXPECT_EQ (empty.getContentBottom(), 8);
}

TEST (ShareController, DownloadedRecommendedAppsBecomeCandidatesOnTheMessageThread)
{
    RecordingOwner owner;
    SxProShareController list (&owner);
    list.setBounds (0, 0, 280, 1640);

    std::vector<SxQuorProRecommendedApp*> apps;

    for (int i = 0; i < 2; ++i)
    {
        apps.push_back (new SxQuorProRecommendedApp());
        apps.back()->productName = "Downloaded " + juce::String (i);
    }

    // As the downloader does at its end: from its own thread, handing the entries over.
    std::thread downloader ([&] { list.recommendedAppsDownloaded (apps); });
    downloader.join();

    EXPECT_TRUE (list.recommendedCandidates.empty());   // nothing changes before the update
    // The candidates appear only once pumpMessagesUntil runs the message loop, which shows the
    // hand-over is posted to the message thread.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return list.recommendedCandidates.size() == 2; }));
    EXPECT_EQ (list.recommendedCandidates[1]->name, "Downloaded 1");
    EXPECT_TRUE (list.recommendedCandidates[0]->icon.isValid());   // the blank icon stands in

    list.beginItems();
    list.addRecommendedApps();
    // Downloaded entries take the same ids as candidates added directly.
    EXPECT_EQ (idsOf (list), (std::vector<int> { 15050, 15051 }));
}
