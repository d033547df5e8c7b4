/*
 * Builds the list of pictures the content archive holds and draws them into an archive writer.
 * Tables of overlay, border and paper recipes become entries. Each entry holds a draw closure that
 * captures its recipe and a seed hashed from group and stem. The list is then sorted into the
 * writer's group/name order. buildArchive first checks that every thumbnail group follows one
 * full-size group, name for name and in order. Worker threads then draw and encode entries into a
 * shared result vector, taking indices from an atomic counter. Only after all threads join are the
 * results handed to the writer, one by one, in list order.
 */
#include "ContentCatalogue.h"

#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "core/resources/SxContentShapes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>

namespace content
{
    namespace
    {
        // Used by encode for Encoding::jpeg, which covers the overlays, papers and most grey
        // textures.
        constexpr float jpegQuality = 0.92f;
        // Grain is decoded on every render: JPEG decodes several times faster than PNG,
        // and at this quality the noise keeps its strength and its mean.
        constexpr float fineJpegQuality = 0.97f;

        //==============================================================================
        struct NamedOverlay { const char* name; int width, height; OverlayRecipe recipe; };

        // paper, age, ageAmount, ageVariation, mottle, formation, fibres, stains, tideRings,
        // foxClusters, foxing, scratches, creases, crinkles, grunge, hairs, edgeAge, clean, handling.
        // Square sheets: the pipelines stretch an overlay to the photograph's shape, and a
        // square is stretched least over the shapes photographs come in. The wear sits at
        // the margins and corners; the middles stay clean enough for a face.
        const NamedOverlay overlays[] =
        {
            { "album-01",     1800, 1800, { { 0.93f, 0.90f, 0.82f }, { 0.80f, 0.64f, 0.40f }, 0.18f, 0.30f, 0.012f, 0.016f, 0.030f, 0.20f, 0, 5, 0.6f, 6, 0, 0, 0.15f, 2, 0.55f, 0.90f, 3 } },
            { "creased-01",   1800, 1800, { { 0.91f, 0.87f, 0.78f }, { 0.80f, 0.66f, 0.45f }, 0.25f, 0.30f, 0.015f, 0.020f, 0.040f, 0.20f, 1, 4, 0.6f, 14, 3, 6, 0.25f, 6, 0.30f, 0.70f, 2 } },
            { "crumpled-01",  1800, 1800, { { 0.90f, 0.86f, 0.77f }, { 0.78f, 0.63f, 0.43f }, 0.30f, 0.40f, 0.015f, 0.022f, 0.040f, 0.25f, 0, 3, 0.5f, 10, 1, 70, 0.35f, 5, 0.25f, 0.50f, 0 } },
            { "faded-01",     1800, 1800, { { 0.95f, 0.93f, 0.89f }, { 0.86f, 0.78f, 0.64f }, 0.12f, 0.25f, 0.010f, 0.012f, 0.025f, 0.10f, 0, 2, 0.35f, 8, 0, 2, 0.10f, 3, 0.35f, 0.90f, 1 } },
            { "foxed-01",     1800, 1800, { { 0.93f, 0.89f, 0.79f }, { 0.80f, 0.66f, 0.44f }, 0.22f, 0.35f, 0.012f, 0.018f, 0.035f, 0.10f, 0, 26, 1.0f, 6, 0, 0, 0.15f, 3, 0.25f, 0.75f, 0 } },
            { "foxed-02",     1800, 1800, { { 0.90f, 0.89f, 0.86f }, { 0.78f, 0.68f, 0.52f }, 0.18f, 0.30f, 0.012f, 0.020f, 0.035f, 0.15f, 1, 14, 0.8f, 16, 1, 2, 0.20f, 5, 0.20f, 0.60f, 2 } },
            { "grunge-01",    1800, 1800, { { 0.88f, 0.82f, 0.70f }, { 0.72f, 0.56f, 0.36f }, 0.35f, 0.45f, 0.025f, 0.025f, 0.045f, 0.70f, 2, 6, 0.6f, 30, 1, 8, 0.70f, 8, 0.30f, 0.60f, 2 } },
            { "grunge-02",    1800, 1800, { { 0.90f, 0.85f, 0.74f }, { 0.74f, 0.58f, 0.37f }, 0.32f, 0.45f, 0.022f, 0.025f, 0.045f, 0.80f, 3, 10, 0.7f, 40, 2, 12, 0.80f, 12, 0.35f, 0.55f, 3 } },
            { "grunge-03",    1800, 1800, { { 0.82f, 0.74f, 0.60f }, { 0.66f, 0.50f, 0.31f }, 0.40f, 0.50f, 0.030f, 0.030f, 0.050f, 0.75f, 2, 8, 0.6f, 50, 1, 20, 0.90f, 16, 0.30f, 0.45f, 2 } },
            { "handled-01",   1800, 1800, { { 0.92f, 0.89f, 0.81f }, { 0.78f, 0.63f, 0.42f }, 0.20f, 0.30f, 0.012f, 0.018f, 0.035f, 0.30f, 0, 3, 0.4f, 24, 1, 4, 0.45f, 6, 0.45f, 0.85f, 9 } },
            { "margins-01",   1800, 1800, { { 0.94f, 0.91f, 0.83f }, { 0.74f, 0.55f, 0.30f }, 0.10f, 0.30f, 0.010f, 0.015f, 0.030f, 0.15f, 0, 4, 0.5f, 4, 0, 0, 0.20f, 2, 1.00f, 0.95f, 2 } },
            { "parchment-01", 1800, 1800, { { 0.92f, 0.84f, 0.66f }, { 0.76f, 0.58f, 0.33f }, 0.30f, 0.70f, 0.030f, 0.035f, 0.030f, 0.30f, 0, 4, 0.4f, 8, 0, 4, 0.25f, 2, 0.40f, 0.40f, 0 } },
            { "scratched-01", 1800, 1800, { { 0.89f, 0.86f, 0.79f }, { 0.76f, 0.64f, 0.47f }, 0.25f, 0.30f, 0.015f, 0.020f, 0.040f, 0.20f, 0, 4, 0.5f, 160, 1, 4, 0.35f, 24, 0.25f, 0.60f, 0 } },
            { "stained-01",   1800, 1800, { { 0.91f, 0.88f, 0.80f }, { 0.78f, 0.64f, 0.44f }, 0.24f, 0.35f, 0.015f, 0.020f, 0.040f, 0.70f, 5, 3, 0.5f, 12, 0, 2, 0.30f, 4, 0.35f, 0.70f, 1 } },
            { "stained-02",   1800, 1800, { { 0.92f, 0.87f, 0.77f }, { 0.76f, 0.60f, 0.40f }, 0.26f, 0.40f, 0.015f, 0.020f, 0.040f, 0.40f, 9, 5, 0.5f, 18, 1, 4, 0.30f, 6, 0.30f, 0.75f, 2 } },
            { "sunned-01",    1800, 1800, { { 0.93f, 0.88f, 0.76f }, { 0.82f, 0.62f, 0.32f }, 0.35f, 1.10f, 0.020f, 0.015f, 0.030f, 0.10f, 0, 2, 0.4f, 6, 0, 0, 0.15f, 2, 0.50f, 0.60f, 0 } },
            { "tissue-01",    1800, 1800, { { 0.95f, 0.95f, 0.93f }, { 0.84f, 0.80f, 0.70f }, 0.10f, 0.20f, 0.008f, 0.045f, 0.090f, 0.05f, 0, 0, 0.2f, 4, 0, 30, 0.05f, 10, 0.20f, 0.80f, 0 } },
            { "waterworn-01", 1800, 1800, { { 0.89f, 0.86f, 0.78f }, { 0.72f, 0.58f, 0.40f }, 0.25f, 0.40f, 0.018f, 0.020f, 0.040f, 0.90f, 3, 6, 0.6f, 10, 0, 0, 0.40f, 3, 0.60f, 0.80f, 1 } },
            // A second sheet of each kind, wearing differently, so that no stain or spot sits on
            // more than a few presets.
            { "album-02",     1800, 1800, { { 0.94f, 0.91f, 0.84f }, { 0.82f, 0.68f, 0.46f }, 0.20f, 0.35f, 0.014f, 0.014f, 0.028f, 0.15f, 1, 3, 0.5f, 4, 0, 0, 0.12f, 1, 0.65f, 0.85f, 4 } },
            { "creased-02",   1800, 1800, { { 0.92f, 0.88f, 0.80f }, { 0.78f, 0.64f, 0.44f }, 0.22f, 0.35f, 0.014f, 0.018f, 0.035f, 0.15f, 0, 2, 0.5f, 8, 2, 3, 0.20f, 4, 0.35f, 0.75f, 1 } },
            { "dusty-01",     1800, 1800, { { 0.91f, 0.89f, 0.84f }, { 0.76f, 0.66f, 0.50f }, 0.18f, 0.30f, 0.012f, 0.016f, 0.030f, 0.10f, 0, 1, 0.3f, 20, 0, 0, 0.60f, 30, 0.25f, 0.65f, 0 } },
            { "faded-02",     1800, 1800, { { 0.96f, 0.94f, 0.90f }, { 0.88f, 0.80f, 0.66f }, 0.15f, 0.35f, 0.012f, 0.012f, 0.022f, 0.05f, 0, 1, 0.3f, 3, 0, 0, 0.08f, 2, 0.45f, 0.85f, 2 } },
            { "foxed-03",     1800, 1800, { { 0.92f, 0.88f, 0.78f }, { 0.80f, 0.64f, 0.42f }, 0.24f, 0.35f, 0.014f, 0.018f, 0.035f, 0.12f, 0, 18, 0.9f, 4, 0, 0, 0.12f, 2, 0.30f, 0.70f, 1 } },
            { "handled-02",   1800, 1800, { { 0.91f, 0.88f, 0.81f }, { 0.76f, 0.62f, 0.43f }, 0.22f, 0.35f, 0.014f, 0.018f, 0.035f, 0.25f, 1, 2, 0.4f, 14, 0, 2, 0.40f, 4, 0.40f, 0.80f, 12 } },
            { "margins-02",   1800, 1800, { { 0.93f, 0.90f, 0.82f }, { 0.70f, 0.52f, 0.30f }, 0.12f, 0.35f, 0.012f, 0.015f, 0.030f, 0.20f, 0, 2, 0.4f, 6, 0, 0, 0.25f, 3, 0.85f, 0.95f, 4 } },
            { "mottled-01",   1800, 1800, { { 0.90f, 0.86f, 0.77f }, { 0.76f, 0.60f, 0.40f }, 0.28f, 0.80f, 0.035f, 0.022f, 0.030f, 0.20f, 0, 2, 0.4f, 6, 0, 0, 0.20f, 2, 0.30f, 0.45f, 0 } },
            { "parchment-02", 1800, 1800, { { 0.93f, 0.86f, 0.70f }, { 0.78f, 0.60f, 0.36f }, 0.26f, 0.60f, 0.025f, 0.030f, 0.025f, 0.25f, 1, 2, 0.4f, 5, 1, 0, 0.20f, 2, 0.50f, 0.55f, 1 } },
            { "scratched-02", 1800, 1800, { { 0.90f, 0.87f, 0.80f }, { 0.78f, 0.66f, 0.48f }, 0.22f, 0.30f, 0.014f, 0.018f, 0.035f, 0.15f, 0, 2, 0.4f, 90, 0, 0, 0.30f, 14, 0.30f, 0.70f, 1 } },
            { "sunned-02",    1800, 1800, { { 0.94f, 0.89f, 0.78f }, { 0.84f, 0.66f, 0.36f }, 0.30f, 0.90f, 0.018f, 0.014f, 0.028f, 0.08f, 0, 1, 0.3f, 4, 0, 0, 0.12f, 1, 0.70f, 0.70f, 0 } },
            { "waterworn-02", 1800, 1800, { { 0.90f, 0.87f, 0.80f }, { 0.74f, 0.60f, 0.42f }, 0.22f, 0.40f, 0.016f, 0.018f, 0.035f, 0.70f, 2, 3, 0.5f, 8, 0, 0, 0.30f, 2, 0.45f, 0.75f, 3 } },
        };

