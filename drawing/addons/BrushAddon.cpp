/*
 * Gives a layer a painted mask. createControls makes a paint tool and an erase tool, hands them to
 * the layer, and points their callback at this addon, whose getBrushMask answers the addon's own
 * mask. It also fills each tool's options panel with a size slider and Fill, Clear and Invert
 * buttons. sourceImageChanged rebuilds the mask at the source image's size, and applyMask later
 * composites an effect image through it into the output. One static brush size is shared by every
 * BrushAddon; the size slider and the bracket keys write to it, and applySizeToTools pushes it to
 * whichever tools exist.
 */
#include "BrushAddon.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/RenderParams.h"
#include "presets/LayerEditors.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxRoundRectangleButton.h"
#include "toolkit/controls/SxSlider.h"

//==============================================================================
SxSlider* addBrushMaskOptions (juce::Component& panel, Layer& layer, int number, float size,
                               const juce::String& sliderTooltip)
{
    // The number is appended to the label and button IDs and to the layout references, so panel 1
    // holds "fillButton1" while panel 2 holds "fillButton2".
    const juce::String n (number);

    auto* sizeLabel = new juce::Label ("brushSize", "Brush Size:");
    sizeLabel->setFont (juce::Font (12.0f));
    sizeLabel->setSize (190, 23);
    panel.addAndMakeVisible (sizeLabel);
    sizeLabel->setBounds (juce::String ("0, 3, left + 190, top + 23"));

    auto* slider = new SxSlider ("manualBrushSizeSlider");
    panel.addAndMakeVisible (slider);
    slider->setBounds (65, 5, 150, 21);
    // The range of 5 to 250 in whole steps matches minimumSize and maximumSize in the header,
    // which handleBrushSizeKey falls back on when no slider exists.
    slider->getSlider()->setRange (5.0, 250.0, 1.0);
    // dontSendNotification keeps the start value from reaching the listener, so building the panel
    // does not count as a change.
    slider->getSlider()->setValue (size, juce::dontSendNotification);
    slider->getSlider()->setTooltip (sliderTooltip);
    // Slider changes go to the layer's widget editor, not to this addon directly.
    slider->addListener (LayerWidgetEditor::of (layer));

    auto* strokesLabel = new juce::Label ({}, "Mask:");
    strokesLabel->setComponentID ("strokesLabel" + n);
    strokesLabel->setFont (juce::Font (12.0f));
    panel.addAndMakeVisible (strokesLabel);
    strokesLabel->setBounds (juce::String ("220, 3, left + 42, top + 23"));

    // Each button is laid out after the component named in after, with the same number appended,
    // plus gap pixels. This chains the row as label, Fill, Clear, Invert.
    struct ButtonPlace { const char* name; const char* text; const char* tooltip; const char* after; int gap; };
    const ButtonPlace buttons[] = {
        { "fillButton", "Fill", "Fill in the stroke mask. Will put paint on the entire image.", "strokesLabel", 1 },
        { "clearButton", "Clear", "Clear the stroke mask. Will clear any paint strokes off the image.", "fillButton", 7 },
        { "invertButton", "Invert", "Invert the strokes in the image.", "clearButton", 7 },
    };

    using RB = SxRoundRectangleButton;

    for (const auto& place : buttons)
    {
        auto* button = new RB (juce::String (place.name) + n, place.text, place.tooltip, 3,
                               RB::packColour (69, 69, 69, 255), RB::packColour (129, 129, 129, 255),
                               RB::packColour (79, 195, 212, 255), RB::packColour (59, 59, 59, 255));
        // Layout expressions find their neighbours by component ID.
        button->setComponentID (juce::String (place.name) + n);
        panel.addAndMakeVisible (button);
        // For Clear in panel 1 the expression reads "fillButton1.right + 7, 5, left + 65, top+20",
        // placing it 7 pixels right of Fill.
        button->setBounds (juce::String (place.after) + n + ".right + " + juce::String (place.gap)
                           + ", 5, left + 65, top+20");
        button->addListener (LayerWidgetEditor::of (layer));
    }

    // Only the slider is answered; the label and buttons are reached through the panel by their
    // component IDs.
    return slider;
}

void setUpAddonBrushTool (SxBrushTool& tool, float softness, const char* layout, const char* tooltip)
{
    tool.setSoftness (softness);
    tool.setBounds (juce::String (layout));
    tool.hideMaskOverlay = true;
    tool.setTooltip (tooltip);
}

//==============================================================================
float& BrushAddon::sharedBrushSize() noexcept
{
    // This is a function-local static: one value for the whole process, starting at 120. The
    // function returns a reference, so callers write through it.
    static float size = 120.0f;
    return size;
}

BrushAddon::BrushAddon (Layer& owningLayer, bool shouldStartFilled)
    : AddonCallback (owningLayer), startFilled (shouldStartFilled)
{
}

BrushAddon::~BrushAddon() = default;

void BrushAddon::applySizeToTools()
{
    // Either tool may be null before createControls or after deleteControls, so each is checked.
    for (auto* tool : { paintTool, eraseTool })
        if (tool != nullptr)
            tool->setBrushSize (sharedBrushSize());
}

void BrushAddon::controlChanged (juce::Component* control)
{
    // Any control not named manualBrushSizeSlider is ignored, which includes the Fill, Clear and
    // Invert buttons.
    if (control == nullptr || control->getName() != "manualBrushSizeSlider")
        return;

    if (auto* slider = dynamic_cast<juce::Slider*> (control))
    {
        // This writes the value every BrushAddon shares, but only this addon's tools are updated
        // now.
        sharedBrushSize() = (float) slider->getValue();
        applySizeToTools();
    }
}

