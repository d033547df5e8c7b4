/*
 * Builds a wide toggle button and a panel that slides in from the right-hand edge of the main
 * component. The panel holds chrome bars, insets, a title, a scroller over the owner's layout
 * controller, a Close button and an auto-close checkbox. buildPanel creates all of this once and
 * leaves the panel detached. openPanel attaches the panel to the main component, animates it left
 * and enters the overlay; closePanel animates it back. One-shot MultiTimer ids finish each
 * transition after the slide, and reportTimerId triggers the async update in which owners read a
 * chosen item.
 */
#include "SxGenericSlideLayoutComponent.h"

#include "SxPanelHost.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    // Caption colour shared by the toggle button, the Close button and the panel title.
    const juce::Colour slideCaptionColour (250, 250, 250);

    // The label ignores clicks, so presses reach the button beneath it. It is sized before
    // setCentreRelative (0.5, 0.5) so its centre lands on the button's centre.
    void addCentredCaption (juce::Component& button, const juce::String& name, const juce::String& text)
    {
        auto* label = new juce::Label (name, text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, slideCaptionColour);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setSize (190, 23);
        button.addAndMakeVisible (label);
        label->setCentreRelative (0.5f, 0.5f);
    }

    // A three-part tiled bar. buildPanel makes three of them for the panel's top, middle and
    // bottom chrome.
    HorizontalTileComponent* makeChromeBar()
    {
        auto* bar = new HorizontalTileComponent();
        bar->leftImage = SxUiImages::get ("ui_bpanel-left");
        bar->middleImage = SxUiImages::get ("ui_bpanel-center");
        bar->rightImage = SxUiImages::get ("ui_bpanel-right");
        return bar;
    }

    // Stretches the image to its bounds and ignores clicks, so these decorative layers never take
    // mouse input.
    juce::ImageComponent* makeInset (const juce::String& name, const char* imageName)
    {
        auto* inset = new juce::ImageComponent (name);
        inset->setImage (SxUiImages::get (imageName), juce::RectanglePlacement::stretchToFit);
        inset->setInterceptsMouseClicks (false, false);
        return inset;
    }
}

//==============================================================================
SxGenericSlideLayoutComponentModalContainer::SxGenericSlideLayoutComponentModalContainer()
{
    setName ("slideComponent");
}

void SxGenericSlideLayoutComponentModalContainer::mouseUpWhenModal()
{
    // owner is null until buildPanel wires the container, so a release before that does nothing.
    if (owner != nullptr)
        owner->closePanel();
}

//==============================================================================
SxGenericSlideLayoutComponent::SxGenericSlideLayoutComponent (const juce::String& name, const juce::String& text)
    : SxComponent (name), buttonText (text)
{
    // The controller has no parent until buildPanel puts it inside insideComponent; the destructor
    // relies on that to decide who deletes it.
    layoutController = new SxLayoutController (5);
    // The right edge is left + parent.width - 12, so the width is parent.width - 12: in a 300 px
    // parent it is 288 px wide at x 10.
    layoutController->setBounds ("10, 0, left + parent.width - 12, top + parent.height");
}

SxGenericSlideLayoutComponent::~SxGenericSlideLayoutComponent()
{
    // All four timers are stopped first so no callback can run against members being torn down.
    for (int id : { (int) openedTimerId, (int) closedTimerId, (int) reportTimerId, (int) exitOverlayTimerId })
        stopTimer (id);

    // A queued handleAsyncUpdate from an item click is dropped here.
    cancelPendingUpdate();
    animator.removeChangeListener (this);
    // Pending animations are cancelled without jumping to their end, so the animator holds nothing
    // that refers to the panel about to be deleted.
    animator.cancelAllAnimations (false);

    if (panelContainer != nullptr)
    {
        // The panel can still be modal when it is open, or when it is closing before
        // exitOverlayTimerId fired, so the overlay is left before deletion.
        if (panelContainer->isCurrentlyModal())
            SxToolkitHost::exitOverlay (panelContainer);

        // The panel lives in the main component while open: it goes with this
        // component, with the scroller, items and chrome it holds.
        panelContainer->deleteAllChildren();
        delete panelContainer;
        panelContainer = nullptr;
    }
    else if (layoutController != nullptr && layoutController->getParentComponent() == nullptr)
    {
        // Without a built panel, the controller is deleted only when nothing took it as a child.
        delete layoutController;
    }
}

