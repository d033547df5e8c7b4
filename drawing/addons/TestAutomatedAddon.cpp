#include "TestAutomatedAddon.h"

#include "core/util/SxRandom.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/controls/SxSlider.h"

#include <atomic>

namespace
{
    std::atomic<TestAutomatedAddonHost*> registeredHost { nullptr };

    /** A draw of randomFloat scaled to 0..n - 1 (n > 0); the draw stays below 1, the
        clamp only guards the rounding of the product. */
    int randomIndex (int n)
    {
        return juce::jlimit (0, n - 1, (int) (randomFloat() * (float) n));
    }

    /** The slider controls inside a page, the last child's first, depth first: a page
        holds its sliders inside rows (caption and slider), never as its own children. */
    void collectSlidersFromLast (juce::Component& parent, std::vector<SxSliderBase*>& found)
    {
        for (int i = parent.getNumChildComponents(); --i >= 0;)
        {
            auto* child = parent.getChildComponent (i);

            if (auto* slider = dynamic_cast<SxSliderBase*> (child))
                found.push_back (slider);
            else
                collectSlidersFromLast (*child, found);
        }
    }
}

void TestAutomatedAddonHost::setInstance (TestAutomatedAddonHost* host) noexcept     { registeredHost = host; }
TestAutomatedAddonHost* TestAutomatedAddonHost::getInstance() noexcept                { return registeredHost; }

//==============================================================================
TestAutomatedAddon::~TestAutomatedAddon() = default;

std::vector<int> TestAutomatedAddon::buildActionList()
{
    std::vector<int> list { 2, 2, 4, 3, 5, 12, 4, 13, 6, 4, 7, 8, 2, 3, 2, 6, 4, 4, 2, 0, 1 };

    for (int code : getExtraActions())
        list.push_back (code);

    return list;
}

std::vector<int> TestAutomatedAddon::getExtraActions()
{
    return {};
}

void TestAutomatedAddon::runAction (int code)
{
    performAction (code);
}

void TestAutomatedAddon::step()
{
    auto* host = TestAutomatedAddonHost::getInstance();

    // Both labels show progress; without them (or without a window to drive) a step
    // has nothing to report to.
    if (host == nullptr || countLabel == nullptr || actionLabel == nullptr)
        return;

    if (host->isRenderBusy() || paused)
        return;

    if (waitSteps > 0)
    {
        --waitSteps;
        return;
    }

    if (cropApplyPending)
    {
        // The crop button's click arrives through the message loop, and the panel may
        // open a while later (after a render): the apply waits for it, or it would be
        // lost and the panel left open over the window.
        auto* apply = host->getCropApplyButton();

        if (apply == nullptr && cropApplyWaits < maxWaitSteps)
        {
            ++cropApplyWaits;
            return;
        }

        cropApplyPending = false;
        cropApplyWaits = 0;

        if (apply != nullptr)
            apply->triggerClick();

        return;
    }

    if (randomMode)
    {
        performRandomAction();
    }
    else
    {
        if (actionQueue.empty())
            actionQueue = buildActionList();

        if (! actionQueue.empty() && actionQueue.front() == saveHires && saveWaits < maxWaitSteps)
        {
            auto* target = host->getCommandTarget();

            if (target != nullptr && ! target->isCommandActive (savePhotoCommand))
            {
                ++saveWaits;
                return;
            }
        }

        saveWaits = 0;

        if (! actionQueue.empty())
        {
            // Taken off before it runs: an action may run a modal loop (the save) in
            // which the owner's timer steps again.
            const int code = actionQueue.front();
            actionQueue.erase (actionQueue.begin());
            runAction (code);
        }
    }

    ++actionCount;

    if (countLabel != nullptr)
        countLabel->setText ("Testing Action Count : " + juce::String (actionCount), juce::dontSendNotification);
}

void TestAutomatedAddon::performAction (int code)
{
    auto* host = TestAutomatedAddonHost::getInstance();

    if (host == nullptr)
        return;

    switch (code)
    {
        case saveHires:
            showAction ("Image Save Hires");

            if (auto* target = host->getCommandTarget())
                target->invokeDirectly (savePhotoCommand, false);
            break;

        case imageLoad:         showAction ("Image Load"); break;
        case clickPreset:       clickRandomPreset (*host); break;
        case randomizeGlobal:   showAction ("Randomized Global"); clickTopBarButton (*host, "randomizeButton"); break;
        case randomizeLocal:    showAction ("Randomized Local"); host->randomizeEffect(); break;

        case crop:
            showAction ("Crop");
            cropApplyPending = true;
            clickTopBarButton (*host, "cropButton");
            break;

        case moveSlider:        moveRandomSlider (*host, true); break;
        case undoAction:        showAction ("Undo"); host->undo(); break;
        case redoAction:        showAction ("Redo"); host->redo(); break;
        case zoomIn:            showAction ("Zoom In"); clickTopBarButton (*host, "zoomInButton"); break;
        case zoomOut:           showAction ("Zoom Out"); clickTopBarButton (*host, "zoomOutButton"); break;
        default:                break;
    }
}

void TestAutomatedAddon::performRandomAction()
{
    auto* host = TestAutomatedAddonHost::getInstance();

    if (host == nullptr)
        return;

    if ((int) (randomFloat() * 100.0f) <= 49)
    {
        showAction ("Image Save Hires");
        clickTopBarButton (*host, "savePhotoButton");
    }
    else
    {
        moveRandomSlider (*host, false);
    }
}

//==============================================================================
void TestAutomatedAddon::showAction (const juce::String& text)
{
    if (actionLabel != nullptr)
        actionLabel->setText (text, juce::dontSendNotification);
}

void TestAutomatedAddon::clickTopBarButton (TestAutomatedAddonHost& host, const juce::String& componentID)
{
    if (auto* button = host.findTopBarButton (componentID))
        button->triggerClick();
}

void TestAutomatedAddon::clickRandomPreset (TestAutomatedAddonHost& host)
{
    const auto thumbnails = host.getPresetThumbnails();

    if (thumbnails.empty())
        return;

    // The name shown is the clicked thumbnail's own preset: the list's file order can
    // differ from its thumbnails' (favourites come first).
    const auto& chosen = thumbnails[(size_t) randomIndex ((int) thumbnails.size())];
    showAction ("Clicking Preset : " + chosen.presetFile.getFileNameWithoutExtension());

    if (chosen.button != nullptr)
        chosen.button->triggerClick();
}

void TestAutomatedAddon::moveRandomSlider (TestAutomatedAddonHost& host, bool effectLayerFallback)
{
    auto* manager = host.getLayerManager();

    if (manager == nullptr)
        return;

    auto* layer = manager->getSelectedLayer();

    if (layer == nullptr && effectLayerFallback)
        layer = manager->getEffectLayer();

    if (layer == nullptr)
        return;

    const auto tabs = layer->getTabComponents();

    if (tabs.empty() || tabs.front() == nullptr)
        return;

    std::vector<SxSliderBase*> sliders;
    collectSlidersFromLast (*tabs.front(), sliders);

    if (sliders.empty())
        return;

    const int index = randomIndex ((int) sliders.size());
    sliders[(size_t) index]->setValue (randomFloat(), juce::sendNotificationAsync);
    showAction ("Moved Slider : " + juce::String (index));
}
