/*
 * Places and edits the lights of a shading as bulbs drawn over the image. Each light's azimuth and
 * elevation map to a view point around the image centre and back, so dragging a bulb and releasing
 * it sets the angles. A press on the selected bulb's delete, duplicate or edit squares, or near
 * any bulb, sets dragMode, and the release acts on it. The owner hears of changes through
 * lightChanged and lightSelected. Slider rows bound to the selected light's fields sit in an
 * external panel or a call-out editor, so lightsReplaced must run whenever lights are deleted.
 */
#include "SxLightTool.h"
#include "SxShapeToolSupport.h"

#include "core/util/SxRandom.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/controls/SxColorChipSelectionSlider.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxLabelSlider.h"

#include <algorithm>
#include <cmath>

using namespace SxShapeTools;

namespace
{
    // What the last press hit. mouseDown sets it, mouseDrag only acts on lightMoving, and mouseUp
    // acts on it and then resets it to lightNothing.
    enum LightDragMode
    {
        lightNothing = 0,
        lightMoving = 1,
        lightDeleteButton = 2,
        lightDuplicateButton = 3,
        lightEditButton = 4
    };

    const char* const lightCallOutName = "LightEditCalloutBox";
    const char* const resetButtonName = "resetLightButton";

    // sqrt 2 as the float the mapping clamps to.
    constexpr float rootTwo = 1.4142133f;
    // A press closer than this many view pixels to a bulb's centre grabs that bulb.
    constexpr float grabRadius = 25.0f;

    // Lets the colour rows hold the light's pixel in place as one 32-bit word. The static_assert
    // rejects a pixel layout of any other size.
    uint32_t* packedColour (SxPixel& pixel)
    {
        static_assert (sizeof (SxPixel) == sizeof (uint32_t), "a pixel is one packed word");
        return reinterpret_cast<uint32_t*> (&pixel);
    }
}

SxLightTool::SxLightTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                          const juce::Image& downImage, SxLightToolCallback* owner, SxShading* shadingToEdit)
    : SxTool (name, normalImage, overImage, downImage),
      shading (shadingToEdit),
      callback (owner)
{
}

// Closes the editor first, so its controls are dropped before the children are deleted. Stops
// listening to the reset button, which may outlive the tool in its container.
SxLightTool::~SxLightTool()
{
    closeEditor();

    if (auto* button = resetButton.getComponent())
        button->removeListener (this);

    deleteAllChildren();
    lightControls.clear();
}

// Null without a shading; every caller checks this before walking the lights.
std::vector<SxLight*>* SxLightTool::lightList() const
{
    return shading != nullptr ? &shading->lights : nullptr;
}

// Passing null, or a light not in the list, deselects every light.
void SxLightTool::selectOnly (SxLight* light)
{
    if (auto* lights = lightList())
        for (auto* l : *lights)
            l->selected = (l == light);
}

juce::Rectangle<float> SxLightTool::bulbArea (const SxPoint& centre) const
{
    return { centre.x - (float) bulbWidth / 2.0f, centre.y - (float) bulbHeight / 2.0f, (float) bulbWidth, (float) bulbHeight };
}

void SxLightTool::lightsReplaced()
{
    // Lights were deleted: a pointer kept from the press or bound into the controls
    // may be gone.
    lightAtPress = nullptr;

    // Rebuilds only when rows exist and their bound light is no longer in the list. Rows bound to
    // a surviving light keep working untouched.
    if (controlsPanel != nullptr && ! lightControls.isEmpty())
    {
        auto* lights = lightList();

        if (lights == nullptr || std::find (lights->begin(), lights->end(), controlsLight) == lights->end())
            buildLightControls (getSelectedLight());
    }
}

