/*
 * Tests the embedded-resource layer: the shared image store, the per-table lookups, the named
 * resources, and the by-name loader that falls back to files. The store must expose the UI table's
 * entries followed by the fun-stuff table's entries. It must point at their bytes rather than
 * copying them, and it must decode a fresh image on every load. Lookups match names exactly, and
 * every miss yields null with a zero size. Loaded images are owned through unique_ptr with a
 * deleter that releases the reference.
 */
#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxResourceStore.h"
#include "core/resources/SxResourceTables.h"

#include "resources/FunStuffImages.h"
#include "resources/NamedResources.h"
#include "resources/TestResources.h"
#include "resources/UiImages.h"

#include <cstring>

namespace
{
    // A deleter for unique_ptr that gives back the reference a loader returned, instead of
    // deleting the object. A null pointer is skipped.
    struct Releaser
    {
        void operator() (SxSmartPtr* p) const { if (p != nullptr) p->release(); }
    };

    using RgbaPtr = std::unique_ptr<SxImageRgbaBytes, Releaser>;
    using AlphaPtr = std::unique_ptr<SxImageAlphaByte, Releaser>;

    // Compares the eight-byte PNG signature. The data must also be longer than the signature
    // itself.
    bool isPng (const char* data, int size)  { return size > 8 && std::memcmp (data, "\x89PNG\r\n\x1a\n", 8) == 0; }
    // Checks the JPEG start-of-image marker, 0xFF 0xD8.
    bool isJpeg (const char* data, int size) { return size > 2 && (unsigned char) data[0] == 0xff && (unsigned char) data[1] == 0xd8; }

    // Computes h = h * 31 + c over the bytes, modulo 2^32, with each byte sign-extended as a
    // signed char. For ASCII text this is the Java String hashCode. It is used below to prove that
    // two names collide.
    int32_t javaHash (const char* s)
    {
        uint32_t h = 0;
        for (; *s != 0; ++s)
            h = h * 31u + (uint32_t) (int32_t) (signed char) *s;
        return (int32_t) h;
    }
}

TEST (ResourceStore, HoldsBothImageTablesInOrderWithoutCopying)
{
    const auto& store = SxResourceStore::getInstance();
    const auto& ui = UiImageResources::getTable();
    const auto& fun = FunStuffImageResources::getTable();

    ASSERT_EQ (ui.numEntries, 646);
    ASSERT_EQ (fun.numEntries, 19);
    // 646 + 19 = 665: the store holds the two tables back to back, UI first.
    ASSERT_EQ (store.size(), 665);
    EXPECT_EQ (store.getNames()[0], "ui_arrow-right");
    EXPECT_EQ (store.getNames()[645], "doc_shadow-low-R");
    EXPECT_EQ (store.getNames()[646], "align_center");
    EXPECT_EQ (store.getNames()[664], "tool_text_wrap");

    for (int i = 0; i < 665; ++i)
    {
        // Maps a store index to its table and local index. For example, store index 646 is entry 0
        // of the fun table, "align_center".
        const auto& t = i < 646 ? ui : fun;
        const int j = i < 646 ? i : i - 646;
        ASSERT_EQ (store.getNames()[i], juce::String (t.names[j]));
        // Comparing pointers rather than contents proves the store refers to the table's bytes in
        // place.
        ASSERT_EQ (store.getData()[(size_t) i], t.data[j]) << "store copied " << t.names[j];
        ASSERT_EQ (store.getSizes()[(size_t) i], t.sizes[j]);
    }

    // Registering again never adds an entry twice.
    UiImageResources::registerAll();
    FunStuffImageResources::registerAll();
    EXPECT_EQ (store.size(), 665);
}

TEST (ResourceStore, EveryInterfacePictureIsPngExceptTheFourJpegs)
{
    const juce::StringArray jpegs { "segment-button", "segment-button-pressed", "Chalkboard_Wizard_Page_1_Phone", "Chalkboard_Wizard_Page_1" };
    const auto& store = SxResourceStore::getInstance();
    int jpegCount = 0;
    juce::int64 total = 0;

    for (int i = 0; i < store.size(); ++i)
    {
        const auto* data = store.getData()[(size_t) i];
        const auto size = store.getSizes()[(size_t) i];
        // Adds up the bytes of every resource so the total can be checked against a limit of 8 *
        // 1024 * 1024 = 8388608 bytes.
        total += size;

        // Only the four listed names may be JPEG. Every other entry must carry the PNG signature.
        if (jpegs.contains (store.getNames()[i]))
        {
            EXPECT_TRUE (isJpeg (data, size)) << store.getNames()[i];
            ++jpegCount;
        }
        else
        {
            EXPECT_TRUE (isPng (data, size)) << store.getNames()[i];
        }
    }

    EXPECT_EQ (jpegCount, 4);
    EXPECT_LE (total, 8 * 1024 * 1024);
}

