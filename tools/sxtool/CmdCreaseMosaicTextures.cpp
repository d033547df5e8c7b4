/*
 * Registers sxtool commands for paper creases and folds, the tile mosaic and its kernel dump, and
 * texture filters run as `sxtool filter NAME`. Crease and fold share PaperJob. Its load reads
 * options, threads, a creases JSON file, the image and an optional grey texture; the command then
 * renders a height field, and finish prints the field's range and checksum, can write it raw,
 * lights the image and saves it. Most commands load an image, time one pass with timed, and save
 * through finishColour, finishGrey or inPlaceColour. Filters with an ARCHIVE argument open it
 * first through useArchiveAt.
 */
#include "SxToolFilterArgs.h"
#include "core/storage/SxJson.h"
#include "SxToolOptions.h"

#include "algorithms/crease/SxPaperFold.h"
#include "algorithms/lighting/SxHeightFieldUtils.h"
#include "algorithms/mosaic/SxTileMosaic.h"
#include "algorithms/texture/SxPaintTextures.h"

#include <memory>

/*  Subcommands of the paper creases and folds, the tile mosaic and the painterly texture
    passes. */
namespace sxtool
{
    namespace
    {
        // A list longer than this is rejected as a whole rather than cut short.
        constexpr int maxCreases = 10000;

        /** Creases from a JSON file: an array (or an object with "creases") of objects with
            "x1", "y1", "x2", "y2" and any of the crease keys ("mCreaseType", "mDepth",
            "mWidth", "mWayup", "mFrequency", "mSeed", "mUneven", "mBumps"); keys left out
            keep the crease's defaults. */
        bool loadCreases (const juce::String& path, std::vector<SxSegment>& segments,
                          std::vector<SxCreaseData>& creases, juce::String& error)
        {
            const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

            juce::var root;
            const auto result = SxJson::parseFile (file, root, 16 * 1024 * 1024);

            if (result.failed())
            {
                error = "creases '" + path + "' are not JSON: " + result.getErrorMessage();
                return false;
            }

            // Accepts either a top-level array or the "creases" property; any other root yields a
            // void var, which fails the isArray check below.
            const juce::var list = root.isArray() ? root : root.getProperty ("creases", juce::var());

            if (! list.isArray() || list.size() > maxCreases)
            {
                error = "creases '" + path + "' must be a list of at most " + juce::String (maxCreases) + " creases";
                return false;
            }

            // Entries are collected in local vectors and swapped in only after all of them
            // succeed, so on any error the caller's segments and creases stay as they were.
            std::vector<SxSegment> readSegments;
            std::vector<SxCreaseData> readCreases;

            for (int i = 0; i < list.size(); ++i)
            {
                const auto& item = list[i];
                // A missing key returns the fallback. A present key that is not a finite number
                // clears ok but still returns its cast, so parsing goes on and the error is
                // reported once per item; for example "mDepth": "deep" sets ok to false.
                auto number = [&] (const char* key, double fallback, bool& ok)
                {
                    const auto v = item.getProperty (key, juce::var());

                    if (v.isVoid())
                        return fallback;

                    if (! (v.isDouble() || v.isInt() || v.isInt64()) || ! std::isfinite ((double) v))
                        ok = false;

                    return (double) v;
                };

                // An item that is not an object starts with ok false and is rejected after its
                // keys are read.
                bool ok = item.isObject();
                SxSegment s (SxPoint ((float) number ("x1", 0, ok), (float) number ("y1", 0, ok)),
                             SxPoint ((float) number ("x2", 0, ok), (float) number ("y2", 0, ok)));
                SxCreaseData c;
                // Integer keys are clamped to plus or minus 1e6 before the int cast, so a value
                // like 3e9 becomes 1000000; float keys are cast without clamping.
                c.mCreaseType = (int) juce::jlimit (-1.0e6, 1.0e6, number ("mCreaseType", c.mCreaseType, ok));
                c.mDepth = (float) number ("mDepth", c.mDepth, ok);
                c.mWidth = (float) number ("mWidth", c.mWidth, ok);
                c.mWayup = (int) juce::jlimit (-1.0e6, 1.0e6, number ("mWayup", c.mWayup, ok));
                c.mFrequency = (float) number ("mFrequency", c.mFrequency, ok);
                c.mSeed = (int) juce::jlimit (-1.0e6, 1.0e6, number ("mSeed", c.mSeed, ok));
                c.mUneven = (float) number ("mUneven", c.mUneven, ok);
                c.mBumps = (float) number ("mBumps", c.mBumps, ok);

                if (! ok)
                {
                    // The error gives the zero-based index of the first bad entry.
                    error = "crease " + juce::String (i) + " of '" + path + "' needs numbers";
                    return false;
                }

                readSegments.push_back (s);
                readCreases.push_back (c);
            }

            segments.swap (readSegments);
            creases.swap (readCreases);
            return true;
        }

