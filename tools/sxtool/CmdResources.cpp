/*
 * Lists, extracts and lays out the pictures and data built into the program. Entry reduces rows of
 * the resource store, the named table and the spinner table to a name, a byte pointer and a size,
 * and allPictures gathers them in a fixed order for resource-list and contact-sheet. decode turns
 * an entry's bytes into a juce::Image through SxImageFormats. resource-get looks a picture up by
 * name, resource-dump writes one table's raw bytes into a folder, and contact-sheet draws the
 * matching pictures with labels onto one image.
 */
#include "SxToolCommon.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxResourceStore.h"
#include "core/resources/SxResourceTables.h"
#include "layers/FactoryPresets.h"

#include "resources/NamedResources.h"
#include "resources/SpinnerImages.h"

namespace sxtool
{
    namespace
    {
        /** A resource as the tool lists it: name and bytes. */
        struct Entry
        {
            juce::String name;
            // Points into the table's bytes; Entry does not free them.
            const char* data;
            int size;
        };

        std::vector<Entry> entriesOf (const SxResourceTableData& table)
        {
            std::vector<Entry> entries;
            // Copies the three parallel arrays row by row; a numEntries of zero or less gives an
            // empty list.
            for (int i = 0; i < table.numEntries; ++i)
                entries.push_back ({ table.names[i], table.data[i], table.sizes[i] });
            return entries;
        }

        /** Every picture in listing order: the store, the five icons, then the extras. */
        std::vector<Entry> allPictures (bool withIcons)
        {
            std::vector<Entry> pictures;
            const auto& store = SxResourceStore::getInstance();

            for (int i = 0; i < store.size(); ++i)
                pictures.push_back ({ store.getNames()[i], store.getData()[(size_t) i], store.getSizes()[(size_t) i] });

            // Only names starting with "icon_" are taken from the named table; the spinner images
            // follow in either case.
            if (withIcons)
                for (const auto& e : entriesOf (namedResourcesData))
                    if (e.name.startsWith ("icon_"))
                        pictures.push_back (e);

            for (const auto& e : entriesOf (spinnerImagesData))
                pictures.push_back (e);

            return pictures;
        }

        juce::Image decode (const Entry& e)
        {
            // A negative size is clamped to zero before the cast to size_t, so it cannot wrap to a
            // huge length.
            return SxImageFormats::loadFrom (e.data, (size_t) juce::jmax (0, e.size));
        }

        bool tableByName (const juce::String& name, SxResourceTableData& table)
        {
            // An unknown name returns false and leaves table untouched.
            if (name == "UiImageResources")              table = UiImageResources::getTable();
            else if (name == "FunStuffImageResources")   table = FunStuffImageResources::getTable();
            else if (name == "AntiquePresetResources")   table = AntiquePresetResources::getTable();
            else if (name == "FadedPresetResources")     table = FadedPresetResources::getTable();
            else if (name == "PatinellePresetResources") table = PatinellePresetResources::getTable();
            else if (name == "named")                    table = namedResourcesData;
            else return false;
            return true;
        }
    }

