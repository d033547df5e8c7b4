/*
 * Tests how strokes and hand-tint strokes are saved to and restored from property sets, and how
 * the point-list reader copes with old, tagged, untagged and hostile encodings. It also reads
 * stroke files, including a corpus of files from a test data folder. The helpers build raw point
 * blocks word by word and base-64 encode them, or wrap an inner property set as the XML text a
 * stroke stores under its key, so the readers can be fed hand-made input. Many checks compare bit
 * patterns rather than float values, so NaN payloads, negative zero and denormals must survive
 * exactly.
 */
#include "DrawingTestSupport.h"
#include "fuzz/SxStrokeReaders.h"

#include "core/storage/SxBase64.h"
#include "core/storage/SxPropertySet.h"

#include <cstring>

using namespace drawingtest;

namespace
{
    // Copies the four bytes so that comparisons are made on the bit pattern. As floats, a NaN
    // never equals itself, and -0 equals +0.
    uint32_t bitsOf (float f)
    {
        uint32_t b;
        std::memcpy (&b, &f, 4);
        return b;
    }

    // The inverse of bitsOf, used to build a float with a chosen bit pattern, such as a NaN
    // carrying a payload.
    float floatOf (uint32_t b)
    {
        float f;
        std::memcpy (&f, &b, 4);
        return f;
    }

    // Writes each word as a 32-bit integer in JUCE's little-endian order, then base-64 encodes the
    // bytes as a stored point block.
    juce::String blockText (const std::vector<uint32_t>& words)
    {
        juce::MemoryOutputStream out;

        for (auto w : words)
            out.writeInt ((int) w);

        return SxBase64::encode (out.getData(), out.getDataSize());
    }

    /** The inner set a stroke stored under the key. */
    SxPropertySet innerSet (const juce::PropertySet& outer, const juce::String& key)
    {
        SxPropertySet inner;
        // Fails the current test if the key does not hold restorable XML, but still returns the
        // set, which may be empty.
        EXPECT_TRUE (inner.restoreFromXmlValue (outer, key));
        return inner;
    }

    /** Stores the inner set as a stroke's XML text under "s". */
    SxPropertySet outerWith (const SxPropertySet& inner)
    {
        SxPropertySet outer;
        // The key "s" is the one the tests then pass to restoreFromPropertySet.
        inner.saveAsXmlValue (outer, "s");
        return outer;
    }
}

TEST (Stroke, SavedAndRestoredKeepsEveryBitOfEveryPoint)
{
    SxStroke s;
    SxPoint a (1.5f, -2.25f);
    a.aux1 = 0.375f;
    a.aux2 = -0.0f;
    // Packs two float bit patterns into aux3, 0.125 in the low 32 bits and -7.5 in the high, so
    // the block check below can find them as two separate words.
    a.aux3 = (int64_t) ((uint64_t) bitsOf (0.125f) | ((uint64_t) bitsOf (-7.5f) << 32));
    SxPoint b (1.0e-40f, 3.4e38f);    // a denormal and a huge value
    b.aux1 = floatOf (0x7fc01234u);   // a NaN with a payload
    s.mLine = { a, b };
    s.mColor = SxPixel { 12, 34, 56, 78 };
    s.mOpacity = 0.3f;
    s.mDiameter = 17.25f;
    s.mSoftness = 0.6f;
    s.strokeStyle = 1;

    SxPropertySet set;
    s.saveToPropertySet (set, "stroke");

    SxStroke r;
    r.restoreFromPropertySet (set, "stroke");

    ASSERT_EQ (r.mLine.size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (bitsOf (r.mLine[i].x), bitsOf (s.mLine[i].x));
        EXPECT_EQ (bitsOf (r.mLine[i].y), bitsOf (s.mLine[i].y));
        EXPECT_EQ (bitsOf (r.mLine[i].aux1), bitsOf (s.mLine[i].aux1));
        EXPECT_EQ (bitsOf (r.mLine[i].aux2), bitsOf (s.mLine[i].aux2));
        EXPECT_EQ (r.mLine[i].aux3, s.mLine[i].aux3);
    }

    EXPECT_EQ (r.mColor.toWord(), s.mColor.toWord());
    EXPECT_EQ (r.mOpacity, s.mOpacity);
    EXPECT_EQ (r.mDiameter, s.mDiameter);
    EXPECT_EQ (r.mSoftness, s.mSoftness);
    EXPECT_EQ (r.strokeStyle, 1);

    // The stored block: tag 258, count 2, then twelve words, bit for bit.
    juce::MemoryBlock block;
    ASSERT_TRUE (SxBase64::decode (innerSet (set, "stroke").getValue ("mLine"), block));
    // The block holds 8 bytes of tag and count, then 24 bytes per point: x, y, aux1, aux2 and the
    // two halves of aux3.
    ASSERT_EQ (block.getSize(), 8u + 2u * 24u);
    juce::MemoryInputStream in (block, false);
    EXPECT_EQ (in.readInt(), 258);
    EXPECT_EQ (in.readInt(), 2);
    EXPECT_EQ ((uint32_t) in.readInt(), bitsOf (a.x));
    EXPECT_EQ ((uint32_t) in.readInt(), bitsOf (a.y));
    EXPECT_EQ ((uint32_t) in.readInt(), bitsOf (a.aux1));
    EXPECT_EQ ((uint32_t) in.readInt(), bitsOf (a.aux2));
    // The low half of aux3 is stored before the high half.
    EXPECT_EQ ((uint32_t) in.readInt(), bitsOf (0.125f));
    EXPECT_EQ ((uint32_t) in.readInt(), bitsOf (-7.5f));
}

