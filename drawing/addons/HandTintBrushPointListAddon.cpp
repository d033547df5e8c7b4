/*
 * Gives a layer a paint brush, an erase brush and an eye-dropper for hand tinting, records each
 * painted line as a stroke, and renders those strokes into an alpha mask. While dragging, the line
 * tools call paintLineSegment, which grows currentStroke and pendingPoints; on release,
 * brushLineFinished stamps the shared brush settings onto the stroke and appends it to strokes.
 * Brush size, opacity, softness, hue variance and the selected-tool index are function-local
 * statics, so every instance of the class reads and writes the same values. Controls come either
 * from tool-strip option panels (createControls) or from a panel with a tab controller
 * (buildIntoPanel), and handleControlChange dispatches on component names. deleteControls must
 * forget every control pointer, and begin/endFullSizeRender must be called in pairs around a
 * render at another resolution.
 */
#include "HandTintBrushPointListAddon.h"

#include "BrushAddon.h"
#include "BrushPointListAddon.h"

#include "core/geometry/SxPointList.h"
#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "drawing/strokes/SxBrush.h"
#include "drawing/strokes/SxDabStamping.h"
#include "layers/Layer.h"
#include "layers/LayerHost.h"
#include "presets/LayerEditors.h"
#include "panels/SxTabController.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "core/util/ColorHistory.h"
#include "toolkit/controls/EditableNumber.h"
#include "toolkit/controls/SxBrushSizeSlider.h"
#include "toolkit/controls/SxColorHistoryPickers.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxSlider.h"
#include "toolkit/controls/SxThreeImageButton.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    // Used both as the picker's component name and as the name handleControlChange matches
    // against, so the two must stay equal.
    const char* const colorPickerName = "HandTintBrushColorPicker";
    // Written and read without the settings prefix, unlike the brush size, opacity and tool keys.
    const char* const paletteNameKey = "SxLabelColorPickerWithColorHistoryPaletteName";

    /** A value read from stored settings, within the range; NaN gives the fallback. */
    float storedFloat (const SxPropertySet& set, const juce::String& key, float fallback, float low, float high)
    {
        // A missing key yields the fallback; a stored NaN also yields it, and anything else is
        // clamped. For example, with the range 0 to 255, a stored 300 gives 255 and -4 gives 0.
        const double v = set.getDoubleValue (key, fallback);
        return std::isnan (v) ? fallback : (float) juce::jlimit ((double) low, (double) high, v);
    }

    uint8_t storedByte (const SxPropertySet& set, const juce::String& key)
    {
        // A missing channel reads as 120. The cast truncates, so a stored 200.7 becomes 200.
        return (uint8_t) (int) storedFloat (set, key, 120.0f, 0.0f, 255.0f);
    }

    /** The round reset button of the hand-tint tools, reporting to the layer. */
    SxImageButton* makeResetButton (Layer& layer)
    {
        // handleControlChange recognises this name and clears the strokes and the tools' line
        // points.
        auto* reset = new SxImageButton ("resetToolButton");
        const auto none = juce::Colours::transparentBlack;
        reset->setImages (false, true, true, SxUiImages::get ("icon_Mtab_reset"), 1.0f, none,
                          SxUiImages::get ("icon_Mtab_reset"), 1.0f, none,
                          SxUiImages::get ("icon_Mtab_reset_active"), 1.0f, none);
        // Clicks go to the layer's widget editor rather than straight to this addon.
        reset->addListener (LayerWidgetEditor::of (layer));
        reset->setTooltip ("Resets all paint strokes");
        return reset;
    }

    juce::Label* makeSmallLabel (const juce::String& name, const juce::String& text)
    {
        auto* label = new juce::Label (name, text);
        label->setFont (juce::Font (12.0f));
        label->setJustificationType (juce::Justification::centredLeft);
        return label;
    }

    /** A brush line tool as the hand-tint addons make them. */
    SxBrushLineTool* makeLineTool (const char* name, const char* picture, bool erase, const char* layout,
                                   const char* tooltip)
    {
        const auto normal = SxUiImages::get (picture);
        // The first two image states share the plain picture; the active state uses the same
        // picture name with "_active" appended.
        auto* tool = new SxBrushLineTool (name, normal, normal, SxUiImages::get (juce::String (picture) + "_active"), erase);
        setUpAddonBrushTool (*tool, HandTintBrushPointListAddon::sharedSoftness(), layout, tooltip);
        return tool;
    }
}

