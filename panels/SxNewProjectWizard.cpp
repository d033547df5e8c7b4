/*
 * Builds and runs the start-up panel where a new project's background and size are chosen, next to
 * a paged set of tip images. buildWizard reads the stored settings and then creates every child at
 * a fixed layout. Controls, pickers, timers and drops all funnel into controlChanged, which
 * dispatches on the sender's name, updates the fields and settings, and usually ends in
 * commonTail, which refreshes the arrows and dots and saves. The done button leads to finish,
 * which hands a settings object to the owner; closeWizard then deletes the children and the wizard
 * itself, so nothing may touch the wizard after that. controlChanged does nothing until
 * buildWizard has run.
 */
#include "SxNewProjectWizard.h"

#include "SxPanelHost.h"
#include "SxPanelRoundedComponent.h"
#include "core/resources/SxContentArchive.h"
#include "core/util/SxRandom.h"
#include "toolkit/base/SxToolkitHost.h"
#include "SxPanelImages.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    const juce::Colour wizardTextColour (250, 250, 250);

    // These labels let clicks through, so they never block the controls under them. The label is
    // returned for callers that keep it.
    juce::Label* addWizardLabel (juce::Component& parent, const juce::String& name, const juce::String& text,
                                 float fontHeight, juce::Justification justification, const juce::String& bounds)
    {
        auto* label = new juce::Label (name, text);
        label->setColour (juce::Label::textColourId, wizardTextColour);
        label->setInterceptsMouseClicks (false, false);
        label->setFont (juce::Font (fontHeight));
        label->setJustificationType (justification);
        parent.addAndMakeVisible (label);
        label->setBounds (bounds);
        return label;
    }

    // Each step icon is a fixed 41 x 41 image that does not take clicks.
    SxImageComponent* addStepIcon (juce::Component& parent, const char* pictureName, int x, int y)
    {
        auto* icon = new SxImageComponent ({});
        icon->setImage (SxPanelImages::get (pictureName), juce::RectanglePlacement::stretchToFit);
        icon->setInterceptsMouseClicks (false, false);
        parent.addAndMakeVisible (icon);
        icon->setBounds (x, y, 41, 41);
        return icon;
    }

    // The highlighted image is used both when the mouse is over the button and when it is pressed.
    SxImageButton* addArrowButton (juce::Component& parent, juce::Button::Listener* listener, const juce::String& name,
                                   const char* normal, const char* highlighted, const juce::String& bounds)
    {
        auto* button = new SxImageButton (name);
        const auto none = juce::Colours::transparentBlack;
        const auto lit = SxPanelImages::get (highlighted);
        button->setImages (true, true, true, SxPanelImages::get (normal), 1.0f, none, lit, 0.8f, none, lit, 1.0f, none, 0.0f);
        parent.addAndMakeVisible (button);
        button->setBounds (bounds);
        button->addListener (listener);
        return button;
    }

    SxThreeImageButton* addTextButton (juce::Component& parent, juce::Button::Listener* listener, const juce::String& name,
                                       const juce::String& text, bool alternate, const juce::String& bounds)
    {
        auto* button = new SxThreeImageButton (name, text, alternate);
        parent.addAndMakeVisible (button);
        button->setBounds (bounds);
        button->addListener (listener);
        return button;
    }

    // The area lets clicks through while its children still get them, so it can cover the whole
    // wizard, as the custom-size area does, without blocking the controls below.
    juce::Component* addPassThroughArea (juce::Component& parent, const juce::String& bounds, bool visible)
    {
        auto* area = new SxComponent ({});
        area->setInterceptsMouseClicks (false, true);
        parent.addChildComponent (area);
        area->setBounds (bounds);
        area->setVisible (visible);
        return area;
    }

    // With the packing used for backgroundColour, shift 8 gives red, 16 gives green and 24 gives
    // blue.
    juce::uint8 byteOf (juce::uint32 packed, int shift) noexcept    { return (juce::uint8) ((packed >> shift) & 255u); }
}