TEST (Stroke, MissingKeyLeavesTheStrokeAndOtherKeysTakeTheirReadingDefaults)
{
    SxStroke s = strokeThrough ({ pointAt (1, 2), pointAt (3, 4) }, 12.0f);
    SxPropertySet empty;
    // With the key absent, the stroke keeps both its points and its diameter.
    s.restoreFromPropertySet (empty, "nothing");
    EXPECT_EQ (s.mLine.size(), 2u);
    EXPECT_EQ (s.mDiameter, 12.0f);

    // Text under the key that is not XML is treated as no data.
    empty.setValue ("junk", "not xml at all");
    s.restoreFromPropertySet (empty, "junk");
    EXPECT_EQ (s.mLine.size(), 2u);

    SxPropertySet inner;
    // 0x1ff is 511, and only its low 8 bits (255) may be kept.
    inner.setIntValue ("mColor.red", 0x1ff);     // only the low 8 bits count
    auto outer = outerWith (inner);
    // A set holding only the red channel is a valid stroke. Every other field takes its reading
    // default (empty line, diameter 50, alpha 255, opacity 1, style 0) rather than keeping its old
    // value.
    s.restoreFromPropertySet (outer, "s");
    EXPECT_TRUE (s.mLine.empty());
    EXPECT_EQ (s.mDiameter, 50.0f);
    EXPECT_EQ (s.mColor.r, 255);
    EXPECT_EQ (s.mColor.a, 255);
    EXPECT_EQ (s.mOpacity, 1.0f);
    EXPECT_EQ (s.strokeStyle, 0);
}

