/*
 * Looks up a panel picture in the toolkit registry first and registers the embedded table's bytes
 * on the first miss.
 */
#include "SxPanelImages.h"

#include "resources/PanelImages.h"
#include "toolkit/base/SxUiImages.h"

juce::Image SxPanelImages::get (const juce::String& name)
{
    auto image = SxUiImages::get (name);

    if (image.isValid())
        return image;

    const auto& table = panelImageResourcesData;

    for (int i = 0; i < table.numEntries; ++i)
    {
        if (name == table.names[i])
        {
            // Later calls for this name are then answered by the registry alone.
            SxUiImages::registerImage (name, juce::MemoryBlock (table.data[i], (size_t) table.sizes[i]));
            return SxUiImages::get (name);
        }
    }

    return {};
}
