/*
 * Simple painted pieces of the toolkit: colour fills, thin bars, frames, a notification circle, a
 * rounded panel body, a label width helper, a three-part horizontal tile, image buttons with file
 * drops, and a text property that takes a dropped path. Colours stored as packed integers go
 * through SxRoundRectangleButton's pack and unpack. SxRoundedComponent rebuilds its cached paths
 * on every resize and paints from them. The two image-button classes share one helper that places
 * the image and one that draws it in the state the framework image button would use. The file ends
 * with a shared slider look-and-feel and a helper that shows a bubble message over the main
 * component.
 */
#include "SxSimpleComponents.h"

#include "SxToolkitHost.h"
#include "toolkit/controls/SxRoundRectangleButton.h"
#include "toolkit/controls/SxSlider.h"

namespace
{
    // The default packed colour of SxColorComponent: opaque white.
    const juce::uint32 opaqueWhite = SxRoundRectangleButton::packColour (255, 255, 255);

    juce::Colour unpack (juce::uint32 packed)    { return SxRoundRectangleButton::unpackColour (packed); }
}

//==============================================================================
SxColorComponent::SxColorComponent() : SxComponent ({}), colour (opaqueWhite) {}

void SxColorComponent::setColor (juce::uint32 packedColour)     { colour = packedColour; }

void SxColorComponent::paint (juce::Graphics& g)
{
    g.fillAll (unpack (colour));
}

// A 1 px line down the left edge, the full height of the component.
void ScColorVerticalBar::paint (juce::Graphics& g)
{
    g.setColour (unpack (colour));
    g.fillRect (0, 0, 1, getHeight());
}

void SxNotificationCircleComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // The background colour is filled first, so it shows only in the corners outside the red disc.
    g.fillAll (unpack (colour));
    g.setColour (juce::Colour (255, 0, 0));
    g.fillEllipse (0.0f, 0.0f, w, h);

    juce::GlyphArrangement glyphs;
    // Fitted on one line into 90 % of the box, with the text squeezed to no less than 65 % of its
    // width.
    glyphs.addFittedText (juce::Font (26.0f), "13+", 0.0f, 0.0f, 0.9f * w, 0.9f * h,
                          juce::Justification::centred, 1, 0.65f);
    // Shifting by 5 % centres the 90 % box: 5 + 90 + 5.
    glyphs.moveRangeOfGlyphs (0, -1, 0.05f * w, 0.05f * h);
    g.setColour (juce::Colours::white);
    glyphs.draw (g);
}

//==============================================================================
ColorComponent::ColorComponent() : SxComponent ({}), colour (juce::Colours::transparentBlack) {}

void ColorComponent::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

SxBorderComponent::SxBorderComponent (juce::Colour c) : SxComponent ({}), borderColour (c) {}

void SxBorderComponent::paint (juce::Graphics& g)
{
    // The border colour goes on the outer pixel and black on the one just inside it.
    g.setColour (juce::Colours::black);
    g.drawRect (1, 1, getWidth() - 2, getHeight() - 2, 1);
    g.setColour (borderColour);
    g.drawRect (0, 0, getWidth(), getHeight(), 1);
}

namespace
{
    // For w 100 and thickness 2, white covers the outer 2 px and turquoise the next 2 px, from 2
    // to 98. The saved state restores the colour afterwards.
    void paintWhiteTurquoiseFrame (juce::Graphics& g, int w, int h, int thickness)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setColour (juce::Colours::white);
        g.drawRect (0, 0, w, h, thickness);
        g.setColour (juce::Colour (78, 191, 208));
        g.drawRect (thickness, thickness, w - 2 * thickness, h - 2 * thickness, thickness);
    }
}

WhiteTurquoiseBorderComponent::WhiteTurquoiseBorderComponent() : SxComponent ({}) {}

void WhiteTurquoiseBorderComponent::paint (juce::Graphics& g)
{
    paintWhiteTurquoiseFrame (g, getWidth(), getHeight(), 1);
}