//==============================================================================
float& HandTintBrushPointListAddon::sharedSize() noexcept           { static float v = 120.0f; return v; }
// Each accessor hands out a reference to one static initialised on first call, so an assignment
// through it changes the value for every addon instance and every later read.
float& HandTintBrushPointListAddon::sharedOpacity() noexcept        { static float v = 1.0f; return v; }
float& HandTintBrushPointListAddon::sharedSoftness() noexcept       { static float v = 1.0f; return v; }
float& HandTintBrushPointListAddon::sharedHueVariance() noexcept    { static float v = 0.5f; return v; }
int& HandTintBrushPointListAddon::sharedSelectedTool() noexcept     { static int v = 0; return v; }

// Without a toolkit host, brushColor keeps whatever value it was initialised with.
HandTintBrushPointListAddon::HandTintBrushPointListAddon (Layer& owningLayer, bool filled)
    : AddonCallback (owningLayer), baseFilled (filled)
{
    if (auto* host = SxToolkitHost::getInstance())
    {
        // Only the low byte of each stored int counts.
        const auto byte = [host] (const char* key, int fallback) { return (uint8_t) (host->getSettingInt (key, fallback) & 0xff); };
        brushColor.r = byte ("BrushAddonColor.red", 255);
        brushColor.g = byte ("BrushAddonColor.green", 128);
        brushColor.b = byte ("BrushAddonColor.blue", 128);
        brushColor.a = byte ("BrushAddonColor.alpha", 255);
    }

    // The colour picker is bound to the address of this packed copy, so it has to follow every
    // change to brushColor.
    pickerColour = brushColor.toWord();
}

HandTintBrushPointListAddon::~HandTintBrushPointListAddon()
{
    // The tools may outlive the addon inside their layer: they must not call back.
    for (SxTool* tool : { (SxTool*) paintTool, (SxTool*) eraseTool, (SxTool*) eyeDropperTool })
        if (tool != nullptr)
            tool->removeToolCallback (this);

    // The line callback is cleared only while it still points at this addon; any other callback is
    // left in place.
    for (auto* tool : { paintTool, eraseTool })
        if (tool != nullptr && tool->lineCallback == this)
            tool->lineCallback = nullptr;
}

//==============================================================================
int HandTintBrushPointListAddon::strokeStyleFor (const SxBrushLineTool* tool) const
{
    // The erase tool always draws style 1, and every other tool, including a null one, draws
    // paintStyle(). renderStrokes and invertStrokes both rely on this split.
    return tool != nullptr && tool == eraseTool ? 1 : paintStyle();
}

void HandTintBrushPointListAddon::paintLineSegment (SxBrushLineTool* tool, const SxPoint& end, const SxPoint& start,
                                                    SxBrush& brush, bool erase)
{
    // isDrawing and the partial stroke are passed to strokesForRenderMode, so a render can include
    // a line that is still being drawn.
    isDrawing = true;
    currentStroke.mDiameter = sharedSize();
    currentStroke.strokeStyle = strokeStyleFor (tool);

    // Only the segment end is kept, so a stroke's line is the run of end points; brushDiameterList
    // grows in step, with one diameter per point.
    currentStroke.mLine.push_back (end);
    pendingPoints.push_back (end);
    currentStroke.brushDiameterList.push_back (sharedSize());

    if (forwardCallback != nullptr)
        forwardCallback->paintLineSegment (tool, end, start, brush, erase);

    // The hand-tint brushes render whole pixels around the point.
    requestRenderAround (getLayer(), end, (float) (int) (sharedSize() * 0.5f + 1.0f));
}

void HandTintBrushPointListAddon::brushLineFinished (SxBrushLineTool* tool, const std::vector<SxPoint>& points)
{
    isDrawing = false;
    // The finished points now live in the stored stroke, so none are left pending.
    pendingPoints.clear();

    currentStroke.mColor = brushColor;
    currentStroke.mOpacity = sharedOpacity();
    currentStroke.mDiameter = sharedSize();
    // Softness is fixed at 1 for stored strokes and does not follow sharedSoftness.
    currentStroke.mSoftness = 1.0f;
    currentStroke.hueVariance = sharedHueVariance();
    currentStroke.strokeStyle = strokeStyleFor (tool);

    // The stroke is what the segments delivered, not the tool's own list.
    strokes.push_back (currentStroke);
    // Only the point lists need clearing; every other stroke field is overwritten on the next
    // segment or finish.
    currentStroke.mLine.clear();
    currentStroke.brushDiameterList.clear();

    if (forwardCallback != nullptr)
        forwardCallback->brushLineFinished (tool, points);
}

