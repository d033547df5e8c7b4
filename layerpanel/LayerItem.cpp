/*
 * Builds the layer panel's rows. In buildItem a LayerItem makes a background, a LayerCenterItem
 * with the editable name, an opacity slider for layers that have one, a lock for pinned layers, an
 * eye button, and one SubLayerItem per sub-layer in a container below its 41 px part. Button,
 * slider and name edits come back through controlChanged and nameEdited, which change the Layer.
 * update then redraws the images from the layer's state. Clicks reach the controller's selectItem
 * only while a photograph is loaded. Sub-rows are stacked by the animator and faded in by a timer.
 */
#include "LayerItem.h"

#include "LayerController.h"
#include "LayerPanelHost.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerStackEditor.h"
#include "layers/SubLayer.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxSlider.h"

#include <algorithm>

namespace
{
    // Fully transparent, so the label and its editor draw no background, outline or shadow.
    const juce::Colour clearWhite = juce::Colours::white.withAlpha (0.0f);
    // Colour behind selected text, both in the name editor and in the opacity slider's text box.
    const juce::Colour rowHighlight (142, 210, 219);

    /** Without a photograph the rows ignore clicks, like the rest of the panel. */
    bool hasPhotograph()
    {
        // Every click handler and controlChanged below checks this first, so with no registered
        // host, no callback or no loaded image nothing reacts.
        return LayerPanelHost::sourceImage() != nullptr;
    }

    /** Splits a bounds expression at its commas; four parts or none. */
    juce::StringArray boundsParts (const juce::Component& c)
    {
        juce::StringArray parts;
        // An expression such as "0, 40, left + parent.width, top + 41" has three commas and so
        // four parts. The parts keep their spaces, so callers trim them.
        parts.addTokens (c.getLastLayoutExpression(), ",", {});
        return parts;
    }
}

//==============================================================================
LayerCenterItem::LayerCenterItem (juce::String itemName, LayerCenterItemCallback* cb)
    : SxComponent ({}), callback (cb), name (std::move (itemName))
{
}

LayerCenterItem::~LayerCenterItem()
{
    // Detaches from the label, which exists only once buildItem has run.
    if (nameLabel != nullptr)
        nameLabel->removeListener (this);
}

void LayerCenterItem::buildItem()
{
    // The name field's image, stretched over the whole centre item.
    auto* field = new SxImageComponent ({});
    field->setImage (SxUiImages::get ("layer_name_bkgnd"), juce::RectanglePlacement::stretchToFit);
    // The field is a picture: a click on it belongs to the centre, which selects the row.
    field->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (field);
    field->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

    nameLabel = new SxLabel ({}, {});
    nameLabel->setText (name, juce::dontSendNotification);
    nameLabel->setBounds (juce::String ("3, -1, left + 95, top + 22"));
    // Edits reach labelTextChanged, which hands the text to the row through nameEdited.
    nameLabel->addListener (this);
    addAndMakeVisible (nameLabel);
    nameLabel->setFont (juce::Font (12.0f));
    nameLabel->setJustificationType (juce::Justification::centred);
    // With children included, clicks on the label also reach this item's mouseUp.
    nameLabel->addMouseListener (this, true);

    nameLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel->setColour (juce::Label::backgroundColourId, clearWhite);
    nameLabel->setColour (juce::Label::outlineColourId, clearWhite);
    nameLabel->setColour (juce::TextEditor::backgroundColourId, clearWhite);
    nameLabel->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameLabel->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    nameLabel->setColour (juce::TextEditor::highlightColourId, rowHighlight);
    nameLabel->setColour (juce::TextEditor::focusedOutlineColourId, clearWhite);
    nameLabel->setColour (juce::TextEditor::shadowColourId, clearWhite);
    nameLabel->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
}

void LayerCenterItem::labelTextChanged (juce::Label* label)
{
    // With no callback set, an edit changes only the label.
    if (callback != nullptr && label != nullptr)
        callback->nameEdited (label->getText());
}