        /** FNV-1a over the field's bytes, so thread counts can be compared from outside. */
        juce::String fieldChecksum (const SxHeightField& field)
        {
            // The 64-bit FNV-1a start value; each byte is xored in and then multiplied by the FNV
            // prime, wrapping modulo 2^64.
            uint64_t h = 1469598103934665603ull;
            const auto* bytes = reinterpret_cast<const uint8_t*> (field.data);
            // Hashes width * height floats read straight from data in memory byte order, so
            // checksums compare only between machines with the same byte order.
            const size_t n = (size_t) field.width * (size_t) field.height * sizeof (float);

            for (size_t i = 0; i < n; ++i)
                h = (h ^ bytes[i]) * 1099511628211ull;

            return juce::String::toHexString ((juce::int64) h);
        }

        /** The field as raw little-endian 32-bit floats, row by row. */
        bool writeRawField (const SxHeightField& field, const juce::String& path)
        {
            const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
            // Writes go to a temporary file next to the target, which is replaced only after a
            // full write, so a failed write leaves an existing file untouched.
            juce::TemporaryFile temp (file);

            {
                juce::FileOutputStream out (temp.getFile());

                if (! out.openedOk())
                    return false;

                for (int y = 0; y < field.height; ++y)
                {
                    const float* row = field.getLinePointer (y);

                    // JUCE's writeFloat writes little-endian; the first failed write aborts
                    // without replacing the target.
                    for (int x = 0; x < field.width; ++x)
                        if (! out.writeFloat (row[x]))
                            return false;
                }

                // The inner scope closes the stream before the move, and the status check after
                // the flush catches buffered write errors.
                out.flush();

                if (out.getStatus().failed())
                    return false;
            }

            return temp.overwriteTargetFileWithTemporary();
        }

        /** Shared set-up of crease and fold: image, creases, threads, optional texture. */
        struct PaperJob
        {
            // Null with null deleters until loadImage or loadGreyImage hands over a pointer with
            // its matching deleter.
            std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> image { nullptr, nullptr };
            std::unique_ptr<SxImageAlphaByte, void (*) (SxImageAlphaByte*)> texture { nullptr, nullptr };
            std::vector<SxSegment> segments;
            std::vector<SxCreaseData> creases;
            // Lighting strength passed to illuminate3D; 1 unless --strength is given.
            float strength = 1.0f;

            juce::String load (const Options& o)
            {
                juce::String error;

                // Needs exactly IN and OUT as positionals, no option parse error, and --creases.
                if (o.positional.size() != 2 || o.error.isNotEmpty() || ! o.has ("--creases"))
                    return "needs IN.png OUT.png --creases CREASES.json";

                // Threads, then creases, then strength are checked before any image is read, so
                // bad options fail without touching the image files.
                if (! applyThreads (o, error) || ! loadCreases (o.named.at ("--creases"), segments, creases, error))
                    return error;

                if (! o.number ("--strength", strength, 1.0f))
                    return "--strength takes a number";

                image = loadImage (o.positional[0]);

                if (image == nullptr)
                    return "cannot read image '" + o.positional[0] + "'";

                if (o.has ("--texture"))
                {
                    texture = loadGreyImage (o.named.at ("--texture"));

                    if (texture == nullptr)
                        return "cannot read texture '" + o.named.at ("--texture") + "'";
                }

                return {};
            }