std::vector<SxPoint> HandTintBrushPointListAddon::takePendingPoints()
{
    // Hands over the accumulated points and leaves an empty vector behind, so each point is
    // returned only once.
    return std::exchange (pendingPoints, {});
}

void HandTintBrushPointListAddon::invertStrokes()
{
    // The base fill flips along with the strokes, so paint and erase swap roles across the whole
    // mask.
    baseFilled = ! baseFilled;

    for (auto& s : strokes)
        s.strokeStyle = s.strokeStyle == 1 ? paintStyle() : 1;
}

bool HandTintBrushPointListAddon::isPaintToolActive() const
{
    // Only the shared index decides; a paint tool that exists is not active unless the index is 0.
    return paintTool != nullptr && sharedSelectedTool() == 0;
}

bool HandTintBrushPointListAddon::isEraseToolActive() const
{
    return eraseTool != nullptr && sharedSelectedTool() == 1;
}

void HandTintBrushPointListAddon::renderStrokes (SxImageAlphaByte* mask, int mode)
{
    // The list is built before the mask is checked, so a null or empty mask still costs this call.
    auto list = strokesForRenderMode (mode, strokes, currentStroke, pendingPoints, isDrawing);

    if (mask == nullptr || mask->isNull())
        return;

    for (auto& stroke : list)
    {
        // The colour, opacity, softness and hue variance of a stroke are the owner's
        // business: the mask only says where paint went.
        auto points = resamplePoints (stroke.mLine, stroke.mDiameter / 5.0f);
        SxBrush brush ((float) (int) stroke.mDiameter, 0.2f, 0.75f);
        brush.createDab();

        for (const auto& p : points)
        {
            // Erase strokes (style 1) go through stampBrushDab with strength 1, and every other
            // style through paintBrushDab at value 255.
            if (stroke.strokeStyle == 1)
                stampBrushDab (*mask, nullptr, p, brush, 1.0f);
            else
                paintBrushDab (*mask, nullptr, p, 255, brush);
        }
    }
}

//==============================================================================
bool HandTintBrushPointListAddon::handleKey (const juce::KeyPress& key)
{
    auto* host = getLayer().layerCallback;
    const auto letter = addonKeyCharacter (key);

    // Selects the tool only if it exists, is not already selected and a host is present. It always
    // returns false, so tool letters are never consumed here.
    auto selectIfIdle = [host] (SxTool* tool)
    {
        if (tool != nullptr && ! tool->isSelected() && host != nullptr)
            host->toolSelected (tool);

        return false;
    };

    if (letter == 'B' || letter == 'O')
        return selectIfIdle (paintTool);

    if (letter == 'E')
        return selectIfIdle (eraseTool);

    if (letter == 'I')
        return selectIfIdle (eyeDropperTool);

    auto& size = sharedSize();
    // The step is 6 below size 50 and 12 from 50 up. For example, ']' at 48 gives 54, and '[' at
    // 54 gives 42.
    const float step = size < 50.0f ? 6.0f : 12.0f;

    // Once size sits at a limit, the matching bracket falls through to the final else and the key
    // is not consumed.
    if (letter == '[' && size != minimumSize)
        size = juce::jmax (minimumSize, size - step);
    else if (letter == ']' && size != maximumSize)
        size = juce::jmin (maximumSize, size + step);
    else
        return false;

    // The new size reaches the tools straight away; updateControls then refreshes their option
    // panels and the tab controller.
    for (auto* tool : { paintTool, eraseTool })
        if (tool != nullptr)
            tool->setBrushSize (size);

    updateControls();
    return true;
}

void HandTintBrushPointListAddon::selectToolFromIndex()
{
    SxTool* tool = nullptr;

    // Index 0, 1 and 2 name the paint, erase and eye-dropper tools, and -1 means no tool. Any
    // other value leaves the current selection alone.
    switch (sharedSelectedTool())
    {
        case 0:  tool = paintTool; break;
        case 1:  tool = eraseTool; break;
        case 2:  tool = eyeDropperTool; break;
        case -1: break;
        default: return;
    }

    // A value naming a tool that is not made yet selects nothing rather than clearing.
    if (tool == nullptr && sharedSelectedTool() != -1)
        return;

    // For index -1, a null tool is passed to both the host and the layer, which deselects.
    if (auto* host = getLayer().layerCallback)
        host->toolSelected (tool);

    getLayer().setCurrentTool (tool);
}

void HandTintBrushPointListAddon::refreshCursor()
{
    refreshSelectedCursor ({ paintTool, eraseTool });
}