        //==============================================================================
        struct NamedBorder { const char* name; BorderRecipe recipe; };

        // style, margin, tone, warmth, edgeWear, roughness, tornCorner, dogEar, printFrame,
        // frame, frameWidth, frameColour, emulsionChips. Narrow margins, fine wear and
        // small corners, so each still reads as itself stretched from 1:2 to 2:1.
        const NamedBorder borders[] =
        {
            { "chipped-01",    { EdgeStyle::chipped, 0.020f, 0.74f, 0.2f, 0.45f, 1.0f, false, true,  0.0f,  FrameKind::none, 0.0f, { 0.95f, 0.94f, 0.91f }, 160 } },
            { "deckle-01",      { EdgeStyle::deckle,  0.022f, 0.78f, 0.4f, 0.30f, 1.0f, false, false, 0.0f,  FrameKind::whiteMargin, 0.035f, { 0.93f, 0.92f, 0.88f }, 0 } },
            { "deckle-02",     { EdgeStyle::deckle,  0.028f, 0.58f, 1.0f, 0.70f, 1.5f, false, true,  0.0f,  FrameKind::none, 0.0f, { 0.95f, 0.94f, 0.91f }, 0 } },
            { "deckle-03",     { EdgeStyle::deckle,  0.026f, 0.72f, 0.3f, 0.30f, 0.8f, true,  false, 1.2f,  FrameKind::none, 0.0f, { 0.95f, 0.94f, 0.91f }, 10 } },
            { "frayed-01",     { EdgeStyle::frayed,  0.020f, 0.55f, 0.9f, 0.90f, 1.0f, false, false, 0.0f,  FrameKind::none, 0.0f, { 0.95f, 0.94f, 0.91f }, 0 } },
            { "mounted-01",     { EdgeStyle::trimmed, 0.012f, 0.72f, 0.5f, 0.35f, 1.0f, false, false, 0.0f,  FrameKind::mount, 0.075f, { 0.84f, 0.80f, 0.70f }, 0 } },
            { "mounted-02",     { EdgeStyle::deckle,  0.022f, 0.70f, 0.6f, 0.35f, 0.8f, false, false, 0.8f,  FrameKind::mount, 0.110f, { 0.20f, 0.17f, 0.15f }, 0 } },
            { "rounded-01",     { EdgeStyle::rounded, 0.022f, 0.80f, 0.3f, 0.25f, 1.0f, false, false, 0.0f,  FrameKind::whiteMargin, 0.030f, { 0.95f, 0.95f, 0.93f }, 0 } },
            { "rounded-02",    { EdgeStyle::rounded, 0.018f, 0.70f, 0.6f, 0.45f, 1.0f, false, false, -0.8f, FrameKind::none, 0.0f, { 0.95f, 0.94f, 0.91f }, 20 } },
            { "scallop-01",     { EdgeStyle::scallop, 0.026f, 0.82f, 0.35f, 0.30f, 1.0f, false, false, 0.45f, FrameKind::whiteMargin, 0.040f, { 0.94f, 0.93f, 0.89f }, 0 } },
            { "scallop-02",    { EdgeStyle::scallop, 0.024f, 0.66f, 0.7f, 0.50f, 0.6f, false, true,  -1.2f, FrameKind::none, 0.0f, { 0.95f, 0.94f, 0.91f }, 0 } },
            { "scanbed-01",     { EdgeStyle::trimmed, 0.030f, 0.74f, 0.5f, 0.30f, 1.0f, false, true,  0.0f,  FrameKind::scanBed, 0.0f, { 0.95f, 0.94f, 0.91f }, 0 } },
            { "scanbed-02",     { EdgeStyle::torn,    0.075f, 0.66f, 0.7f, 0.60f, 1.4f, true,  false, 0.0f,  FrameKind::scanBed, 0.0f, { 0.95f, 0.94f, 0.91f }, 0 } },
            { "torn-01",       { EdgeStyle::torn,    0.030f, 0.76f, 0.1f, 0.80f, 1.0f, false, false, 0.0f,  FrameKind::none, 0.0f, { 0.95f, 0.94f, 0.91f }, 0 } },
            { "torn-02",       { EdgeStyle::torn,    0.035f, 0.80f, 0.7f, 0.55f, 1.4f, true,  false, 0.0f,  FrameKind::none, 0.0f, { 0.95f, 0.94f, 0.91f }, 0 } },
            { "whitemargin-01", { EdgeStyle::trimmed, 0.014f, 0.84f, 0.25f, 0.20f, 1.0f, false, false, 0.0f, FrameKind::whiteMargin, 0.050f, { 0.96f, 0.95f, 0.93f }, 0 } },
        };