            /** Lights the image with the field under the default scene and writes it. */
            int finish (const SxHeightField& field, const Options& o)
            {
                // range.x is the minimum height and range.y the maximum, printed with four
                // decimals.
                const auto range = heightFieldRange (field);
                print ("threads", juce::String (getFilterThreadCount()));
                print ("height-min", juce::String (range.x, 4));
                print ("height-max", juce::String (range.y, 4));
                print ("height-checksum", fieldChecksum (field));

                // The raw field is written before lighting, and a failed write returns without
                // saving the image.
                if (o.has ("--height") && ! writeRawField (field, o.named.at ("--height")))
                    return fail ("cannot write '" + o.named.at ("--height") + "'");

                // With --unlit the image is saved as it stands: unchanged for crease, folded for
                // fold.
                if (! o.has ("--unlit"))
                {
                    SxShading shading;
                    SxMaterial material;
                    // A copy of the unlit pixels is kept as the source, because illuminate3D
                    // writes its result into image itself.
                    const SxImageRgbaBytes background (*image);
                    shading.prepare (*image, true);
                    material.prepare (&field, false);
                    shading.illuminate3D (&background, image.get(), nullptr, &field, &material, strength);
                }

                return finishColour (*image, o.positional[1]);
            }
        };

        const SxToolCommand crease ("crease",
            "crease IN.png OUT.png --creases CREASES.json [--threads N] [--height OUT.raw] [--texture T.png] "
            "[--strength S] [--unlit]",
            [] (const Args& a)
        {
            Options o (a, { "--unlit" });
            PaperJob job;

            if (const auto error = job.load (o); error.isNotEmpty())
                return fail ("crease: " + error);

            // The field matches the image size; isNull is reported as the image being too large.
            SxHeightField field (job.image->width, job.image->height);

            if (field.isNull())
                return fail ("image too large for a height field");

            // Only the crease rendering is timed; loading, printing and lighting are not.
            timed ([&] { renderPaperCreases (field, nullptr, job.segments, job.creases, job.texture.get()); });
            print ("creases", juce::String ((int) job.creases.size()));
            return job.finish (field, o);
        });

        const SxToolCommand fold ("fold",
            "fold IN.png OUT.png --creases CREASES.json [--amount A] [--threads N] [--height OUT.raw] "
            "[--texture T.png] [--strength S] [--unlit]",
            [] (const Args& a)
        {
            Options o (a, { "--unlit" });
            PaperJob job;
            float amount;

            if (const auto error = job.load (o); error.isNotEmpty())
                return fail ("fold: " + error);

            // The third argument is the fallback, so --amount is 1 when left out.
            if (! o.number ("--amount", amount, 1.0f))
                return fail ("--amount takes a number");

            SxHeightField field (job.image->width, job.image->height);

            if (field.isNull())
                return fail ("image too large for a height field");

            timed ([&]
            {
                // The folds read and write the same image and fill the field; creases are then
                // rendered onto that same field.
                applyPaperFolds (*job.image, *job.image, field, job.segments, job.creases, job.texture.get(), amount);
                renderPaperCreases (field, nullptr, job.segments, job.creases, job.texture.get());
            });

            int folds = 0;

            // Only entries with mCreaseType 3 count as folds.
            for (const auto& c : job.creases)
                folds += c.mCreaseType == 3 ? 1 : 0;

            print ("folds", juce::String (folds));

            for (size_t i = 0; i < job.creases.size(); ++i)
            {
                if (job.creases[i].mCreaseType != 3)
                    continue;

                // Copies, so that whatever prepareFold does to the crease and segment leaves the
                // job's vectors as loaded.
                SxCreaseData c = job.creases[i];
                SxSegment s = job.segments[i];
                const int depth = prepareFold (c, s, job.image->width, job.image->height);
                print ("fold" + juce::String ((int) i), juce::String (s.mPt1.x) + "," + juce::String (s.mPt1.y) + " "
                                                        + juce::String (s.mPt2.x) + "," + juce::String (s.mPt2.y)
                                                        + " depth " + juce::String (depth));
            }

            return job.finish (field, o);
        });

