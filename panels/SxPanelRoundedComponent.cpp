/*
 * When square corners are set, replaces the rounded outline with a rectangle of the same bounds.
 */
#include "SxPanelRoundedComponent.h"

void SxPanelRoundedComponent::rebuildPaths()
{
    SxRoundedComponent::rebuildPaths();

    if (squareCorners)
    {
        const auto bounds = outlinePath.getBounds();
        outlinePath.clear();
        outlinePath.addRectangle (bounds);
    }
}
