/*
 * Renders the pictures of a content archive into one contact-sheet image. After opening the
 * archive it keeps only the non-empty groups and computes the whole sheet size up front from fixed
 * layout constants: six tiles per row, with each group taking a heading plus enough rows for its
 * entries. Each entry is decoded and shrunk by tileImage, then drawn centred in its tile, over a
 * checkerboard if any pixel is not opaque. An entry that cannot be decoded gets a dark red tile
 * instead. A label under each tile gives the name and size, and counts are printed at the end.
 */
#include "SxToolCommon.h"
#include "core/resources/SxContentArchive.h"

#include <memory>

namespace sxtool
{
    namespace
    {
        // Pixel layout. Each cell is 240 + 14 = 254 wide and 240 + 22 + 14 = 276 high, so the
        // sheet is 14 + 6 * 254 = 1538 pixels wide.
        constexpr int sheetColumns = 6;
        constexpr int tileSize = 240;
        constexpr int labelHeight = 22;
        constexpr int gap = 14;
        constexpr int headingHeight = 40;

        const juce::Colour sheetBackground (0xff2b2b2e);
        const juce::Colour labelColour (0xffd8d8dc);
        const juce::Colour headingColour (0xfff0f0f2);

        /** The picture shrunk by area averaging to fit a tile, as a framework image. */
        juce::Image tileImage (const juce::String& group, const juce::String& name, bool& hasAlpha, juce::String& size)
        {
            // The custom deleter releases the decoded picture on every return path, including the
            // early one below.
            std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> image (
                loadContentImage (group, name), [] (SxImageRgbaBytes* i) { if (i != nullptr) i->release(); });

            // An invalid juce::Image signals failure. In that case hasAlpha and size are left
            // untouched, and the caller tests isValid.
            if (image == nullptr || image->isNull())
                return {};

            hasAlpha = false;
            size = juce::String (image->width) + " x " + juce::String (image->height);

            // Scans until the first pixel whose alpha is not 255. break leaves the row, and the
            // outer condition then stops the scan.
            for (int y = 0; y < image->height && ! hasAlpha; ++y)
                for (int x = 0; x < image->width; ++x)
                    if (image->getLinePointer (y)[x].a != 255)
                    {
                        hasAlpha = true;
                        break;
                    }

            // The scale is capped at 1, so small pictures are never enlarged. A 960 x 480 picture
            // gives 240 / 960 = 0.25 and becomes 240 x 120, while 100 x 50 stays as it is.
            const double fit = std::min (1.0, (double) tileSize / std::max (image->width, image->height));
            // The floor of 1 keeps thin pictures drawable. For 9000 x 10, fit is about 0.0267, so
            // the height rounds to 0 and is raised to 1.
            const int w = std::max (1, juce::roundToInt (image->width * fit));
            const int h = std::max (1, juce::roundToInt (image->height * fit));

            // Resizes in place only when the size actually changes.
            if (w != image->width || h != image->height)
                image->resize (w, h, 3);

            return image->toJuceImage();
        }

        // Fills the area with alternating 10-pixel squares counted from its top-left corner.
        // Squares on the edges are clipped to the area.
        void drawChecker (juce::Graphics& g, juce::Rectangle<int> area)
        {
            constexpr int cell = 10;

            for (int y = area.getY(); y < area.getBottom(); y += cell)
                for (int x = area.getX(); x < area.getRight(); x += cell)
                {
                    // The shade follows the parity of column plus row. An offset of (20, 10) gives
                    // 2 + 1 = 3, which is odd and therefore dark.
                    const bool dark = (((x - area.getX()) / cell + (y - area.getY()) / cell) & 1) != 0;
                    g.setColour (dark ? juce::Colour (0xff9a9a9a) : juce::Colour (0xffcfcfcf));
                    g.fillRect (juce::Rectangle<int> (x, y, cell, cell).getIntersection (area));
                }
        }
    }

