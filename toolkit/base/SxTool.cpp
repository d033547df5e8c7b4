/*
 * A tool is an image button whose pictures follow its selected state, with an option panel and
 * touch gestures on the document view. A click asks the host to select or deselect it. setSelected
 * then notifies the tool's callbacks and swaps the pictures; on deselection it clears the
 * document's current tool and cursor. The mouse handlers act only while the host runs its tool
 * gesture, turning a two-finger touch into zoom and pan: mouseDown records the start, mouseDrag
 * applies each step, and mouseUp resets.
 */
#include "SxTool.h"
#include "SxComponent.h"
#include "SxToolkitHost.h"

namespace
{
    float touchDistance (juce::Point<float> a, juce::Point<float> b)
    {
        return a.getDistanceFrom (b);
    }
}

SxTool::SxTool (const juce::String& name, const juce::Image& normalImage,
                const juce::Image& overImage, const juce::Image& downImage)
    : juce::ImageButton (name),
      normalPicture (normalImage), overPicture (overImage), downPicture (downImage)
{
    setName (name);
    // Made without a parent; its relative bounds fill whichever container later shows it.
    ownOptionsPanel = new SxComponent ("toolUIComponent");
    ownOptionsPanel->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    showPictures (false);
    addListener (this);
}

SxTool::SxTool (const juce::String& name)
    : SxTool (name, {}, {}, {})
{
}

SxTool::~SxTool()
{
    removeListener (this);

    // The panel lives in whichever container shows it; one that deleted it with its
    // children has cleared the safe pointer.
    if (auto* panel = ownOptionsPanel.getComponent())
    {
        // Detached first, so its parent keeps no pointer to a deleted child.
        if (auto* parent = panel->getParentComponent())
            parent->removeChildComponent (panel);

        delete panel;
    }

    deleteAllChildren();
}

void SxTool::showPictures (bool asSelected)
{
    // When selected, the down picture is used for both the normal and over states, so the tool
    // looks pressed whether hovered or not.
    const auto& normal = asSelected ? downPicture : normalPicture;
    const auto& over = asSelected ? downPicture : overPicture;
    const auto none = juce::Colours::transparentBlack;

    setImages (false, true, true, normal, 1.0f, none, over, 1.0f, none, downPicture, 1.0f, none, 0.0f);
}

juce::Component* SxTool::getOptionPanel()
{
    // An assigned optionPanel wins. Otherwise the own panel is returned, which is null once a
    // container has deleted it.
    return optionPanel != nullptr ? optionPanel : ownOptionsPanel.getComponent();
}

void SxTool::setSelected (bool shouldBeSelected)
{
    const bool wasSelected = selected;
    selected = shouldBeSelected;

    // A copy, so a callback may remove itself while being told.
    const auto callbacks = toolCallbacks;

    for (auto* c : callbacks)
        c->toolSelectionChanged (this, shouldBeSelected);

    showPictures (selected);

    // Callbacks and pictures run even when the state is unchanged. The document is touched only on
    // deselection, and its current tool is cleared only if this tool was selected and is current.
    if (document != nullptr && ! selected)
    {
        if (wasSelected && document->getCurrentTool() == this)
            document->setCurrentTool (nullptr);

        document->getViewComponent().setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void SxTool::refreshOptions()
{
    auto* panel = getOptionPanel();

    if (panel == nullptr)
        return;

    // Only direct children are updated; nested updatable components are not reached.
    for (auto* child : panel->getChildren())
        if (auto* updatable = dynamic_cast<SxUpdateComponent*> (child))
            updatable->update();
}

void SxTool::repaintDocument()
{
    if (document != nullptr)
        document->getViewComponent().repaint();
}

void SxTool::addToolCallback (SxToolCallback* callback)
{
    // Null callbacks and duplicates are ignored.
    if (callback != nullptr)
        toolCallbacks.addIfNotAlreadyThere (callback);
}

void SxTool::removeToolCallback (SxToolCallback* callback)
{
    toolCallbacks.removeAllInstancesOf (callback);
}

void SxTool::buttonClicked (juce::Button*)
{
    // Clicking the selected tool asks the host for no tool, so the button toggles.
    if (auto* host = SxToolkitHost::getInstance())
        host->toolSelected (selected ? nullptr : this);
}

//==============================================================================
bool SxTool::runsHostGesture() const
{
    auto* host = SxToolkitHost::getInstance();
    return host != nullptr && host->runsToolHostGesture();
}

void SxTool::mouseDown (const juce::MouseEvent&, SxToolDocument& view)
{
    if (! runsHostGesture())
        return;

    gestureCentre = {};
    const auto touches = view.getTouches();

    // Only exactly two touches start a gesture. Otherwise the centre stays zero and mouseDrag
    // ignores the drags.
    if (touches.size() == 2)
    {
        const auto a = touches[0].position, b = touches[1].position;
        gestureCentre = midPointBetween ({ a.x, a.y }, { b.x, b.y });
        fingerDistance = touchDistance (touches[0].mouseDownPosition, touches[1].mouseDownPosition);
    }
}

void SxTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    if (! runsHostGesture())
        return;

    const auto touches = view.getTouches();

    // Only the first touch source's drag applies a step, so two moving fingers do not apply it
    // twice. A zero centre coordinate counts as no gesture.
    if (touches.size() != 2 || e.source.getIndex() != 0 || gestureCentre.x == 0.0f || gestureCentre.y == 0.0f)
        return;

    const float d = touchDistance (touches[0].position, touches[1].position);
    // Zoom scales by the ratio of finger distances since the last step: going from 100 to 150 px
    // at zoom 2 gives 3. The new distance becomes the base for the next step.
    const float wanted = fingerDistance > 0.0f ? d / fingerDistance * view.getZoom() : view.getZoom();
    fingerDistance = d;

    const auto size = view.getImageSize();
    const auto& component = view.getViewComponent();
    float lower = 0.0f;

    // The lower bound is half the zoom that fits the image. An 800 x 600 view of a 1600 x 1200
    // image fits at 0.5, so zoom stays between 0.25 and 3.
    if (size.x > 0.0f && size.y > 0.0f)
        lower = 0.5f * juce::jmin ((float) component.getWidth() / size.x, (float) component.getHeight() / size.y);

    view.setZoom (wanted > 3.0f ? 3.0f : juce::jmax (wanted, lower), false);

    const auto p0 = touches[0].getPosition(), p1 = touches[1].getPosition();
    const SxPoint centre ((float) ((p0.x + p1.x) / 2), (float) ((p0.y + p1.y) / 2));
    // Pans by the midpoint's movement, truncated to whole pixels.
    SxPoint delta ((float) (int) (centre.x - gestureCentre.x), (float) (int) (centre.y - gestureCentre.y));
    view.panBy (delta);
    gestureCentre = centre;
}

void SxTool::mouseUp (const juce::MouseEvent&, SxToolDocument&)
{
    if (! runsHostGesture())
        return;

    // Resets so that a drag without a new two-finger touch-down does nothing.
    gestureCentre = {};
    fingerDistance = 0.0f;
}