TEST (ResourceStore, LooksUpExactNamesOnly)
{
    const auto& store = SxResourceStore::getInstance();

    // loadImage hands the caller a new image holding exactly one reference, which RgbaPtr gives
    // back when it is destroyed.
    RgbaPtr undo (store.loadImage ("tool_undo"));
    ASSERT_NE (undo, nullptr);
    EXPECT_EQ (undo->width, 100);
    EXPECT_EQ (undo->height, 60);
    EXPECT_EQ (undo->getReferenceCount(), 1);

    // Each call decodes anew.
    RgbaPtr again (store.loadImage ("tool_undo"));
    // Two loads of the same name give two distinct objects, so the store does not cache decoded
    // images.
    EXPECT_NE (again.get(), undo.get());

    // An added extension, a change of case, a shortened name and the empty string all miss. Names
    // from other tables miss too. Both loaders must return null.
    for (const char* name : { "tool_undo.png", "TOOL_UNDO", "Tool_undo", "tool_und", "", "Antique 01.jpg", "icon_png" })
    {
        EXPECT_EQ (RgbaPtr (store.loadImage (name)), nullptr) << name;
        EXPECT_EQ (AlphaPtr (store.loadAlphaImage (name)), nullptr) << name;
    }

    // Names with blanks are names like any other.
    EXPECT_NE (RgbaPtr (store.loadImage ("icon_tab_selection 2")), nullptr);
    EXPECT_NE (RgbaPtr (store.loadImage ("icon_tab_spotlight _active")), nullptr);
}

TEST (ResourceStore, AlphaImageIsTheMeanOfTheColours)
{
    const auto& store = SxResourceStore::getInstance();
    AlphaPtr grey (store.loadAlphaImage ("align_left"));
    ASSERT_NE (grey, nullptr);

    const int index = store.indexOf ("align_left");
    // Index 647 falls in the fun table at entry 647 - 646 = 1.
    ASSERT_EQ (index, 647);
    // Decodes the same bytes independently so the grey image can be compared pixel by pixel.
    const SxImageRgbaBytes colour (SxImageFormats::loadFrom (store.getData()[(size_t) index], (size_t) store.getSizes()[(size_t) index]));
    ASSERT_EQ (grey->width, colour.width);
    ASSERT_EQ (grey->height, colour.height);

    int nonZero = 0;
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x)
        {
            const auto p = colour.getPixel (x, y);
            // The expected grey is the truncated integer mean, e.g. (10 + 20 + 31) / 3 = 20.
            const int expected = ((int) p.r + (int) p.g + (int) p.b) / 3;
            ASSERT_EQ ((int) grey->getLinePointer (y)[x], expected) << x << "," << y;
            nonZero += expected != 0 ? 1 : 0;
        }

    // This guards against an all-black picture, which would pass the pixel comparison trivially.
    EXPECT_GT (nonZero, 0);
}

TEST (ResourceStore, PicturesHaveTheSizesTheLayoutNeeds)
{
    struct Expected { const char* name; int w, h; };
    const Expected table[] = {
        { "Button_Cyan_Left", 12, 54 }, { "Button_Cyan_Right_Active", 12, 54 }, { "seg_phone_C_right_active", 12, 54 },
        { "seg_small_center", 12, 44 }, { "buttonArrowR", 24, 28 }, { "buttonArrowR-down", 24, 28 },
        { "ui_slider_thumb_phone", 38, 38 }, { "layer_show", 40, 40 }, { "layer_lock", 40, 40 }, { "doc_shadow-cntr-R", 44, 44 },
        { "butn_close", 46, 46 }, { "butn_clone", 46, 46 }, { "icon_Mtab_adjust_active", 48, 48 },
        { "ui_rpanel-top-left", 52, 54 }, { "ui_bpanel-right", 52, 54 }, { "ui_rpanel-bottom-center", 118, 54 },
        { "ui_inset-rpanel-center", 446, 54 }, { "tool_arrowL-hover", 60, 60 }, { "tool_M_layer_fx_down", 70, 88 },
        { "bar_top-shadow", 82, 16 }, { "ImageListBorder", 108, 108 }, { "shadow-image-list", 110, 110 },
        { "box_big_drag_here", 116, 116 }, { "share_save", 150, 150 }, { "share_fb", 150, 150 }, { "share_unknown_app_icon", 57, 57 },
        { "tab-app-name-r-active", 178, 60 }, { "butn-style-bar-l-active_mac_multi", 214, 56 }, { "butn-style-bar", 214, 56 },
        { "layer_name_bkgnd", 184, 36 }, { "butn_blu-dialog-r-down", 194, 62 }, { "butn_blk-dialog-r", 194, 62 },
        { "ui_butn-bar_preset", 216, 48 }, { "ui_butn-bar_shadowbottom", 224, 4 }, { "breaker-bar_share", 294, 2 },
        { "activity-window2", 472, 338 }, { "sublayer_fx_inactive", 508, 52 }, { "tool_divider_2or4", 508, 94 },
        { "layer_layer_selected", 512, 82 }, { "ShareTableButton_Down", 516, 72 }, { "drag-image-here", 546, 546 },
        { "crop-circle-u.l", 40, 40 }, { "tool_undo", 100, 60 }, { "tool_brush-on", 100, 54 }, { "tool_ellipse_hover", 100, 54 },
        { "tool_save-preset", 88, 88 }, { "align_center", 32, 32 }, { "activity-window_small", 300, 40 },
    };

    // Every listed picture must load, and its width and height must match exactly.
    for (const auto& e : table)
    {
        RgbaPtr image (SxResourceStore::getInstance().loadImage (e.name));
        ASSERT_NE (image, nullptr) << e.name;
        EXPECT_EQ (image->width, e.w) << e.name;
        EXPECT_EQ (image->height, e.h) << e.name;
    }
}