WhiteTurquoiseThickBorderComponent::WhiteTurquoiseThickBorderComponent() : SxComponent ({}) {}

void WhiteTurquoiseThickBorderComponent::paint (juce::Graphics& g)
{
    paintWhiteTurquoiseFrame (g, getWidth(), getHeight(), 2);
}

//==============================================================================
SxPaintComponent::SxPaintComponent (juce::String name, SxPaintComponentCallback* p)
    : SxComponent (name), painter (p)
{
}

void SxPaintComponent::paint (juce::Graphics& g)
{
    // A null painter leaves the component blank.
    if (painter != nullptr)
        painter->paintComponent (this, g);
}

//==============================================================================
SxRoundedComponent::SxRoundedComponent (juce::String name, float v, bool strip, bool topCorners,
                                        bool withShadow, bool bar)
    : SxComponent (name), value ((int) v), greyTopStrip (strip), topCornersOnly (topCorners),
      bottomBar (bar), shadow (withShadow)
{
    // Built at size zero here; resized builds the paths again at the real size.
    rebuildPaths();
}

void SxRoundedComponent::rebuildPaths()
{
    repaint();
    outlinePath.clear();
    topStripPath.clear();
    bottomBarPath.clear();

    // With a shadow the 30 px inset leaves room for the 25 px blur: a 200 x 100 component gives
    // the body (30, 30, 140, 40).
    const int inset = shadow ? 30 : 2;
    const auto r = juce::Rectangle<int> (inset, inset,
                                         juce::jmax (0, getWidth() - 2 * inset),
                                         juce::jmax (0, getHeight() - 2 * inset)).toFloat();

    // The bottom corners are rounded unless topCornersOnly is set.
    if (ellipse)
        outlinePath.addEllipse (r);
    else
        outlinePath.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 10.0f, 10.0f,
                                         true, true, ! topCornersOnly, ! topCornersOnly);

    // A 25 px strip with only its top corners rounded, to match the outline.
    topStripPath.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), 25.0f, 10.0f, 10.0f,
                                      true, true, false, false);

    // The bar starts 60 px above the bottom and sits 25 px in from each side.
    bottomBarPath.addRectangle (25.0f, (float) (getHeight() - 60), (float) (getWidth() - 50), (float) bottomBarHeight);

    // The shadow is rendered only while the image is still null. Later resizes keep that image,
    // and paint stretches it to the current size.
    if (shadow && getWidth() > 0 && getHeight() > 0 && shadowImage.isNull())
    {
        juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics sg (image);
        juce::DropShadow (juce::Colours::black, 25, {}).drawForPath (sg, outlinePath);
        shadowImage = image;
    }
}

void SxRoundedComponent::resized()
{
    rebuildPaths();
}

void SxRoundedComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // Drawn first so the body covers the inner part of the shadow.
    if (shadow && shadowImage.isValid())
        g.drawImage (shadowImage, 0, 0, w, h, 0, 0, shadowImage.getWidth(), shadowImage.getHeight());

    g.setColour (juce::Colour (53, 53, 53));
    g.fillPath (outlinePath);

    if (bottomBar)
    {
        // Clipped to the outline so the bar takes the body's rounded corners.
        g.reduceClipRegion (outlinePath);
        g.setColour (juce::Colour (61, 61, 61));
        g.fillPath (bottomBarPath);
        g.reduceClipRegion (0, 0, w, h);
    }

    if (greyTopStrip)
    {
        g.setColour (juce::Colour (77, 77, 77));
        g.fillPath (topStripPath);
    }

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    // The white outline goes last, over the strip and the bar.
    g.strokePath (outlinePath, juce::PathStrokeType (strokeThickness));
}

//==============================================================================
SxInputCloseComponent::SxInputCloseComponent (juce::String name)
    : SxComponent ({})
{
    setName (name);

    // With no host the component just shows, with no overlay.
    if (auto* host = SxToolkitHost::getInstance())
        host->enterModalOverlay (this, false);
}

