#include "SxImage.h"

// Images are swapped to files only by the persistence forms; until those exist
// there is never a swap file to delete.
void deleteSwapFileFor (const juce::String&)
{
}
