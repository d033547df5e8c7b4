/*
 * Implements a picture item placed over the photograph. It keeps its picture with optional
 * ownership, copies itself from another item, shows an edit panel in a modal call-out over the
 * document view, and saves and reads its transform and flags in a property set. copyFrom copies
 * the placement part and the flags, then builds a fresh panel so that two items do not share
 * components. Restoring adapts the stored size and centre from the image size saved with them to
 * the current source image size. Stored numbers that are not finite or are too large fall back to
 * defaults.
 */
#include "SxFunItem.h"

#include "SxPlacementHost.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxToolkitHost.h"

#include <cmath>

namespace
{
    /** A stored number, or the fallback when the stored text is not a finite number. */
    float readFinite (const SxPropertySet& set, const char* key, float fallback)
    {
        // The fallback serves as the default for a missing key, and it is also returned for NaN,
        // infinities and magnitudes of 1e9 or more; a stored centerX of 1e12 gives 0.
        const double v = set.getDoubleValue (key, (double) fallback);
        return std::isfinite (v) && std::abs (v) < 1.0e9 ? (float) v : fallback;
    }
}

//==============================================================================
SxFunItem::SxFunItem()
    : SxPlacement (SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f))
{
    update();
}

SxFunItem::~SxFunItem()
{
    // An owned picture is released through setImage; a picture owned elsewhere is left alone.
    setImage (nullptr, true);
}

void SxFunItem::setImage (SxImageRgbaBytes* newImage, bool owns)
{
    // The old picture is released only when it is owned and differs from the new one, so setting
    // the same picture again keeps it alive.
    if (image != nullptr && ownsImage && image != newImage)
        image->release();

    image = newImage;
    ownsImage = owns;
}

//==============================================================================
void SxFunItem::copyFrom (const SxFunItem& other)
{
    // Copying onto itself returns early. Without this check the panel would be rebuilt and an
    // owned picture replaced by a copy of itself.
    if (&other == this)
        return;

    // Only the SxPlacement part is assigned here, which carries the transform; the item's own
    // fields follow one by one.
    static_cast<SxPlacement&> (*this) = static_cast<const SxPlacement&> (other);

    documentView = other.documentView;
    hasEditPanel = other.hasEditPanel;
    showEditButton = other.showEditButton;
    showLockButton = other.showLockButton;
    showDeleteButton = other.showDeleteButton;
    showCloneButton = other.showCloneButton;
    showResetButton = other.showResetButton;
    isCurrentlyLocked = other.isCurrentlyLocked;
    panelHasTitleBar = other.panelHasTitleBar;
    isFreeFormAspect = other.isFreeFormAspect;

    // The copy gets panels and call-outs of its own: sharing the other's would leave
    // both items deleting (or showing) one component.
    editCallout = nullptr;
    // Controls registered on the other item's panel are dropped, since only controls of this
    // item's own panel belong in the list.
    registeredControls.clear();

    // Three cases: no picture; an owned picture, which is duplicated so each item releases its
    // own; a picture owned elsewhere, which is shared and not owned.
    if (other.image == nullptr)
        setImage (nullptr, true);
    else if (other.ownsImage)
        setImage (other.image->createCopy(), true);
    else
        setImage (other.image, false);

    imageFileName = other.imageFileName;
    createEditPanel();
}

SxFunItem* SxFunItem::createInstance() const
{
    return new SxFunItem();
}

void SxFunItem::restoreItem (const SxPropertySet& set)
{
    restoreItemFromPropertySet (set);
}

//==============================================================================
void SxFunItem::createEditPanel()
{
    update();

    // Resetting first destroys the earlier panel together with its child components.
    editPanel.reset();
    editPanel = std::make_unique<SxPanelComponent> (false, false);
    const auto panelSize = getEditPanelSize();
    editPanel->setSize ((int) panelSize.x, (int) panelSize.y);

    if (panelHasTitleBar)
    {
        editPanel->setTitle ({});
        editPanel->buildPanel();
    }

    auto* content = new SxComponent ({});    // the panel deletes it with its children
    editPanel->addAndMakeVisible (content);
    // The bounds are relative to the panel. With a title bar the content is inset 10 at each side,
    // 30 at the top and 14 at the bottom, so a 320 x 320 panel gives 300 x 276. Without a title
    // bar the content fills the panel.
    content->setBounds (juce::String (panelHasTitleBar ? "10, 30, left + parent.width - 20, top + parent.height - top - 14"
                                                       : "0, 0, left + parent.width, top + parent.height"));

    buildEditControls (content);
    hasEditPanel = true;
    updateControls();
}

void SxFunItem::buildEditControls (SxComponent*) {}

SxPoint SxFunItem::getDefaultSize()
{
    // The height is 150 times the view's image scale and the width follows the picture's aspect
    // ratio: scale 2 and a 400 x 200 picture give 600 x 300. With no picture, or a height of zero,
    // the size is square.
    const float s = SxPlacementView::getImageScale (documentView) * 150.0f;
    const auto* picture = getImage();

    if (picture == nullptr || picture->height <= 0)
        return { s, s };

    return { s * (float) picture->width / (float) picture->height, s };
}

void SxFunItem::itemButtonClicked (juce::Button*) {}
void SxFunItem::itemClicked() {}