// Leaves the overlay, runs the base handler, then deletes itself. It must be heap-allocated, and
// nothing may use it after this call.
void SxInputCloseComponent::mouseUpWhenModal()
{
    if (auto* host = SxToolkitHost::getInstance())
        host->exitModalOverlay (this);

    SxComponent::mouseUpWhenModal();
    delete this;
}

//==============================================================================
SxLabel::SxLabel (juce::String name, juce::String text)
{
    setName (name);
    setText (text, juce::dontSendNotification);
}

void SxLabel::refreshLabel() {}

int SxLabel::getTextWidth()
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (getFont(), getText(), 0.0f, 0.0f);
    // The glyphs' bounding box plus the left and right border. Empty text gives just the border.
    return (int) glyphs.getBoundingBox (0, -1, true).getWidth() + getBorderSize().getLeftAndRight();
}

//==============================================================================
void HorizontalTileComponent::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);

    const int w = getWidth(), h = getHeight();
    // Each end is drawn at half its pixel width: a 20 px left image takes 10 px.
    const int lw = (int) (leftImage.getWidth() * 0.5), rw = (int) (rightImage.getWidth() * 0.5);

    // Skips invalid images and empty areas, so a tile narrower than both ends draws no middle.
    auto drawWhole = [&g] (const juce::Image& image, int x, int width, int height)
    {
        if (image.isValid() && width > 0 && height > 0)
            g.drawImage (image, x, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
    };

    drawWhole (leftImage, 0, lw, h);
    drawWhole (middleImage, lw, w - rw - lw, h);
    drawWhole (rightImage, w - rw, rw, h);
}

//==============================================================================
namespace
{
    /** The framework image button's state rule: disabled buttons neither hover nor
        press; pressed or toggled picks the down look, else hover the over look. */
    void drawButtonImage (SxImageButton& button, juce::Graphics& g, juce::Rectangle<int> area,
                          bool over, bool down)
    {
        const auto image = button.getShownImage();

        if (! image.isValid())
            return;

        if (! button.isEnabled())
            over = down = false;

        // Pressed or toggled selects the down state; otherwise hover selects the over state.
        const auto look = button.getStateLook (down || button.getToggleState() ? SxImageButton::downState
                                                                                : over ? SxImageButton::overState
                                                                                       : SxImageButton::normalState);
        // drawImageButton takes a non-const image pointer, so a local copy is passed.
        auto copy = image;
        button.getLookAndFeel().drawImageButton (g, &copy, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                                 look.overlay, look.opacity, button);
    }

    /** Where an image of iw x ih goes on the button. Scaled with proportions it either
        covers the button, centred and overflowing on one axis, or fits inside it at
        the left edge, centred vertically. Unscaled it keeps its own size, centred (a
        fill button drawing the button's size from the centred corner would cut the
        image off). */
    juce::Rectangle<int> placeButtonImage (const SxImageButton& button, int iw, int ih, bool cover)
    {
        const int w = button.getWidth(), h = button.getHeight();

        if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0)
            return {};

        if (! button.scalesImage())
            return { (w - iw) / 2, (h - ih) / 2, iw, ih };

        if (! button.preservesProportions())
            return { 0, 0, w, h };

        // For a 100 x 50 button and a 200 x 200 image, cover gives (0, -25, 100, 100) and fit
        // gives (0, 0, 50, 50).
        const double imageRatio = (double) ih / iw, buttonRatio = (double) h / w;

        if (cover ? buttonRatio > imageRatio : imageRatio > buttonRatio)
        {
            const int scaledW = juce::roundToInt ((double) h * iw / ih);
            return { cover ? (w - scaledW) / 2 : 0, 0, scaledW, h };
        }

        const int scaledH = juce::roundToInt ((double) w * ih / iw);
        return { 0, (h - scaledH) / 2, w, scaledH };
    }
}