        // The long side of every border picture: the base border is square at this size, and each
        // shaped variant keeps it as its longer side.
        constexpr int borderSize = 1800;

        //==============================================================================
        struct NamedPaper { const char* name; PaperKind kind; float colour[3]; };

        // The kind is given apart from the name, so a name does not decide the paper procedure;
        // sketch01, for instance, is drawn as PaperKind::cream.
        const NamedPaper papers[] =
        {
            { "card00",       PaperKind::card,        { 0.55f, 0.62f, 0.70f } },
            { "card01",       PaperKind::card,        { 0.64f, 0.69f, 0.56f } },
            { "card02",       PaperKind::card,        { 0.74f, 0.50f, 0.46f } },
            { "kraft00",      PaperKind::kraft,       { 0.69f, 0.53f, 0.36f } },
            { "linen00",      PaperKind::linen,       { 0.92f, 0.90f, 0.85f } },
            { "parchment00",  PaperKind::parchment,   { 0.90f, 0.81f, 0.62f } },
            { "rice00",       PaperKind::rice,        { 0.95f, 0.94f, 0.90f } },
            { "sketch00",     PaperKind::sketch,      { 0.96f, 0.95f, 0.92f } },
            { "sketch01",     PaperKind::cream,       { 0.95f, 0.91f, 0.81f } },
            { "watercolor00", PaperKind::watercolour, { 0.96f, 0.95f, 0.93f } },
        };