//==============================================================================
SxPoint SxLightTool::lightPositionIn (const SxLight& light, const SxRect& b)
{
    const float pi = juce::MathConstants<float>::pi;
    const float c = std::cos (light.elevation * pi / 2.0f);
    const float h = juce::jlimit (-rootTwo, rootTwo, std::sqrt (2.0f) * std::cos (2.0f * pi * light.azimuth) * c);
    const float v = juce::jlimit (-rootTwo, rootTwo, std::sqrt (2.0f) * std::sin (2.0f * pi * light.azimuth) * c);
    const float w = (float) (int) (b.right - b.left + 1.0f);
    const float ht = (float) (int) (b.bottom - b.top + 1.0f);
    return { w * 0.5f * h + (b.right + b.left) * 0.5f, ht * 0.5f * v + (b.bottom + b.top) * 0.5f };
}

// Inverts lightPositionIn. A point on the image's right edge gives nx = 0.707, so elevation is
// acos(0.707)/(π/2) = 0.5 and azimuth is atan2(0, 1) = 0.
void SxLightTool::setLightFromPositionIn (SxLight& light, const SxPoint& p, const SxRect& b)
{
    const int halfWidth = (int) (b.right - b.left + 1.0f) / 2;
    const int halfHeight = (int) (b.bottom - b.top + 1.0f) / 2;

    // Without an image there is nothing to measure against.
    if (halfWidth <= 0 || halfHeight <= 0)
        return;

    const float nx = (p.x - (b.right + b.left) / 2.0f) / (float) halfWidth / rootTwo;
    const float ny = (p.y - (b.bottom + b.top) / 2.0f) / (float) halfHeight / rootTwo;
    const float d = std::sqrt (nx * nx + ny * ny);
    const float pi = juce::MathConstants<float>::pi;

    // Clamping d below 1 keeps elevation a little above 0 for points on or beyond the √2 rim.
    light.elevation = std::acos (juce::jlimit (0.0f, 0.99999f, d)) / (pi / 2.0f);

    // Exactly on the centre the light comes from straight above and has no azimuth:
    // the one it had stays.
    if (d > 0.0f)
        light.azimuth = std::atan2 (ny / d, nx / d) / (2.0f * pi);
}

SxPoint SxLightTool::getLightPosition (const SxLight* light)
{
    if (light == nullptr || document == nullptr)
        return {};

    return lightPositionIn (*light, imageViewBounds (*document));
}

void SxLightTool::setLightFromPosition (SxLight* light, const SxPoint& viewPoint)
{
    if (light != nullptr && document != nullptr)
        setLightFromPositionIn (*light, viewPoint, imageViewBounds (*document));
}

// Round-trips the first light through its bulb position, so its angles become ones the mapping can
// reproduce (elevation clamped, azimuth from atan2).
void SxLightTool::snapFirstLight()
{
    auto* lights = lightList();

    if (lights != nullptr && ! lights->empty())
        setLightFromPosition (lights->front(), getLightPosition (lights->front()));
}

// Button 0 (delete) sits 28 above the bulb, 1 (edit) sits up-left and 3 (duplicate) up-right. Any
// other number gives a square on the point itself, spanning centre-11 to centre+10.
SxRect SxLightTool::getButtonArea (const SxPoint& p, int button)
{
    SxPoint centre = p;

    switch (button)
    {
        case 0:  centre = SxPoint (p.x, p.y - 28.0f); break;
        case 1:  centre = SxPoint (p.x - 25.0f, p.y - 12.0f); break;
        case 3:  centre = SxPoint (p.x + 25.0f, p.y - 12.0f); break;
        default: break;
    }

    return { centre.x - 11.0f, centre.y - 11.0f, centre.x + 10.0f, centre.y + 10.0f };
}

bool SxLightTool::isLightSelected (const SxLight* light)
{
    return light != nullptr && light->selected;
}

// Returns the first selected light in list order; selectOnly keeps at most one selected.
SxLight* SxLightTool::getSelectedLight()
{
    if (auto* lights = lightList())
        for (auto* light : *lights)
            if (light->selected)
                return light;

    return nullptr;
}

void SxLightTool::setShading (SxShading* newShading)
{
    shading = newShading;
    lightsReplaced();
}

