/*
 * Keeps the list of detail ellipses that an ellipse tool edits, and turns them into an alpha mask
 * for the layer. The tool reads and changes the same vector through getEllipses, and reports edits
 * back through ellipsesChanged. The panel buttons it builds are matched in controlChanged by their
 * component names. The list is stored in a 1000 x 1000 space, scaled against the working image
 * size on save and on load. beginFullSizeRender and endFullSizeRender must come in pairs, because
 * the first scales the live list up to the full-size image and only the second scales it back.
 * render then draws enlarged copies of the ellipses into a fresh mask the size of the input image.
 */
#include "EllipseAddon.h"

#include "SxMaskUnion.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "layers/Layer.h"
#include "presets/LayerEditors.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxRoundRectangleButton.h"

#include <cmath>

namespace
{
    juce::Label* makeEllipseOptionLabel (const juce::String& name, const juce::String& text)
    {
        auto* label = new juce::Label (name, text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setMinimumHorizontalScale (1.0f);
        label->setJustificationType (juce::Justification::centredLeft);
        // The label ignores the mouse, so clicks on it reach the panel beneath.
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    SxImageButton* makeEllipseOptionButton (const juce::String& name, const juce::String& picture,
                                            const juce::String& tooltip)
    {
        auto* button = new SxImageButton (name);
        // The hover and active pictures are found by adding "_hover" and "_active" to the base
        // picture name.
        button->setImages (false, true, true,
                           SxUiImages::get (picture), 1.0f, juce::Colours::transparentBlack,
                           SxUiImages::get (picture + "_hover"), 1.0f, juce::Colours::transparentBlack,
                           SxUiImages::get (picture + "_active"), 1.0f, juce::Colours::transparentBlack);
        button->setTooltip (tooltip);
        return button;
    }

    juce::String ellipseKey (const char* base, size_t index)
    {
        // Index 0 uses the bare key, so the first ellipse is stored under "ellipseXValue" and the
        // third under "ellipseXValue2".
        return index == 0 ? juce::String (base) : juce::String (base) + juce::String ((int) index);
    }

    const SxPoint storedSpace { EllipseAddon::storedSpaceSize, EllipseAddon::storedSpaceSize };
}

//==============================================================================
EllipseAddon::EllipseAddon (Layer& owningLayer)  : AddonCallback (owningLayer)
{
}

EllipseAddon::~EllipseAddon() = default;

//==============================================================================
void EllipseAddon::ellipsesChanged()
{
    // Each edit made with the tool refreshes the layer's controls and, when the layer has a host,
    // records an undo step.
    getLayer().updateControls();

    if (auto* host = getLayer().layerCallback)
        host->saveUndoState();
}

void EllipseAddon::deselectAllEllipses()
{
    for (auto& e : ellipses)
        e.marked = false;
}

SxPoint EllipseAddon::getWorkingSize() const
{
    // The host's source image wins when it exists and is not null. Otherwise the fallback is used,
    // which stays 0 x 0 unless setWorkingSize was called, and then saveSettings stores nothing.
    if (auto* host = getLayer().layerCallback)
        if (auto* source = host->getSourceImage(); source != nullptr && ! source->isNull())
            return { (float) source->width, (float) source->height };

    return fallbackWorkingSize;
}

SxEllipse EllipseAddon::makeDefaultEllipse() const
{
    // For a 1000 x 600 working image, the centre is (500, 300) and the radii are (200, 120).
    const auto size = getWorkingSize();
    SxEllipse e;
    e.centre = { size.x / 2.0f, size.y / 2.0f };
    e.radius = { size.x / 5.0f, size.y / 5.0f };
    e.innerRatio = 0.4;
    e.marked = true;
    // Only touch hosts start the ellipse straight; this application is none.
    e.orientation = (double) (randomFloat() * 0.2f - 0.1f);
    e.prepare();
    return e;
}

//==============================================================================
void EllipseAddon::controlChanged (juce::Component* control)
{
    if (control == nullptr)
        return;

    const auto name = control->getName();

    if (name == "invertEllipseButton")
    {
        // Only the flag changes here; the new setting shows in the next render.
        invert = ! invert;
        return;
    }

    if (name == "addEllipseTool")
    {
        // The add is refused when there is no tool or the list already holds the tool's maximum.
        if (ellipseTool == nullptr || (int) ellipses.size() >= ellipseTool->maxEllipses)
            return;

        // Everything else is deselected so the new ellipse, which comes marked, is the only
        // selection.
        deselectAllEllipses();
        ellipseTool->addEllipse (makeDefaultEllipse());
        updateButtonStates();
        afterListEdit();
    }
    else if (name == "removeEllipseTool")
    {
        if (ellipseTool == nullptr)
            return;

        ellipseTool->removeSelectedEllipse (true);
        updateButtonStates();
        afterListEdit();
    }
}

void EllipseAddon::updateButtonStates()
{
    // The fallback of 4 matches the one loadSettings uses when there is no tool.
    const int maximum = ellipseTool != nullptr ? ellipseTool->maxEllipses : 4;

    if (addButton != nullptr)
        addButton->setEnabled ((int) ellipses.size() < maximum);

    if (removeButton != nullptr)
        removeButton->setEnabled (! ellipses.empty());
}

// Both callers return early when ellipseTool is null, so it is used here without a check.
void EllipseAddon::afterListEdit()
{
    // Outlines come back with a fresh selection of the tool: re-selecting it when it
    // already is shows the ellipse just added or what remains after a removal.
    if (ellipseTool->isSelected() && ellipseTool->areOutlinesHidden())
    {
        ellipseTool->setSelected (false);
        ellipseTool->setSelected (true);
    }

    // When the tool is not selected, the host is told of no tool and then of this tool, so the
    // edited list shows with the tool active.
    if (! ellipseTool->isSelected())
        if (auto* host = getLayer().layerCallback)
        {
            host->toolSelected (nullptr);
            host->toolSelected (ellipseTool);
        }

    if (auto* host = getLayer().layerCallback)
        host->repaintDocument();

    ellipseTool->repaintDocument();
}

//==============================================================================
void EllipseAddon::createControls (Layer* layer)
{
    // wantsControls can switch off the whole panel for subclasses.
    if (! wantsControls() || layer == nullptr)
        return;

    ellipseTool = new SxEllipseTool ("ellipseTool", SxUiImages::get ("Ellipse_New_Toolbar"),
                                     SxUiImages::get ("Ellipse_New_Toolbar"),
                                     SxUiImages::get ("Ellipse_New_Toolbar_Active"));
    ellipseTool->callback = this;
    layer->addTool (ellipseTool);
    ellipseTool->setBounds (115, 0, 50, 27);
    ellipseTool->setTooltip ("Show or hide the detail tool ellipse. Move and resize the ellipse to an area where fine detail or focus is needed.");

    auto* panel = ellipseTool->getOptionPanel();

    // Without an option panel only the tool exists, and addButton and removeButton stay null;
    // every later use of them checks for null.
    if (panel == nullptr)
        return;

    auto* addLabel = makeEllipseOptionLabel ("Add Detail", "Add Detail:");
    addLabel->setBounds (0, 2, 90, 23);
    panel->addAndMakeVisible (addLabel);

    // The names "addEllipseTool", "removeEllipseTool" and "invertEllipseButton" are the ones
    // controlChanged compares against, so renaming a button stops its action.
    addButton = makeEllipseOptionButton ("addEllipseTool", "tool_ellipseadd",
                                         "Add a detail tool ellipse or several. Move and resize each ellipse to the area where fine detail or focus is needed.");
    addButton->setBounds (52, 0, 52, 27);
    addButton->addListener (LayerWidgetEditor::of (*layer));
    panel->addAndMakeVisible (addButton);

    auto* removeLabel = makeEllipseOptionLabel ("Delete Detail", "Delete Detail:");
    removeLabel->setBounds (103, 2, 99, 23);
    panel->addAndMakeVisible (removeLabel);

    removeButton = makeEllipseOptionButton ("removeEllipseTool", "tool_ellipsedelete",
                                            "Use this to delete the detail tool ellipse(s).");
    removeButton->setBounds (167, 0, 50, 27);
    removeButton->addListener (LayerWidgetEditor::of (*layer));
    panel->addAndMakeVisible (removeButton);

    using RB = SxRoundRectangleButton;
    auto* invertButton = new RB ("invertEllipseButton", "Invert", "Invert the strokes in the image.", 3,
                                 RB::packColour (69, 69, 69, 255), RB::packColour (129, 129, 129, 255),
                                 RB::packColour (79, 195, 212, 255), RB::packColour (59, 59, 59, 255));
    panel->addAndMakeVisible (invertButton);
    invertButton->setBounds (juce::String ("220, 5, left + 65, top+20"));
    invertButton->addListener (LayerWidgetEditor::of (*layer));

    auto* applyButton = new RB ("applyButton", "Apply",
                                "Apply your ellipse changes to the image. You can also see the changes by changing any other control in the adjust area.", 3,
                                RB::packColour (79, 195, 212, 255), RB::packColour (79, 195, 212, 255),
                                RB::packColour (81, 196, 212, 255), RB::packColour (61, 176, 192, 255));
    panel->addAndMakeVisible (applyButton);
    applyButton->setBounds (412, 6, 75, 18);
    applyButton->addListener (LayerWidgetEditor::of (*layer));

    updateButtonStates();
}

// Only the pointers are cleared, so updateButtonStates and sourceImageChanged stop touching these
// buttons.
void EllipseAddon::deleteControls()
{
    addButton = nullptr;
    removeButton = nullptr;
}

void EllipseAddon::sourceImageChanged (SxImageRgbaBytes*, bool)
{
    if (removeButton != nullptr)
        removeButton->setEnabled (! ellipses.empty());
}

//==============================================================================
void EllipseAddon::saveSettings (SxPropertySet& set, const bool&)
{
    const auto working = getWorkingSize();

    // Nothing to store, or no size to measure the ellipses against (which would store
    // them unscaled and load them back wrongly).
    if (ellipses.empty() || working.x <= 0.0f || working.y <= 0.0f)
        return;

    // A rescaled copy: scaling the live list there and back would leave float
    // rounding in it after every save.
    auto stored = ellipses;

    // rescale takes the target size first. With a 2000 x 1000 working image, a centre at (1000,
    // 500) is stored as (500, 500).
    for (auto& e : stored)
        e.rescale (storedSpace, working, 1);

    for (size_t i = 0; i < stored.size(); ++i)
    {
        const auto& e = stored[i];
        set.setFloatValue (ellipseKey ("ellipseXValue", i), e.centre.x);
        set.setFloatValue (ellipseKey ("ellipseYValue", i), e.centre.y);
        set.setFloatValue (ellipseKey ("ellipseRadiusXValue", i), e.radius.x);
        set.setFloatValue (ellipseKey ("ellipseRadiusYValue", i), e.radius.y);
        set.setFloatValue (ellipseKey ("mOrientation", i), (float) e.orientation);

        // The count is written only while the loop runs, that is, only for a non-empty list. Inner
        // ratio and selection are not stored.
        if (i == 0)
            set.setIntValue ("numberEllipses", (int) stored.size());
    }
}

void EllipseAddon::loadSettings (const SxPropertySet& set, const bool&)
{
    // The list is emptied even when the set holds no ellipses, so an empty record leaves no
    // ellipses.
    ellipses.clear();
    refusedOnLoad = 0;

    const int count = set.getIntValue ("numberEllipses", 0);
    const int maximum = ellipseTool != nullptr ? ellipseTool->maxEllipses : 4;
    const auto working = getWorkingSize();

    // Every value is checked before it is converted or used.
    const auto within = [&] (const char* key, size_t i, double low, double high, double& out)
    {
        // A missing key reads as 0.0, which lies inside every range, so a missing value loads as
        // 0.
        out = set.getDoubleValue (ellipseKey (key, i), 0.0);
        // NaN and both infinities fail isfinite, so none of them can pass the range test.
        return std::isfinite (out) && out >= low && out <= high;
    };

    // A damaged record may announce any count; the tool never holds more than its maximum.
    for (int i = 0; i < juce::jmin (count, maximum); ++i)
    {
        double x = 0, y = 0, rx = 0, ry = 0, turn = 0;

        if (! within ("ellipseXValue", (size_t) i, -maxStoredCoordinate, maxStoredCoordinate, x)
             || ! within ("ellipseYValue", (size_t) i, -maxStoredCoordinate, maxStoredCoordinate, y)
             || ! within ("ellipseRadiusXValue", (size_t) i, 0.0, maxStoredCoordinate, rx)
             || ! within ("ellipseRadiusYValue", (size_t) i, 0.0, maxStoredCoordinate, ry)
             || ! within ("mOrientation", (size_t) i, -maxStoredTurn, maxStoredTurn, turn))
        {
            // Later entries still load, so a refused entry shifts the indices of the ellipses
            // after it in the list.
            ++refusedOnLoad;
            continue;
        }

        SxEllipse e;
        e.centre = { (float) x, (float) y };
        e.radius = { (float) rx, (float) ry };
        e.orientation = turn;
        e.innerRatio = 0.0;
        e.marked = false;
        // Loaded ellipses come back unselected with an inner ratio of 0, and are mapped from the
        // stored space onto the current working size.
        e.rescale (working, storedSpace, 1);
        e.prepare();
        ellipses.push_back (e);
    }

    updateButtonStates();
}

//==============================================================================
void EllipseAddon::rescaleAll (SxImageRgbaBytes* to, SxImageRgbaBytes* from)
{
    // With either image missing, the list keeps its current coordinates.
    if (to == nullptr || from == nullptr)
        return;

    const SxPoint newSize { (float) to->width, (float) to->height };
    const SxPoint oldSize { (float) from->width, (float) from->height };

    for (auto& e : ellipses)
    {
        e.prepare();
        // From a 1000-wide preview to a 4000-wide full-size image, every x coordinate is
        // multiplied by 4.
        e.rescale (newSize, oldSize, 1);
    }
}

void EllipseAddon::beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    rescaleAll (fullSizeImage, previewImage);
}

void EllipseAddon::endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    rescaleAll (previewImage, fullSizeImage);
}