void LayerCenterItem::mouseUp (const juce::MouseEvent&)
{
    // A release that ends a drag, a missing row, controller or layer, or no photograph leaves the
    // selection as it is.
    if (! hasPhotograph() || ownerRow == nullptr || ownerRow->dragged || ownerRow->controller == nullptr || ownerRow->layer == nullptr)
        return;

    // Only an unselected row is selected here. On a selected row the click is left to the label,
    // which update makes editable only while the layer is selected.
    if (! ownerRow->layer->isSelected())
        ownerRow->controller->selectItem (ownerRow, false, false);
}

//==============================================================================
SubLayerCenterItem::SubLayerCenterItem (juce::String itemName, LayerCenterItemCallback* cb)
    : LayerCenterItem (std::move (itemName), cb)
{
}

void SubLayerCenterItem::buildItem()
{
    // Unlike the row's name, there is no field behind it, no listener and no editing colours, so
    // edits would not reach nameEdited.
    nameLabel = new SxLabel ({}, {});
    nameLabel->setText (name, juce::dontSendNotification);
    nameLabel->setBounds (juce::String ("0, 0, left + 95, top + 20"));
    addAndMakeVisible (nameLabel);
    nameLabel->setFont (juce::Font (12.0f));
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->setColour (juce::Label::textColourId, juce::Colour (52, 52, 52));
    nameLabel->addMouseListener (this, true);
}

void SubLayerCenterItem::mouseUp (const juce::MouseEvent&)
{
    // Unlike the row's centre, this does not check the row's dragged flag.
    if (! hasPhotograph() || ownerRow == nullptr || ownerRow->controller == nullptr || ownerRow->layer == nullptr)
        return;

    if (! ownerRow->layer->isSelected())
        ownerRow->controller->selectItem (ownerRow, false, false);
}

//==============================================================================
LayerItem::LayerItem (Layer* l)  : SxComponent ({}), layer (l)
{
    // Read once here. A later change of the layer's pinning does not add or remove the lock made
    // in buildItem.
    pinned = layer != nullptr && layer->isPinnedAboveBase();
    setWantsKeyboardFocus (true);
}

LayerItem::~LayerItem()
{
    // Stops the fade-in timer and the sub-row animations so neither keeps acting on a row being
    // destroyed.
    stopTimer (fadeInTimer);
    animator.cancelAllAnimations (false);
}

int LayerItem::getItemHeight()
{
    // Example: three sub-layers shown gives 41 + 26 * 3 = 119. Collapsed, it gives 41 whatever the
    // count.
    if (layer != nullptr && layer->subLayersExpanded)
        return getBaseHeight() + subRowHeight * getSubLayerCount();

    return getBaseHeight();
}

bool LayerItem::hasSelectedSubLayer()
{
    // Looks at the built sub-rows, not at the layer's list, so before buildItem this is false.
    for (auto* sub : subRows)
        if (sub->layer != nullptr && sub->layer->isSelected())
            return true;

    return false;
}

int LayerItem::getSubLayerCount()
{
    // The count comes from the layer, so inside addSubLayer it already includes the new sub-layer
    // before its sub-row exists.
    return layer != nullptr ? (int) layer->subLayers.size() : 0;
}

juce::Image LayerItem::getBackgroundImage (bool selected)
{
    return SxUiImages::get (selected ? "layer_layer_selected" : "layer_layer_inactive");
}

void LayerItem::showVisibility (SxImageButton& button, const juce::Image& normal, const juce::Image& down)
{
    // The normal image also serves as the hover image. The down image is the opposite state, so a
    // press shows what the click will switch to.
    button.setImages (false, true, true,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      down, 1.0f, juce::Colours::transparentBlack, 0.0f);
}

SxImageButton* LayerItem::makeVisibilityButton (const juce::String& bounds)
{
    // Every eye gets this name, and controlChanged recognises the visibility toggle by it.
    auto* eye = new SxImageButton ("layerVisibleCheckbox");
    addAndMakeVisible (eye);
    eye->setBounds (bounds);
    eye->addListener (this);
    return eye;
}