//==============================================================================
void SxLightTool::duplicateSelectedLight()
{
    // The copy is jittered in angle so it does not sit exactly on the original bulb. It is
    // appended, becomes the only selected light, and the owner is told of the change before the
    // selection.
    auto* selected = getSelectedLight();

    if (selected == nullptr)
        return;

    auto* copy = new SxLight (*selected);
    copy->azimuth += randomFloat() * 0.05f - 0.0025f;
    copy->elevation += randomFloat() * 0.05f - 0.0025f;
    shading->lights.push_back (copy);
    selectOnly (copy);
    repaintDocument();

    if (callback != nullptr)
    {
        callback->lightChanged (copy);
        callback->lightSelected (copy);
    }
}

void SxLightTool::deleteSelectedLight()
{
    auto* selected = getSelectedLight();

    // At least one light always remains; mouseDown and paintOverImage also only offer the delete
    // button with two or more lights.
    if (selected == nullptr || shading->lights.size() == 1)
        return;

    auto& lights = shading->lights;
    // Erased from the list before it is freed, and lightsReplaced runs afterwards, so lightAtPress
    // and any rows bound to it are dropped before anything uses them.
    lights.erase (std::find (lights.begin(), lights.end(), selected));
    // The shading owns its lights.
    delete selected;

    auto* first = lights.front();
    selectOnly (first);
    lightsReplaced();
    repaintDocument();

    if (callback != nullptr)
    {
        callback->lightChanged (first);
        callback->lightSelected (first);
    }
}

void SxLightTool::addResetLightButton (juce::Component* container)
{
    if (container == nullptr)
        return;

    // The old button is only detached from this tool, not deleted, so its clicks no longer reach
    // buttonClicked.
    if (auto* old = resetButton.getComponent())
        old->removeListener (this);

    auto* button = new SxImageButton (resetButtonName);
    const auto picture = loadPicture ("light_reset");
    const auto none = juce::Colours::transparentBlack;
    button->setImages (false, true, true, picture, 0.9f, none, picture, 1.0f, none,
                       loadPicture ("light_reset-down"), 1.0f, none);
    container->addAndMakeVisible (button);
    button->setBounds (juce::String ("0, 3, left + 38, top + 21"));
    button->addListener (this);
    resetButton = button;
}

void SxLightTool::buttonClicked (juce::Button* button)
{
    // The reset button goes to controlChanged, which recognises it by component name; every other
    // button goes to the base.
    if (button != nullptr && button == resetButton.getComponent())
        controlChanged (button);
    else
        SxTool::buttonClicked (button);
}

//==============================================================================
void SxLightTool::setSelected (bool shouldBeSelected)
{
    SxTool::setSelected (shouldBeSelected);

    if (! shouldBeSelected)
        return;

    // Selecting the tool always shows the bulbs again and tells the owner the current selection,
    // which may be null.
    lightsHidden = false;

    if (callback != nullptr)
        callback->lightSelected (getSelectedLight());
}

void SxLightTool::paintOverImage (juce::Graphics& g, const SxRect&)
{
    auto* lights = lightList();

    if (lightsHidden || lights == nullptr || lights->empty() || document == nullptr)
        return;

    // The pictures load once, on the first paint that has lights to draw; bulbPicture's validity
    // marks all five as loaded.
    if (! bulbPicture.isValid())
    {
        bulbPicture = loadPicture ("light_bulb");
        selectedBulbPicture = loadPicture ("light_bulb_selected");
        deletePicture = loadPicture ("butn_close");
        duplicatePicture = loadPicture ("butn_clone");
        editPicture = loadPicture ("butn_edit");
    }

    auto* selected = getSelectedLight();

    for (auto* light : *lights)
    {
        const bool isSelected = light == selected;
        // While a bulb is dragged it is drawn at the pointer plus the grab offset. The light
        // itself only changes at the release.
        const auto centre = isSelected && dragMode == lightMoving
                                ? SxPoint (dragPosition.x + grabOffset.x, dragPosition.y + grabOffset.y)
                                : getLightPosition (light);

        g.setOpacity (isSelected ? 0.85f : 1.0f);
        g.drawImage (isSelected ? selectedBulbPicture : bulbPicture, bulbArea (centre),
                     juce::RectanglePlacement::stretchToFit);

        if (! isSelected)
            continue;

        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        auto squareOf = [this, &centre] (int button)
        {
            const auto r = getButtonArea (centre, button);
            return SxPoint (r.left + 11.0f, r.top + 11.0f);
        };

        // The delete square appears only when deleting is allowed; duplicate and edit are always
        // shown.
        if (lights->size() >= 2)
            drawButtonPicture (g, deletePicture, squareOf (0));

        drawButtonPicture (g, duplicatePicture, squareOf (3));
        drawButtonPicture (g, editPicture, squareOf (1));
    }

    g.setOpacity (1.0f);
}