        const SxToolCommand mosaic ("mosaic", "mosaic IN.png OUT.png SIZE SPACING NEATNESS [--black] [--mask MASK.png]",
            [] (const Args& a)
        {
            Options o (a, { "--black" });
            int size = 0, spacing = 0;
            float neatness = 0;

            // Exactly five positionals are required, with SIZE and SPACING as ints and NEATNESS as
            // a float.
            if (o.positional.size() != 5 || o.error.isNotEmpty() || ! parseInt (o.positional[2], size)
                 || ! parseInt (o.positional[3], spacing) || ! parseFloat (o.positional[4], neatness))
                return fail ("usage: mosaic IN.png OUT.png SIZE SPACING NEATNESS [--black] [--mask MASK.png]");

            auto image = loadImage (o.positional[0]);

            if (image == nullptr)
                return fail ("cannot read image '" + o.positional[0] + "'");

            // The copy taken before the pass lets changed pixels be counted afterwards; the mask
            // has the image's size.
            const SxImageRgbaBytes before (*image);
            SxImageAlphaByte mask (image->width, image->height);
            timed ([&] { renderTileMosaic (*image, &mask, size, spacing, 0, neatness, 0, o.has ("--black")); });

            int64_t changed = 0, masked = 0;

            for (int y = 0; y < image->height; ++y)
                for (int x = 0; x < image->width; ++x)
                {
                    // Pixels are compared as packed words, and only mask values of exactly 255
                    // count as tile pixels.
                    changed += image->getPixel (x, y).toWord() != before.getPixel (x, y).toWord() ? 1 : 0;
                    masked += mask.getValue (x, y) == 255 ? 1 : 0;
                }

            print ("changed-pixels", juce::String (changed));
            print ("tile-pixels", juce::String (masked));

            // Both counts are printed whether or not --mask is given; the mask is saved only when
            // it is.
            if (o.has ("--mask") && ! saveGreyImage (mask, o.named.at ("--mask")))
                return fail ("cannot write '" + o.named.at ("--mask") + "'");

            return finishColour (*image, o.positional[1]);
        });

        const SxToolCommand mosaicKernels ("mosaic-kernels", "mosaic-kernels [SIGMA]", [] (const Args& a)
        {
            float sigma = 1.0f;

            // The check !(sigma > 0) also rejects NaN, which a plain sigma <= 0 test would let
            // through.
            if (a.size() > 1 || (a.size() == 1 && (! parseFloat (a[0], sigma) || ! (sigma > 0.0f))))
                return fail ("usage: mosaic-kernels [SIGMA above 0]");

            // Prints exactly seven values, matching the size of curve and sums.
            auto list = [] (const int* v)
            {
                juce::StringArray parts;

                for (int i = 0; i < 7; ++i)
                    parts.add (juce::String (v[i]));

                return parts.joinIntoString (", ");
            };

            int curve[7], sums[7];
            int divisor = makeGaussianKernel (curve, sums, sigma, 3);
            print ("gaussian", list (curve));
            print ("gaussian-sums", list (sums));
            print ("gaussian-divisor", juce::String (divisor));
            // The same arrays are reused, so the derivative kernel overwrites the Gaussian values
            // printed above.
            divisor = makeGaussianDerivativeKernel (curve, sums, sigma, 3);
            print ("derivative", list (curve));
            print ("derivative-sums", list (sums));
            print ("derivative-divisor", juce::String (divisor));
            return 0;
        });

        //==============================================================================
        // Texture passes: `sxtool filter NAME ...`.

        /** Points the content reader at the optional archive argument. */
        bool useArchiveAt (const Args& a, size_t index, juce::String& error)
        {
            // With no argument at that index, error stays empty and the call succeeds; otherwise
            // openContentArchive's message decides.
            if (a.size() > index)
                error = openContentArchive (a[index]);

            return error.isEmpty();
        }