void LayerItem::refreshHeightExpression (bool keepCurrentY)
{
    // Example: "0, 40, left + parent.width, top + 41" with keepCurrentY, a y of 82 and two
    // sub-layers shown becomes "0, 82, left + parent.width, top + 93".
    auto parts = boundsParts (*this);

    if (parts.size() != 4)
        return;

    setBounds (parts[0].trim() + ", " + (keepCurrentY ? juce::String (getY()) : parts[1].trim()) + ", "
               + parts[2].trim() + ", top + " + juce::String (getItemHeight()));
}

void LayerItem::buildItem()
{
    // With no layer nothing is made and every child pointer stays null, which the other methods
    // check.
    if (layer == nullptr)
        return;

    background = new SxImageComponent ({});
    background->setBounds ("0, 0, left + parent.width, top + " + juce::String (getBaseHeight()));
    background->addMouseListener (this, true);
    addAndMakeVisible (background);

    // The row is the callback, so name edits land in nameEdited.
    centerItem = new LayerCenterItem (layer->getDisplayName(), this);
    centerItem->buildItem();
    centerItem->setSize (100, 20);
    addAndMakeVisible (centerItem);
    centerItem->setCentrePosition (130, 22);
    // The centre's mouseUp uses this to select the row.
    centerItem->ownerRow = this;

    background->setImage (getBackgroundImage (layer->isSelected()), juce::RectanglePlacement::stretchToFit);
    // Clicks pass through the background to the row's own handlers.
    background->setInterceptsMouseClicks (false, false);

    if (layer->hasOpacitySlider())
    {
        opacitySlider = new SxSliderBase ("layerOpacitySlider");
        // The layer's opacity changes on release, not while dragging.
        opacitySlider->setChangeNotificationOnlyOnRelease (true);
        opacitySlider->setSliderLookAndFeel (getSharedSliderLookAndFeel());
        addAndMakeVisible (opacitySlider);
        opacitySlider->setBounds (192, 15, 33, 14);
        // Range 0 to 1 in hundredths, the same scale as layer->opacity, which controlChanged sets
        // from it.
        opacitySlider->setRange (0.0, 1.0, 0.01);
        opacitySlider->setScrollWheelEnabled (false);
        // No notification, so building the row does not run controlChanged.
        opacitySlider->setValue (layer->opacity, juce::dontSendNotification);
        opacitySlider->addListener (this);
        opacitySlider->setPopupDisplayEnabled (false, false, nullptr);
        opacitySlider->setSliderStyle (juce::Slider::LinearBar);
        opacitySlider->setTextValueSuffix ("%");
        opacitySlider->setColour (juce::Slider::thumbColourId, juce::Colour (65, 65, 65));
        opacitySlider->setColour (juce::Slider::backgroundColourId, juce::Colour (109, 109, 109));
        opacitySlider->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
        opacitySlider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (109, 109, 109));
        opacitySlider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::black);
        opacitySlider->setColour (juce::Slider::textBoxHighlightColourId, rowHighlight);
        opacitySlider->setTooltip ("Change the layers opacity click then drag left or right or click in the box then type the number.");
        opacitySlider->refreshFromValuePointer();
    }

    if (pinned)
    {
        auto* lock = new SxImageComponent ({});
        addAndMakeVisible (lock);
        lock->setImage (SxUiImages::get ("layer_lock"), juce::RectanglePlacement::stretchToFit);
        lock->setBounds (190, 10, 20, 20);
        lock->setInterceptsMouseClicks (false, false);
    }

    visibilityButton = makeVisibilityButton ("6, 11, left + 20, top + 20");
    const bool shown = layer->isVisible();
    showVisibility (*visibilityButton, SxUiImages::get (shown ? "layer_show" : "layer_hide"),
                    SxUiImages::get (shown ? "layer_hide" : "layer_show"));

    // A hidden component gets no clicks, so an always-visible layer cannot be toggled.
    if (layer->isAlwaysVisible())
        hideVisibilityBox();

    // Makes the row's height match its sub-layer count and expansion state.
    refreshHeightExpression (false);

    subLayerContainer = new SxComponent ("ItemLayerContainer");
    // Starts at y 40, one pixel above the bottom of the 41 px part, and is 26 px high per
    // sub-layer.
    subLayerContainer->setBounds ("0, " + juce::String (getBaseHeight() - 1) + ", left + parent.width, top + "
                                  + juce::String (subRowHeight * getSubLayerCount()));
    addAndMakeVisible (subLayerContainer);

    const int n = getSubLayerCount();
    // Sized first so each sub-row can be stored at its sub-layer's index while the loop runs
    // backwards.
    subRows.assign ((size_t) n, nullptr);

    // With three sub-layers, index 2 starts at y 0, index 1 at 26 and index 0 at 52.
    for (int i = n - 1; i >= 0; --i)
    {
        auto* sub = new SubLayerItem (layer->subLayers[(size_t) i]);
        sub->parentRow = this;
        sub->controller = controller;
        sub->setName ("SubLayer" + juce::String (i));
        sub->setBounds ("0, " + juce::String (subRowHeight * (n - 1 - i)) + ", left + parent.width, top + "
                        + juce::String (subRowHeight));
        subLayerContainer->addAndMakeVisible (sub);
        sub->buildItem();
        subRows[(size_t) i] = sub;
    }

    // Replaces these start positions with the animated stack.
    layoutSubItems();
}