void SxLightTool::mouseMove (const juce::MouseEvent&, SxToolDocument&)  {}
void SxLightTool::mouseEnter (const juce::MouseEvent&, SxToolDocument&) {}
void SxLightTool::mouseExit (const juce::MouseEvent&, SxToolDocument&)  {}

void SxLightTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    // Multi-touch presses are left alone and keep the previous dragMode.
    if (! isSinglePointerPress (*this, inGesture, e, view))
        return;

    dragMode = lightNothing;
    // Remembered before any reselection below, so mouseUp opens the editor only if the selection
    // is still the light selected at this press.
    lightAtPress = getSelectedLight();
    auto* lights = lightList();

    if (lights == nullptr || lights->empty())
        return;

    pressPosition = dragPosition = eventPoint (e);

    if (auto* selected = getSelectedLight())
    {
        const auto p = getLightPosition (selected);

        // The button squares themselves, edges included; a button press ends here.
        if (lights->size() >= 2 && getButtonArea (p, 0).contains (pressPosition))
            dragMode = lightDeleteButton;
        else if (getButtonArea (p, 3).contains (pressPosition))
            dragMode = lightDuplicateButton;
        else if (getButtonArea (p, 1).contains (pressPosition))
            dragMode = lightEditButton;

        if (dragMode != lightNothing)
            return;

        if (distanceBetween (p, pressPosition) < grabRadius)
        {
            // Keeps the bulb's offset from the pointer so the bulb does not jump onto the pointer
            // when the drag starts.
            grabOffset = SxPoint (p.x - pressPosition.x, p.y - pressPosition.y);
            dragMode = lightMoving;
        }
    }

    if (dragMode == lightNothing)
    {
        for (auto* light : *lights)
        {
            const auto p = getLightPosition (light);

            if (distanceBetween (p, pressPosition) < grabRadius)
            {
                grabOffset = SxPoint (p.x - pressPosition.x, p.y - pressPosition.y);
                dragMode = lightMoving;
                selectOnly (light);

                if (callback != nullptr)
                    callback->lightSelected (light);

                break;
            }
        }
    }

    view.getViewComponent().repaint();
}

void SxLightTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    auto* lights = lightList();

    // Only a single-pointer drag of a grabbed bulb moves anything; button presses ignore drags.
    if (touchCount (view) != 1 || inGesture || lights == nullptr || lights->empty() || dragMode != lightMoving)
        return;

    // The bulb is drawn at the pointer plus the grab offset: both of its places repaint.
    const auto before = bulbArea ({ dragPosition.x + grabOffset.x, dragPosition.y + grabOffset.y }).expanded (5.0f);
    dragPosition = eventPoint (e);
    const auto after = bulbArea ({ dragPosition.x + grabOffset.x, dragPosition.y + grabOffset.y });
    repaintArea (&view, before.getUnion (after));
}

void SxLightTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    const int touches = touchCount (view);

    // Acts only when the last finger lifts outside a gesture. A release with one touch remaining
    // is handed to the base instead.
    if (touches == 0 && ! inGesture)
    {
        const auto release = eventPoint (e);

        switch (dragMode)
        {
            case lightNothing:
                // A click on empty image area hides or shows the bulbs.
                lightsHidden = ! lightsHidden;
                break;

            case lightMoving:
                // A short movement is a click on the bulb: the light stays as it was.
                if (auto* selected = getSelectedLight(); selected != nullptr && distanceBetween (release, pressPosition) >= 5.0f)
                {
                    setLightFromPosition (selected, { release.x + grabOffset.x, release.y + grabOffset.y });

                    if (callback != nullptr)
                        callback->lightChanged (selected);
                }
                break;

            case lightDeleteButton:     deleteSelectedLight(); break;
            case lightDuplicateButton:  duplicateSelectedLight(); break;

            case lightEditButton:
                if (auto* selected = getSelectedLight(); selected != nullptr && selected == lightAtPress)
                    showLightEditor (selected);
                break;

            default:
                break;
        }
    }
    else if (touches == 1)
    {
        SxTool::mouseUp (e, view);
    }

    // Always reset, so the next drag cannot act on a mode left over from this press.
    dragMode = lightNothing;
    view.getViewComponent().repaint();

    // The gesture flag clears only once no touches remain, so late releases of a gesture are
    // ignored.
    if (touches == 0)
        inGesture = false;
}

//==============================================================================
void SxLightTool::setLightControlsPanel (SxLayoutComponent* panel)
{
    // While the call-out editor is open its panel keeps the controls; closeEditor switches back to
    // this panel.
    externalPanel = panel;
    hasExternalPanel = true;

    if (editor.panel == nullptr)
        controlsPanel = panel;
}

// Rows holding value pointers show the light's current values only after update.
void SxLightTool::refreshLightControls()
{
    for (auto* control : lightControls)
        if (auto* updatable = dynamic_cast<SxUpdateComponent*> (control))
            updatable->update();
}

void SxLightTool::buildLightControls (SxLight* light)
{
    if (controlsPanel == nullptr)
        return;

    auto& panel = *controlsPanel;
    // Without an external panel, a built panel counts as the call-out, so it gets the call-out's
    // spacing and single-column layout.
    const bool inCallOut = controlsPanel == editor.panel || ! hasExternalPanel;
    lightControls.clear();
    controlsLight = nullptr;

    // Recreating the layout deletes the previous controls and forgets them as
    // updatable children.
    panel.createLayout (inCallOut ? -5 : 5, inCallOut ? 0 : 5);

    if (light == nullptr)
    {
        panel.layoutItems();
        return;
    }

    // The rows point straight into this light's fields, so it must stay alive while they exist;
    // lightsReplaced rebuilds when it goes.
    controlsLight = light;
    // A panel 400 or more pixels tall gets a single column and the longer tooltips; a shorter
    // external panel gets two columns of two rows.
    const bool tallExternal = ! inCallOut && panel.getHeight() >= 400;
    auto* popupParent = SxToolkitHost::mainComponent();

    auto* lightRow = new SxColorChipSelectionSlider ("lightColorSlider", popupParent, "Light Strength",
                                                     packedColour (light->lightColour), false, false);
    lightRow->setValuePointer (&light->lightStrength);
    lightRow->getSlider()->setTooltip ("The overall strength of the light. Moving the slider right will show more details "
                                       "and left will show less details.");
    lightRow->mColorPicker->setTooltip (tallExternal ? "Changes light temperature and colorcast." : "Change light color.");

    auto* shadowRow = new SxColorChipSelectionSlider ("shadowColorStrengthSlider", popupParent, "Shadow Strength",
                                                      packedColour (light->shadowColour), false, false);
    shadowRow->setValuePointer (&light->shadowStrength);
    shadowRow->getSlider()->setTooltip (tallExternal ? "Adjusts the shadow darkness."
                                                     : "Controls the overall strength of the shadow.");
    shadowRow->mColorPicker->setTooltip ("Change shadow color.");

    auto* heightRow = new SxLabelSlider ("shadowHeightSlider", popupParent, "Shadow Height", false);
    heightRow->setValuePointer (&light->shadowHeight);
    heightRow->getSlider()->setRange (0.0, 15.0, 1.0);
    heightRow->getSlider()->setTooltip (tallExternal ? "Increases the distance of the shadow off the paper."
                                                     : "Change how high the shadow is.");

    auto* softnessRow = new SxLabelSlider ("shadowRadiusSlider", popupParent, "Shadow Softness", false);
    softnessRow->setValuePointer (&light->shadowRadius);
    softnessRow->getSlider()->setRange (0.0, 25.0, 1.0);
    softnessRow->getSlider()->setTooltip (tallExternal ? "Softens the edge of the shadow making it translucent."
                                                       : "Change the softness of the shadow.");

    // The colour rows report through both listener and control-changed callback; the plain sliders
    // report through sliderValueChanged.
    for (auto* row : { lightRow, shadowRow })
    {
        row->addListener (this);
        row->mControlChangedCallback = this;
    }

    heightRow->addListener (this);
    softnessRow->addListener (this);
    lightControls.addArray (juce::Array<juce::Component*> { lightRow, shadowRow, heightRow, softnessRow });

    if (inCallOut || tallExternal)
    {
        for (auto* row : lightControls)
            panel.addItemFullWidth (dynamic_cast<SxComponent*> (row), false);
    }
    else
    {
        panel.addTwoColumns (lightRow, shadowRow, false);
        panel.addTwoColumns (heightRow, softnessRow, false);
    }

    panel.layoutItems();
    refreshLightControls();
}