//==============================================================================
SxNewProjectWizard::SxNewProjectWizard (SxNewProjectWizardCallback* ownerToUse, std::vector<juce::Image> images,
                                        juce::String url, std::vector<juce::String> captions)
    : SxComponent ({}), owner (ownerToUse), tipImages (std::move (images)), moreInfoURL (std::move (url)),
      tipCaptions (std::move (captions))
{
    pageDots.clear();
    sizePresetJustChosen = false;
    // Sets every field to its default and picks a random starting tip before any build.
    resetState();
}

SxNewProjectWizard::~SxNewProjectWizard()
{
    // The document listener and the timer go first, so no click or deferred done press can reach a
    // wizard that is being torn down. Animations are cancelled before the children they move are
    // deleted.
    detachFromDocument();
    stopTimer (doneTimerId);
    animator.cancelAllAnimations (false);
    deleteAllChildren();
    // Through forgetChildren, this nulls the pointers to the children just deleted.
    resetState();
}

// Only drops the pointers; it deletes nothing. The callers delete the children first with
// deleteAllChildren.
void SxNewProjectWizard::forgetChildren()
{
    separator = nullptr;
    container = nullptr;
    segmentControl = nullptr;
    customImageControl = nullptr;
    colourPicker = nullptr;
    imageList = nullptr;
    captionLabel = nullptr;
    pageDots.clear();
    pageDotHolder = nullptr;
    tipsPaintArea = nullptr;
    customSizeArea = nullptr;
    startArea = nullptr;
    std::fill (std::begin (sizeButtons), std::end (sizeButtons), nullptr);
    std::fill (std::begin (labels), std::end (labels), nullptr);
    rightButton = leftButton = nullptr;
    widthBox = heightBox = nullptr;
    doneButton = nullptr;
}

void SxNewProjectWizard::resetState()
{
    // All four bytes are 255, which is opaque white in this packing.
    backgroundColour = 0xffffffffu;
    backgroundMode = 1;
    sizeMode = 2;
    width = 4000;
    height = 2500;
    textureName = "sketch00";

    const int tips = (int) tipImages.size();
    // Worked example: with 5 tips and randomFloat() returning 0.7, (int) 3.5 gives 3. Any product
    // that reaches 5 is clamped to 4, and with no tips the index is 0.
    tipIndex = juce::jlimit (0, juce::jmax (0, tips - 1), (int) (randomFloat() * (float) tips));
    forgetChildren();
}

bool SxNewProjectWizard::isBuilt()
{
    // The container exists only from buildWizard until closeWizard clears the pointers.
    return container != nullptr;
}

// Modes 0 to 2 are the fixed presets. Custom mode 3, or any other value, gives the origin, which
// callers test with isOrigin.
juce::Point<int> SxNewProjectWizard::presetSize (int mode) noexcept
{
    switch (mode)
    {
        case 0:  return { 3000, 3000 };
        case 1:  return { 2376, 3360 };
        case 2:  return { 3360, 2376 };
        default: return {};
    }
}

SxNewProjectImageSizeButton* SxNewProjectWizard::getSizeButton (int mode) const noexcept
{
    return mode >= 0 && mode < 4 ? sizeButtons[mode] : nullptr;
}