void HandTintBrushPointListAddon::giveToolsTheBrush (bool withOpacity)
{
    // Opacity is passed only when asked for; a null pointer gives the tools the size alone.
    giveBrushToTools ({ paintTool, eraseTool }, sharedSize(), withOpacity ? &sharedOpacity() : nullptr);
}

//==============================================================================
void HandTintBrushPointListAddon::updateControls()
{
    for (SxTool* tool : { (SxTool*) paintTool, (SxTool*) eraseTool, (SxTool*) eyeDropperTool })
        if (tool != nullptr)
            tool->refreshOptions();

    if (tabController != nullptr)
        tabController->update();
}

void HandTintBrushPointListAddon::saveColorToUserSettings()
{
    // Writes the same four keys the constructor reads, so the colour carries over to the next
    // addon instance.
    if (auto* host = SxToolkitHost::getInstance())
        host->setSettingInts ({ { "BrushAddonColor.red", brushColor.r }, { "BrushAddonColor.green", brushColor.g },
                                { "BrushAddonColor.blue", brushColor.b }, { "BrushAddonColor.alpha", brushColor.a } });
}

void HandTintBrushPointListAddon::saveUndoState()
{
    if (auto* host = getLayer().layerCallback)
        host->saveUndoState();
}

bool HandTintBrushPointListAddon::handleControlChange (juce::Component* control)
{
    // The picker writes the packed colour it is bound to before it reports.
    if (control != nullptr && control == colorPicker)
        brushColor = SxPixel::fromWord (pickerColour);

    // The colour is saved on every control change, not only when the picker reports.
    saveColorToUserSettings();

    // A null control gets an empty name, which matches none of the branches below.
    const auto name = control != nullptr ? control->getName() : juce::String();

    // The tool-strip option sliders (one pair per brush tool) set the shared brush.
    for (int i = 0; i < 2; ++i)
    {
        for (auto* slider : { optionSizeSliders[i], optionOpacitySliders[i] })
        {
            if (slider == nullptr || control != slider->getSlider())
                continue;

            const bool isSize = slider == optionSizeSliders[i];
            (isSize ? sharedSize() : sharedOpacity()) = (float) slider->getSlider()->getValue();

            if (auto* other = isSize ? optionSizeSliders[1 - i] : optionOpacitySliders[1 - i])
                other->getSlider()->setValue (slider->getSlider()->getValue(), juce::dontSendNotification);
        }
    }

    // Every control change pushes both the shared size and the shared opacity to the line tools.
    giveToolsTheBrush (true);

    // The suffixed names are the tab-page sliders; the tool-strip sliders are named without a
    // suffix and do not save an undo state here.
    if (name == "manualBrushSizeSlider01" || name == "manualBrushSizeSlider02"
        || name == "manualBrushOpacitySlider01" || name == "manualBrushOpacitySlider02")
    {
        saveUndoState();
    }
    else if (name == "brushOnTool" || name == "brushOffTool")
    {
        // A tool selection changes the visible page, so the panel is resized to fit it.
        if (tabController != nullptr)
            tabController->update();

        if (panel != nullptr)
            panel->resizeToFit();
    }
    else if (name == "fillButton1" || name == "fillButton2")
    {
        // Fill and clear both drop every stroke, leaving only the base state: fully filled here,
        // empty below.
        baseFilled = true;
        strokes.clear();
    }
    else if (name == "invertButton1" || name == "invertButton2")
    {
        invertStrokes();
    }
    else if (name == "clearButton1" || name == "clearButton2")
    {
        baseFilled = false;
        strokes.clear();
    }
    else if (name == "resetToolButton")
    {
        // "Resets all paint strokes": the strokes go with the tools' last lines.
        strokes.clear();

        for (auto* tool : { paintTool, eraseTool })
            if (tool != nullptr)
                tool->clearLinePoints();
    }
    else if (name == colorPickerName)
    {
        // The palette name is read back from the picker's label so saveSettings can store it.
        if (colorPicker != nullptr)
            if (auto* label = colorPicker->getPaletteNameLabel())
                paletteName = label->getText();

        saveUndoState();
        // The picker branch returns true and skips updateControls; every other path refreshes the
        // controls and returns false.
        return true;
    }

    updateControls();
    return false;
}

void HandTintBrushPointListAddon::colorPickerChanged (juce::Component* picker, uint32_t packedColor)
{
    // Both copies of the colour are updated before the layer is told that the picker changed.
    brushColor = SxPixel::fromWord (packedColor);
    pickerColour = packedColor;
    getLayer().controlChanged (picker);
}

