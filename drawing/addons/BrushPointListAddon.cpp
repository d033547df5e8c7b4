/*
 * Records brush input as lists of points and strokes rather than painted pixels. The line tools
 * call paintLineSegment for each segment, which grows the current stroke and the pending points
 * and asks for a render around the new point. brushLineFinished stores the whole line as a
 * finished stroke. renderStrokes later draws a chosen mix of finished, current and pending strokes
 * into a mask. beginFullSizeRender rescales the strokes for a full-size render and
 * endFullSizeRender restores the saved preview strokes, so the two calls must be paired.
 * BrushPointListAddonEffectUI adds a panel with tool buttons, a reset button and size and opacity
 * sliders, tracks which tool is selected, and saves its settings.
 */
#include "BrushPointListAddon.h"

#include "BrushAddon.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "drawing/strokes/SxStrokeRendering.h"
#include "layers/Layer.h"
#include "layers/LayerHost.h"
#include "presets/LayerEditors.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/EditableNumber.h"
#include "toolkit/controls/SxBrushSizeSlider.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxSlider.h"

#include <utility>

//==============================================================================
SxAddonToolHolder::SxAddonToolHolder (const juce::String& name)  : SxImageComponent (name)
{
}

// Children are visited from the last index down, so removing child i never shifts one not yet
// visited.
SxAddonToolHolder::~SxAddonToolHolder()
{
    // The tools belong to their layer: only take them out before the children go.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (dynamic_cast<SxTool*> (getChildComponent (i)) != nullptr)
            removeChildComponent (i);
}

//==============================================================================
float& BrushPointListAddon::sharedSize() noexcept         { static float v = 120.0f; return v; }
// Like sharedSize, each setting is a function-local static, so every point-list addon reads and
// writes the same value.
float& BrushPointListAddon::sharedOpacity() noexcept      { static float v = 1.0f; return v; }
float& BrushPointListAddon::sharedSoftness() noexcept     { static float v = 1.0f; return v; }
uint32_t& BrushPointListAddon::sharedColour() noexcept    { static uint32_t v = 0; return v; }

BrushPointListAddon::BrushPointListAddon (Layer& owningLayer, bool filled)
    : AddonCallback (owningLayer), baseFilled (filled)
{
}

BrushPointListAddon::~BrushPointListAddon() = default;

//==============================================================================
void requestRenderAround (Layer& layer, const SxPoint& p, float r)
{
    // The result is a square of side 2r centred on p. For example, point (100, 40) with r 61 gives
    // left 39, top -21, right 161 and bottom 101 before clipping to the output.
    SxRect area { p.x - r, p.y - r, p.x + r, p.y + r };

    if (auto* output = layer.outputImage.get())
        area.clipTo ({ 0.0f, 0.0f, (float) output->width - 1.0f, (float) output->height - 1.0f });

    LayerHost::requestRegionRender (area, false);
}

void BrushPointListAddon::paintLineSegment (SxBrushLineTool* tool, const SxPoint& end, const SxPoint& start,
                                            SxBrush& brush, bool erase)
{
    // isDrawing stays set until brushLineFinished. While it is set, handleKey refuses size keys
    // and renderStrokes includes the current stroke.
    isDrawing = true;
    currentStroke.mOpacity = sharedOpacity();
    currentStroke.mDiameter = sharedSize();
    // Style 1 marks strokes from the erase tool, found by pointer comparison rather than the erase
    // flag; every other stroke gets style 0.
    currentStroke.strokeStyle = (tool != nullptr && tool == eraseTool) ? 1 : 0;

    // The current stroke keeps the whole line, while pendingPoints holds only the points not yet
    // taken by render modes 1 and 2 or takePendingPoints.
    currentStroke.mLine.push_back (end);
    pendingPoints.push_back (end);
    // The radius is half the diameter plus one; a size of 120 asks for a square of half side 61.
    requestRenderAround (getLayer(), end, sharedSize() * 0.5f + 1.0f);

    // The segment is also passed on to an optional second callback, which is not owned.
    if (forwardCallback != nullptr)
        forwardCallback->paintLineSegment (tool, end, start, brush, erase);
}