SxCheckboxImageButton::SxCheckboxImageButton (juce::String name) : SxImageButton (name) {}

juce::Rectangle<int> SxCheckboxImageButton::getImageArea (int iw, int ih) const
{
    return placeButtonImage (*this, iw, ih, false);
}

void SxCheckboxImageButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto image = getShownImage();
    drawButtonImage (*this, g, getImageArea (image.getWidth(), image.getHeight()), over, down);
}

SxScaleToFillImageButton::SxScaleToFillImageButton (juce::String name, SxFileDropListener* listener, bool accepts)
    : SxImageButton (name), acceptsDrops (accepts), dropListener (listener)
{
}

juce::Rectangle<int> SxScaleToFillImageButton::getImageArea (int iw, int ih) const
{
    return placeButtonImage (*this, iw, ih, true);
}

void SxScaleToFillImageButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto image = getShownImage();
    drawButtonImage (*this, g, getImageArea (image.getWidth(), image.getHeight()), over, down);
}

bool SxScaleToFillImageButton::isAcceptedImagePath (const juce::String& path)
{
    // The suffix check ignores case, so "cover.Jpeg" passes on "JPEG".
    for (auto* ending : { "JPG", "PNG", "JPEG", "TIF", "TIFF" })
        if (path.endsWithIgnoreCase (ending))
            return true;

    return false;
}

bool SxScaleToFillImageButton::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (! acceptsDrops)
        return false;

    // One accepted path among the files is enough.
    for (auto& f : files)
        if (isAcceptedImagePath (f))
            return true;

    return false;
}

void SxScaleToFillImageButton::filesDropped (const juce::StringArray& files, int, int)
{
    if (! acceptsDrops || dropListener == nullptr)
        return;

    // Only a path that passed the interest test goes on; the receiver decodes it as
    // untrusted input.
    for (auto& f : files)
        if (isAcceptedImagePath (f))
            return dropListener->fileDropped (f);
}

//==============================================================================
SxTextPropertyComponent::SxTextPropertyComponent (const juce::Value& value, const juce::String& name,
                                                  int maxNumChars, bool isMultiLine)
    : juce::TextPropertyComponent (value, name, maxNumChars, isMultiLine)
{
}

// Any drag is accepted, whatever the files.
bool SxTextPropertyComponent::isInterestedInFileDrag (const juce::StringArray&)    { return true; }

void SxTextPropertyComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.isEmpty())
        return;

    // Shows the first file's full path, then opens the editor of the first Label child.
    setText (juce::File (files[0]).getFullPathName());

    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->showEditor();
}

//==============================================================================
SxSliderLookAndFeel* getSharedSliderLookAndFeel()
{
    // Created on the first call and returned to every caller after that; nothing here deletes it.
    static SxSliderLookAndFeel* shared = new SxSliderLookAndFeel();
    return shared;
}

void showBubbleMessage (juce::Component* target, juce::AttributedString text, juce::Point<float> offset,
                        int milliseconds)
{
    auto* host = SxToolkitHost::getInstance();
    auto* main = host != nullptr ? host->getMainComponent() : nullptr;

    // Without a target or a main component nothing is shown.
    if (target == nullptr || main == nullptr)
        return;

    // The argument is the fade-out length in ms. The main component holds the bubble as a child.
    auto* bubble = new juce::BubbleMessageComponent (150);
    main->addChildComponent (bubble);
    text.setColour (juce::Colours::white);

    const auto area = main->getLocalArea (target, target->getLocalBounds());
    // The target's area in main-component coordinates, moved by the offset and truncated to int.
    const juce::Rectangle<int> moved ((int) ((float) area.getX() + offset.x), (int) ((float) area.getY() + offset.y),
                                      area.getWidth(), area.getHeight());

    // The bubble closes on a mouse click and deletes itself after use.
    bubble->showAt (moved, text, milliseconds, true, true);
}