void HandTintBrushPointListAddon::toolSelectionChanged (SxTool* tool, bool selected)
{
    // Selections made before the panel is fully built are ignored, which includes the one
    // buildIntoPanel makes through selectToolFromIndex.
    if (! selected || ! panelBuilt || tool == nullptr)
        return;

    // The names map to the same indices selectToolFromIndex uses: paint 0, erase 1, eye-dropper 2.
    if (tool->getName() == "brushOnTool")
        sharedSelectedTool() = 0;
    else if (tool->getName() == "brushOffTool")
        sharedSelectedTool() = 1;
    else if (tool->getName() == "eyeDropperTool")
        sharedSelectedTool() = 2;

    getLayer().controlChanged (tool);
}

void HandTintBrushPointListAddon::eyeDropperPicked (SxEyeDropperTool* tool, const SxPoint& imagePoint, bool shiftDown)
{
    // Without an owner a pick is dropped: the owner builds the colour mask.
    if (forwardCallback != nullptr)
        forwardCallback->colorSelectionPicked (tool, imagePoint, shiftDown);
}

//==============================================================================
SxBrushLineTool* HandTintBrushPointListAddon::makePaintTool() const
{
    // The colorize variant below differs only in its icon and tooltip; both use the name
    // "brushOnTool", which the rest of the addon matches on.
    return makeLineTool ("brushOnTool", "icon_Mtab_brush_paint", false, "0, 0, left + 50, top + 27",
                         "Paint using a custom color : keyboard ( B )");
}

SxBrushLineTool* HandTintColorizeBrushPointListAddon::makePaintTool() const
{
    return makeLineTool ("brushOnTool", "icon_Mtab_brush_orig", false, "0, 0, left + 50, top + 27",
                         "Paint using the original color : keyboard ( B )");
}

void HandTintBrushPointListAddon::createTools()
{
    // A non-null paint tool means all three tools already exist, so repeated calls create nothing.
    if (paintTool != nullptr)
        return;

    paintTool = makePaintTool();
    eraseTool = makeLineTool ("brushOffTool", "icon_Mtab_brush_restore", true, "48, 0, left + 50, top + 27",
                              "Erase the paint : keyboard ( E )");

    for (auto* tool : { paintTool, eraseTool })
    {
        // Both line tools send their segments to this addon and report selection changes to it.
        tool->lineCallback = this;
        tool->addToolCallback (this);
    }

    const auto dropper = SxUiImages::get ("icon_Mtab_eye-dropper");
    // The addon is passed to the eye-dropper, and its picks come back through eyeDropperPicked.
    eyeDropperTool = new SxEyeDropperTool ("eyeDropperTool", dropper, dropper,
                                           SxUiImages::get ("icon_Mtab_eye-dropper_active"), this);
    eyeDropperTool->setBounds (juce::String ("0, 0, left + 50, top + 27"));
    eyeDropperTool->addToolCallback (this);
    eyeDropperTool->setTooltip ("Color Selection Tool is a quick way to isolate areas for fast and accurate painting. "
                                "Example: If you choose a green color a mask is created for all the green areas found "
                                "in the image, to add more colors to the mask hold the SHIFT key and click on the new "
                                "color. You can also select this tool with keyboard ( I ).");
}

void HandTintBrushPointListAddon::addToolStripOptions (SxBrushLineTool& tool, int index)
{
    auto* options = tool.getOptionPanel();

    // A second tool bar for the same tools must not stack a second set of options.
    if (options == nullptr || optionSizeSliders[index] != nullptr)
        return;

    auto* reset = makeResetButton (getLayer());
    options->addAndMakeVisible (reset);
    reset->setBounds (0, 3, 20, 20);

    auto* sizeLabel = makeSmallLabel ("brushSize", "Brush Size:");
    sizeLabel->setSize (190, 23);
    options->addAndMakeVisible (sizeLabel);
    sizeLabel->setBounds (juce::String ("30, 3, left + 190, top + 23"));

    // This name carries no "01"/"02" suffix; handleControlChange finds this slider by pointer
    // through optionSizeSliders instead.
    auto* size = new SxSlider ("manualBrushSizeSlider");
    options->addAndMakeVisible (size);
    size->getSlider()->setRange (minimumSize, maximumSize, 1.0);
    size->getSlider()->setValue (sharedSize(), juce::dontSendNotification);
    size->setBounds (95, 5, 120, 21);
    // Like the reset button, the slider reports to the layer's widget editor, not to this addon.
    size->addListener (LayerWidgetEditor::of (getLayer()));
    size->getSlider()->setTooltip ("Increase the size of the brush strokes : keyboard ( ] )");

    auto* opacityLabel = makeSmallLabel ("brushOpacity", "Opacity:");
    opacityLabel->setSize (190, 23);
    options->addAndMakeVisible (opacityLabel);
    opacityLabel->setBounds (juce::String ("210, 3, left + 90, top + 23"));

    auto* opacity = new SxSlider ("manualBrushOpacitySlider");
    options->addAndMakeVisible (opacity);
    opacity->getSlider()->setRange (0.0, 1.0, 0.01);
    opacity->getSlider()->setValue (sharedOpacity(), juce::dontSendNotification);
    opacity->setBounds (262, 5, 120, 21);
    opacity->addListener (LayerWidgetEditor::of (getLayer()));
    opacity->getSlider()->setTooltip ("Adjust the strength of the brush strokes");

    // Keeping these pointers lets handleControlChange mirror values between the two tools and
    // blocks a second set of options for the same index.
    optionSizeSliders[index] = size;
    optionOpacitySliders[index] = opacity;
}

