/*
 * Three one-time tip wizards and their shared closing step. Each reads a boolean user setting
 * under its prefix plus the name, marks it shown by writing an empty value, and hands itself to
 * the host for deferred deletion. That deletion comes at once when the tip is not shown, or
 * through SxWizardParts::close on dismissal. The popup controller runs its whole sequence inside
 * its constructor. For each tip it builds a label in a temporary content component and runs a
 * modal SxWizardCallOutBox around it. The call-out picks between two bubble placements through
 * placeAmong.
 */
#include "SxTipWizards.h"
#include "SxPanelHost.h"

#include "toolkit/base/SxToolkitHost.h"

namespace
{
    /** Whether the tip of that key is to be shown, and the key written as shown. */
    bool shouldShow (const juce::String& key, bool forceOpen)
    {
        // A key never written reads as true, so a new tip shows; forceOpen shows it whatever the
        // setting says.
        return forceOpen || SxPanelHost::getBoolSetting (key, true);
    }

    void markShown (const juce::String& key)
    {
        // An empty value reads back as false.
        SxPanelHost::setSetting (key, juce::var());
        // Saved at once instead of waiting for a later save.
        SxPanelHost::saveSettings();
    }

    // With the arrow size below, the placement indent is 20 - 16 = 4 pixels.
    constexpr int bubbleBorder = 20;
    constexpr int bubbleArrowSize = 16;
}

//==============================================================================
void SxWizardParts::close (juce::Component& wizard, bool& closing)
{
    // Both mouseUp and mouseUpWhenModal can reach close, so only the first call acts.
    if (closing)
        return;

    // Set before leaving the overlay, so a call made while leaving it returns at once.
    closing = true;
    SxToolkitHost::exitOverlay (&wizard);

    // The modal loop of a constructor ends with the modal state, whatever the host did.
    if (wizard.isCurrentlyModal (false))
        wizard.exitModalState (0);

    wizard.setVisible (false);
    // Deferred because close runs inside the wizard's own mouse handler.
    SxToolkitHost::deleteLater (&wizard);
}

//==============================================================================
SxSingleWizardController::SxSingleWizardController (const juce::Image& image, const juce::String& name, bool forceOpen,
                                                    bool fadeIn, int bottomOffset, bool centred)
{
    auto* main = SxToolkitHost::mainComponent();

    if (! shouldShow (settingPrefix + name, forceOpen) || main == nullptr)
    {
        // The constructor returns early; the object is deleted later from the queue.
        SxToolkitHost::deleteLater (this);
        return;
    }

    picture = image;
    // Drawn at half its pixel size: a 400x300 image gives a 200x150 component.
    const int w = picture.getWidth() / 2, h = picture.getHeight() / 2;
    // Added before setBounds, since the expression refers to the parent.
    main->addAndMakeVisible (this);
    setSize (w, h);
    const juce::String across = "(parent.width / 2) - (" + juce::String (w) + " / 2 )";

    // Otherwise the bottom edge sits bottomOffset above the parent's: bottomOffset 40 and h 150
    // put the top at parent.height - 190.
    if (centred)
        setBounds (across + " , (parent.height -" + juce::String (h) + ") / 2, left + " + juce::String (w) + " , top + " + juce::String (h));
    else
        setBounds (across + " , parent.height -" + juce::String (bottomOffset + h) + ", left + " + juce::String (w) + " , top + " + juce::String (h));

    if (fadeIn)
    {
        setAlpha (0.0f);
        animator.fadeIn (this, 700);
    }

    // Marked before entering the overlay, so the tip counts as shown even if dismissed at once.
    markShown (settingPrefix + name);
    SxToolkitHost::enterOverlay (this, true);
}

SxSingleWizardController::~SxSingleWizardController()
{
    if (isCurrentlyModal (false))
        SxToolkitHost::exitOverlay (this);
}

void SxSingleWizardController::close()
{
    SxWizardParts::close (*this, closing);
}

void SxSingleWizardController::mouseUp (const juce::MouseEvent&)       { close(); }
// A click outside the picture while it is modal closes it too.
void SxSingleWizardController::mouseUpWhenModal()                       { close(); }