        // Mixing the group into the hash gives pictures with the same stem in different groups
        // different seeds. The "/" keeps, say, group "ab" with name "c" apart from group "a" with
        // name "bc".
        uint64_t seedFor (const juce::String& group, const juce::String& name)
        {
            // FNV-1a over the group and name: every picture keeps its seed when others
            // are added or reordered.
            uint64_t h = 0xCBF29CE484222325ull;

            for (auto c : (group + "/" + name).toStdString())
            {
                // The cast makes a byte above 127 enter as 128..255 rather than as a sign-extended
                // 64-bit value where char is signed.
                h ^= (uint8_t) c;
                // Unsigned multiplication wraps modulo 2^64, so the hash is defined for names of
                // any length.
                h *= 0x100000001B3ull;
            }

            return h;
        }

        // Picks the codec and, for JPEG, one of the two qualities; an empty result is what
        // buildArchive later treats as a failed encoding.
        juce::MemoryBlock encode (const SxImageRgbaBytes& image, Encoding encoding)
        {
            switch (encoding)
            {
                case Encoding::jpeg:     return encodeJpeg (image, jpegQuality);
                case Encoding::fineJpeg: return encodeJpeg (image, fineJpegQuality);
                case Encoding::png:     return encodePng (image);
                case Encoding::greyPng: return encodeGreyPng (image);
            }

            // Reached only for a value outside the four enumerators; the empty block then fails
            // the entry in buildArchive.
            return {};
        }

