#pragma once

#include "SxBrushTool.h"
#include "SxToolBrush.h"

class SxColorBrushTool;

//==============================================================================
/**
    The owner of a colour brush tool: the brush owner's operations (the tool asks only
    for the point mapping and the dab spacing) and the colour picture to paint into.

    Not deleted through this interface.
*/
class SxColorBrushToolCallback  : public SxBrushToolCallback
{
public:
    /** The colour picture to paint into (not owned); null: nothing is painted. */
    virtual SxImageRgbaBytes* getBrushColorImage()      { return nullptr; }

protected:
    ~SxColorBrushToolCallback() = default;
};

//==============================================================================
/**
    Paints a colour into (or erases alpha from) its owner's colour picture with the
    brush tool's soft round dabs and spacing. Unlike the brush tool it ignores the pen
    pressure, shows the dab itself as the system mouse cursor and does not report the
    end of a stroke.
*/
class SxColorBrushTool  : public SxTool
{
public:
    SxColorBrushTool (const juce::String& name, const juce::Image& normalImage,
                      const juce::Image& overImage, const juce::Image& downImage, bool erase);
    ~SxColorBrushTool() override;

    /** The owner (not owned); null: nothing is painted. */
    SxColorBrushToolCallback* callback = nullptr;

    /** The painting colour (packed alpha, red, green, blue); opaque red at first. */
    void setBrushColor (uint32_t packedColour) noexcept     { brushColor = packedColour; }
    uint32_t getBrushColor() const noexcept                 { return brushColor; }

    void setOpacity (float newOpacity);
    void setBrushSize (float newSize);
    void setSoftness (float newSoftness);

    float getOpacity() const noexcept                   { return brush.getOpacity(); }
    float getBrushSize() const noexcept                 { return brush.getSize(); }
    float getSoftness() const noexcept                  { return brush.getSoftness(); }
    bool isErasing() const noexcept                     { return erase; }
    SxBrush& getBrush() noexcept                        { return brush.get(); }

    /** Owners that show the picture themselves switch the overlay off. */
    bool hideMaskOverlay = false;

    /** The picture of the dab the view's cursor shows (null before it was built). */
    const juce::Image& getCursorImage() const noexcept  { return cursorJuceImage; }

    //==============================================================================
    void updateCursor() override;
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent&, SxToolDocument&) override      {}
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent&, SxToolDocument&) override     {}
    void mouseExit (const juce::MouseEvent&, SxToolDocument&) override      {}

    using SxTool::mouseUp;
    using SxTool::mouseMove;
    using SxTool::mouseDown;
    using SxTool::mouseDrag;
    using SxTool::mouseEnter;
    using SxTool::mouseExit;

protected:
    /** Places one colour dab at a point of the owner's picture; returns its rectangle
        (empty when there is no picture). */
    virtual SxRect placeColorDab (const SxPoint& p);

private:
    SxPoint mapEvent (const juce::MouseEvent& e, SxToolDocument& view) const;

    SxToolBrush brush;
    SxPoint lastDabPoint;
    juce::Image cursorJuceImage;
    bool inGesture = false;
    uint32_t brushColor = SxPixel { 255, 255, 0, 0 }.toWord();
    bool erase = false;
    bool mouseIsDown = false;
    bool strokeWasDragged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorBrushTool)
};