// Returns the "effectControlComponent" child of the main component, falling back to the main
// component itself, or null when there is none. buildPanel parents the panel here briefly.
juce::Component* SxGenericSlideLayoutComponent::getEffectControlComponent() const
{
    auto* main = SxToolkitHost::mainComponent();

    if (main == nullptr)
        return nullptr;

    if (auto* column = main->findChildWithID ("effectControlComponent"))
        return column;

    return main;
}

juce::String SxGenericSlideLayoutComponent::openBoundsExpression (const juce::String& x) const
{
    // The panel ends at the top of the preset strip, or at the bottom without one.
    auto* main = SxToolkitHost::mainComponent();
    // Presets count only when the main component exists and has the preset strip as a child.
    const bool hasPresets = main != nullptr && main->findChildWithID ("presetControlComponent") != nullptr;
    // Width is panelWidth + hangingWidth = 306. With x "parent.width + 1" the result is
    // "parent.width + 1, 34, left + 306, ..." and the bottom is the preset strip's top or the
    // parent's bottom.
    return x + ", 34, left + " + juce::String (panelWidth + hangingWidth) + ", "
         + (hasPresets ? "top + presetControlComponent.top - top + 1" : "parent.height");
}

void SxGenericSlideLayoutComponent::buildPanel()
{
    // The whole construction runs on the first call only; later calls only repeat the detach at
    // the end.
    if (scroller == nullptr)
    {
        // This component ignores clicks on itself while its children, such as the toggle button,
        // still receive them.
        setInterceptsMouseClicks (false, true);

        scroller = new SxScroller ("ImageListScroller");
        scroller->setComponentID ("scrollerComponent");
        // Mouse events from the scroller and all its descendants also reach this component's empty
        // mouse handlers.
        scroller->addMouseListener (this, true);
        scroller->setInterceptsMouseClicks (true, true);

        toggleButton = new SxThreeImageButton ("ImageButtonClosed", {}, false);
        toggleButton->addListener (this);
        addAndMakeVisible (toggleButton);
        toggleButton->setBounds ("8, 0, left + parent.width - 8, top + parent.height");
        addCentredCaption (*toggleButton, "randomButtonButtonLabel", buttonText);

        panelContainer = new SxGenericSlideLayoutComponentModalContainer();
        panelContainer->owner = this;

        // The panel is parented here during construction and is removed again at the end of
        // buildPanel.
        if (auto* column = getEffectControlComponent())
        {
            column->addAndMakeVisible (panelContainer);
            panelContainer->toFront (false);
        }

        // Closed position: the panel starts 1 px past the parent's right edge.
        panelContainer->setBounds ("parent.width + 1, 0, left + parent.width + 50, top+parent.height");

        auto* top = makeChromeBar();
        panelContainer->addAndMakeVisible (top);
        top->setBounds ("0, 0, left+parent.width + 50, top+27");
        auto* middle = makeChromeBar();
        panelContainer->addAndMakeVisible (middle);
        // The middle bar fills the space between the two 27 px bars: in a 400 px tall panel it
        // spans y 27 to 373.
        middle->setBounds ("0, 27, left + parent.width + 50, top + parent.height - 27 - 27");
        auto* bottom = makeChromeBar();
        panelContainer->addAndMakeVisible (bottom);
        bottom->setBounds ("0, parent.height - 27, left + parent.width + 50, top+27");

        auto* topInset = makeInset ("topInsetImgComp", "ui_inset-rpanel-top");
        panelContainer->addAndMakeVisible (topInset);
        topInset->setBounds ("3, 30, left+parent.width - 6, top+27");
        auto* centreInset = makeInset ("centerInsetImgComp", "ui_inset-rpanel-center");
        panelContainer->addAndMakeVisible (centreInset);
        centreInset->setBounds ("3, 27, left+parent.width - 6, parent.height - 27 - 71");
        auto* bottomInset = makeInset ("bottomInsetImgComp", "ui_inset-rpanel-bottom");
        panelContainer->addAndMakeVisible (bottomInset);
        bottomInset->setBounds ("3, parent.height - 27 - 71, left+parent.width - 6, top+27");

        panelContainer->addAndMakeVisible (scroller);
        // The scroller starts at y 35 and leaves 50 px free on the right and 71 px at the bottom
        // for Close and the checkbox.
        scroller->setBounds ("0, 35, left + parent.width - 50, parent.height - 71");

        // title is read only here, so setting it after buildPanel does not change the label.
        auto* titleLabel = new juce::Label ("presetEffectTitleLabel", title);
        titleLabel->setColour (juce::Label::textColourId, slideCaptionColour);
        titleLabel->setFont (juce::Font (14.0f));
        titleLabel->setJustificationType (juce::Justification::centred);
        titleLabel->setInterceptsMouseClicks (false, false);
        panelContainer->addAndMakeVisible (titleLabel);
        titleLabel->setBounds ("0, 3, left + parent.width-45, top + 23");

        insideComponent = new SxComponent ("insideComponent");
        // This is a temporary 10000 px height before layout; it is replaced once the items have
        // been laid out.
        insideComponent->setBounds (10, 0, juce::jmax (0, scroller->getWidth() - 10), 10000);
        insideComponent->setVisible (true);
        // From here on the controller has a parent, so the destructor's separate delete no longer
        // applies.
        insideComponent->addAndMakeVisible (layoutController);

        closeButton = new SxImageButton ("ImageListCancel");
        const auto none = juce::Colours::transparentBlack;
        const auto closeImage = SxUiImages::get ("butn_iphone-dialog");
        const auto closeDown = SxUiImages::get ("butn_iphone-dialog-down");
        // The normal and hover states share one image; the pressed state uses the "-down" image.
        closeButton->setImages (true, true, true, closeImage, 1.0f, none, closeImage, 1.0f, none, closeDown, 1.0f, none, 0.5f);
        panelContainer->addAndMakeVisible (closeButton);
        closeButton->setBounds ("(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31");
        closeButton->addListener (this);
        addCentredCaption (*closeButton, "cancelImageListLabel", "Close");

        autoCloseCheckbox = new SxCheckbox ("shouldCloseImageListCheckbox", "Check to Auto-Close", this);
        panelContainer->addAndMakeVisible (autoCloseCheckbox);
        autoCloseCheckbox->setSize (160, 14);
        autoCloseCheckbox->setBounds ("(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14");

        // Recolours the checkbox's own text label, found among its children.
        for (auto* child : autoCloseCheckbox->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setColour (juce::Label::textColourId, juce::Colour (154, 155, 157));

        // The checkbox state comes from the saved setting, which defaults to true when absent.
        autoCloseCheckbox->setChecked (SxPanelHost::getBoolSetting (autoCloseKey, true));

        layoutController->layoutItems();
        // Shrinks the content to the items' total height so the scroll range covers exactly the
        // laid-out items.
        insideComponent->setBounds (0, 0, insideComponent->getWidth(), layoutController->totalHeight);

        scroller->setScrollBarsShown (true, false);
        scroller->setScrollBarThickness (10);
        scroller->horizontal = false;
        scroller->setViewedComponent (insideComponent, true);
        // Becomes the first position restored by openPanel.
        savedViewPosition = scroller->getViewPosition();
        // The scroller also listens to mouse events of the content and every item inside it.
        insideComponent->addMouseListener (scroller, true);
    }

    // Runs on every call, so after buildPanel the panel is closed and parentless until openPanel
    // attaches it.
    if (panelContainer != nullptr)
        if (auto* parent = panelContainer->getParentComponent())
            parent->removeChildComponent (panelContainer);
}

void SxGenericSlideLayoutComponent::clickToggleButton()
{
    // Goes through buttonClicked so a programmatic toggle obeys the same animation and state
    // checks as a real click.
    if (toggleButton != nullptr)
        buttonClicked (toggleButton);
}

void SxGenericSlideLayoutComponent::openPanel()
{
    auto* main = SxToolkitHost::mainComponent();

    // Does nothing before buildPanel or without a main component.
    if (main == nullptr || panelContainer == nullptr)
        return;

    main->addAndMakeVisible (panelContainer);
    // The panel is placed at the closed x first. Clearing the positioner stops the bounds
    // expression from overriding the animation.
    panelContainer->setBounds (openBoundsExpression ("parent.width + 1"));
    panelContainer->setPositioner (nullptr);

    const auto b = panelContainer->getBounds();
    // The target x is 257 px further left. In a 1000 px wide main component the panel moves from x
    // 1001 to 744, and its 306 px width then reaches 1050.
    animator.animateComponent (panelContainer, b.withX (b.getX() - (panelWidth + 1)), 1.0f, slideMs, false, 0.5, 0.5,
                               easeBackOut);

    scroller->setViewPosition (savedViewPosition);
    // openedTimerId fires as the slide ends. A closedTimerId left over from an earlier close is
    // stopped so it cannot detach the panel just opened.
    startTimer (openedTimerId, slideMs);
    stopTimer (closedTimerId);
    // The button's name is the open/closed state that buttonClicked tests.
    toggleButton->setName ("ImageButtonOpened");
    SxToolkitHost::enterOverlay (panelContainer, false);
    // Re-reads the setting in case it changed while the panel was closed.
    autoCloseCheckbox->setChecked (SxPanelHost::getBoolSetting (autoCloseKey, true));
    panelOpen = true;
}

void SxGenericSlideLayoutComponent::closePanel()
{
    // A close requested while the panel is still sliding is ignored.
    if (panelContainer == nullptr || animator.isAnimating (panelContainer))
        return;

    // Clears the positioner installed at openedTimerId so the animator can move the panel.
    panelContainer->setPositioner (nullptr);
    const auto b = panelContainer->getBounds();
    animator.animateComponent (panelContainer, b.withX (b.getX() + panelWidth), 1.0f, slideMs, false, 0.5, 0.5,
                               easeBackIn);

    // Detaching the panel and leaving the overlay both wait for the 300 ms slide. A pending
    // openedTimerId is stopped so it cannot re-anchor a closing panel.
    startTimer (closedTimerId, slideMs);
    startTimer (exitOverlayTimerId, slideMs);
    stopTimer (openedTimerId);
    toggleButton->setName ("ImageButtonClosed");
    panelOpen = false;
}

void SxGenericSlideLayoutComponent::buttonClicked (juce::Button* button)
{
    // Every click is ignored until buildPanel has created the scroller.
    if (button == nullptr || scroller == nullptr)
        return;

    if (button == toggleButton)
    {
        animator.removeChangeListener (this);

        // A toggle while the panel is moving is dropped, so half-finished slides are never
        // reversed.
        if (animator.isAnimating (panelContainer))
            return;

        if (toggleButton->getName() == "ImageButtonClosed")
            openPanel();
        else
            closePanel();

        return;
    }

    if (button == closeButton)
    {
        closePanel();
        return;
    }

    // An item was chosen.
    savedViewPosition = scroller->getViewPosition();

    // Any button other than the toggle and Close is an item. With auto-close (default true) the
    // panel closes and the report waits 350 ms, just past the 300 ms slide; otherwise the owner's
    // update is triggered at once with the panel still open.
    if (SxPanelHost::getBoolSetting (autoCloseKey, true))
    {
        closePanel();
        startTimer (reportTimerId, reportDelayMs);
        // closePanel may have returned early during a slide, so the flag is cleared here in either
        // case.
        panelOpen = false;
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void SxGenericSlideLayoutComponent::timerCallback (int timerId)
{
    // Each id is one-shot: it is stopped before its action runs.
    stopTimer (timerId);

    switch (timerId)
    {
        case openedTimerId:
            if (panelContainer != nullptr)
                panelContainer->setBounds (openBoundsExpression ("parent.width - " + juce::String (panelWidth)));
            break;

        case closedTimerId:
            if (panelContainer != nullptr)
            {
                // Returns the panel to the same parked position buildPanel uses, then detaches it.
                panelContainer->setBounds ("parent.width + 1, 0, left + parent.width + 50, top+parent.height");

                if (auto* parent = panelContainer->getParentComponent())
                    parent->removeChildComponent (panelContainer);
            }
            break;

        case reportTimerId:
            triggerAsyncUpdate();
            break;

        case exitOverlayTimerId:
            if (panelContainer != nullptr)
                SxToolkitHost::exitOverlay (panelContainer);
            break;

        default:
            break;
    }
}

void SxGenericSlideLayoutComponent::controlChanged (juce::Component* sender)
{
    // Only the auto-close checkbox is handled; its new state is saved immediately.
    if (sender == nullptr || sender != autoCloseCheckbox)
        return;

    SxPanelHost::setSetting (autoCloseKey, autoCloseCheckbox->isChecked());
    SxPanelHost::saveSettings();
}