void HandTintBrushPointListAddon::createControls (Layer* layer)
{
    // With tools suppressed or no layer, nothing is created and the tools are not given the brush.
    if (suppressTools || layer == nullptr)
        return;

    createTools();

    // A tool is added only if the layer's list lacks it, so repeated calls do not add duplicates.
    for (SxTool* tool : { (SxTool*) paintTool, (SxTool*) eraseTool, (SxTool*) eyeDropperTool })
        if (std::find (layer->tools.begin(), layer->tools.end(), tool) == layer->tools.end())
            layer->addTool (tool);

    // Option panels are added only when the host uses a tool strip; otherwise the sliders live on
    // the tab pages.
    if (auto* host = SxToolkitHost::getInstance(); host != nullptr && host->usesToolStrip())
    {
        addToolStripOptions (*paintTool, 0);
        addToolStripOptions (*eraseTool, 1);
    }

    // At this point the tools get the size alone, not the opacity.
    giveToolsTheBrush (false);
}

//==============================================================================
void HandTintBrushPointListAddon::fillTabPages()
{
    // Pages 0 to 2 are indexed directly, so this runs only after buildIntoPanel has created the
    // controller's pages.
    const auto& pages = tabController->getPages();
    auto* host = SxToolkitHost::getInstance();
    const bool toolStrip = host != nullptr && host->usesToolStrip();

    // Both sliders are bound by pointer to the shared statics and listen to this addon directly.
    // The number suffix produces the names handleControlChange checks for saving an undo state.
    auto addBrushSliders = [this] (SxLayoutComponent& page, const char* number, const char* sizeTooltip)
    {
        auto* size = new SxProBrushSizeSlider (juce::String ("manualBrushSizeSlider") + number, nullptr, "Brush Size");
        size->setValuePointer (&sharedSize());
        size->addListener (this);
        size->getSlider()->setTooltip (sizeTooltip);
        size->setRange (minimumSize, maximumSize, 0.0);
        size->update();
        page.addItemFullWidth (size, false);

        auto* opacity = new SxLabelSliderPro (juce::String ("manualBrushOpacitySlider") + number, nullptr, "Brush Opacity");
        opacity->setValuePointer (&sharedOpacity());
        opacity->addListener (this);
        opacity->getSlider()->setTooltip ("Adjust the strength of the brush strokes");
        opacity->setRange (0.0, 1.0, 0.0);
        opacity->update();
        page.addItemFullWidth (opacity, false);
    };

    // Without a tool strip, the size and opacity sliders appear on both page 0 and page 1, all
    // writing the same shared values.
    if (! toolStrip)
        addBrushSliders (*pages[0], "01", "");

    // Only the custom-colour brush (paintStyle() 0) gets a colour picker, bound to pickerColour.
    if (paintStyle() == 0)
    {
        colorPicker = new SxLabelColorPickerWithColorHistory (colorPickerName, "Brush Color",
                                                              host != nullptr ? host->getColorHistory() : nullptr,
                                                              &pickerColour, false);
        colorPicker->owner = this;
        // Control changes are told apart by component name.
        colorPicker->setName (colorPickerName);
        pages[0]->addItem (colorPicker, false);

        // The saved palette name is restored onto the new picker's label.
        if (auto* label = colorPicker->getPaletteNameLabel())
            label->setText (paletteName, juce::dontSendNotification);

        if (auto* chip = colorPicker->getPicker())
            chip->setTooltip ("Click to choose a color to paint on your image");
    }

    if (! toolStrip)
    {
        addBrushSliders (*pages[1], "02", "Increase the size of the brush strokes : keyboard ( ] )");

        auto* variance = new SxLabelSliderPro ("hueVarianceSlider", nullptr, "Color Variance");
        variance->setValuePointer (&sharedHueVariance());
        // One listener only: the layer, which passes every change on to its addons.
        variance->addListener (LayerWidgetEditor::of (getLayer()));
        variance->getSlider()->setTooltip ("Move the slider right to add similar colors to the mask or move left "
                                           "to reduce the amount");
        variance->setRange (0.0, 1.0, 0.0);
        variance->update();
        pages[2]->addItemFullWidth (variance, false);

        clearSelectionButton = new SxThreeImageButton ("clearSelectionButton", "Clear Selection", false);
        clearSelectionButton->setBounds (juce::String ("15, 0, left + 214, top + 23"));
        clearSelectionButton->addListener (LayerWidgetEditor::of (getLayer()));
        // The button starts disabled.
        clearSelectionButton->setEnabled (false);
        clearSelectionButton->setTooltip ("Remove the Color Selection mask (You can also press X in the top left "
                                          "corner of your image)");
        pages[2]->addItem (clearSelectionButton, true);
    }

    // Every page is laid out once all its items have been added.
    for (auto* page : pages)
        page->layoutItems();
}