TEST (NamedResources, FindsTheIconsAndTheEntitlements)
{
    struct Expected { const char* name; int size; };
    for (const auto& e : { Expected { "icon_png", 1024 }, Expected { "icon_128x128_png", 128 }, Expected { "icon_256x256_png", 256 },
                           Expected { "icon_512x512_png", 512 }, Expected { "icon_512x5122x_png", 1024 } })
    {
        // getNamedResource reports the byte count through the size argument. It starts at -1 so
        // that a size left unwritten would show.
        int size = -1;
        const auto* data = getNamedResource (e.name, size);
        ASSERT_NE (data, nullptr) << e.name;
        ASSERT_TRUE (isPng (data, size)) << e.name;
        const auto image = SxImageFormats::loadFrom (data, (size_t) size);
        // The icons are square, and their side is the second number in each entry.
        EXPECT_EQ (image.getWidth(), e.size) << e.name;
        EXPECT_EQ (image.getHeight(), e.size) << e.name;
    }

    int size = -1;
    const auto* plist = getNamedResource ("Ostrelle_entitlements", size);
    ASSERT_NE (plist, nullptr);
    // The entitlements file is exactly 369 bytes, and it must parse as XML whose root tag is
    // plist.
    ASSERT_EQ (size, 369);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (plist, size));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("plist"));
}