void SxLightTool::showLightEditor (SxLight* light)
{
    auto* main = SxToolkitHost::mainComponent();

    if (light == nullptr || document == nullptr || main == nullptr)
        return;

    closeEditor();

    const auto p = getLightPosition (light);
    auto& viewComponent = document->getViewComponent();
    // The bulb position is converted into main-component coordinates: x from the bulb itself, y
    // from 25 below it.
    const int x = main->getLocalPoint (&viewComponent, juce::Point<float> (p.x, p.y)).toInt().x;
    const int y = main->getLocalPoint (&viewComponent, juce::Point<float> (p.x, p.y + 25.0f)).toInt().y;

    controlsPanel = editor.makePanel (250, 165, -5, 0);
    buildLightControls (light);

    // Under the bulb when the panel fits, else above it.
    const int targetY = y + 10 + controlsPanel->getHeight() >= main->getHeight() ? y - 60 : y + 10;
    editor.open (*main, { x, targetY }, lightCallOutName, this);
}

void SxLightTool::closeEditor()
{
    // Only when the controls live in the call-out are they dropped and the panel reverted.
    // Controls in the external panel are left as they are.
    if (editor.panel != nullptr && controlsPanel == editor.panel)
    {
        lightControls.clear();
        controlsLight = nullptr;
        controlsPanel = externalPanel;
    }

    editor.close();
}

void SxLightTool::controlChanged (juce::Component* sender)
{
    if (sender != nullptr && sender->getName() == lightCallOutName)
    {
        closeEditor();
        return;
    }

    // Reset leaves exactly one new selected light, at azimuth -0.375 and elevation 0.5, up-left of
    // the image centre.
    if (sender != nullptr && sender->getName() == resetButtonName && shading != nullptr)
    {
        // The shading deletes the lights it lets go.
        shading->clearLights();
        auto* light = new SxLight();
        light->azimuth = -0.375f;
        light->elevation = 0.5f;
        light->lightColour = SxPixel { 127, 255, 255, 255 };
        light->getDirectionVector (light->directionVector);
        light->selected = true;
        shading->lights.push_back (light);
        lightsReplaced();
        repaintDocument();
    }

    // Every sender that is not the call-out, including reset and the colour rows, ends with the
    // owner told of the selected light.
    if (callback != nullptr)
        callback->lightChanged (getSelectedLight());
}

void SxLightTool::sliderValueChanged (juce::Slider*)
{
    if (callback != nullptr)
        callback->lightChanged (getSelectedLight());
}