//==============================================================================
void SxNewProjectWizard::buildWizard()
{
    // Resets the fields and picks a new tip before the stored settings are read over them.
    resetState();

    if (auto* host = SxToolkitHost::getInstance())
        if (auto* view = host->getDocumentView())
        {
            // The wizard listens to the document view, so its mouseUp can close the wizard. The
            // view is kept so that detachFromDocument can remove the listener again.
            view->addMouseListener (this, false);
            documentView = view;
        }

    backgroundMode = SxPanelHost::getIntSetting (backgroundModeKey, 1);
    sizeMode = SxPanelHost::getIntSetting (sizeModeKey, 2);

    // Custom mode reads the stored size, at least 1 each way. A preset mode uses its fixed size.
    // An unknown mode keeps the reset size of 4000 x 2500.
    if (sizeMode == 3)
    {
        width = juce::jmax (1, SxPanelHost::getIntSetting (customWidthKey, 2000));
        height = juce::jmax (1, SxPanelHost::getIntSetting (customHeightKey, 2000));
    }
    else if (! presetSize (sizeMode).isOrigin())
    {
        width = presetSize (sizeMode).x;
        height = presetSize (sizeMode).y;
    }

    // Each channel is clamped, so a stored 300 becomes 255 and -5 becomes 0. The colour is then
    // packed with alpha 255 in the low byte, as sxPackColour does it.
    const auto red = (juce::uint32) juce::jlimit (0, 255, SxPanelHost::getIntSetting (redKey, 255));
    const auto green = (juce::uint32) juce::jlimit (0, 255, SxPanelHost::getIntSetting (greenKey, 255));
    const auto blue = (juce::uint32) juce::jlimit (0, 255, SxPanelHost::getIntSetting (blueKey, 255));
    backgroundColour = 255u | (red << 8) | (green << 16) | (blue << 24);
    textureName = SxPanelHost::getStringSetting (textureKey, "sketch01");

    // 1: the panel itself, then its caption and separator.
    container = new SxPanelRoundedComponent ("projectWizardContainer", 4.5f, false, false, true, true);
    container->setFooterHeight (40);
    addAndMakeVisible (container);
    container->setBounds (0, 0, getWidth(), getHeight());
    container->rebuildPaths();

    addWizardLabel (*this, "projectWizardMainLabel", "Welcome To Tessmoor", 30.0f, juce::Justification::centred,
                    "(parent.width / 2) - (300 / 2), 35, left + 300, top + 40");

    // The wizard is passed as the painter; paintComponent finds this child by its name, so the
    // name must stay exactly as spelled.
    separator = new SxPaintComponent ("underScoreSeperatorComponent", this);
    container->addAndMakeVisible (separator);
    separator->setBounds ("60, 80, parent.width - 60, top + 10");

    // 4-6: the tips.
    auto* tips = new SxPanelRoundedComponent ("tipsContainer", 4.5f, false, true, false, false);
    container->addAndMakeVisible (tips);
    tips->setBounds ("55, 100, left + 400, top + 300");
    tips->setSquareCorners (true);
    tips->setOutlineThickness (1.5f);
    tips->rebuildPaths();

    tipsPaintArea = new SxPaintComponent ("tipsPaintContainer", this);
    tips->addAndMakeVisible (tipsPaintArea);
    tipsPaintArea->setBounds ("3, 3, parent.width - 3, parent.height - 3");

    // The caption is empty when there are fewer captions than tip images.
    captionLabel = addWizardLabel (*this, "tipsCaptionLabel",
                                   tipIndex < (int) tipCaptions.size() ? tipCaptions[(size_t) tipIndex] : juce::String(),
                                   14.0f, juce::Justification::topLeft, "72, 405, left + 350, top + 80");
    captionLabel->setMinimumHorizontalScale (1.0f);

    // 7-12: the background.
    addWizardLabel (*this, "createProjectLabel", "Create a New Project", 20.0f, juce::Justification::centred,
                    "468, 100, left + 190, top + 23");
    addStepIcon (*this, stepIconNames[0], 468, 150);

    // controlChanged reads backgroundMode as the newly chosen segment, so the control is given
    // that field's address.
    segmentControl = new SxLabelSegmentController ("backgroundImageSegmentControl", "Choose a Background Style",
                                                   &backgroundMode, false, false);
    // controlChanged dispatches by name, so each reporting child must carry the exact name it
    // tests for.
    segmentControl->setName ("backgroundImageSegmentControl");
    segmentControl->owner = this;
    addAndMakeVisible (segmentControl);
    segmentControl->setBounds (521, 140, 225, 53);
    segmentControl->addSegments ("Image", 1);
    segmentControl->addSegments ("Color", 1);
    segmentControl->addSegments ("Paper", 1);
    segmentControl->setDefaultSegmentTooltip ({});
    segmentControl->buildSegments();
    // The segments are added in this order, so index 0 is Image, 1 is Color and 2 is Paper,
    // matching backgroundMode.
    segmentControl->setSelectedSegment (backgroundMode);

    if (auto* caption = segmentControl->getCaption())
    {
        caption->setFont (juce::Font (14.0f));
        caption->setTopLeftPosition (0, -4);
    }

    // The three background controls share one swatch position, and only the one for the current
    // mode is shown.
    const juce::String swatchBounds ("757, 145, left + 53, top + 53");

    customImageControl = new SxCustomImageComponent ("customImageComponent", {});
    customImageControl->setName ("customImageComponent");
    customImageControl->callbacks.push_back (this);
    addChildComponent (customImageControl);
    customImageControl->setBounds (swatchBounds);

    if (auto* caption = customImageControl->getCaption())
        caption->setVisible (false);

    if (auto* button = customImageControl->getImageButton())
        button->setBounds ("0, 0, left + parent.width, top + parent.height");

    colourPicker = new SxColorPickerStandAlone ("backgroundColorPicker", {}, &backgroundColour, false);
    colourPicker->setName ("backgroundColorPicker");
    colourPicker->owner = this;
    addChildComponent (colourPicker);
    colourPicker->setBounds (swatchBounds);

    imageList = new GenericImageList (false, true, "473, 115, left + 360, top + 350", false);
    imageList->setName ("imageList");
    addChildComponent (imageList);
    imageList->setImageSource ("Thumbnail_ScrapbookPapers", {});
    imageList->columns = 4;
    imageList->hasFace = true;
    imageList->showNumberBadges = false;
    imageList->showSelectionFrame = true;
    imageList->title = "Background";
    imageList->setSize (50, 50);
    imageList->setBounds (swatchBounds);
    imageList->rebuild();
    imageList->callback = this;
    // The stored paper name picks the list's starting selection.
    imageList->selectItemByName (textureName);

    // Mode 1 shows the colour picker, mode 2 the paper list, and any other mode the custom image
    // control.
    if (backgroundMode == 1)
        colourPicker->setVisible (true);
    else if (backgroundMode == 2)
        imageList->setVisible (true);
    else
        customImageControl->setVisible (true);

    // 13-20: the size.
    addStepIcon (*this, stepIconNames[1], 468, 250);
    addWizardLabel (*this, "projectSizeLabel", "Choose Project Size (or Drag Image Here)", 14.0f,
                    juce::Justification::left, "518, 220, left + 290, top + 23");

    // Index i is also the size mode, and controlChanged maps these names back to modes 0 to 3.
    const char* buttonNames[4] = { "squareImageSizeButton", "tallImageSizeButton", "wideImageSizeButton",
                                   "customImageSizeButton" };
    const char* buttonTexts[4] = { "Square", "Tall", "Wide", "Custom" };
    const char* buttonBounds[4] = { "528, 250, left + 55, top + 55", "593, 245, left + 55, top + 75",
                                    "658, 250, left + 75, top + 55", "745, 250, left + 65, top + 60" };

    for (int i = 0; i < 4; ++i)
    {
        auto* button = new SxNewProjectImageSizeButton (buttonTexts[i], this);
        button->setName (buttonNames[i]);
        addAndMakeVisible (button);
        button->setBounds (buttonBounds[i]);
        // Only the button whose index equals sizeMode is selected; an unknown mode selects none.
        button->setSelected (sizeMode == i, true);
        sizeButtons[i] = button;
    }

    // The start row sits at y 403 when the custom boxes are shown and at 343 otherwise. The size
    // handlers animate it between these two heights.
    startArea = addPassThroughArea (*this, sizeMode == 3 ? "462, 403, parent.width, top + 45"
                                                         : "462, 343, parent.width, top + 45", true);
    addStepIcon (*startArea, stepIconNames[2], 5, 3);
    addWizardLabel (*startArea, "startNewProjectLabel", "Click the New Project button to start ... ", 14.0f,
                    juce::Justification::left, "55, 10, left + 290, top + 23");

    // This area covers the whole wizard but passes clicks through, and it is visible only in
    // custom mode.
    customSizeArea = addPassThroughArea (*this, "0, 0, left + parent.width, top + parent.height", sizeMode == 3);
    labels[0] = addWizardLabel (*customSizeArea, "customSizeLabel", "Image Size", 12.0f, juce::Justification::left,
                                "518, 340, left + 190, top + 23");
    labels[1] = addWizardLabel (*customSizeArea, "widthLabel", "Width : ", 12.0f, juce::Justification::left,
                                "528, 370, left + 190, top + 23");

    // Each box reports to the wizard and also keeps it as owningWizard, so its focus loss can
    // check the preset flag. buildItem runs after the name is set.
    auto addBox = [this] (const juce::String& name, int value, const juce::String& bounds)
    {
        auto* box = new SxNewProjectTextBoxItem (juce::String (value), this);
        box->setName (name);
        box->owningWizard = this;
        box->buildItem();
        customSizeArea->addAndMakeVisible (box);
        box->setBounds (bounds);
        return box;
    };

    widthBox = addBox ("widthTextEditor", width, "573, 371, left + 90, top + 20");
    labels[2] = addWizardLabel (*customSizeArea, "heightLabel", "Height : ", 12.0f, juce::Justification::left,
                                "668, 370, left + 190, top + 23");
    heightBox = addBox ("heightTextEditor", height, "718, 371, left + 90, top + 20");

    // 21: the page dots, centred 180 px left of the middle.
    const auto dotsWidth = juce::String (19 * (int) tipImages.size() - 10);
    pageDotHolder = new SxComponent ("wizardPageHolderComp");
    addAndMakeVisible (pageDotHolder);
    pageDotHolder->setBounds ("(parent.width / 2) - (" + dotsWidth + " / 2) - 180, parent.height - 65, left + "
                              + dotsWidth + ", top + 35");

    for (int i = 0; i < (int) tipImages.size(); ++i)
    {
        auto* dot = new SxImageComponent ("PageButton" + juce::String (i));
        dot->setImage (SxPanelImages::get (i == tipIndex ? selectedDotImageName : dotImageName));
        pageDotHolder->addAndMakeVisible (dot);
        dot->setBounds (juce::String (19 * i) + ", (parent.height / 2) - (9/2) - 2, left + 9, top + 9");
        pageDots.push_back (dot);
    }

    // 22-26: the buttons.
    rightButton = addArrowButton (*this, this, "rightButton", rightArrowName, rightArrowHighlightName,
                                  "390, parent.height - 65, left + 41, top + 30");
    leftButton = addArrowButton (*this, this, "leftButton", leftArrowName, leftArrowHighlightName,
                                 "60, parent.height - 65, left + 41, top + 30");

    // The arrow at the end where the tip starts is disabled; commonTail keeps both arrows up to
    // date later.
    if (tipIndex == 0)
        leftButton->setEnabled (false);
    else if (tipIndex == (int) tipImages.size() - 1)
        rightButton->setEnabled (false);

    // The done button is kept, because the timer and file drops finish the wizard by reporting
    // this button.
    doneButton = addTextButton (*this, this, "projectWizardDoneButton", "New Project", true,
                                "parent.width - 150, parent.height - 63, left + 90, top + 25");
    addTextButton (*this, this, "urlButton", "More Info...", false,
                   "parent.width - 400, parent.height - 63, left + 90, top + 25");
    addTextButton (*this, this, "openProjectButton", "Open Project", false,
                   "parent.width - 253, parent.height - 63, left + 90, top + 25");
}