void HandTintBrushPointListAddon::buildIntoPanel (SxLayoutComponent* newPanel)
{
    createTools();
    panel = newPanel;
    // Stays false until the end of the build, so toolSelectionChanged ignores the selections made
    // on the way.
    panelBuilt = false;

    // With no panel, the tools still exist but are not added to the layer and no controls are
    // built.
    if (panel == nullptr)
        return;

    // The tools belong to the layer once added; the panel only shows them.
    for (SxTool* tool : { (SxTool*) paintTool, (SxTool*) eraseTool, (SxTool*) eyeDropperTool })
        if (std::find (getLayer().tools.begin(), getLayer().tools.end(), tool) == getLayer().tools.end())
            getLayer().addTool (tool);

    auto* host = SxToolkitHost::getInstance();

    // Without a tool strip, the panel gets its own row of tool buttons under a "Brushes" label.
    if (host == nullptr || ! host->usesToolStrip())
    {
        auto* reset = makeResetButton (getLayer());

        auto* label = makeSmallLabel ("toolsLabel", "Brushes");
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setInterceptsMouseClicks (false, false);
        panel->addItem (label, false);
        label->setBounds (2, 0, 190, 23);
        panel->setSpacingBefore (label, -22);

        auto* holder = new SxAddonToolHolder ("toolHolder");
        holder->setImage (SxUiImages::get ("tool_divider_2or4"), juce::RectanglePlacement::stretchToFit);
        holder->setBounds (juce::String ("-3, 15, left + 251, top + 47"));

        // The row is laid out left to right about 53 pixels apart: paint, erase, eye-dropper,
        // reset.
        const struct { juce::Component* item; const char* layout; } row[] = {
            { paintTool, "33, 3, left + 24, top + 24" },
            { eraseTool, "86, 3, left + 24, top + 24" },
            { eyeDropperTool, "140, 3, left + 24, top + 24" },
            { reset, "194, 3, left + 24, top + 24" },
        };

        for (const auto& r : row)
        {
            holder->addAndMakeVisible (r.item);
            r.item->setBounds (juce::String (r.layout));
        }

        panel->addItem (holder, true);
        panel->setSpacingAfter (holder, 14);
    }

    // The controller is given the address of the shared selected-tool index, so it and the addon
    // work on one value.
    tabController = new SxTabController (&sharedSelectedTool(), "toolEffectTabController");
    tabController->setBounds (juce::String ("0, 0, left + 230, top + 200"));
    panel->addItem (tabController, false);
    tabController->createPages (3, 5, 3);
    fillTabPages();

    // Items join the panel (and its ownership) when it lays them out.
    panel->layoutItems();
    tabController->update();
    giveToolsTheBrush (false);
    // The tool named by the shared index is selected after layout and before panelBuilt turns
    // true, so this selection does not rewrite the index.
    selectToolFromIndex();
    panelBuilt = true;
}