//==============================================================================
void EllipseAddon::renderEllipsesIntoMask (SxImageAlphaByte* targetMask)
{
    if (targetMask == nullptr || targetMask->isNull() || ellipses.empty())
        return;

    // The 1.2 enlargement is applied to a copy, so the live list the tool edits keeps its radii; a
    // radius of 100 is drawn as 120.
    auto enlarged = ellipses;

    for (auto& e : enlarged)
    {
        e.radius.x *= 1.2f;
        e.radius.y *= 1.2f;
        e.prepare();
    }

    if (enlarged.size() == 1)
    {
        // A single ellipse is drawn straight into the target.
        enlarged.front().renderMask (*targetMask, invert, false);
        return;
    }

    SxImageAlphaByte scratch (targetMask->width, targetMask->height);

    // Without scratch memory, nothing is drawn and the target keeps what it held.
    if (scratch.isNull())
        return;

    for (auto& e : enlarged)
    {
        // The scratch is cleared before each ellipse, so each union adds one ellipse only.
        scratch.clear();
        e.renderMask (scratch, invert, false);
        unionAlphaMasks (*targetMask, scratch, nullptr);
    }
}

void EllipseAddon::render (RenderParams& params)
{
    // While rendering is off, the mask of the last render is kept.
    if (! renderEnabled)
        return;

    // The mask is dropped before the input check, so a missing or null input leaves getMask
    // returning null.
    mask.reset();

    if (params.inputImage == nullptr || params.inputImage->isNull())
        return;

    mask.reset (SxImageAlphaByte::create (params.inputImage->width, params.inputImage->height));
    // A null or empty mask, or an empty list, is left untouched by renderEllipsesIntoMask.
    renderEllipsesIntoMask (mask.get());
}