    static SxToolCommand resourceList ("resource-list", "resource-list", [] (const Args& a)
    {
        if (! a.empty())
            return fail ("usage: resource-list");

        // Stops at the first picture that fails to decode, after printing those before it.
        for (const auto& e : allPictures (true))
        {
            const auto image = decode (e);
            if (! image.isValid())
                return fail ("resource '" + e.name + "' does not decode");
            print (e.name, juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()));
        }
        return 0;
    });

    static SxToolCommand resourceGet ("resource-get", "resource-get NAME OUT.png", [] (const Args& a)
    {
        if (a.size() != 2)
            return fail ("usage: resource-get NAME OUT.png");

        // The custom deleter calls release() on the loaded image instead of delete, and skips
        // null.
        std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> image (loadImageFromResources (a[0]),
                                                                               [] (SxImageRgbaBytes* i) { if (i != nullptr) i->release(); });
        if (image == nullptr)
            return fail ("no resource picture is named '" + a[0] + "'");

        if (! saveImage (*image, a[1]))
            return fail ("cannot write '" + a[1] + "'");

        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        return 0;
    });

    static SxToolCommand resourceDump ("resource-dump", "resource-dump TABLE DIR", [] (const Args& a)
    {
        if (a.size() != 2)
            return fail ("usage: resource-dump TABLE DIR (TABLE: UiImageResources, FunStuffImageResources, "
                         "AntiquePresetResources, FadedPresetResources, PatinellePresetResources or named)");

        SxResourceTableData table {};
        if (! tableByName (a[0], table))
            return fail ("'" + a[0] + "' is no resource table");

        // A relative DIR resolves against the current working directory.
        const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (a[1]);
        if (! dir.createDirectory())
            return fail ("cannot create '" + a[1] + "'");

        for (const auto& e : entriesOf (table))
        {
            // Entry names become file names: refuse anything that would leave the folder.
            if (e.name.containsChar ('/') || e.name == "." || e.name == "..")
                return fail ("entry '" + e.name + "' is not a plain file name");

            if (! dir.getChildFile (e.name).replaceWithData (e.data, (size_t) juce::jmax (0, e.size)))
                return fail ("cannot write '" + e.name + "'");
        }

        // The count is printed only after every entry has been written.
        print ("count", juce::String (table.numEntries));
        return 0;
    });

    static SxToolCommand contactSheet ("contact-sheet", "contact-sheet OUT.png [NAME-FILTER]", [] (const Args& a)
    {
        if (a.empty() || a.size() > 2)
            return fail ("usage: contact-sheet OUT.png [NAME-FILTER]");

        struct Cell
        {
            juce::String name;
            juce::Image image;
            juce::Rectangle<int> area;
        };

        // Shelf layout: cells left to right, a new row when the sheet width is used up.
        const int sheetWidth = 2400, pad = 14, labelHeight = 30, minCell = 150;
        std::vector<Cell> cells;
        int x = pad, y = pad, rowHeight = 0;

        for (const auto& e : allPictures (false))
        {
            if (a.size() == 2 && ! e.name.contains (a[1]))
                continue;

            auto image = decode (e);
            if (! image.isValid())
                return fail ("resource '" + e.name + "' does not decode");

            // E.g. a 100 x 80 picture gets a 150 x 110 cell.
            const int w = juce::jmax (minCell, image.getWidth()), h = image.getHeight() + labelHeight;
            // The x > pad test places the first cell of a row even when it is wider than the
            // sheet, so no row is left empty.
            if (x + w + pad > sheetWidth && x > pad)
            {
                x = pad;
                y += rowHeight + pad;
                rowHeight = 0;
            }
            cells.push_back ({ e.name, image, { x, y, w, h } });
            x += w + pad;
            rowHeight = juce::jmax (rowHeight, h);
        }

        if (cells.empty())
            return fail ("no picture matches '" + a[1] + "'");

        // The sheet's height covers the last row plus the bottom padding.
        juce::Image sheet (juce::Image::RGB, sheetWidth, y + rowHeight + pad, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (32, 32, 32));

        for (const auto& c : cells)
        {
            // Centres the picture horizontally at the top of its cell; a 100-wide picture in a
            // 150-wide cell starts 25 pixels in.
            const auto imageArea = juce::Rectangle<int> (c.image.getWidth(), c.image.getHeight())
                                       .withPosition (c.area.getX() + (c.area.getWidth() - c.image.getWidth()) / 2, c.area.getY());

            // A small checkerboard behind the picture shows its transparency.
            const int cell = 6;
            for (int cy = imageArea.getY(); cy < imageArea.getBottom(); cy += cell)
                for (int cx = imageArea.getX(); cx < imageArea.getRight(); cx += cell)
                {
                    // Parity is counted from the picture's own corner, so every checkerboard
                    // starts with the same shade; the intersection clips the last squares to the
                    // picture.
                    const bool odd = (((cx - imageArea.getX()) / cell + (cy - imageArea.getY()) / cell) & 1) != 0;
                    g.setColour (odd ? juce::Colour (44, 44, 44) : juce::Colour (38, 38, 38));
                    g.fillRect (juce::Rectangle<int> (cx, cy, cell, cell).getIntersection (imageArea));
                }

            g.drawImageAt (c.image, imageArea.getX(), imageArea.getY());

            g.setColour (juce::Colour (200, 200, 200));
            g.setFont (12.0f);
            g.drawText (c.name, c.area.getX(), imageArea.getBottom() + 2, c.area.getWidth(), 14, juce::Justification::centred, true);
            g.setColour (juce::Colour (130, 130, 130));
            g.drawText (juce::String (c.image.getWidth()) + " x " + juce::String (c.image.getHeight()),
                        c.area.getX(), imageArea.getBottom() + 15, c.area.getWidth(), 14, juce::Justification::centred, true);
        }

        // The juce::Image is converted to SxImageRgbaBytes for saveImage.
        if (! saveImage (SxImageRgbaBytes (sheet), a[0]))
            return fail ("cannot write '" + a[0] + "'");

        print ("pictures", juce::String ((int) cells.size()));
        print ("width", juce::String (sheet.getWidth()));
        print ("height", juce::String (sheet.getHeight()));
        return 0;
    });
}