TEST (Stroke, PointListFormsAndHostileCounts)
{
    struct Case { const char* name; juce::String text; std::vector<float> xy; };

    // The legacy form stores a count and a separate X and Y key for each item.
    SxPropertySet legacy;
    legacy.setIntValue ("Count", 2);
    legacy.setFloatValue ("Item=0ValueX", 5.0f);
    legacy.setFloatValue ("Item=0ValueY", 6.0f);
    legacy.setFloatValue ("Item=1ValueX", 7.0f);
    legacy.setFloatValue ("Item=1ValueY", 8.0f);

    SxPropertySet legacyHuge;
    // A two-billion count with no item keys behind it must read as the single 0,0 point listed
    // below, without reserving room for the count.
    legacyHuge.setIntValue ("Count", 2000000000);

    // The untagged form is a count followed by x,y pairs. The tagged form is 258, a count, then
    // six words per point. A count larger than the data present is cut to the whole points
    // actually there. A count with its top bit set is negative and gives nothing. The extra word
    // 77 after one tagged point is ignored.
    const std::vector<Case> cases {
        { "legacy xml", legacy.createXml()->toString(), { 5, 6, 7, 8 } },
        { "legacy xml with an absurd count", legacyHuge.createXml()->toString(), { 0, 0 } },
        { "untagged", blockText ({ 3, bitsOf (1), bitsOf (2), bitsOf (3), bitsOf (4), bitsOf (5), bitsOf (6) }), { 1, 2, 3, 4, 5, 6 } },
        { "untagged, count beyond the bytes", blockText ({ 1000000, bitsOf (1), bitsOf (2) }), { 1, 2 } },
        { "tagged, count beyond the bytes", blockText ({ 258, 1000000, bitsOf (9), bitsOf (8), bitsOf (1), 0, 0, 0,
                                                                      bitsOf (7), bitsOf (6), bitsOf (1), 0, 0, 0 }), { 9, 8, 7, 6 } },
        { "tagged, negative count", blockText ({ 258, 0x80000000u, bitsOf (1), bitsOf (2) }), {} },
        { "tagged, trailing bytes ignored", blockText ({ 258, 1, bitsOf (4), bitsOf (5), bitsOf (1), 0, 0, 0, 77 }), { 4, 5 } },
        { "too short", blockText ({}), {} },
        { "base-64 whose count lies", "999999999.AAAA", {} },
        { "empty", "", {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SxPropertySet set;
        set.setValue ("mLine", c.text);
        // The 99,99 point is there so that each case shows the reader replaces the list rather
        // than appending to it; an empty result means it was cleared.
        std::vector<SxPoint> points { SxPoint (99, 99) };
        readPointList (points, set, "mLine");

        ASSERT_EQ (points.size() * 2, c.xy.size());
        // A count the data does not back must not make the reader reserve room for that many
        // points.
        EXPECT_LE (points.capacity(), 16u);   // nothing reserved for points that are not there

        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ (points[i].x, c.xy[i * 2]);
            EXPECT_EQ (points[i].y, c.xy[i * 2 + 1]);
            // Every form here stores no weight, so each point's aux1 must read as 1.
            EXPECT_EQ (points[i].aux1, 1.0f);    // the weight of points stored without one
        }
    }
}

TEST (Stroke, HandTintStrokeKeepsItsListsAndRebuildsMissingDiameters)
{
    SxHandTintStroke s;
    s.mLine = { pointAt (0, 0), pointAt (10, 0), pointAt (20, 0) };
    s.mDiameter = 30.0f;
    s.colorMaskColors = { SxPixel { 1, 2, 3, 4 }, SxPixel { 255, 0, 128, 9 } };
    s.hueVariance = 0.25f;
    s.brushDiameterList = { 10.0f, 20.0f, 30.0f };

    SxPropertySet set;
    s.saveToPropertySet (set, "h");
    SxHandTintStroke r;
    r.restoreFromPropertySet (set, "h");
    ASSERT_EQ (r.colorMaskColors.size(), 2u);
    EXPECT_EQ (r.colorMaskColors[1].toWord(), s.colorMaskColors[1].toWord());
    EXPECT_EQ (r.hueVariance, 0.25f);
    EXPECT_EQ (r.brushDiameterList, s.brushDiameterList);

    // Without the list: one diameter per point, each mDiameter.
    auto inner = innerSet (set, "h");
    inner.removeValue ("brushDiameterList");
    // The count key sets how many colours to read. A million is far more than the keys present, so
    // the read stops at what is there.
    inner.setIntValue ("count", 1000000);    // more colours than the set holds keys for
    auto outer = outerWith (inner);
    SxHandTintStroke m;
    m.restoreFromPropertySet (outer, "s");
    // The rebuilt list has one entry per point (three), each equal to mDiameter (30).
    EXPECT_EQ (m.brushDiameterList, (std::vector<float> { 30.0f, 30.0f, 30.0f }));
    EXPECT_LE (m.colorMaskColors.size(), (size_t) inner.getAllProperties().size());

    // A diameter block claiming a million values with two present, one of them absurd.
    inner.setValue ("brushDiameterList", blockText ({ 1000000, bitsOf (12.0f), bitsOf (1.0e30f) }));
    outer = outerWith (inner);
    m.restoreFromPropertySet (outer, "s");
    // Of the million values claimed, only two are present: 12 is kept, and 1.0e30 is clamped to
    // the brush maximum.
    EXPECT_EQ (m.brushDiameterList, (std::vector<float> { 12.0f, sxMaxBrushDiameter }));
}

TEST (Stroke, RescaleStretchesPointsAndScalesDiameters)
{
    SxHandTintStroke s;
    s.mLine = { pointAt (100, 50), pointAt (1000, 500) };
    s.mDiameter = 40.0f;
    s.brushDiameterList = { 8.0f, 16.0f };

    // x shrinks by 500 / 1000 (100 to 50, 1000 to 500) while y stays the same. Both the diameter
    // and the list are halved, matching the x factor here.
    s.rescale (SxPoint (500, 500), SxPoint (1000, 500));
    EXPECT_EQ (s.mLine[0].x, 50.0f);
    EXPECT_EQ (s.mLine[0].y, 50.0f);
    EXPECT_EQ (s.mLine[1].x, 500.0f);
    EXPECT_EQ (s.mLine[1].y, 500.0f);
    EXPECT_EQ (s.mDiameter, 20.0f);
    EXPECT_EQ (s.brushDiameterList, (std::vector<float> { 4.0f, 8.0f }));
}

TEST (Stroke, StoredDiameterIsLimitedToTheBrushRange)
{
    SxPropertySet inner;
    // A diameter of 1.0e9 must come back clamped to the brush maximum.
    inner.setFloatValue ("mDiameter", 1.0e9f);
    auto outer = outerWith (inner);
    SxStroke s;
    s.restoreFromPropertySet (outer, "s");
    EXPECT_EQ (s.mDiameter, sxMaxBrushDiameter);

    // For the text "nan", the test only requires a value inside the brush range, not any
    // particular one.
    inner.setValue ("mDiameter", "nan");
    outer = outerWith (inner);
    s.restoreFromPropertySet (outer, "s");
    EXPECT_TRUE (s.mDiameter >= 0.0f && s.mDiameter <= sxMaxBrushDiameter);
}

TEST (Stroke, RegressionCorpusIsReadHarmlessly)
{
    // If the data folder variable is unset, the test fails rather than being skipped.
    const auto* dataFolder = std::getenv ("OSTRELLE_TEST_DATA");
    ASSERT_NE (dataFolder, nullptr);
    const auto folder = juce::File (dataFolder).getChildFile ("corpus").getChildFile ("stroke");
    ASSERT_TRUE (folder.isDirectory());

    int files = 0;

    for (auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // The result is ignored; reading each file only has to complete.
        readStrokeFileBytes (bytes.getData(), bytes.getSize());
        ++files;
    }

    // Requires at least four files, so an empty or wrong folder cannot pass unnoticed.
    EXPECT_GE (files, 4);
}

TEST (Stroke, StrokeListFilesReadBackAndHostileOnesAreBounded)
{
    const auto* dataFolder = std::getenv ("OSTRELLE_TEST_DATA");
    ASSERT_NE (dataFolder, nullptr);
    const auto folder = juce::File (dataFolder).getChildFile ("corpus").getChildFile ("stroke");

    std::vector<SxStroke> strokes;
    juce::String error;
    // On failure, the reader's error text is added to the message.
    ASSERT_TRUE (loadStrokeListFromFile (strokes, folder.getChildFile ("valid-list.xml"), error)) << error;
    ASSERT_EQ (strokes.size(), 2u);
    ASSERT_EQ (strokes[0].mLine.size(), 2u);
    EXPECT_EQ (strokes[0].mLine[1].x, 30.0f);
    EXPECT_EQ (strokes[0].mLine[1].aux1, 0.5f);
    EXPECT_EQ (strokes[0].mColor.toWord(), (SxPixel { 255, 10, 20, 30 }).toWord());
    ASSERT_EQ (strokes[1].mLine.size(), 2u);    // the untagged form
    EXPECT_EQ (strokes[1].mLine[1].y, 8.0f);

    // Loading into the same vector replaces its two strokes, leaving one stroke whose huge counts
    // were cut to the two points present.
    ASSERT_TRUE (loadStrokeListFromFile (strokes, folder.getChildFile ("huge-counts.xml"), error));
    ASSERT_EQ (strokes.size(), 1u);
    EXPECT_EQ (strokes[0].mLine.size(), 2u);

    // A failed load leaves the list as it was.
    EXPECT_FALSE (loadStrokeListFromFile (strokes, folder.getChildFile ("truncated.xml"), error));
    EXPECT_FALSE (loadStrokeListFromFile (strokes, folder.getChildFile ("raw-block.bin"), error));
    EXPECT_FALSE (loadStrokeListFromFile (strokes, folder.getChildFile ("no such file"), error));
    // The three failed loads leave the single stroke from the last successful load.
    EXPECT_EQ (strokes.size(), 1u);

    // Saved and loaded again through a file.
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (saveStrokeListToFile (strokes, file));
    std::vector<SxStroke> again;
    ASSERT_TRUE (loadStrokeListFromFile (again, file, error));
    ASSERT_EQ (again.size(), 1u);
    // A save to a temporary file followed by a load must keep the second point's x; the temporary
    // file is deleted afterwards.
    EXPECT_EQ (again[0].mLine[1].x, strokes[0].mLine[1].x);
    file.deleteFile();
}