TEST (NamedResources, UnknownNamesAndHashCollisionsGiveNothing)
{
    // "icon_poH" has the hash of "icon_png": the text must decide.
    ASSERT_EQ (javaHash ("icon_poH"), javaHash ("icon_png"));

    for (const char* name : { "icon_poH", "Icon_png", "icon_png.png", "icon", "Ostrelle_Entitlements", "", "\xff\xfe" })
    {
        // The size starts at 77 so the test can see that a miss resets it to 0.
        int size = 77;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = 77;
    // A null name behaves like any unknown name: the result is null and the size is 0.
    EXPECT_EQ (getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (ResourceTables, LookupIsExactAndEmptyEntriesLoadNothing)
{
    const char* data = nullptr;
    int size = -1;

    SxResourceTable::getResource (testResourcesData, "Second Entry.pre", data, size);
    ASSERT_NE (data, nullptr);
    // "Intensity\n0.5\n" is 9 + 1 + 3 + 1 = 14 bytes, which matches the check of
    // Second_Entry_pre.size below.
    EXPECT_EQ (juce::String::fromUTF8 (data, size), "Intensity\n0.5\n");

    for (const char* name : { "Second Entry", "second entry.pre", "Second Entry.pre ", "" })
    {
        // Both outputs are set to non-empty values first, so the test can see that every miss
        // overwrites them with null and 0.
        data = "x";
        size = 5;
        SxResourceTable::getResource (testResourcesData, name, data, size);
        EXPECT_EQ (data, nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    // Two entries naming one file share its bytes.
    const char* first = nullptr;
    const char* copy = nullptr;
    int firstSize = 0, copySize = 0;
    SxResourceTable::getResource (testResourcesData, "first.txt", first, firstSize);
    SxResourceTable::getResource (testResourcesData, "icon copy", copy, copySize);
    // The two names resolve to one pointer and one size, so the bytes are stored once.
    EXPECT_EQ (first, copy);
    EXPECT_EQ (firstSize, copySize);
    EXPECT_EQ (TestResources::icon_copy.data, copy);
    EXPECT_EQ (TestResources::Second_Entry_pre.size, 14);

    // An empty entry and bytes that are no picture both load as null.
    SxResourceTable::getResource (testResourcesData, "empty", data, size);
    // An existing but empty entry reports size 0.
    EXPECT_EQ (size, 0);
    // None of these three yields an image: the empty entry, a text file that is not a picture, and
    // a missing name. Both loaders must return null for each.
    for (const char* name : { "empty", "first.txt", "missing" })
    {
        EXPECT_EQ (RgbaPtr (SxResourceTable::loadImage (testResourcesData, name)), nullptr) << name;
        EXPECT_EQ (AlphaPtr (SxResourceTable::loadAlphaImage (testResourcesData, name)), nullptr) << name;
    }
}

TEST (ResourceTables, ImageTableLookupsAgreeWithTheStore)
{
    const char* data = "x";
    int size = 5;

    // The per-table lookups of the image tables agree with the store.
    UiImageResources::getResource ("tool_undo", data, size);
    // A per-table lookup returns exactly the pointer and size of that table's generated constant.
    EXPECT_EQ (data, UiImages::tool_undo.data);
    EXPECT_EQ (size, UiImages::tool_undo.size);
    FunStuffImageResources::getResource ("align_center", data, size);
    EXPECT_EQ (data, FunStuffImages::align_center.data);
    RgbaPtr viaTable (UiImageResources::loadImage ("tool_undo"));
    ASSERT_NE (viaTable, nullptr);
    EXPECT_EQ (viaTable->width, 100);
    // Each table's loader searches only its own table: tool_undo belongs to the UI table, so the
    // fun-stuff loader gets null.
    EXPECT_EQ (RgbaPtr (FunStuffImageResources::loadImage ("tool_undo")), nullptr);
}

TEST (ResourceTables, ConstantsFeedTheFrameworkImageCache)
{
    // The generated constants are plain pointer and size pairs, so the framework's image cache can
    // decode them directly.
    const auto image = juce::ImageCache::getFromMemory (UiImages::butn_blu_dialog_r.data, UiImages::butn_blu_dialog_r.size);
    EXPECT_EQ (image.getWidth(), 194);
    EXPECT_EQ (image.getHeight(), 62);
    const auto icon = juce::ImageCache::getFromMemory (NamedResources::icon_png.data, NamedResources::icon_png.size);
    EXPECT_EQ (icon.getWidth(), 1024);
}

TEST (LoadByName, TriesStoreThenNamedResourcesThenFiles)
{
    // The name is found in the store, the first place loadImageByName tries.
    RgbaPtr fromStore (loadImageByName ("tool_undo"));
    ASSERT_NE (fromStore, nullptr);
    EXPECT_EQ (fromStore->width, 100);

    // The name is not in the store, so it comes from the named resources.
    RgbaPtr fromNamed (loadImageByName ("icon_128x128_png"));
    ASSERT_NE (fromNamed, nullptr);
    EXPECT_EQ (fromNamed->width, 128);

    // The alpha loader does not consult the named resources.
    EXPECT_EQ (AlphaPtr (loadAlphaImageByName ("icon_128x128_png")), nullptr);
    EXPECT_NE (AlphaPtr (loadAlphaImageByName ("align_left")), nullptr);

    UniqueTempFolder folder;
    const auto file = folder.getFolder().getChildFile ("picture.png");
    {
        // Builds a cleared 3 x 2 ARGB picture with one pixel of (30, 60, 90). Its grey value is
        // (30 + 60 + 90) / 3 = 60, which is checked at row 1, column 1.
        juce::Image image (juce::Image::ARGB, 3, 2, true);
        image.setPixelAt (1, 1, juce::Colour (30, 60, 90));
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // A full path that matches no resource is loaded from disk by both loaders.
    RgbaPtr fromFile (loadImageByName (file.getFullPathName()));
    ASSERT_NE (fromFile, nullptr);
    EXPECT_EQ (fromFile->width, 3);
    AlphaPtr greyFromFile (loadAlphaImageByName (file.getFullPathName()));
    ASSERT_NE (greyFromFile, nullptr);
    EXPECT_EQ ((int) greyFromFile->getLinePointer (1)[1], 60);

    // A relative path and the empty string both fail, and so does an unknown bare name.
    for (const char* name : { "no-such-picture", "relative/picture.png", "" })
    {
        EXPECT_EQ (RgbaPtr (loadImageByName (name)), nullptr) << name;
        EXPECT_EQ (AlphaPtr (loadAlphaImageByName (name)), nullptr) << name;
    }
    // An absolute path to a file that does not exist also gives null.
    EXPECT_EQ (RgbaPtr (loadImageByName (folder.getFolder().getChildFile ("missing.png").getFullPathName())), nullptr);
}
