#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

//==============================================================================
/**
    Takes the document view's mouse events in place of its current tool while it is
    installed (the colour picker's eyedropper does so while its call-out is open).

    The view calls these with the framework event in its own coordinates. Never
    deleted through this interface.
*/
class GenericAppDocumentMouseInterceptCallback
{
public:
    /** Each does nothing by default. */
    virtual void documentMouseUp (const juce::MouseEvent&);
    virtual void documentMouseMove (const juce::MouseEvent&);
    virtual void documentMouseDown (const juce::MouseEvent&);
    virtual void documentMouseDrag (const juce::MouseEvent&);
    virtual void documentMouseEnter (const juce::MouseEvent&);
    virtual void documentMouseExit (const juce::MouseEvent&);

protected:
    ~GenericAppDocumentMouseInterceptCallback() = default;
};

//==============================================================================
/**
    What the colour picker needs of the document view and of the image the main
    component shows: the interceptor slot, the view-to-image mapping, the pixel under
    a view point and the size of the rendered image.

    The document view implements this and registers itself; tests and the developer
    tool register a stub. Message thread only.
*/
class SxColorPickerDocument
{
public:
    virtual ~SxColorPickerDocument() = default;

    /** Installs the interceptor (null removes it); not owned. */
    virtual void setMouseInterceptor (GenericAppDocumentMouseInterceptCallback* interceptor) = 0;

    /** The image point under a view point: x / zoom - offset x / zoom, likewise y. */
    virtual juce::Point<float> viewToImage (juce::Point<float> viewPoint) const = 0;

    /** The packed pixel (bytes alpha, red, green, blue) of the view's image under the
        view point, image coordinates truncated; transparent black outside the image
        or when the view has none. */
    virtual uint32_t getPixelAtViewPoint (juce::Point<float> viewPoint) const = 0;

    /** The size of the rendered image the main component shows; false while there is
        none (before the first render). */
    virtual bool getRenderedImageSize (int& width, int& height) const = 0;

    //==============================================================================
    /** Registers the document view (null unregisters). Not owned. */
    static void setInstance (SxColorPickerDocument* document) noexcept;

    /** The registered document view, or null. */
    static SxColorPickerDocument* getInstance() noexcept;
};