void BrushPointListAddon::brushLineFinished (SxBrushLineTool* tool, const std::vector<SxPoint>& points)
{
    // Clearing these ends the live stroke, so renderStrokes stops adding it.
    isDrawing = false;
    currentStroke.mLine.clear();
    pendingPoints.clear();

    SxStroke stroke;
    // The finished stroke is built from the tool's points with the shared colour, opacity and
    // size; its softness is set to 1.
    stroke.mLine = points;
    stroke.mColor = SxPixel::fromWord (sharedColour());
    stroke.mOpacity = sharedOpacity();
    stroke.mDiameter = sharedSize();
    stroke.mSoftness = 1.0f;
    stroke.strokeStyle = (tool != nullptr && tool == eraseTool) ? 1 : 0;
    strokes.push_back (stroke);

    if (forwardCallback != nullptr)
        forwardCallback->brushLineFinished (tool, points);

    // The layer hears about a finished stroke only when notifyLayerOnStroke is set.
    if (notifyLayerOnStroke)
        getLayer().layerChanged (nullptr);
}

std::vector<SxPoint> BrushPointListAddon::takePendingPoints()
{
    // std::exchange hands back the old points and leaves the member empty in one step.
    return std::exchange (pendingPoints, {});
}

void BrushPointListAddon::invertStrokes()
{
    // For the styles 0 and 1 this file sets, two inverts restore both the base and every stroke.
    baseFilled = ! baseFilled;

    for (auto& s : strokes)
        s.strokeStyle = s.strokeStyle == 1 ? 0 : 1;
}

void BrushPointListAddon::renderStrokes (SxImageAlphaByte* mask, int mode)
{
    // Modes 1 and 2 empty pendingPoints here even when the mask turns out to be null and nothing
    // is drawn.
    const auto list = strokesForRenderMode (mode, strokes, currentStroke, pendingPoints, isDrawing);

    // A null or empty mask, or an empty list, skips drawing.
    if (mask != nullptr && ! mask->isNull() && ! list.empty())
        renderStrokesIntoMask (*mask, list);
}

//==============================================================================
void giveBrushToTools (std::initializer_list<SxBrushTool*> tools, float size, const float* opacity)
{
    for (auto* tool : tools)
    {
        if (tool == nullptr)
            continue;

        tool->setBrushSize (size);

        // Opacity is left unchanged when no pointer is given, which lets size-only updates reuse
        // this helper.
        if (opacity != nullptr)
            tool->setOpacity (*opacity);

        // The cursor is rebuilt after the new size is set, so it shows that size.
        tool->updateCursor();
    }
}

void refreshSelectedCursor (std::initializer_list<SxBrushTool*> tools)
{
    for (auto* tool : tools)
    {
        if (tool != nullptr && tool->isSelected())
        {
            tool->updateCursor();
            // Returning here means at most one selected tool refreshes, the earliest one in the
            // list.
            return;
        }
    }
}

void BrushPointListAddon::applySharedBrush (bool withOpacity)
{
    // The pointer goes to the shared static itself, so the tools read its current value.
    giveBrushToTools ({ paintTool, eraseTool }, sharedSize(), withOpacity ? &sharedOpacity() : nullptr);
}

bool BrushPointListAddon::handleKey (const juce::KeyPress& key)
{
    // The size cannot change in the middle of a line.
    if (isDrawing)
        return false;

    const double low = paintSizeSlider != nullptr ? paintSizeSlider->getSlider()->getMinimum() : 5.0;
    const double high = paintSizeSlider != nullptr ? paintSizeSlider->getSlider()->getMaximum() : 250.0;
    // With a maximum of 250 the step is 25.
    const float step = (float) (int) (high * 0.1);
    auto& size = sharedSize();
    const auto c = addonKeyCharacter (key);

    // At either end the key falls through to the final branch and is reported unhandled.
    if (c == '[' && size != (float) low)
        size = juce::jmax ((float) low, size - step);
    else if (c == ']' && size != (float) high)
        size = juce::jmin ((float) high, size + step);
    else
        return false;

    for (auto* tool : { paintTool, eraseTool })
        if (tool != nullptr)
            tool->setBrushSize (size);

    // Both sliders are updated without notification, so the change does not come back through
    // controlChanged.
    for (auto* slider : { paintSizeSlider, eraseSizeSlider })
        if (slider != nullptr)
            slider->getSlider()->setValue (size, juce::dontSendNotification);

    return true;
}