        const SxToolFilter pencilStrokes ("pencil-strokes", "filter pencil-strokes IN OUT RADIUS BLUR CONTRAST [MASK.png]",
            [] (const Args& a)
        {
            float radius, blur, contrast;

            // IN and OUT are a[1] and a[2], and the three numbers are read from index 3 onward;
            // MASK is the optional seventh argument.
            if (a.size() < 6 || a.size() > 7 || ! floats (a, 3, { &radius, &blur, &contrast }))
                return fail ("usage: filter pencil-strokes IN OUT RADIUS BLUR CONTRAST [MASK.png]");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            std::unique_ptr<SxImageAlphaByte, void (*) (SxImageAlphaByte*)> mask { nullptr, nullptr };

            // The mask is loaded only when seven arguments are given; otherwise it stays null and
            // is passed as such.
            if (a.size() == 7 && (mask = loadGreyImage (a[6])) == nullptr)
                return fail ("cannot read mask '" + a[6] + "'");

            // The strokes go into a separate output image, not into the input.
            SxImageRgbaBytes out (image->width, image->height);
            timed ([&] { pencilStrokeRgba (*image, out, mask.get(), radius, blur, contrast); });
            return finishColour (out, a[2]);
        });

        const SxToolFilter paperRelief ("paper-relief", "filter paper-relief IN OUT SEED DEPTH FOLDER PREFIX ZOOM [ARCHIVE]",
            [] (const Args& a)
        {
            int seed;
            float depth, zoom;
            juce::String error;

            if (a.size() < 8 || a.size() > 9 || ! ints (a, 3, { &seed }) || ! floats (a, 4, { &depth })
                 || ! floats (a, 7, { &zoom }))
                return fail ("usage: filter paper-relief IN OUT SEED DEPTH FOLDER PREFIX ZOOM [ARCHIVE]");

            if (! useArchiveAt (a, 8, error))
                return fail (error);

            // The archive is opened before the image is read; FOLDER and PREFIX are passed as raw
            // strings.
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { paperReliefTexture (image, seed, depth, a[5], a[6], zoom); });
        });