void SxSingleWizardController::paint (juce::Graphics& g)
{
    // The whole source image is scaled into the half-size bounds.
    g.drawImage (picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
}

//==============================================================================
SxWizardController::SxWizardController (const juce::Image& image, const juce::String& name, bool forceOpen)
    : SxComponent ({})
{
    auto* main = SxToolkitHost::mainComponent();

    if (! shouldShow (settingPrefix + name, forceOpen) || main == nullptr)
    {
        SxToolkitHost::deleteLater (this);
        return;
    }

    main->addAndMakeVisible (this);
    setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    repaint();
    // repaint only schedules the paint, so the picture assigned here is there when paint runs.
    picture = image;
    markShown (settingPrefix + name);
    SxToolkitHost::enterOverlay (this, false);
    // Blocks the constructor until a mouse press reaches close, which ends the modal state.
    runModalLoop();
}

SxWizardController::~SxWizardController()
{
    if (isCurrentlyModal (false))
        SxToolkitHost::exitOverlay (this);
}

void SxWizardController::mouseDown (const juce::MouseEvent&)
{
    SxWizardParts::close (*this, closing);
}

void SxWizardController::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 195));
    const int w = picture.getWidth() / 2, h = picture.getHeight() / 2;
    // Centred: a 1000x800 backdrop and a 400x300 image give a 200x150 picture at 400, 325.
    const int x = getWidth() / 2 - w / 2, y = getHeight() / 2 - h / 2;
    g.setOpacity (1.0f);
    g.drawImage (picture, x, y, w, h, 0, 0, picture.getWidth(), picture.getHeight());
    g.setColour (juce::Colour (150, 150, 150));
    g.drawRoundedRectangle ((float) x, (float) y, (float) w, (float) h, 7.0f, 5.0f);
}

//==============================================================================
void SxPopupWizardControllerLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        const auto border = label.getBorderSize();
        // The first baseline sits at the font's ascent, and lines wrap at the label width minus
        // the left border taken twice.
        g.drawMultiLineText (label.getText(), border.getLeft(), (int) font.getAscent(),
                             label.getWidth() - 2 * border.getLeft());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

//==============================================================================
SxWizardCallOutBox::SxWizardCallOutBox (juce::Component* content, juce::Rectangle<int> areaToPointTo,
                                        juce::Component* parent, bool placeAboveOrBelow)
    : SxCallOutBox (content, areaToPointTo, parent, false), aboveOrBelow (placeAboveOrBelow)
{
    // Overrides the base call-out's settings: no close callback, an opaque fill and no click
    // pass-through.
    closeCallback = nullptr;
    backgroundAlpha = 1.0f;
    passThrough = false;
    // Called from the constructor body, so this class's updatePosition override does the
    // placement.
    refreshPosition();
}

void SxWizardCallOutBox::updatePosition (const juce::Rectangle<int>& areaToPointTo, const juce::Rectangle<int>& areaToFitIn)
{
    const auto newBounds = beginPlacement (areaToPointTo, areaToFitIn);
    const float hw = (float) (newBounds.getWidth() / 2), hh = (float) (newBounds.getHeight() / 2);
    // A 300x100 bubble gives hw 150, hh 50, hwReduced 110, hhReduced 10 and indent 4.
    const float hwReduced = hw - (float) (bubbleBorder * 2), hhReduced = hh - (float) (bubbleBorder * 2);
    const float indent = (float) (bubbleBorder - bubbleArrowSize);
    const auto& t = targetArea;

    const juce::Point<float> below ((float) t.getCentreX(), (float) t.getBottom()),
                             right ((float) t.getRight(), (float) t.getCentreY()),
                             left ((float) t.getX(), (float) t.getCentreY()),
                             above ((float) t.getCentreX(), (float) t.getY());

    // Each mode offers placeAmong only two sides of the target.
    if (aboveOrBelow)
    {
        const Candidate candidates[] = {
            { below, { below.translated (-hwReduced, hh - indent), below.translated (hwReduced, hh - indent) } },
            { above, { above.translated (-hwReduced, -(hh - indent)), above.translated (hwReduced, -(hh - indent)) } }
        };
        placeAmong (candidates, 2, newBounds);
    }
    else
    {
        const Candidate candidates[] = {
            { right, { right.translated (hw - indent, -hhReduced), right.translated (hw - indent, hhReduced) } },
            { left,  { left.translated (-(hw - indent), -hhReduced), left.translated (-(hw - indent), hhReduced) } }
        };
        placeAmong (candidates, 2, newBounds);
    }
}