        juce::String extensionFor (Encoding encoding)
        {
            // Both JPEG qualities share ".jpg"; png and greyPng both give ".png".
            return encoding == Encoding::jpeg || encoding == Encoding::fineJpeg ? ".jpg" : ".png";
        }
    }

    //==============================================================================
    std::vector<CatalogueEntry> makeCatalogue()
    {
        std::vector<CatalogueEntry> list;

        // seedGroup: the group whose seed the picture is drawn with (the first shape's, for
        // a picture drawn in several shapes); empty: its own.
        auto add = [&list] (const juce::String& group, const juce::String& stem, Encoding encoding,
                            const juce::String& thumbnails, std::function<SxImageRgbaBytes (uint64_t)> draw,
                            const juce::String& seedGroup = {})
        {
            // For example stem "torn-01" with Encoding::png is stored as "torn-01.png".
            const auto name = stem + extensionFor (encoding);
            // The seed comes from the stem, not the stored name, so changing an entry's encoding
            // does not change its pixels. Shape variants pass their base group as seedGroup, so
            // every shape of a border is drawn with the square border's seed.
            const auto seed = seedFor (seedGroup.isNotEmpty() ? seedGroup : group, stem);
            // Nothing is drawn here: the closure keeps draw and seed by value and runs only when
            // buildArchive calls the entry's draw, on whichever worker thread takes it.
            list.push_back ({ group, name, encoding, thumbnails, [draw, seed] { return draw (seed); } });
        };

        for (const auto& o : overlays)
        {
            // Recipe and size are copied into the closure, so each draw function holds its own
            // values independent of the loop variable.
            const auto recipe = o.recipe;
            const int w = o.width, h = o.height;
            // Every overlay gets a thumbnail in its own group, which buildArchive checks against
            // this group's names.
            add ("Patinelle_Overlays", o.name, Encoding::jpeg, "Patinelle_Thumbnail_Overlays",
                 [recipe, w, h] (uint64_t seed) { return makeOverlay (recipe, w, h, seed); });
        }

        for (const auto& b : borders)
        {
            const auto recipe = b.recipe;
            // Base name of the border groups; the shaped variants append each shape's suffix to
            // it.
            const juce::String group ("Patinelle_OldBorders");
            // The square border, the only one of each border's pictures with a thumbnail.
            add (group, b.name, Encoding::png, "Patinelle_Thumbnail_OldBorders",
                 [recipe] (uint64_t seed) { return makeBorder (recipe, borderSize, borderSize, seed); });

            // The same border drawn in the other shapes photographs come in, so a render
            // stretches the one nearest its own shape only a little (SxContentShapes.h).
            for (const auto& shape : sxContentShapes)
            {
                // The longer of across and down keeps borderSize and the other side scales by the
                // ratio, rounded to nearest. For across 3, down 2: w = 1800, h = lround (1800 * 2
                // / 3) = 1200; for across 2, down 3: w = 1200, h = 1800.
                const int w = shape.across >= shape.down ? borderSize : (int) std::lround (borderSize * (double) shape.across / shape.down);
                const int h = shape.across >= shape.down ? (int) std::lround (borderSize * (double) shape.down / shape.across) : borderSize;
                // No thumbnail group for the shaped copies. group is passed as seedGroup, so their
                // seed matches the square border of the same name.
                add (group + shape.suffix, b.name, Encoding::png, {},
                     [recipe, w, h] (uint64_t seed) { return makeBorder (recipe, w, h, seed); }, group);
            }
        }

        for (const auto& p : papers)
        {
            const auto kind = p.kind;
            // The colour is split into three floats that the closure captures; the closure
            // rebuilds the array on each call before passing it on.
            const float colour[3] = { p.colour[0], p.colour[1], p.colour[2] };
            const float r = colour[0], g = colour[1], bl = colour[2];
            // Every scrapbook paper is drawn at 1600 x 1000, whatever its kind.
            add ("ScrapbookPapers", p.name, Encoding::jpeg, "Thumbnail_ScrapbookPapers",
                 [kind, r, g, bl] (uint64_t seed) { const float c[3] = { r, g, bl }; return makeScrapbookPaper (kind, c, 1600, 1000, seed); });
        }

        // Film grain uses the finer JPEG quality and has no thumbnail group, like the single
        // textures that follow.
        add ("OstrelleSupport", "PatinelleGrain", Encoding::fineJpeg, {}, [] (uint64_t seed) { return makeFilmGrain (1024, seed); });
        add ("Oil_Effect_General", "Canvas", Encoding::jpeg, {}, [] (uint64_t seed) { return makeCanvasWeave (1024, seed); });
        add ("Oil_Effect_General", "Fibers", Encoding::jpeg, {}, [] (uint64_t seed) { return makeFibres (1024, seed); });
        add ("Generic_Shared_Content", "Newsprint_t", Encoding::jpeg, {}, [] (uint64_t seed) { return makeNewsprint (1024, seed); });
        // The tileable grain is the only 512-pixel texture and also uses the finer JPEG quality.
        add ("General_Tindral_Content", "GrainF_t", Encoding::fineJpeg, {}, [] (uint64_t seed) { return makeTileableGrain (512, seed); });

        // Four variants each: names count from 1 while the procedures take 0-based variants, so i
        // = 0 gives "Gouche1" drawn with variant 0.
        for (int i = 0; i < 4; ++i)
        {
            // i is captured by value, so each closure keeps its own variant after the loop moves
            // on.
            add ("General_Tindral_Content", "Gouche" + juce::String (i + 1), Encoding::jpeg, {},
                 [i] (uint64_t seed) { return makeGouachePaper (i, 1024, seed); });
            add ("General_Tindral_Content", "Realism-" + juce::String (i + 1), Encoding::jpeg, {},
                 [i] (uint64_t seed) { return makeRealismGround (i, 1024, seed); });
        }

        // The archive writer stores groups and names sorted; keep the list in that order.
        std::stable_sort (list.begin(), list.end(), [] (const CatalogueEntry& a, const CatalogueEntry& b)
        {
            // Sorts by group, then by stored name with its extension; entries equal in both keep
            // their insertion order because the sort is stable.
            return a.group != b.group ? a.group < b.group : a.name < b.name;
        });

        return list;
    }

