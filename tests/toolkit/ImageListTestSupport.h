#pragma once

#include "ToolkitTestSupport.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"

#include "toolkit/base/SxControlCallbacks.h"
#include "toolkit/controls/GenericImageList.h"

#include <map>

/** Fixtures of the labelled and derived image lists' tests. */
namespace imagelisttest
{

/** A PNG of one colour. */
inline juce::MemoryBlock solidPng (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A content archive in a temporary file, made the reader's archive while it lives.
    Groups map entry names to colours; every entry is a small PNG of its colour. */
struct ImageListTestArchive
{
    using Group = std::vector<std::pair<juce::String, juce::Colour>>;

    explicit ImageListTestArchive (const std::map<juce::String, Group>& groups)
    {
        SxContentArchiveWriter writer;

        for (auto& [group, entries] : groups)
            for (auto& [name, colour] : entries)
                writer.addEntry (group, name, solidPng (24, 24, colour));

        writer.writeTo (temp.getFile());
        setContentArchiveFile (temp.getFile());
        readContentArchiveIndex();
    }

    ~ImageListTestArchive()     { setContentArchiveFile ({}); }

    juce::TemporaryFile temp { ".bin" };
};

/** The colour at the centre of an image (transparent black for the null image). */
inline juce::Colour centreColour (const juce::Image& image)
{
    return image.isValid() ? image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2)
                           : juce::Colours::transparentBlack;
}

/** A desktop window acting as the main component, a host that makes overlays modal,
    and settings kept in memory. */
struct ImageListScene
{
    struct Host  : FakeToolkitHost
    {
        using FakeToolkitHost::FakeToolkitHost;
        bool getSettingBool (const juce::String& key, bool fallback) override
        {
            return settings.count (key) > 0 ? settings[key] : fallback;
        }
        void setSettingBool (const juce::String& key, bool value) override   { settings[key] = value; }
        std::map<juce::String, bool> settings;
    };

    /** The effect panel the sliding panels go into sits at the right, below the top bar. */
    ImageListScene() : window (600, 400), host (&window), mouse (window)
    {
        effectPanel.setComponentID ("effectControlComponent");
        window.addAndMakeVisible (effectPanel);
        effectPanel.setBounds (344, 33, 256, 340);
    }

    ~ImageListScene()     { window.removeChildComponent (&effectPanel); }

    /** Clicks the centre of a component through the window's peer. */
    void click (juce::Component& c)
    {
        mouse.click (window.getLocalArea (&c, c.getLocalBounds()).getCentre());
    }

    DesktopWindow window;
    juce::Component effectPanel;
    Host host;
    MouseDriver mouse;
};

/** Waits until the list has nothing left to do: no slide, no timer of its own (open,
    close, report, overlay) and no report waiting to be delivered. A report that has not
    come by then never comes. */
inline bool waitUntilIdle (GenericImageList& list)
{
    const bool idle = pumpMessagesUntil ([&list]
    {
        for (int id : { (int) GenericImageList::openedTimerId, (int) GenericImageList::closedTimerId,
                        (int) GenericImageList::reportTimerId, (int) GenericImageList::exitOverlayTimerId })
            if (list.isTimerRunning (id))
                return false;

        return ! list.isUpdatePending()
            && (list.getSlidePanel() == nullptr || ! list.getAnimator().isAnimating (list.getSlidePanel()));
    });

    return pumpPostedMessages() && idle;
}

/** Records the reports of an image list with the time each arrived. */
struct ImageListReportLog  : GenericImageListCallback
{
    void imageListSelectionChanged (GenericImageList*, int index) override
    {
        indices.push_back (index);
        times.push_back (juce::Time::getMillisecondCounter());
    }

    std::vector<int> indices;
    std::vector<juce::uint32> times;
};
}