void BrushAddon::createControls (Layer* layer)
{
    if (layer == nullptr)
        return;

    // The addon keeps plain pointers to the tools it hands to the layer.
    paintTool = new SxBrushTool ("brushOnTool", SxUiImages::get ("icon_Mtab_brush-on"),
                                 SxUiImages::get ("icon_Mtab_brush-on"),
                                 SxUiImages::get ("icon_Mtab_brush-on_active"), false);
    layer->addTool (paintTool);
    eraseTool = new SxBrushTool ("brushOffTool", SxUiImages::get ("icon_Mtab_eraser"),
                                 SxUiImages::get ("icon_Mtab_eraser"),
                                 SxUiImages::get ("icon_Mtab_eraser_active"), true);
    layer->addTool (eraseTool);

    const struct { SxBrushTool* tool; const char* layout; const char* tooltip; } tools[] = {
        { paintTool, "0, 0, left + 50, top + 27", "Remove the effect on specific parts of the image." },
        { eraseTool, "48, 0, left + 50, top + 27", "Add back the effect that was removed." },
    };

    for (const auto& t : tools)
    {
        setUpAddonBrushTool (*t.tool, 0.2f, t.layout, t.tooltip);
        // The tools report to this addon through SxBrushToolCallback, whose getBrushMask returns
        // this addon's mask.
        t.tool->callback = this;
    }

    // A tool without an options panel leaves its slider pointer null, and the later null checks
    // allow for that.
    if (auto* panel = paintTool->getOptionPanel())
        paintSizeSlider = addBrushMaskOptions (*panel, *layer, 1, sharedBrushSize(), "Changes the diameter of the brush.");

    if (auto* panel = eraseTool->getOptionPanel())
        eraseSizeSlider = addBrushMaskOptions (*panel, *layer, 2, sharedBrushSize(), "Changes the diameter of the brush.");

    // This runs last, so both new tools start at the shared size.
    applySizeToTools();
}

void BrushAddon::deleteControls()
{
    // Only the pointers are cleared; nothing is deleted here.
    paintTool = nullptr;
    eraseTool = nullptr;
    paintSizeSlider = nullptr;
    eraseSizeSlider = nullptr;
}

void BrushAddon::sourceImageChanged (SxImageRgbaBytes* image, bool)
{
    // The old mask is dropped first, so a null or empty image leaves no mask and applyMask then
    // skips the blend.
    mask.reset();

    if (image != nullptr && ! image->isNull())
    {
        mask.reset (SxImageAlphaByte::create (image->width, image->height));

        if (mask != nullptr && startFilled)
            std::fill (mask->data, mask->data + (size_t) mask->width * (size_t) mask->height, (uint8_t) 255);
    }

    // At most one cursor is refreshed: the paint tool's if it is selected, otherwise the erase
    // tool's.
    if (paintTool != nullptr && paintTool->isSelected())
        paintTool->updateCursor();
    else if (eraseTool != nullptr && eraseTool->isSelected())
        eraseTool->updateCursor();
}

void BrushAddon::applyMask (const RenderParams& params, SxImageRgbaBytes& output, const SxImageRgbaBytes* effectImage)
{
    if (output.isNull())
        return;

    SxRect area = params.dirtyArea;

    // An empty dirty area stands for the whole image (clipTo makes it the bounds).
    area.clipTo ({ 0.0f, 0.0f, (float) output.width - 1.0f, (float) output.height - 1.0f });

    // With an effect image, the area is first reset to the input, so the blend below starts from
    // the picture without the effect.
    if (effectImage != nullptr && params.inputImage != nullptr)
        output.copyRect (*params.inputImage, area, area.left, area.top);

    // With an effect image but no mask, the area ends up as the plain input.
    if (mask != nullptr && effectImage != nullptr)
        output.blendOverThroughMask (*effectImage, *mask, &area);
}

bool BrushAddon::handleBrushSizeKey (const juce::KeyPress& key)
{
    // Without a slider, the header's 5 and 250 bound the size.
    const double low = paintSizeSlider != nullptr ? paintSizeSlider->getSlider()->getMinimum() : minimumSize;
    const double high = paintSizeSlider != nullptr ? paintSizeSlider->getSlider()->getMaximum() : maximumSize;
    // The step is a tenth of the maximum, truncated; with 250 it is 25.
    const float step = (float) (int) (high * 0.1);
    auto& size = sharedBrushSize();
    const auto c = key.getTextCharacter();

    if (c == '[')
    {
        // At the limit the key is reported unhandled rather than consumed.
        if (size == (float) low)
            return false;

        // From 120, repeated "[" gives 95, 70, 45, 20, then 5 through the clamp, and then false.
        size = juce::jmax ((float) low, size - step);
    }
    else if (c == ']')
    {
        if (size == (float) high)
            return false;

        size = juce::jmin ((float) high, size + step);
    }
    else
    {
        return false;
    }

    applySizeToTools();

    // Both sliders are updated without notification, so the change does not come back through
    // controlChanged.
    for (auto* slider : { paintSizeSlider, eraseSizeSlider })
        if (slider != nullptr)
            slider->getSlider()->setValue (size, juce::dontSendNotification);

    return true;
}