//==============================================================================
void SxNewProjectWizard::paintComponent (juce::Component* component, juce::Graphics& g)
{
    if (component == nullptr)
        return;

    g.setOpacity (1.0f);

    if (component->getName() == "underScoreSeperatorComponent")
    {
        g.setColour (juce::Colour::greyLevel (0.83f));
        g.drawLine (0.0f, 0.0f, (float) getWidth(), 0.0f, 3.0f);
    }
    else if (component->getName() == "tipsPaintContainer")
    {
        // Draws nothing when there are no tip images, because the index then has no image.
        if (tipIndex >= 0 && tipIndex < (int) tipImages.size())
            g.drawImage (tipImages[(size_t) tipIndex], component->getLocalBounds().toFloat(),
                         juce::RectanglePlacement::stretchToFit);
    }
}

// Buttons and the colour picker both feed the single name-based dispatcher.
void SxNewProjectWizard::buttonClicked (juce::Button* button)
{
    controlChanged (button);
}

void SxNewProjectWizard::colorPickerChanged (juce::Component* sender, uint32_t)
{
    controlChanged (sender);
}

void SxNewProjectWizard::controlChanged (juce::Component* sender)
{
    // Does nothing before buildWizard has run or after closeWizard.
    if (sender == nullptr || ! isBuilt())
        return;

    // Keeps tipIndex within the images, even when there are none.
    const int lastTip = juce::jmax (0, (int) tipImages.size() - 1);
    tipIndex = juce::jlimit (0, lastTip, tipIndex);
    const auto name = sender->getName();

    auto showCaption = [this]
    {
        if (captionLabel != nullptr)
            captionLabel->setText (tipIndex < (int) tipCaptions.size() ? tipCaptions[(size_t) tipIndex] : juce::String(),
                                   juce::dontSendNotification);
    };

    // At either end the arrows return early, so nothing is saved or repainted.
    if (name == "rightButton")
    {
        if (tipIndex == lastTip)
            return;

        ++tipIndex;
        showCaption();
    }
    else if (name == "leftButton")
    {
        if (tipIndex == 0)
            return;

        --tipIndex;
        showCaption();
    }
    else if (name == "openProjectButton")
    {
        // Opening a project needs no saved state, so this branch skips commonTail.
        if (owner != nullptr)
            owner->openProjectRequested (this);

        return;
    }
    else if (name == "urlButton")
    {
        SxPanelHost::openLink (moreInfoURL);
        return;
    }
    else if (name == "squareImageSizeButton" || name == "tallImageSizeButton" || name == "wideImageSizeButton")
    {
        // The name-to-mode mapping follows the order of buttonNames in buildWizard.
        chooseSizePreset (name == "squareImageSizeButton" ? 0 : name == "tallImageSizeButton" ? 1 : 2, sender);
    }
    else if (name == "customImageSizeButton")
    {
        chooseCustomSize();
    }
    else if (name == "widthTextEditor" || name == "heightTextEditor")
    {
        // "+", "-" or an empty box read as 0: a project is at least one pixel each way.
        width = juce::jmax (1, widthBox->getText().getIntValue());
        // Worked example: a box holding "-5" reads as -5 and is stored as 1.
        height = juce::jmax (1, heightBox->getText().getIntValue());
        SxPanelHost::setSetting (customWidthKey, width);
        SxPanelHost::setSetting (customHeightKey, height);
        // The change is passed on as a Custom button press. That selects custom mode and rewrites
        // both box labels with the clamped values.
        controlChanged (sizeButtons[3]);
    }
    else if (name == "backgroundImageSegmentControl")
    {
        // All three background controls are hidden, and then only the one for the new mode is
        // shown.
        colourPicker->setVisible (false);
        imageList->setVisible (false);
        customImageControl->setVisible (false);

        if (backgroundMode == 0)
        {
            // The Image choice is never stored: it needs a picture the next start does
            // not have.
            customImageControl->setVisible (true);

            // With no picture yet, pressing the control's button opens its picker straight away.
            if (! customImageControl->getHasImage())
                customImageControl->buttonClicked (customImageControl->getImageButton());

            return;
        }

        // Only the Color and Paper choices reach this point and are stored.
        SxPanelHost::setSetting (backgroundModeKey, backgroundMode);

        if (backgroundMode == 1)
            colourPicker->setVisible (true);
        else if (backgroundMode == 2)
            imageList->setVisible (true);
    }
    else if (name == "projectWizardDoneButton")
    {
        // finish ends in closeWizard, which deletes the wizard, so this branch returns before
        // commonTail could touch any member.
        finish();
        return;
    }

    commonTail();
}