SubLayerItem* LayerItem::addSubLayer (Layer* subLayer, int index)
{
    if (layer == nullptr || subLayer == nullptr)
        return nullptr;

    // The layer's list changes first, so the counts below already include the new sub-layer.
    LayerController::stackEditor().insertSubLayer (*layer, subLayer, index);

    // Keeps the row at its present y while its height grows by one sub-row.
    refreshHeightExpression (true);

    auto* subRow = new SubLayerItem (subLayer);
    subRow->parentRow = this;
    subRow->controller = controller;
    // Named after the new count, e.g. "SubLayer2" for a third sub-layer, whatever index it went in
    // at.
    subRow->setName ("SubLayer" + juce::String (getSubLayerCount() - 1));
    subRow->setBounds (juce::String ("0, 0, left + parent.width, top + ") + juce::String (subRowHeight));
    subLayerContainer->addAndMakeVisible (subRow);
    subRow->buildItem();

    // Index i goes just after position i: with two sub-rows, index 0 lands at position 1 and index
    // 1 at position 2. An index of -1 or past the end appends.
    if (index != -1 && index + 1 <= (int) subRows.size())
        subRows.insert (subRows.begin() + index + 1, subRow);
    else
        subRows.push_back (subRow);

    subLayerContainer->setBounds ("0, " + juce::String (getBaseHeight() - 1) + ", left + parent.width, top + "
                                  + juce::String (subRowHeight * getSubLayerCount()));

    layoutSubItems();

    // Once the sub-rows are restacked, the controller lays out the panel's rows for the taller
    // row.
    if (controller != nullptr)
        controller->layoutItems();

    return subRow;
}

void LayerItem::moveSubItem (int index, SubLayerItem* subRow)
{
    auto it = std::find (subRows.begin(), subRows.end(), subRow);

    // A sub-row that is not one of this row's, or a row with no layer, leaves everything
    // unchanged.
    if (layer == nullptr || it == subRows.end())
        return;

    const int pos = (int) std::distance (subRows.begin(), it);

    if (index == pos)
        return;

    // The row is removed before index is applied, so index counts positions in the list without
    // the moved row.
    subRows.erase (it);

    if (index < (int) subRows.size() && index >= 0)
    {
        // The sub-layer moves in the layer relative to the one now at index. With no such
        // sub-layer it moves with a null target, matching the push_back below.
        LayerController::stackEditor().moveSubLayer (*layer, subRow->layer, subRows[(size_t) index]->layer);
        subRows.insert (subRows.begin() + index, subRow);
    }
    else
    {
        LayerController::stackEditor().moveSubLayer (*layer, subRow->layer, nullptr);
        subRows.push_back (subRow);
    }

    // Restacks from y 1 with the last row at the top, as layoutSubItems does, but leaves the moved
    // row where it is and starts no fade-in.
    int y = 1;

    for (int i = (int) subRows.size() - 1; i >= 0; --i)
    {
        auto* s = subRows[(size_t) i];

        if (s != subRow)
            animator.animateComponent (s, { 0, y, s->getWidth(), s->getHeight() }, 1.0f, 150, false, 0.5, 0.5,
                                       (SxEaseCurve) 0);

        y += subRowHeight;
    }
}