    //==============================================================================
    bool buildArchive (SxContentArchiveWriter& writer, int threads, juce::String& error, const juce::File& previewFolder)
    {
        // The whole catalogue, already in writer order; its indices also index the result vector
        // below.
        const auto list = makeCatalogue();

        // A thumbnail group is stored sorted by its own names (without extension): that
        // order must be the full-size group's order, or list positions would pick the
        // wrong picture.
        std::map<juce::String, std::pair<juce::String, std::vector<juce::String>>> thumbnailNames;

        // Collects, for each thumbnail group, the full-size group feeding it and the stripped
        // names in list order.
        for (const auto& e : list)
            if (e.thumbnailGroup.isNotEmpty())
            {
                auto& t = thumbnailNames[e.thumbnailGroup];

                // A second full-size group feeding the same thumbnail group would mix two name
                // lists, so the build stops here.
                if (t.first.isNotEmpty() && t.first != e.group)
                {
                    error = "thumbnail group " + e.thumbnailGroup + " serves two groups";
                    return false;
                }

                t.first = e.group;
                // Thumbnails are stored without extension, so the order that must hold is that of
                // the stripped names.
                t.second.push_back (stripContentNameExtension (e.name));
            }

        for (const auto& [group, t] : thumbnailNames)
        {
            auto sorted = t.second;
            std::sort (sorted.begin(), sorted.end());

            // The list is sorted with extensions, and stripping them can change the order.
            // "a-b.png" sorts before "a.png" because '-' is below '.', yet "a" sorts before "a-b".
            // Stripping can also make names equal, as "x.jpg" and "x.png" both give "x".
            if (sorted != t.second || std::adjacent_find (sorted.begin(), sorted.end()) != sorted.end())
            {
                error = "the names of " + t.first + " would not keep their order (or be unique) in " + group;
                return false;
            }
        }

        // One slot per entry at the entry's own index, so the stored order does not depend on
        // which thread finishes first.
        struct Result { juce::MemoryBlock full, thumbnail; };
        std::vector<Result> results (list.size());
        // Each post-increment hands out one index, so every entry is drawn by exactly one thread.
        std::atomic<size_t> nextEntry { 0 };
        // Set by any worker whose draw returns a null image; the loop test stops every worker from
        // taking further entries.
        std::atomic<bool> failed { false };

        auto work = [&]
        {
            // A thread leaves as soon as it is handed an index at or past the end of the list, or
            // once failed is set.
            for (size_t i = nextEntry++; i < list.size() && ! failed; i = nextEntry++)
            {
                const auto& e = list[i];
                const auto started = juce::Time::getMillisecondCounterHiRes();
                const auto image = e.draw();
                const auto drawn = juce::Time::getMillisecondCounterHiRes();

                // A null image stops the drawing; an empty encoding is not checked here but after
                // the join.
                if (image.isNull())
                {
                    failed = true;
                    break;
                }

                results[i].full = encode (image, e.encoding);

                if (e.thumbnailGroup.isNotEmpty())
                {
                    // The thumbnail is made from the full image with its long side at 136 and
                    // encoded the same way as the full picture.
                    const auto thumb = makeThumbnail (image, thumbnailLongSide);
                    results[i].thumbnail = encode (thumb, e.encoding);
                }

                // Previews are written only when a folder is given, since the default juce::File()
                // means none. Timing lines from several threads go to stderr and may interleave.
                if (previewFolder != juce::File())
                {
                    std::cerr << e.name << " draw " << (int) (drawn - started) << " ms, total "
                              << (int) (juce::Time::getMillisecondCounterHiRes() - started) << " ms\n";
                    // Full pictures as PNG for people who judge them.
                    const auto file = previewFolder.getChildFile (e.group + "-" + stripContentNameExtension (e.name) + ".png");
                    // Previews are always PNG, whatever the entry's stored encoding.
                    const auto png = encodePng (image);
                    file.replaceWithData (png.getData(), png.getSize());

                    // And a piece at full size: a corner of a border, the middle of the rest.
                    const bool corner = e.thumbnailGroup.contains ("Border");
                    // The crop is at most 700 x 500 and never larger than the image. A 1800 x 1800
                    // border gives the top-left 700 x 500. A 1024 grain gives left = (1024 - 700)
                    // / 2 = 162 and top = (1024 - 500) / 2 = 262.
                    const int cw = std::min (image.width, 700), ch = std::min (image.height, 500);
                    const float left = corner ? 0.0f : (float) (image.width - cw) / 2, top = corner ? 0.0f : (float) (image.height - ch) / 2;
                    SxImageRgbaBytes piece (cw, ch);
                    // The crop is placed at the piece's top-left corner, filling the cw by ch
                    // piece.
                    piece.copyRect (image, { left, top, left + (float) cw - 1, top + (float) ch - 1 }, 0, 0);
                    const auto piecePng = encodePng (piece);
                    // Written next to the full preview as "<group>-<stem>-piece.png".
                    file.getSiblingFile (file.getFileNameWithoutExtension() + "-piece.png").replaceWithData (piecePng.getData(), piecePng.getSize());
                }
            }
        };

        std::vector<std::thread> pool;
        // Keeps the thread count between 1 and the number of entries, so zero or negative threads
        // still draw everything on the calling thread.
        const int count = std::max (1, std::min (threads, (int) list.size()));

        // Starts at 1 because the calling thread runs work itself below, as the last of count
        // workers.
        for (int t = 1; t < count; ++t)
            pool.emplace_back (work);

        work();

        // Every worker must finish before results are read, because they write their slots without
        // locking; the joins make those writes visible here.
        for (auto& t : pool)
            t.join();

        // Entries reach the writer one at a time in list order, which is the sorted order it
        // stores.
        for (size_t i = 0; i < list.size(); ++i)
        {
            const auto& e = list[i];

            // Once failed is set, the check fails at the first index, so nothing is stored. An
            // empty encoding at a later index stops the build after the earlier entries have
            // already been added.
            if (failed || results[i].full.isEmpty()
                || (e.thumbnailGroup.isNotEmpty() && results[i].thumbnail.isEmpty()))
            {
                error = "cannot draw or encode " + e.group + "/" + e.name;
                return false;
            }

            // The full picture is stored under its name with extension, and its thumbnail under
            // the stripped name in the thumbnail group, matching the names checked above.
            if (! writer.addEntry (e.group, e.name, results[i].full)
                || (e.thumbnailGroup.isNotEmpty()
                    && ! writer.addEntry (e.thumbnailGroup, stripContentNameExtension (e.name), results[i].thumbnail)))
            {
                error = "cannot store " + e.group + "/" + e.name;
                return false;
            }
        }

        // Reached only when every entry, and each thumbnail it needs, was drawn, encoded and
        // accepted by the writer.
        return true;
    }
}