void SxWizardCallOutBox::paint (juce::Graphics& g)
{
    auto* content = getChildComponent (0);

    // Nothing is drawn until the content has been added.
    if (content == nullptr)
        return;

    juce::Path outline;
    // The bubble hugs the content with 4.5 pixels to spare, and its arrow, 16 * 0.7 = 11.2 wide,
    // points at the target relative to the box's position.
    outline.addBubble (getLocalArea (content, content->getLocalBounds().toFloat()).expanded (4.5f, 4.5f),
                       getLocalBounds().toFloat(), getArrowTarget() - getPosition().toFloat(),
                       getLookAndFeel().getCallOutBoxCornerSize (*this), (float) bubbleArrowSize * 0.7f);

    g.setColour (juce::Colour (58, 70, 184).withAlpha (backgroundAlpha));
    g.fillPath (outline);
    g.setColour (juce::Colour (84, 197, 213));
    // A 4-pixel coloured stroke under a 2-pixel white one leaves a white line with a coloured rim.
    g.strokePath (outline, juce::PathStrokeType (4.0f));
    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (2.0f));
}

//==============================================================================
SxPopupWizardController::SxPopupWizardController (const juce::String& name, std::vector<SxPopupWizardTip> t, bool forceOpen)
    : SxComponent ("SxPopupWizardController"), tips (std::move (t))
{
    const auto key = settingPrefix + name;
    tipLookAndFeel = std::make_unique<SxPopupWizardControllerLookAndFeel>();

    // Each showNextTip blocks until its bubble is dismissed, so this loop runs the whole sequence.
    if (shouldShow (key, forceOpen) && SxToolkitHost::mainComponent() != nullptr)
        while (showNextTip()) {}

    tipLookAndFeel.reset();
    // Marked after the sequence, whether it was shown or not.
    markShown (key);
    SxToolkitHost::deleteLater (this);
}

SxPopupWizardController::~SxPopupWizardController() = default;

bool SxPopupWizardController::showNextTip()
{
    auto* main = SxToolkitHost::mainComponent();

    // tipIndex starts at -1, so the first call shows tip 0.
    if (++tipIndex >= (int) tips.size() || main == nullptr)
        return false;

    const auto& tip = tips[(size_t) tipIndex];
    juce::TextLayout layout;
    juce::AttributedString text (tip.text);
    text.setFont (juce::Font (15.0f, juce::Font::bold));
    text.setJustification (juce::Justification::left);
    // Wrapping at 250 pixels sizes the content, with 5 pixels added each way.
    layout.createLayout (text, 250.0f);

    // On the stack: it outlives the bubble, which ends inside the block below.
    SxComponent content ({});
    content.setSize ((int) (layout.getWidth() + 5.0f), (int) (layout.getHeight() + 5.0f));
    auto* label = new juce::Label ("tipLabel", tip.text);
    content.addAndMakeVisible (label);
    label->setBounds (content.getLocalBounds());
    label->setLookAndFeel (tipLookAndFeel.get());
    label->setBorderSize ({ 5, 5, 5, 5 });
    label->setMinimumHorizontalScale (0.9f);
    label->setFont (juce::Font (15.0f, juce::Font::plain));
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setJustificationType (juce::Justification::topLeft);
    label->setInterceptsMouseClicks (false, false);

    juce::Rectangle<int> area;

    // Without a target the bubble points at an empty rectangle at the main component's origin.
    if (tip.target != nullptr)
        area = main->getLocalArea (tip.target->getParentComponent(), tip.target->getBounds());

    {
        SxWizardCallOutBox box (&content, area, main, tip.placeAboveOrBelow);
        // Points at the stack bubble only while its modal loop runs.
        currentCallOut = &box;
        SxToolkitHost::enterOverlay (&box, false);
        box.runModalLoop();
        currentCallOut = nullptr;

        if (box.isCurrentlyModal (false))
            SxToolkitHost::exitOverlay (&box);
    }

    // Detached here so no label still uses the look-and-feel when the constructor resets it.
    label->setLookAndFeel (nullptr);
    return true;
}