bool SxFunItem::toggleLocked()
{
    isCurrentlyLocked = ! isCurrentlyLocked;
    return isCurrentlyLocked;
}

bool SxFunItem::hasRoomForEditPanel()
{
    // The main component must be at least the panel height plus 150 pixels, so a 320-high panel
    // needs 470.
    return (float) SxPlacementHost::mainComponentHeight() >= getEditPanelSize().y + 150.0f;
}

void SxFunItem::updateControls()
{
    for (auto* c : registeredControls)
        if (c != nullptr)
            c->update();

    // documentView is filled from the host here, so an item created before a view exists picks one
    // up on its first update.
    if (documentView == nullptr)
        documentView = SxPlacementHost::documentView();
}

//==============================================================================
juce::Rectangle<int> SxFunItem::getViewArea() const
{
    // The image bounds' top-left and bottom-right corners are mapped to the view and truncated.
    // View corners at (10.2, 5.7) and (30.9, 25.1) give x 10, y 5, width 21 and height 20.
    const auto b = getBounds();
    const auto t = SxPlacementView::imageToView (documentView, { b.left, b.top });
    const auto e = SxPlacementView::imageToView (documentView, { b.right, b.bottom });
    return { (int) t.x, (int) t.y, (int) (e.x - t.x + 1.0f), (int) (e.y - t.y + 1.0f) };
}

void SxFunItem::runEditCallout()
{
    juce::Component* parent = documentView != nullptr ? &documentView->getViewComponent() : nullptr;

    // Without a panel or a view there is nothing to show the call-out in.
    if (editPanel == nullptr || parent == nullptr)
        return;

    auto box = std::make_unique<SxCallOutBox> (editPanel.get(), getViewArea(), parent, false);
    // editCallout points at the box only while it is shown and is cleared after the box is
    // destroyed.
    editCallout = box.get();

    // With a toolkit host the box enters the host's modal overlay; otherwise it enters JUCE's
    // modal state directly.
    auto* host = SxToolkitHost::getInstance();
    if (host != nullptr)
        host->enterModalOverlay (box.get(), false);
    else
        box->enterModalState (false);

   #if JUCE_MODAL_LOOPS_PERMITTED
    // The call-out is waited for only where JUCE allows modal loops, and only then.
    box->runModalLoop();
   #endif

    if (host != nullptr)
        host->exitModalOverlay (box.get());

    // The panel outlives the call-out: take it back before the box goes.
    if (editPanel != nullptr && editPanel->getParentComponent() == box.get())
        box->removeChildComponent (editPanel.get());

    box.reset();
    editCallout = nullptr;
}

void SxFunItem::showEditCallout()
{
    if (! hasEditPanel)
        return;

    // Controls are reloaded before the call-out opens, and editCalloutClosed runs after it has
    // gone.
    updateControls();
    runEditCallout();
    editCalloutClosed();
}

//==============================================================================
void SxFunItem::saveItemToPropertySet (SxPropertySet& set) const
{
    // The file name is written only when one is set; reading a set without it gives an empty name.
    if (imageFileName.isNotEmpty())
        set.setStringValue ("placementImageFileName", imageFileName);

    // The current source image size is stored with the transform so that a later restore can adapt
    // to a different size.
    const auto source = SxPlacementHost::sourceImageSize();
    set.setFloatValue ("imageSize.x", source.x);
    set.setFloatValue ("imageSize.y", source.y);
    set.setFloatValue ("scaleX", size.x);
    set.setFloatValue ("scaleY", size.y);
    set.setFloatValue ("centerX", centre.x);
    set.setFloatValue ("centerY", centre.y);
    set.setFloatValue ("orientation", (float) orientation);
    set.setBoolValue ("isCurrentlyLocked", isCurrentlyLocked);
    set.setIntValue ("isFreeFormAspect", isFreeFormAspect ? 1 : 0);
}

void SxFunItem::restoreItemFromPropertySet (const SxPropertySet& set)
{
    imageFileName = set.getValue ("placementImageFileName", {});

    const SxPoint stored (readFinite (set, "imageSize.x", 0.0f), readFinite (set, "imageSize.y", 0.0f));
    const SxPoint current = SxPlacementHost::sourceImageSize();

    SxPoint s (readFinite (set, "scaleX", 1.0f), readFinite (set, "scaleY", 1.0f));
    SxPoint c (readFinite (set, "centerX", 0.0f), readFinite (set, "centerY", 0.0f));

    // Without a reference size on either side there is nothing to adapt from or to:
    // the stored values are taken as they are instead of being scaled by 0 or infinity.
    if (stored.x > 0.0f && stored.y > 0.0f && current.x > 0.0f && current.y > 0.0f)
    {
        // The stored size and centre are each adapted from the stored image size to the current
        // one.
        s.rescale (current, stored, 3);
        c.rescale (current, stored, 4);
    }

    size = s;
    centre = c;
    orientation = readFinite (set, "orientation", 0.0f);
    isCurrentlyLocked = set.getBoolValue ("isCurrentlyLocked", false);
    // A missing key reads as 1, so sets without it restore as free-form, although a new item
    // starts with free-form off.
    isFreeFormAspect = set.getIntValue ("isFreeFormAspect", 1) != 0;
}