void BrushPointListAddon::controlChanged (juce::Component* control)
{
    if (control == nullptr)
        return;

    // A control counts as a size slider when it is the juce::Slider inside either SxSlider.
    for (auto* slider : { paintSizeSlider, eraseSizeSlider })
    {
        if (slider != nullptr && control == slider->getSlider())
        {
            sharedSize() = (float) slider->getSlider()->getValue();
            // The other panel's slider is moved to match, so both panels always show one size.
            auto* other = slider == paintSizeSlider ? eraseSizeSlider : paintSizeSlider;

            if (other != nullptr)
                other->getSlider()->setValue (sharedSize(), juce::dontSendNotification);

            for (auto* tool : { paintTool, eraseTool })
                if (tool != nullptr)
                    tool->setBrushSize (sharedSize());

            // A slider change ends here and is never tested against the button names.
            return;
        }
    }

    const auto name = control->getName();

    // The names carry the panel numbers added by addBrushMaskOptions. Fill sets the base to filled
    // and drops every stroke; Clear does the same with an empty base.
    if (name == "fillButton1" || name == "fillButton2")
    {
        baseFilled = true;
        strokes.clear();
    }
    else if (name == "clearButton1" || name == "clearButton2")
    {
        baseFilled = false;
        strokes.clear();
    }
    else if (name == "invertButton1" || name == "invertButton2")
    {
        invertStrokes();
    }
}

void BrushPointListAddon::createControls (Layer* layer)
{
    if (layer == nullptr)
        return;

    paintTool = new SxBrushLineTool ("brushOnTool", SxUiImages::get ("icon_Mtab_brush-on"),
                                     SxUiImages::get ("icon_Mtab_brush-on"),
                                     SxUiImages::get ("icon_Mtab_brush-on_active"), false);
    layer->addTool (paintTool);
    eraseTool = new SxBrushLineTool ("brushOffTool", SxUiImages::get ("icon_Mtab_eraser"),
                                     SxUiImages::get ("icon_Mtab_eraser"),
                                     SxUiImages::get ("icon_Mtab_eraser_active"), true);
    layer->addTool (eraseTool);

    const struct { SxBrushLineTool* tool; const char* layout; const char* tooltip; } tools[] = {
        { paintTool, "0, 0, left + 50, top + 27", "Remove the effect on specific parts of the image." },
        { eraseTool, "48, 0, left + 50, top + 27", "Add back the effect that was removed." },
    };

    for (const auto& t : tools)
    {
        // These tools start from the shared softness, which is 1 at start.
        setUpAddonBrushTool (*t.tool, sharedSoftness(), t.layout, t.tooltip);
        // Setting lineCallback routes every segment and finished line from the tool to this addon.
        t.tool->lineCallback = this;
    }

    if (auto* panel = paintTool->getOptionPanel())
        paintSizeSlider = addBrushMaskOptions (*panel, *layer, 1, sharedSize(), "Increase the size of the brush strokes");

    if (auto* panel = eraseTool->getOptionPanel())
        eraseSizeSlider = addBrushMaskOptions (*panel, *layer, 2, sharedSize(), "Changes the diameter of the brush.");

    // Both tools were just created, so no null check is needed.
    for (auto* tool : { paintTool, eraseTool })
        tool->setBrushSize (sharedSize());
}

void BrushPointListAddon::sourceImageChanged (SxImageRgbaBytes*, bool)
{
    // The strokes are kept as they are; only the selected tool's cursor is rebuilt.
    refreshSelectedCursor ({ paintTool, eraseTool });
}