void LayerItem::layoutSubItems()
{
    // Example with three sub-rows: index 2 goes to y 1, index 1 to 27 and index 0 to 53.
    int y = 1;

    for (int i = (int) subRows.size() - 1; i >= 0; --i)
    {
        auto* s = subRows[(size_t) i];
        s->setPositioner (nullptr);    // placed by the animation from now on
        animator.animateComponent (s, { 0, y, s->getWidth(), s->getHeight() }, s->getAlpha(), 150, false, 0.5, 0.5,
                                   (SxEaseCurve) 0);
        y += subRowHeight;
    }

    // The fade-in starts 175 ms later in timerCallback, after the 150 ms moves.
    if (! subRows.empty())
        startTimer (fadeInTimer, 175);
}

int LayerItem::getSubDropIndex (juce::Component* draggedComponent)
{
    auto it = std::find (subRows.begin(), subRows.end(), draggedComponent);
    // This is the dragged row's own index, or the sub-row count when it is not a sub-row here; it
    // serves as the fallback.
    const int position = (int) std::distance (subRows.begin(), it);

    if (draggedComponent == nullptr)
        return position;

    // Measures the dragged component's vertical centre against slots stepped 26 px apart, starting
    // with the last sub-row at the top and using each sub-row's getItemHeight for its slot centre.
    return nearestSlotIndex (subRows, draggedComponent->getY() + draggedComponent->getHeight() / 2, position,
                             [] (SubLayerItem* s) { return s->getItemHeight(); },
                             [] (SubLayerItem*) { return subRowHeight; });
}

void LayerItem::hideVisibilityBox()
{
    // Hides the eye without removing it, so update still sets its images.
    if (visibilityButton != nullptr)
        visibilityButton->setVisible (false);
}

void LayerItem::update()
{
    if (layer == nullptr)
        return;

    if (visibilityButton != nullptr)
    {
        const bool shown = layer->isVisible();
        showVisibility (*visibilityButton, SxUiImages::get (shown ? "layer_show" : "layer_hide"),
                        SxUiImages::get (shown ? "layer_hide" : "layer_show"));
    }

    if (background != nullptr)
        background->setImage (getBackgroundImage (layer->isSelected()), juce::RectanglePlacement::stretchToFit);

    // Sub-rows redraw too, since their eye images depend on this row's visibility.
    for (auto* sub : subRows)
        sub->update();

    // The name is editable only while the layer is selected.
    if (centerItem != nullptr && centerItem->nameLabel != nullptr)
        centerItem->nameLabel->setEditable (layer->isSelected(), false, false);
}

void LayerItem::controlChanged (juce::Component* sender)
{
    if (layer == nullptr || sender == nullptr || ! hasPhotograph())
        return;

    if (sender->getName() == "layerVisibleCheckbox")
    {
        // Flips the stored visibility whatever state the button shows.
        layer->setVisible (! layer->isVisible());

        // Uses the controller's layer manager when there is one, otherwise the layer's own.
        auto* manager = controller != nullptr && controller->layerManager != nullptr ? controller->layerManager
                                                                                    : layer->layerManager;
        const bool above = manager != nullptr && manager->invalidateAbove (layer, false);

        // When nothing above is invalidated and the layer is now hidden or needs no render, the
        // host skips the next render overlay.
        if (! above && (! layer->isVisible() || ! layer->needsRender()))
            if (auto* host = LayerPanelHost::getInstance())
                host->suppressNextRenderOverlay();

        // The render is requested even when the overlay is suppressed.
        if (manager != nullptr)
            manager->requestRender (nullptr);

        update();
        // The undo step is recorded after the toggle and redraw, using the manager chosen above.
        LayerController::recordUndoStep (manager);
        return;
    }

    if (sender->getName() == "layerOpacitySlider")
        if (auto* slider = dynamic_cast<juce::Slider*> (sender))
            layer->opacity = (float) slider->getValue();

    // Every other sender, and the slider after the line above, is also passed to the layer.
    layer->controlChanged (sender);
}