        const SxToolFilter gouache ("gouache", "filter gouache IN OUT SEED DEPTH STRENGTH LIGHTER(0|1) ZOOM [ARCHIVE]",
            [] (const Args& a)
        {
            int seed, lighter;
            float depth, strength, zoom;
            juce::String error;

            // LIGHTER parses as an int, and any nonzero value counts as true.
            if (a.size() < 8 || a.size() > 9 || ! ints (a, 3, { &seed }) || ! floats (a, 4, { &depth, &strength })
                 || ! ints (a, 6, { &lighter }) || ! floats (a, 7, { &zoom }))
                return fail ("usage: filter gouache IN OUT SEED DEPTH STRENGTH LIGHTER(0|1) ZOOM [ARCHIVE]");

            if (! useArchiveAt (a, 8, error))
                return fail (error);

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image)
            {
                gouacheTexture (image, seed, depth, strength, "General_Tindral_Content", lighter != 0, zoom);
            });
        });

        const SxToolFilter realism ("realism", "filter realism IN OUT SEED DEPTH STRENGTH [ARCHIVE]", [] (const Args& a)
        {
            int seed;
            float depth, strength;
            juce::String error;

            // SEED is an int at index 3, and DEPTH and STRENGTH are floats at 4 and 5; an optional
            // ARCHIVE is index 6.
            if (a.size() < 6 || a.size() > 7 || ! ints (a, 3, { &seed }) || ! floats (a, 4, { &depth, &strength }))
                return fail ("usage: filter realism IN OUT SEED DEPTH STRENGTH [ARCHIVE]");

            if (! useArchiveAt (a, 6, error))
                return fail (error);

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image)
            {
                realismTexture (image, seed, depth, strength, "General_Tindral_Content");
            });
        });

        const SxToolFilter oilOutline ("oil-outline",
            "filter oil-outline IN OUT OUTLINE.png DETAIL STRENGTH OIL SPREAD LIMIT(0|1)", [] (const Args& a)
        {
            float detail, strength, oil, spread;
            int limit;

            // Exactly nine arguments: OUTLINE.png is only written, never read, and LIMIT is true
            // for any nonzero value.
            if (a.size() != 9 || ! floats (a, 4, { &detail, &strength, &oil, &spread }) || ! ints (a, 8, { &limit }))
                return fail ("usage: filter oil-outline IN OUT OUTLINE.png DETAIL STRENGTH OIL SPREAD LIMIT(0|1)");

            // A round, softly edged brush.
            SxImageAlphaByte brush (33, 33);

            // Value is (16.5 - distance from (16,16)) * 64, clamped to 0..255: full 255 out to a
            // distance of about 12.5, 32 at distance 16, and 0 from 16.5 on.
            for (int y = 0; y < 33; ++y)
                for (int x = 0; x < 33; ++x)
                    brush.data[y * 33 + x] = (uint8_t) juce::jlimit (0, 255, (int) ((16.5 - std::hypot (x - 16.0, y - 16.0)) * 64.0));

            // oilOutlineTexture may set this pointer; ownership moves into owned straight after
            // the pass, so it is deleted on every return below.
            SxImageAlphaByte* outline = nullptr;
            const int result = inPlaceColour (a, [&] (SxImageRgbaBytes& image)
            {
                oilOutlineTexture (image, outline, brush, detail, strength, oil, spread, limit != 0);
            });

            const std::unique_ptr<SxImageAlphaByte> owned (outline);

            // A failed load or save from inPlaceColour is returned before the outline is checked.
            if (result != 0)
                return result;

            // A null outline is reported as a failure to write OUTLINE.png.
            if (owned == nullptr || ! saveGreyImage (*owned, a[3]))
                return fail ("cannot write '" + a[3] + "'");

            return 0;
        });

        const SxToolFilter cachedGrain ("cached-grain", "filter cached-grain IN OUT SEED SCALE [SEED2]", [] (const Args& a)
        {
            int seed, seed2 = 0;
            float scale;

            // SEED2 is parsed only when a sixth argument is present.
            if (a.size() < 5 || a.size() > 6 || ! ints (a, 3, { &seed }) || ! floats (a, 4, { &scale })
                 || (a.size() == 6 && ! ints (a, 5, { &seed2 })))
                return fail ("usage: filter cached-grain IN OUT SEED SCALE [SEED2]");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // The input image supplies only the size; its pixels are not used.
            SxImageAlphaByte mask (image->width, image->height);
            timed ([&] { cachedGrainTexture (mask, seed, scale); });

            if (a.size() == 6)
            {
                // A second call of the same size gives the kept grain whatever the seed.
                SxImageAlphaByte again (image->width, image->height);
                cachedGrainTexture (again, seed2, scale);
                // Compares all width * height bytes of both masks and prints the result as true or
                // false.
                print ("second-identical", std::equal (mask.data, mask.data + (size_t) mask.width * (size_t) mask.height,
                                                       again.data) ? "true" : "false");
            }

            // The first mask is saved as a grey image to OUT.
            return finishGrey (mask, a[2]);
        });

        const SxToolFilter contentGrain ("content-grain", "filter content-grain IN OUT OFFSET SCALE [ARCHIVE]",
            [] (const Args& a)
        {
            int offset;
            float scale;
            juce::String error;

            if (a.size() < 5 || a.size() > 6 || ! ints (a, 3, { &offset }) || ! floats (a, 4, { &scale }))
                return fail ("usage: filter content-grain IN OUT OFFSET SCALE [ARCHIVE]");

            // The archive is opened before the image is read, so a bad archive fails first.
            if (! useArchiveAt (a, 5, error))
                return fail (error);

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            SxImageAlphaByte mask (image->width, image->height);
            // The mask, sized from the input image, is filled from the content at OFFSET and then
            // saved as grey.
            timed ([&] { contentGrainTexture (mask, offset, scale); });
            return finishGrey (mask, a[2]);
        });
    }
}