void SxNewProjectWizard::chooseSizePreset (int mode, juce::Component* sender)
{
    // Set first, so a number box whose edit ends through focus loss after this stays silent. The
    // box's next startEditing or focus loss clears the flag.
    sizePresetJustChosen = true;

    // Every button is deselected, then only the sender is selected again.
    for (auto* b : sizeButtons)
        b->setSelected (false, true);

    if (auto* chosen = dynamic_cast<SxNewProjectImageSizeButton*> (sender))
        chosen->setSelected (true, true);

    sizeMode = mode;
    SxPanelHost::setSetting (sizeModeKey, sizeMode);
    // The preset size is also stored as the custom size, so choosing Custom after Tall starts from
    // 2376 x 3360.
    width = presetSize (mode).x;
    height = presetSize (mode).y;
    SxPanelHost::setSetting (customWidthKey, width);
    SxPanelHost::setSetting (customHeightKey, height);

    // The custom boxes fade out and the start row slides up to y 343.
    animator.fadeOut (customSizeArea, 400);
    animator.animateComponent (startArea, { startArea->getX(), 343, getWidth(), 45 }, 1.0f, 300, false, 0.5, 0.5,
                               easeSineIn);
}

void SxNewProjectWizard::chooseCustomSize()
{
    for (auto* b : sizeButtons)
        b->setSelected (false, true);

    sizeButtons[3]->setSelected (true, true);
    sizeMode = 3;
    SxPanelHost::setSetting (sizeModeKey, sizeMode);
    animator.fadeIn (customSizeArea, 400);
    // The box labels show the current size, which is the last preset's size or the last typed one.
    widthBox->getLabel()->setText (juce::String (width), juce::dontSendNotification);
    heightBox->getLabel()->setText (juce::String (height), juce::dontSendNotification);
    animator.animateComponent (startArea, { startArea->getX(), 403, getWidth(), 45 }, 1.0f, 300, false, 0.5, 0.5,
                               easeSineIn);
}