juce::juce_wchar addonKeyCharacter (const juce::KeyPress& key)
{
    const auto c = key.getTextCharacter();

    // A typed character is returned as a capital, so "b" and "B" both select the paint tool.
    if (c != 0)
        return juce::CharacterFunctions::toUpperCase (c);

    const int code = key.getKeyCode();
    // Key codes outside 1 to 127 give 0, which matches no shortcut.
    return code > 0 && code < 128 ? juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code) : 0;
}

void deleteAddonTool (Layer& layer, SxTool*& tool)
{
    if (tool == nullptr)
        return;

    // The caller's pointer is nulled before anything else, so it never holds a deleted tool.
    auto* doomed = tool;
    tool = nullptr;
    layer.removeTool (doomed);

    if (auto* host = layer.layerCallback)
        host->toolSelected (nullptr);

    // The host's current tool is cleared only when it is this one.
    if (LayerHost::currentTool() == doomed)
        LayerHost::forgetCurrentTool (doomed);

    // The tool is deleted last, after the layer and host have let go of it.
    delete doomed;
}

void BrushPointListAddon::removeTools()
{
    // A SxBrushLineTool* slot cannot bind to SxTool*&, so each pointer is copied into a local and
    // the slot is nulled by hand. The paint tool goes first.
    for (auto** slot : { &paintTool, &eraseTool })
    {
        SxTool* tool = *slot;
        *slot = nullptr;
        deleteAddonTool (getLayer(), tool);
    }

    // The slider pointers are cleared together with the tools whose panels they were built into.
    paintSizeSlider = nullptr;
    eraseSizeSlider = nullptr;
}

void BrushPointListAddon::deleteControls()
{
    removeTools();
}

void BrushPointListAddon::beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    // Without both images nothing is rescaled and nothing is saved.
    if (previewImage == nullptr || fullSizeImage == nullptr)
        return;

    // A copy is kept before rescaling so that endFullSizeRender can restore the preview-size
    // strokes.
    savedStrokes = strokes;

    for (auto& s : strokes)
        s.rescale ({ (float) fullSizeImage->width, (float) fullSizeImage->height },
                   { (float) previewImage->width, (float) previewImage->height });
}

void BrushPointListAddon::endFullSizeRender (SxImageRgbaBytes*, SxImageRgbaBytes*)
{
    // This restores the strokes saved by beginFullSizeRender and then frees the copy.
    strokes = savedStrokes;
    savedStrokes.clear();
}

//==============================================================================
BrushPointListAddonEffectUI::BrushPointListAddonEffectUI (Layer& owningLayer, bool filled)
    : BrushPointListAddon (owningLayer, filled)
{
}

BrushPointListAddonEffectUI::~BrushPointListAddonEffectUI()
{
    // The tools hold this object as a tool callback, so it is taken off before the object goes.
    for (auto* tool : { paintTool, eraseTool })
        if (tool != nullptr)
            tool->removeToolCallback (this);
}

void BrushPointListAddonEffectUI::createTools()
{
    // Tools are created once; later calls reuse them.
    if (paintTool != nullptr)
        return;

    paintTool = new SxBrushLineTool ("brushOnTool", SxUiImages::get ("icon_Mtab_brush_orig"),
                                     SxUiImages::get ("icon_Mtab_brush_orig"),
                                     SxUiImages::get ("icon_Mtab_brush_orig_active"), false);
    eraseTool = new SxBrushLineTool ("brushOffTool", SxUiImages::get ("icon_Mtab_brush_restore"),
                                     SxUiImages::get ("icon_Mtab_brush_restore"),
                                     SxUiImages::get ("icon_Mtab_brush_restore_active"), true);

    const struct { SxBrushLineTool* tool; const char* layout; const char* tooltip; } tools[] = {
        { paintTool, "0, 0, left + 50, top + 27", "Remove the effect on specific parts of the image." },
        { eraseTool, "48, 0, left + 50, top + 27", "Add back the effect that was removed." },
    };

    for (const auto& t : tools)
    {
        setUpAddonBrushTool (*t.tool, 0.2f, t.layout, t.tooltip);
        t.tool->lineCallback = this;
        // The tool callback delivers toolSelectionChanged, which keeps selectedTool up to date.
        t.tool->addToolCallback (this);
    }
}