void LayerItem::nameEdited (juce::String text)
{
    // The layer keeps the text as typed, an empty one included.
    if (layer != nullptr)
        layer->name = text;
}

void LayerItem::timerCallback (int timerId)
{
    // Each timer fires once, since it is stopped before its work.
    stopTimer (timerId);

    if (timerId == fadeInTimer)
        for (auto* sub : subRows)
            animator.fadeIn (sub, 150);
}

void LayerItem::mouseUp (const juce::MouseEvent& e)
{
    // Passes whether Command or Ctrl is held as the second argument. A release after a drag
    // selects nothing.
    if (! dragged && controller != nullptr && hasPhotograph())
        controller->selectItem (this, e.mods.isCommandDown() || e.mods.isCtrlDown(), true);
}

//==============================================================================
SubLayerItem::SubLayerItem (Layer* sub)  : LayerItem (sub), subLayer (sub)
{
}

void SubLayerItem::buildItem()
{
    if (layer == nullptr)
        return;

    background = new SxImageComponent ({});
    // The background fills the 26 px sub-row.
    background->setBounds (juce::String ("0, 0, left + parent.width, top + ") + juce::String (subRowHeight));
    addAndMakeVisible (background);
    background->setImage (SxUiImages::get (layer->isSelected() ? "sublayer_fx_selected" : "sublayer_fx_inactive"),
                          juce::RectanglePlacement::stretchToFit);

    centerItem = new SubLayerCenterItem (layer->getDisplayName(), this);
    centerItem->buildItem();
    centerItem->setSize (100, 20);
    addAndMakeVisible (centerItem);
    // Same x as the row's name, with y 14 centring it in the 26 px height.
    centerItem->setCentrePosition (130, 14);
    centerItem->ownerRow = this;

    visibilityButton = makeVisibilityButton ("43, 3, left + 20, top + 20");
    visibilityButton->setTooltip ("Click to hide or show the chosen layer");
    // Sets the eye's images and the background from the sub-layer's state.
    update();
}

void SubLayerItem::update()
{
    if (layer == nullptr)
        return;

    // A sub-row with no parent row, or one whose parent has no layer, counts its parent as shown.
    const bool parentShown = parentRow == nullptr || parentRow->layer == nullptr || parentRow->layer->isVisible();
    const bool shown = layer->isVisible();

    if (visibilityButton != nullptr)
    {
        // With the parent hidden, a shown sub-layer shows "layer_dim" instead of "layer_show". A
        // hidden one still shows "layer_hide", and its pressed image becomes "layer_dim".
        const char* normal = parentShown ? (shown ? "layer_show" : "layer_hide")
                                         : (shown ? "layer_dim" : "layer_hide");
        const char* down = parentShown ? (shown ? "layer_hide" : "layer_show")
                                       : (shown ? "layer_hide" : "layer_dim");
        showVisibility (*visibilityButton, SxUiImages::get (normal), SxUiImages::get (down));
    }

    if (background != nullptr)
        background->setImage (SxUiImages::get (layer->isSelected() ? "sublayer_fx_selected" : "sublayer_fx_inactive"),
                              juce::RectanglePlacement::stretchToFit);
}

void SubLayerItem::controlChanged (juce::Component* sender)
{
    if (layer == nullptr || sender == nullptr || ! hasPhotograph())
        return;

    if (sender->getName() == "layerVisibleCheckbox")
    {
        // Unlike the row's toggle, this method itself asks for no render, overlay suppression or
        // undo step. It tells the sub-layer through subLayerChanged.
        layer->setVisible (! layer->isVisible());

        if (auto* sub = dynamic_cast<SubLayer*> (layer))
            sub->subLayerChanged();

        update();
        return;
    }

    // Senders other than the eye, the slider included, take the row's path.
    LayerItem::controlChanged (sender);
}

void SubLayerItem::mouseDown (const juce::MouseEvent&)
{
    // Selects on press as well as on release, both times with false for the two flags.
    if (! dragged && controller != nullptr && hasPhotograph())
        controller->selectItem (this, false, false);
}

void SubLayerItem::mouseUp (const juce::MouseEvent&)
{
    if (! dragged && controller != nullptr && hasPhotograph())
        controller->selectItem (this, false, false);
}