void HandTintBrushPointListAddon::deleteControls()
{
    // The selected tool is recorded in the shared index before the tools go, so the next
    // buildIntoPanel selects it again.
    if (paintTool != nullptr && paintTool->isSelected())
        sharedSelectedTool() = 0;
    else if (eraseTool != nullptr && eraseTool->isSelected())
        sharedSelectedTool() = 1;
    else if (eyeDropperTool != nullptr && eyeDropperTool->isSelected())
        sharedSelectedTool() = 2;

    // The history listener is detached only when a picker was built.
    if (colorPicker != nullptr)
        if (auto* host = SxToolkitHost::getInstance())
            if (auto* history = host->getColorHistory())
                history->setListener (nullptr);

    // The members are nulled before deletion, so nothing reaches a tool through this addon while
    // it is being removed.
    SxTool* tools[] = { paintTool, eraseTool, eyeDropperTool };
    paintTool = eraseTool = nullptr;
    eyeDropperTool = nullptr;

    for (auto* tool : tools)
    {
        if (tool != nullptr)
            tool->removeToolCallback (this);

        deleteAddonTool (getLayer(), tool);
    }

    // The panel owns the controls and may go at any time now: forget every one of them.
    clearSelectionButton = nullptr;
    tabController = nullptr;
    colorPicker = nullptr;
    panel = nullptr;
    optionSizeSliders[0] = optionSizeSliders[1] = nullptr;
    optionOpacitySliders[0] = optionOpacitySliders[1] = nullptr;
    panelBuilt = false;
}

//==============================================================================
void HandTintBrushPointListAddon::beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    // A second begin without an end is ignored, so the strokes saved first are the ones restored.
    if (previewImage == nullptr || fullSizeImage == nullptr || fullSizeRenderActive)
        return;

    savedStrokes = strokes;
    fullSizeRenderActive = true;

    // Each stroke is rescaled using the full-size and preview dimensions; the saved copy keeps the
    // preview coordinates.
    for (auto& s : strokes)
        s.rescale ({ (float) fullSizeImage->width, (float) fullSizeImage->height },
                   { (float) previewImage->width, (float) previewImage->height });
}

void HandTintBrushPointListAddon::endFullSizeRender (SxImageRgbaBytes*, SxImageRgbaBytes*)
{
    // Without a begun render there is nothing saved, and the strokes must stay.
    if (! fullSizeRenderActive)
        return;

    // Restores the preview strokes exactly as they were before the render and empties the saved
    // copy.
    strokes = std::move (savedStrokes);
    savedStrokes = {};
    fullSizeRenderActive = false;
}

//==============================================================================
void HandTintBrushPointListAddon::saveSettings (SxPropertySet& set, const bool&)
{
    // The prefix keeps brush size, opacity and tool apart per settings key prefix; the colour keys
    // below have no prefix.
    const auto prefix = settingsKeyPrefix();
    set.setFloatValue (prefix + "BrushSize", sharedSize());
    set.setFloatValue (prefix + "BrushOpacity", sharedOpacity());
    set.setIntValue (prefix + "SelectedTool", sharedSelectedTool());

    // The colour and palette belong to the custom-colour brush alone.
    if (paintStyle() == 0)
    {
        // Only red, green and blue are written here, as floats; alpha is not part of these
        // settings.
        set.setFloatValue ("brushColor.red", brushColor.r);
        set.setFloatValue ("brushColor.green", brushColor.g);
        set.setFloatValue ("brushColor.blue", brushColor.b);
        set.setStringValue (paletteNameKey, paletteName);
    }
}

void HandTintBrushPointListAddon::loadSettings (const SxPropertySet& set, const bool&)
{
    const auto prefix = settingsKeyPrefix();
    // Out-of-range sizes are clamped and NaN falls back to 120.
    sharedSize() = storedFloat (set, prefix + "BrushSize", 120.0f, minimumSize, maximumSize);
    sharedOpacity() = storedFloat (set, prefix + "BrushOpacity", 1.0f, 0.0f, 1.0f);

    const int tool = set.getIntValue (prefix + "SelectedTool", 0);
    // An index outside -1 to 2 becomes 0. For example, a stored 5 selects the paint tool.
    sharedSelectedTool() = tool >= -1 && tool <= 2 ? tool : 0;

    if (paintStyle() == 0)
    {
        // Missing channels read as 120; alpha keeps its current value.
        brushColor.r = storedByte (set, "brushColor.red");
        brushColor.g = storedByte (set, "brushColor.green");
        brushColor.b = storedByte (set, "brushColor.blue");
        // The packed copy is refreshed so a picker built later shows the loaded colour.
        pickerColour = brushColor.toWord();

        paletteName = set.getValue (paletteNameKey, defaultPaletteName);

        // An empty stored name, as well as a missing one, gives the default palette.
        if (paletteName.isEmpty())
            paletteName = defaultPaletteName;
    }
}