    static SxToolCommand archiveSheet ("archive-sheet", "archive-sheet FILE OUT.png", [] (const Args& a)
    {
        const auto error = openContentArchiveArgs (a, 2, "archive-sheet FILE OUT.png");

        if (error.isNotEmpty())
            return fail (error);

        // Groups are moved out of the returned list, and empty ones are dropped so they get no
        // heading.
        std::vector<ContentGroup> groups;

        for (auto& g : getContentGroups())
            if (g.count > 0)
                groups.push_back (std::move (g));

        const int cellWidth = tileSize + gap;
        const int cellHeight = tileSize + labelHeight + gap;
        const int width = gap + sheetColumns * cellWidth;
        int height = gap;

        // Rows per group round up. For example, 13 entries need (13 + 5) / 6 = 3 rows, adding 40 +
        // 3 * 276 = 868 pixels.
        for (const auto& g : groups)
            height += headingHeight + ((g.count + sheetColumns - 1) / sheetColumns) * cellHeight;

        // With no groups the height would be only 14, so it is raised to 28.
        height = std::max (height, 2 * gap);

        // The size is checked before the image is allocated, since a large archive makes the sheet
        // very tall.
        if (! sxIsValidImageSize (width, height))
            return fail ("the archive holds too many entries for one sheet");

        juce::Image sheet (juce::Image::ARGB, width, height, true);
        juce::Graphics g (sheet);
        g.fillAll (sheetBackground);
        int y = gap, entries = 0, undecodable = 0;

        for (const auto& group : groups)
        {
            g.setColour (headingColour);
            g.setFont (juce::Font (20.0f, juce::Font::bold));
            // The heading sits bottom-left in a box 8 pixels shorter than headingHeight, which
            // leaves a gap above the tiles.
            g.drawText (group.groupName + "  (" + juce::String (group.count) + ")",
                        gap, y, width - 2 * gap, headingHeight - 8, juce::Justification::bottomLeft);
            y += headingHeight;

            for (int j = 0; j < group.count; ++j)
            {
                const auto& name = group.names[(size_t) j];
                // The column is j % 6 and the row is j / 6. For example, j = 7 gives column 1 and
                // row 1, so x = 14 + 254 = 268.
                const int x = gap + (j % sheetColumns) * cellWidth;
                const int top = y + (j / sheetColumns) * cellHeight;
                bool hasAlpha = false;
                juce::String size;
                const auto picture = tileImage (group.groupName, name, hasAlpha, size);
                ++entries;

                if (picture.isValid())
                {
                    // Centres the shrunk picture inside its tileSize square.
                    const juce::Rectangle<int> area (x + (tileSize - picture.getWidth()) / 2,
                                                     top + (tileSize - picture.getHeight()) / 2,
                                                     picture.getWidth(), picture.getHeight());

                    // The checkerboard covers only the picture's own area, so transparency shows
                    // against it.
                    if (hasAlpha)
                        drawChecker (g, area);

                    g.drawImageAt (picture, area.getX(), area.getY());
                }
                else
                {
                    ++undecodable;
                    g.setColour (juce::Colours::darkred);
                    g.fillRect (x, top, tileSize, tileSize);
                }

                g.setColour (labelColour);
                g.setFont (juce::Font (14.0f));
                // The final true lets drawText shorten labels that do not fit the tile width.
                g.drawText (name + "  " + (picture.isValid() ? size : juce::String ("undecodable")),
                            x, top + tileSize + 2, tileSize, labelHeight - 4, juce::Justification::centred, true);
            }

            // Moves down by the rows this group used, matching the height computed above.
            y += ((group.count + sheetColumns - 1) / sheetColumns) * cellHeight;
        }

        // Converts the sheet to RGBA bytes for saveImage. isNull catches a failed conversion.
        SxImageRgbaBytes out (sheet);

        if (out.isNull() || ! saveImage (out, a[1]))
            return fail ("cannot write '" + a[1] + "'");

        print ("groups", juce::String ((int) groups.size()));
        print ("entries", juce::String (entries));
        print ("undecodable", juce::String (undecodable));
        return 0;
    });
}