void SxNewProjectWizard::storeColourAndTexture()
{
    // The shifts match the packing that buildWizard reads the colour into.
    SxPanelHost::setSetting (redKey, (int) byteOf (backgroundColour, 8));
    SxPanelHost::setSetting (greenKey, (int) byteOf (backgroundColour, 16));
    SxPanelHost::setSetting (blueKey, (int) byteOf (backgroundColour, 24));
    SxPanelHost::setSetting (textureKey, textureName);
}

// Every branch of controlChanged that does not return early ends here: the arrows, the tip image
// and the dots follow tipIndex, and the colour and paper are saved each time.
void SxNewProjectWizard::commonTail()
{
    const int lastTip = (int) tipImages.size() - 1;
    leftButton->setEnabled (tipIndex > 0);
    // Worked example: with 5 tips at index 4, the left arrow is enabled and the right one is
    // disabled.
    rightButton->setEnabled (tipIndex < lastTip);
    tipsPaintArea->repaint();
    storeColourAndTexture();
    SxPanelHost::saveSettings();
    updatePageDots();
}

void SxNewProjectWizard::updatePageDots()
{
    for (int i = 0; i < (int) pageDots.size(); ++i)
        pageDots[(size_t) i]->setImage (SxPanelImages::get (i == tipIndex ? selectedDotImageName : dotImageName));
}

