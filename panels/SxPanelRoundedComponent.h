#pragma once

#include "toolkit/base/SxSimpleComponents.h"

/**
    The toolkit's rounded panel background with the settings the panels change after
    construction: a plain rectangle instead of rounded corners, the outline's thickness
    and the footer band's height. Call rebuildPaths after changing them.
*/
class SxPanelRoundedComponent  : public SxRoundedComponent
{
public:
    using SxRoundedComponent::SxRoundedComponent;

    void setSquareCorners (bool square) noexcept          { squareCorners = square; }
    void setOutlineThickness (float thickness) noexcept   { strokeThickness = thickness; }
    void setFooterHeight (int height) noexcept            { bottomBarHeight = height; }

    bool hasSquareCorners() const noexcept                { return squareCorners; }
    float getOutlineThickness() const noexcept            { return strokeThickness; }
    int getFooterHeight() const noexcept                  { return bottomBarHeight; }

    /** As the toolkit's, with the outline a plain rectangle when the corners are square. */
    void rebuildPaths() override;

private:
    bool squareCorners = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPanelRoundedComponent)
};