void BrushPointListAddonEffectUI::createControls (Layer* layer)
{
    // Nothing is made while suppressTools is set or when no layer is given.
    if (suppressTools || layer == nullptr)
        return;

    createTools();
    layer->addTool (paintTool);
    layer->addTool (eraseTool);
    // This passes the size only; the tools' opacity is left as it is.
    applySharedBrush (false);
}

void BrushPointListAddonEffectUI::buildIntoPanel (SxLayoutComponent* panel)
{
    // panelBuilt stays false until the end, so toolSelectionChanged ignores any selection made
    // while building.
    panelBuilt = false;
    createTools();

    if (panel == nullptr)
        return;

    // The tools belong to the layer once added; a panel only shows them.
    if (std::find (getLayer().tools.begin(), getLayer().tools.end(), paintTool) == getLayer().tools.end())
    {
        getLayer().addTool (paintTool);
        getLayer().addTool (eraseTool);
    }

    // controlChanged matches the name "resetToolButton" to clear all strokes.
    auto* reset = new SxImageButton ("resetToolButton");
    const auto none = juce::Colours::transparentBlack;
    reset->setImages (false, true, true, SxUiImages::get ("icon_Mtab_reset"), 1.0f, none,
                      SxUiImages::get ("icon_Mtab_reset"), 1.0f, none,
                      SxUiImages::get ("icon_Mtab_reset_active"), 1.0f, none);
    reset->addListener (LayerWidgetEditor::of (getLayer()));
    reset->setTooltip ("Reset all paint strokes");

    auto* label = new juce::Label ("toolsLabel", "Brushes");
    label->setFont (juce::Font (12.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setBounds (2, 0, 190, 23);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setInterceptsMouseClicks (false, false);
    panel->addItem (label, false);
    panel->setSpacingBefore (label, -22);

    // The holder lets go of the tools in its destructor, so deleting the panel does not delete
    // them.
    auto* holder = new SxAddonToolHolder ("toolHolder");
    holder->setImage (SxUiImages::get ("tool_divider_3"), juce::RectanglePlacement::stretchToFit);
    holder->setBounds (juce::String ("-3, 15, left + 251, top + 47"));
    holder->addAndMakeVisible (paintTool);
    // The three buttons sit at x 62, 114 and 167 inside the strip, each 24 by 24.
    paintTool->setBounds (juce::String ("62, 3, left + 24, top + 24"));
    holder->addAndMakeVisible (eraseTool);
    eraseTool->setBounds (juce::String ("114, 3, left + 24, top + 24"));
    holder->addAndMakeVisible (reset);
    reset->setBounds (juce::String ("167, 3, left + 24, top + 24"));
    panel->addItem (holder, true);
    panel->setSpacingAfter (holder, 14);

    sizeSlider = new SxProBrushSizeSlider ("manualBrushSizeSlider02", nullptr, "Brush Size");
    // The slider is bound to the shared static, and addListener routes its changes through
    // sliderValueChanged to controlChanged.
    sizeSlider->setValuePointer (&sharedSize());
    sizeSlider->addListener (this);
    sizeSlider->getSlider()->setTooltip ("Increase the size of the brush strokes");
    // Size runs from 5 to 250 and opacity from 0 to 1, both with no step interval.
    sizeSlider->setRange (5.0, 250.0, 0.0);
    panel->addItemFullWidth (sizeSlider, false);

    opacitySlider = new SxLabelSliderPro ("manualBrushOpacitySlider02", nullptr, "Brush Opacity");
    opacitySlider->setValuePointer (&sharedOpacity());
    opacitySlider->addListener (this);
    opacitySlider->getSlider()->setTooltip ("Adjust the strength of the brush strokes");
    opacitySlider->setRange (0.0, 1.0, 0.0);
    panel->addItemFullWidth (opacitySlider, false);

    // Show the shared values the sliders are bound to.
    sizeSlider->update();
    opacitySlider->update();
    // Items join the panel (and its ownership) when it lays them out.
    panel->layoutItems();

    applySharedBrush (false);

    // A selectedTool of 1 picks the erase tool; any other value picks the paint tool.
    auto* chosen = selectedTool == 1 ? eraseTool : paintTool;

    if (auto* host = getLayer().layerCallback)
        host->toolSelected (chosen);

    getLayer().setCurrentTool (chosen);
    panelBuilt = true;
}

void BrushPointListAddonEffectUI::controlChanged (juce::Component* control)
{
    // Every control change pushes both size and opacity to the tools before the reset check.
    applySharedBrush (true);

    if (control != nullptr && control->getName() == "resetToolButton")
    {
        // Reset drops the finished strokes and the points each tool is still holding.
        strokes.clear();

        for (auto* tool : { paintTool, eraseTool })
            if (tool != nullptr)
                tool->clearLinePoints();
    }

    updateControls();
}

void BrushPointListAddonEffectUI::toolSelectionChanged (SxTool* tool, bool selected)
{
    // Deselections, null tools and events before the panel is built are ignored.
    if (! selected || ! panelBuilt || tool == nullptr)
        return;

    // These names match the ones createTools gives the tools; any other name leaves selectedTool
    // unchanged.
    if (tool->getName() == "brushOnTool")
        selectedTool = 0;
    else if (tool->getName() == "brushOffTool")
        selectedTool = 1;

    getLayer().controlChanged (tool);
}

bool BrushPointListAddonEffectUI::handleKey (const juce::KeyPress& key)
{
    auto* host = getLayer().layerCallback;
    const auto c = addonKeyCharacter (key);

    // The host is asked to select a tool only when the tool exists and is not already selected.
    auto selectIfIdle = [host] (SxBrushLineTool* tool)
    {
        if (tool != nullptr && ! tool->isSelected() && host != nullptr)
            host->toolSelected (tool);
    };

    if (c == 'B' || c == 'O')
    {
        selectIfIdle (paintTool);
        // B, O and E still return false after selecting, so the key counts as unhandled.
        return false;
    }

    if (c == 'E')
    {
        selectIfIdle (eraseTool);
        return false;
    }

    auto& size = sharedSize();

    // Here the size uses fixed limits and a step of 25: from 120, "[" gives 95, 70, 45, 20, then
    // 5.
    if (c == '[' && size != 5.0f)
        size = juce::jmax (5.0f, size - 25.0f);
    else if (c == ']' && size != 250.0f)
        size = juce::jmin (250.0f, size + 25.0f);
    else
        return false;

    for (auto* tool : { paintTool, eraseTool })
        if (tool != nullptr)
            tool->setBrushSize (size);

    updateControls();
    return true;
}

void BrushPointListAddonEffectUI::saveSettings (SxPropertySet& set, const bool&)
{
    set.setFloatValue ("HandTintBrushBrushSize", sharedSize());
    set.setFloatValue ("HandTintBrushBrushOpacity", sharedOpacity());
    set.setIntValue ("HandTintBrushSelectedTool", selectedTool);
}

void BrushPointListAddonEffectUI::loadSettings (const SxPropertySet& set, const bool&)
{
    // Loaded values are clamped, so a stored size of 400 becomes 250; a missing key gives 120.
    sharedSize() = juce::jlimit (5.0f, 250.0f, (float) set.getDoubleValue ("HandTintBrushBrushSize", 120.0));
    sharedOpacity() = juce::jlimit (0.0f, 1.0f, (float) set.getDoubleValue ("HandTintBrushBrushOpacity", 1.0));
    // Any stored value other than 1 selects the paint tool.
    selectedTool = set.getIntValue ("HandTintBrushSelectedTool", 0) == 1 ? 1 : 0;
}