// The result goes to the owner when there is one and is deleted here otherwise. Width and height
// are at least 1.
void SxNewProjectWizard::finish()
{
    auto* result = new SxNewProjectSettings();
    result->width = juce::jmax (1, width);
    result->height = juce::jmax (1, height);
    result->backgroundMode = backgroundMode;
    result->backgroundColour = backgroundColour;
    result->textureName = textureName;
    result->customImageFile = customImageFile;

    if (owner != nullptr)
        owner->newProjectChosen (result);
    else
        delete result;

    // closeWizard deletes the wizard, so nothing may follow this call.
    closeWizard();
}

//==============================================================================
void SxNewProjectWizard::imageListSelectionChanged (GenericImageList*, int index)
{
    // The list's index is mapped to a name through the archive's paper names.
    const auto names = getContentImageNames ("ScrapbookPapers", false);

    // The thumbnails list the same names in the same order; an index beyond the papers
    // keeps the paper chosen before.
    if (index >= 0 && index < (int) names.size())
        textureName = names[(size_t) index];

    // This path does not go through controlChanged, so the choice is stored and saved here.
    storeColourAndTexture();
    SxPanelHost::saveSettings();
}

void SxNewProjectWizard::imageSelected (SxImageRgbaBytes*, juce::File file)
{
    // The control reports a cleared choice as an empty file: that is no picture.
    if (file == juce::File())
        return;

    backgroundMode = 0;
    customImageFile = file;
    // A zero-delay timer defers the done press, so this callback returns before closeWizard
    // deletes the control that made it. Meanwhile the wizard is hidden.
    startTimer (doneTimerId, 0);
    setVisible (false);
}

