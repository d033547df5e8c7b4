#pragma once

#include "ContentCanvas.h"

/**
    The procedures that draw the archive's pictures. Each takes its size and a seed
    and returns a finished image; the same arguments always give the same pixels.
*/
namespace content
{
    //==============================================================================
    /** How one aged-paper overlay looks: its tones and how strongly each kind of wear
        shows (0 leaves it out). */
    struct OverlayRecipe
    {
        float paper[3];             // base paper colour
        float age[3];               // colour the paper yellows towards
        float ageAmount;            // mean yellowing 0..1
        float ageVariation;         // how unevenly it yellows
        float mottle;               // broad light/dark clouding
        float formation;            // small-scale flocculation of the pulp
        float fibres;               // strength of fine fibres
        float stains;               // broad grunge stains with darker rims
        int tideRings;              // water or coffee rings
        int foxClusters;            // clusters of rusty foxing spots
        float foxing;               // their strength
        int scratches;              // long fine scratches
        int creases;                // folds across the sheet
        int crinkles;               // short creases of crumpled paper
        float grunge;               // dirt specks and smudges
        int hairs;                  // dark stray fibres and dust hairs
        float edgeAge = 0;          // extra yellowing of the margins, strongest in the corners
        float clean = 0;            // how much the middle is spared the wear (1: only the margins age)
        int handling = 0;           // smudges of handling near the edges and corners
    };

    SxImageRgbaBytes makeOverlay (const OverlayRecipe& recipe, int width, int height, uint64_t seed);

    //==============================================================================
    enum class EdgeStyle { deckle, torn, scallop, chipped, rounded, frayed, trimmed };

    /** What lies around or along the print's own edge. */
    enum class FrameKind
    {
        none,
        whiteMargin,        // an unexposed white margin inside the edge
        mount,              // a card mount with a bevelled window around the print
        scanBed             // the dark lid of a scanner around the whole sheet
    };

    /** How one old border looks. */
    struct BorderRecipe
    {
        EdgeStyle style;
        float margin;               // inset of the sheet's edge, fraction of the side
        float tone;                 // grey level of the paper, 0.5 (neutral) .. 0.8
        float warmth;               // 0 neutral grey .. 1 warm
        float edgeWear;             // darkening and yellowing along the edge
        float roughness;            // scale of the edge's irregularity
        bool tornCorner;            // one corner torn away
        bool dogEar;                // a folded corner crease
        float printFrame;           // a lighter printed margin inside the edge (0 none)
        FrameKind frame = FrameKind::none;
        float frameWidth = 0;       // width of the margin or mount, fraction of the side
        float frameColour[3] = { 0.95f, 0.94f, 0.91f };
        int emulsionChips = 0;      // flakes of lost emulsion near the edges, showing the base
    };

    SxImageRgbaBytes makeBorder (const BorderRecipe& recipe, int width, int height, uint64_t seed);

    //==============================================================================
    enum class PaperKind { sketch, cream, kraft, watercolour, linen, card, rice, parchment };

    /** A clean coloured craft paper (the scrapbook backgrounds). */
    SxImageRgbaBytes makeScrapbookPaper (PaperKind kind, const float colour[3], int width, int height, uint64_t seed);

    //==============================================================================
    // Grey textures (read as (R + G + B) / 3).

    /** Fine even film grain around 127 that tiles without a seam; 1024 x 1024 in the archive. */
    SxImageRgbaBytes makeFilmGrain (int size, uint64_t seed);

    /** Tileable fine grain for the painterly grain mask. */
    SxImageRgbaBytes makeTileableGrain (int size, uint64_t seed);

    /** Tileable plain-weave canvas. */
    SxImageRgbaBytes makeCanvasWeave (int size, uint64_t seed);

    /** Long paper fibres on a light ground. */
    SxImageRgbaBytes makeFibres (int size, uint64_t seed);

    /** Newsprint: grey pulp with flecks and fibres. */
    SxImageRgbaBytes makeNewsprint (int size, uint64_t seed);

    /** Gouache and watercolour paper surfaces (variant 0..3) as height. */
    SxImageRgbaBytes makeGouachePaper (int variant, int size, uint64_t seed);

    /** Rough painting grounds (variant 0..3): canvas tooth, cold-press, brushed gesso, laid paper. */
    SxImageRgbaBytes makeRealismGround (int variant, int size, uint64_t seed);
}
