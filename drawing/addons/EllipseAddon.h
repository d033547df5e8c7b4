#pragma once

#include "drawing/tools/SxEllipseTool.h"
#include "layers/LayerCallbacks.h"

#include <memory>
#include <vector>

class SxImageButton;
class SxImageAlphaByte;

//==============================================================================
/**
    Gives a layer up to four soft-edged detail ellipses, edited with an ellipse tool
    over the photograph, and turns them into an 8-bit mask: each ellipse about 0 in
    its inner part rising to 255 at its border (1.2 times its radii), or the reverse
    when inverted, several ellipses united by coverage.

    The list is kept in working-image coordinates, except between beginFullSizeRender
    and endFullSizeRender when it is in full-size coordinates. Stored settings hold
    the ellipses in a 1000 x 1000 space, so a document reopened on a working image of
    another size keeps them at the same relative place.
*/
class EllipseAddon  : public SxEllipseToolCallback,
                      public AddonCallback
{
public:
    explicit EllipseAddon (Layer& layer);
    ~EllipseAddon() override;

    //==============================================================================
    // SxEllipseToolCallback
    void ellipsesChanged() override;
    std::vector<SxEllipse>& getEllipses() override          { return ellipses; }

    //==============================================================================
    /** Whether the addon is of the ellipse kind (for owners that hold several addons). */
    virtual bool isEllipseAddon() const                      { return true; }
    virtual void deselectAllEllipses();
    /** createControls builds nothing when this answers false. */
    virtual bool wantsControls()                             { return true; }
    /** Writes the ellipses (radii enlarged by 1.2) into the mask; nothing when the
        list is empty. With one ellipse its values replace the mask's, with several
        they are united into it. */
    virtual void renderEllipsesIntoMask (SxImageAlphaByte* targetMask);

    bool toggleInvert()                                      { invert = ! invert; return invert; }
    void setInvert (bool shouldInvert)                       { invert = shouldInvert; }
    bool isInverted() const noexcept                         { return invert; }

    /** Centred in the working image with a fifth of its size as radii, inner ratio
        0.4, selected, turned by a small random angle. */
    SxEllipse makeDefaultEllipse() const;

    //==============================================================================
    // AddonCallback
    void controlChanged (juce::Component* control) override;
    void createControls (Layer* layer) override;
    void loadSettings (const SxPropertySet& set, const bool& asChildSets) override;
    void saveSettings (SxPropertySet& set, const bool& asChildSets) override;
    void sourceImageChanged (SxImageRgbaBytes* image, bool flag) override;
    void deleteControls() override;
    void beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage) override;
    void endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage) override;
    void render (RenderParams& params) override;

    //==============================================================================
    /** The mask of the last render; null before. */
    SxImageAlphaByte* getMask() const noexcept               { return mask.get(); }
    SxEllipseTool* getEllipseTool() const noexcept           { return ellipseTool; }
    SxImageButton* getAddButton() const noexcept             { return addButton; }
    SxImageButton* getRemoveButton() const noexcept          { return removeButton; }

    /** The working image size the stored 1000 x 1000 space maps onto: the layer host's
        source image, else the size given here (for owners without a host). */
    void setWorkingSize (SxPoint size) noexcept              { fallbackWorkingSize = size; }
    SxPoint getWorkingSize() const;

    /** The side of the stored space. */
    static constexpr float storedSpaceSize = 1000.0f;

    /** What a stored ellipse may hold (stored space): a centre within
        maxStoredCoordinate of the origin, radii of 0..maxStoredCoordinate and a finite
        orientation of at most maxStoredTurn radians either way. loadSettings leaves
        out every ellipse beyond these (1e308 or NaN radii from a damaged record) and
        counts them in getRefusedOnLoad. */
    static constexpr double maxStoredCoordinate = 100.0 * storedSpaceSize;
    static constexpr double maxStoredTurn = 1.0e4;

    /** How many stored ellipses the last loadSettings left out. */
    int getRefusedOnLoad() const noexcept                    { return refusedOnLoad; }

    /** render builds the mask only while this is set. */
    bool renderEnabled = true;

private:
    int refusedOnLoad = 0;

    std::vector<SxEllipse> ellipses;
    SxEllipseTool* ellipseTool = nullptr;
    SxImageButton* addButton = nullptr;
    SxImageButton* removeButton = nullptr;
    bool invert = false;
    std::unique_ptr<SxImageAlphaByte> mask;
    SxPoint fallbackWorkingSize { 0.0f, 0.0f };

    void updateButtonStates();
    void afterListEdit();
    void rescaleAll (SxImageRgbaBytes* to, SxImageRgbaBytes* from);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EllipseAddon)
};