void SxNewProjectWizard::imageSelectionCancelled()
{
    // A cancel matters only when no picture was ever chosen; the wizard then falls back to a
    // colour background.
    if (customImageControl == nullptr || customImageControl->getHasImage())
        return;

    imageRemoved();
}

void SxNewProjectWizard::imageRemoved()
{
    if (segmentControl == nullptr)
        return;

    // Changes the mode, the segment shown and the visible control together, and controlChanged
    // also stores mode 1.
    backgroundMode = 1;
    segmentControl->setSelectedSegment (1);
    controlChanged (segmentControl);
}

void SxNewProjectWizard::timerCallback (int timerId)
{
    // Each timer fires once.
    stopTimer (timerId);

    if (timerId == doneTimerId && doneButton != nullptr)
        controlChanged (doneButton);
}

bool SxNewProjectWizard::isAcceptedPicture (const juce::String& path)
{
    // Uses the same file test as the image button.
    return SxScaleToFillImageButton::isAcceptedImagePath (path);
}

bool SxNewProjectWizard::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (auto& f : files)
        if (isAcceptedPicture (f))
            return true;

    return false;
}

void SxNewProjectWizard::filesDropped (const juce::StringArray& files, int, int)
{
    // A mixed drop starts the project on its first picture, never on a text file that
    // happened to come first.
    for (auto& f : files)
    {
        if (isAcceptedPicture (f))
        {
            backgroundMode = 0;
            customImageFile = juce::File (f);

            // Reporting the done button finishes the wizard and deletes it, so the loop must
            // return at once.
            if (doneButton != nullptr)
                controlChanged (doneButton);

            return;
        }
    }
}

// Moves the edit to the other size box. hasKeyboardFocus(true) also counts the box's editor child.
// Starting the other box's edit takes the focus, which ends and reports the first box's edit.
// Returns false before the wizard is built or when neither box has the focus.
bool SxNewProjectWizard::switchSizeBoxFocus()
{
    if (widthBox == nullptr || heightBox == nullptr)
        return false;

    if (widthBox->hasKeyboardFocus (true))
    {
        heightBox->startEditing();
        return true;
    }

    if (heightBox->hasKeyboardFocus (true))
    {
        widthBox->startEditing();
        return true;
    }

    return false;
}

void SxNewProjectWizard::mouseUp (const juce::MouseEvent& e)
{
    // Only a click on the document view itself closes the wizard; clicks on the wizard and its
    // children do not.
    if (e.originalComponent != nullptr && e.originalComponent != this
         && e.originalComponent->getName() == "GenericAppDocument")
        closeWizard();
}

//==============================================================================
void SxNewProjectWizard::detachFromDocument()
{
    // getComponent is null when the view no longer exists, so the listener is removed only from a
    // live view.
    if (auto* view = documentView.getComponent())
        view->removeMouseListener (this);

    documentView = nullptr;
}

void SxNewProjectWizard::closeWizard()
{
    // The owner is told while the wizard still exists. Animations are cancelled before the
    // children they move are deleted, and the pointers are dropped afterwards.
    detachFromDocument();
    stopTimer (doneTimerId);

    if (owner != nullptr)
        owner->newProjectWizardClosed (this);

    animator.cancelAllAnimations (false);
    deleteAllChildren();
    setVisible (false);
    forgetChildren();

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    // The wizard deletes itself here, so every caller returns straight after closeWizard.
    delete this;
}
