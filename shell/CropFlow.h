#pragma once

#include "core/geometry/SxGeometry.h"

#include "toolkit/base/SxCallOutBox.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class CropController;
class DocumentSession;
class SxControlChangedCallback;
class SxImageRgbaBytes;

//==============================================================================
/**
    The main component's side of the crop: the crop button opens the crop panel in a
    call-out over the unedited photograph (read back from the swap file), Apply cuts
    the remembered rectangle out of it and starts a fresh document, a click outside or
    Escape closes the panel without cutting.

    Every crop starts again from the unedited photograph, so reopening the panel shows
    the whole photograph with the last rectangle, and the whole rectangle gives the
    photograph back. The rectangle is forgotten when a photograph or project opens.
*/
class GenericAppCrop
{
public:
    /** What the crop needs of the window it works in. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The component the call-out is a child of; it also receives the panel's
            controls and the box's closing. */
        virtual juce::Component& getCropParent() = 0;
        virtual SxControlChangedCallback& getCropControlTarget() = 0;
        virtual juce::Component* getCropButton() = 0;

        /** Whether applying a crop starts the layers again (asked first). */
        virtual bool cropStartsLayersAgain() = 0;
        virtual void enterCropOverlay (juce::Component* callOut) = 0;

        /** Waits for a running render and stops the preset thumbnails before the cut. */
        virtual void settleBeforeCrop() = 0;

        /** A fresh document over the session's new full-size photograph. */
        virtual void startCroppedDocument() = 0;
        virtual void reportCropError (const juce::String& title, const juce::String& message) = 0;
    };

    GenericAppCrop (DocumentSession& session, Host& owner);
    ~GenericAppCrop();

    /** The crop's part of the control dispatch: the crop button, the open panel's apply
        button and the crop call-out. True when the sender was one of them. */
    bool dispatch (juce::Component* sender);

    /** Opens the panel (the crop button). Without the unedited photograph (in memory
        or a readable swap file) the user is told and the document stays as it is. */
    void open();

    /** Cuts the panel's rectangle out of the unedited photograph and starts a fresh
        document with it. */
    void apply();

    /** The call-out has closed: the panel and the unedited photograph go. */
    void close();

    /** A new photograph or project: the next crop starts from the whole photograph. */
    void forget() noexcept;

    CropController* getPanel() const noexcept           { return panel; }
    SxCallOutBox* getCallOut() const noexcept           { return callOut.getComponent(); }
    SxRect getRememberedRect() const noexcept           { return rect; }
    int getRememberedShape() const noexcept             { return shape; }

    //==============================================================================
    /** The pixels a relative rectangle takes of a w x h picture: edges held to 0..1,
        left at int (w x left), width int (w x (right - left)) (heights alike), at least
        one pixel and inside the picture. */
    static juce::Rectangle<int> pixelArea (int w, int h, SxRect relative);

    /** A new image (the caller owns it) holding that area of the picture; null for an
        empty picture or a size that cannot be held. */
    static SxImageRgbaBytes* cropImage (const SxImageRgbaBytes& picture, SxRect relative);

private:
    DocumentSession& session;
    Host& owner;
    std::shared_ptr<SxImageRgbaBytes> unedited;     // while the panel is open (the session's copy may go meanwhile)
    SxRect rect { 0, 0, 0, 0 };
    int shape = 0;
    CropController* panel = nullptr;
    juce::Component::SafePointer<SxCallOutBox> callOut;   // a child of the main component, which may delete it first

    /** Deletes the box and the panel inside it from the message queue (they may be in
        the middle of the click that got here). */
    void disposeLater();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppCrop)
};
