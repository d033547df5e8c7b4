#pragma once

#include "core/images/SxImage.h"

#include <cstdint>
#include <functional>
#include <memory>

/**
    Local histogram equalisation by a truncated Fourier sine series.

    Each pixel's luminance is replaced by an estimate of its rank among the luminances of
    a square window around it. The step "is this neighbour darker" is expanded into a sine
    series over grey-level differences, so every term needs only the local means of a
    cosine and a sine of the neighbours' grey levels; running-sum box filters give those
    means at a cost that does not depend on the window size.

    Everything on pixels is fixed point: a 16-bit wrapping accumulator of 1/128 grey level
    (zero at grey 127.5), 32-bit fields and 256-entry tables per term. A run is driven by
    a context: create it, optionally change its settings, then fourierHeRun. The entry
    points equalizeHistogramFourier and equalizeHistogramDefault do exactly that.

    Nothing here is shared between runs, so runs on different images may overlap.
*/

/** Receives every message a run forms (window-check failures, the summary report). */
using FourierHeReport = std::function<void (const juce::String& text)>;

//==============================================================================
/** A block of bytes that is kept while big enough and not too big, else replaced. */
struct FourierHeBlock
{
    std::unique_ptr<uint8_t[]> data;
    size_t capacity = 0;
};

/** Keeps the block when capacity >= need, need != 0 and capacity x factor <= need;
    otherwise frees it (without copying) and allocates exactly need bytes (nothing for 0). */
void fourierHeEnsureCapacity (FourierHeBlock& block, size_t need, double factor);

//==============================================================================
/** The settings of one run; the comments give the values after createFourierHeContext. */
struct FourierHeSettings
{
    int32_t diagnosticMode = 0;       // 0 equalise; 1 raw cos, 2 filtered cos, 3 raw sin, 4 filtered sin field
    int32_t termCount = 10;           // n
    int32_t firstTerm = 1;
    int32_t allocatedTerms = 0;       // n the per-term arrays were sized for
    int32_t activeTerms = 0;          // terms applied after truncation
    bool verbose = false;             // form the summary report
    bool hammingWindow = true;
    bool gaussianWindow = true;
    bool windowAddback = true;
    bool clippingDiagnostic = false;  // suppresses the grey output
    bool twoByteInput = false;
    bool twoByteOutput = false;
    int32_t inputKind = 2;            // 0 colour in/out, 1 colour in grey out, 2 grey in/out
    int32_t coefficientMode = 2;      // 0 square wave, 1 supplied list, 2 power law

    // Per-term arrays, indexed 1..n (index 0 unused), in the block perTermBlock.
    double* series = nullptr;
    double* weights = nullptr;
    double* addback = nullptr;
    int32_t* cosWidth = nullptr;      // half window sizes; iteration counts with biased diffusion
    int32_t* cosHeight = nullptr;
    int32_t* sinWidth = nullptr;
    int32_t* sinHeight = nullptr;

    int32_t biasedDiffusion = 0;
    int32_t windowWidth = 25, windowHeight = 25;
    float addbackFactor = 0.0f;
    int32_t dimensionMode = 2;        // 1 sizes from a list, 2 derived from the window sizes
    int32_t prescaleGiven = 2;        // 0 = derive the prescale
    int32_t addbackGiven = 2;         // 0 = derive pass-through and addback
    int32_t addbackMode = 0;          // 0 none, 1 zero-input, 2 local-mean
    float passThrough = 1.0f;
    float prescale = 1.0f;
    float heFactor = 0.0f;            // exponent of the power-law step
    float inputOffset = 127.5f;
    float gaussianWidth = 0.0f;
    float tolerance = 0.0f;           // 0 = default
    int32_t colourMode = 0;
    int32_t separateReference = 0;
    int32_t tabulate = 0;
    float tabulateFrom = 0.0f, tabulateTo = 0.0f;
    int32_t tabulatePoints = 0;
    struct FourierHeIo* io = nullptr;
    bool clearAccumulator = true;

    FourierHeBlock perTermBlock;
};

/** The state of one pass; a term k has a cosine pass and a sine pass. */
struct FourierHeTerm
{
    int32_t areaShift = 0;            // -e1 of the window area's reciprocal
    int32_t exponent = 0;             // common power-of-two exponent of the combine factors
    float fieldScale = 0.0f;
    float seriesScale = 0.0f;
    int32_t isCosine = 1;
    uint32_t index = 0;               // k
    int32_t fieldTable[256] {};
    int32_t shift = 0;
    double fineTables[4][256] {};     // two-byte input: low cos, low sin, high field, high combine
    float addbackScale = 0.0f;
    float addbackExponent = 0.0f;
    double omega = 0.0;
};

/** The per-image buffers. */
struct FourierHeBuffers
{
    FourierHeBlock luminance;         // one byte per pixel
    const uint8_t* input = nullptr;   // these all point into the luminance here
    const uint8_t* inputLow = nullptr;
    const uint8_t* reference = nullptr;
    const uint8_t* fieldSource = nullptr;
    const uint8_t* fieldSourceLow = nullptr;
    FourierHeBlock accumulator;       // int16 per pixel
    int16_t* output = nullptr;        // the accumulator (diagnostic results land there too)
    int width = 0, height = 0;
    uint8_t* outputRow = nullptr;
    FourierHeBlock working;           // (width + extraColumns) x (height + extraRows) elements
    int extraRows = 1, extraColumns = 1;
    int elementSize = 4;
    int pixelStep = 1;
    const uint8_t* horizontalBias = nullptr;   // biased diffusion only
    const uint8_t* verticalBias = nullptr;
};

struct FourierHeIo
{
    const SxImageRgbaBytes* source = nullptr;
    SxImageRgbaBytes* destination = nullptr;
    int currentTerm = 0;              // 0 = the run has not started
};

/** One run's records. The derived values are what the entry computes from its arguments
    and hands to the configuration step. */
struct FourierHeContext
{
    FourierHeSettings settings;
    FourierHeTerm term;
    FourierHeBuffers buffers;
    FourierHeIo io;

    struct Derived
    {
        int termCount = 10;
        int windowSide = 25;
        float heFactor = 0.0f, passThrough = 1.0f, gaussianWidth = 0.0f, tolerance = 0.0f;
        int colourMode = 1;
    } derived;

    /** Messages go here; when empty, to the standard error stream. */
    FourierHeReport report;

    /** Bias bytes used for biased diffusion when the caller supplies none (128 = even). */
    std::unique_ptr<uint8_t[]> defaultBiases;

    /** True when the window check failed: the destination was left unchanged. */
    bool windowCheckFailed = false;

    void say (const juce::String& text) const;
};

//==============================================================================
/** Equalises: luminance and colour come from src, red, green and blue of dst are written,
    alpha is never touched. Both have the same size and may be the same image.
    windowSize scales the window side (0.5 gives 60 pixels per 1024 of the larger side),
    shape is 1 for the plain step (1 - shape is the power-law exponent), precision x 15
    is the number of series terms, smoothing x 100 the Gaussian width in grey levels and
    amount the equalised share (1 - amount of the pixel's own luminance passes through).
    False when the window does not fit the image: the message is reported and dst is
    left unchanged. */
bool equalizeHistogramFourier (SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, float windowSize,
                               float shape, float precision, float smoothing, float amount,
                               const FourierHeReport& report = {});

/** equalizeHistogramFourier (image, image, 0.5, 1.0, 3.0, 0.0, 0.45). */
bool equalizeHistogramDefault (SxImageRgbaBytes& image, const FourierHeReport& report = {});

/** A context with the creation values (10 terms, verbose off, colour mode 0). */
std::unique_ptr<FourierHeContext> createFourierHeContext (SxImageRgbaBytes& dst, const SxImageRgbaBytes& src);

/** Fills the context's derived values from the entry's arguments for dst's size. */
void fourierHeDeriveParameters (FourierHeContext& context, float windowSize, float shape,
                                float precision, float smoothing, float amount);

/** Runs the whole fixed sequence on a created context: element size, luminance, derived
    values into the settings, per-term arrays, coefficients, addback, tabulation,
    truncation and report, buffers, then fourierHeStep until it ends. Settings changed
    before the call that the sequence does not set (verbose, diagnosticMode, windows,
    coefficient mode ...) take effect. False when the window check failed. */
bool fourierHeRun (FourierHeContext& context);

/** Processes the next term; false once the output has been written. */
bool fourierHeStep (FourierHeContext& context);

// The steps of a run, in order (each usable on its own for checks).
void fourierHeChooseElementSize (FourierHeContext& context);
void fourierHeSizeTermArrays (FourierHeSettings& settings, int n);
void fourierHeComputeCoefficients (FourierHeSettings& settings);
void fourierHeComputeAddback (FourierHeSettings& settings);
/** The tabulation lines of the series against its target; 99 when the per-term arrays
    were sized for another n (nothing is formed), else 0. */
int fourierHeTabulate (const FourierHeSettings& settings, juce::StringArray& lines);
void fourierHeTruncateTerms (FourierHeContext& context);
/** The summary report's texts, in order. */
juce::StringArray fourierHeSummaryReport (const FourierHeSettings& settings);
void fourierHeAllocateBuffers (FourierHeContext& context);
void fourierHePassThroughInit (FourierHeContext& context);
/** The first failing half size's message, or empty when every window fits. */
juce::String fourierHeWindowCheck (const FourierHeSettings& settings, int width, int height);
void fourierHeScaleTerm (const FourierHeSettings& settings, FourierHeTerm& term, int k, bool isCosine);
void fourierHeProcessTerm (FourierHeContext& context);
/** The pass's field table for amplitude x (standard precision; fine tables with two-byte input). */
void fourierHeBuildFieldTable (const FourierHeSettings& settings, FourierHeTerm& term, float amplitude);
/** The pass's combine table C (standard precision). */
void fourierHeBuildCombineTable (const FourierHeSettings& settings, const FourierHeTerm& term, int32_t table[256]);

//==============================================================================
// Power-law coefficients: the sine-series coefficients of sign(x) |2x|^alpha.

/** Prepares powerSeriesCoefficient for the exponent alpha. The prepared values belong to
    the calling thread: set up and ask on the same thread. */
void powerSeriesSetup (float alpha);

/** The k-th coefficient for the exponent of the last powerSeriesSetup; -1000000 for k < 0.
    With alpha 0 these are the square wave's, 4 / (pi (2k - 1)). */
double powerSeriesCoefficient (int k);

//==============================================================================
// Local-mean fields.

/** Computes the pass's field into the working buffer (window filtering or biased diffusion). */
void fourierHeFilterField (FourierHeSettings& settings, FourierHeTerm& term, FourierHeBuffers& buffers);

/** Box means of the pass's function over a (2 halfWidth + 1) x (2 halfHeight + 1) window,
    as running sums; the window centre is clamped so borders repeat the first and last full
    window. buffer holds height + 1 rows of width int32; afterwards row y holds image row y,
    each value about (mean) x 255 x 2^23. Needs 2 halfWidth + 1 <= width,
    2 halfHeight + 1 <= height and halfHeight >= 1. */
void fourierHeWindowFilter (const FourierHeSettings& settings, const uint8_t* source, const uint8_t* sourceLow,
                            int32_t* buffer, int width, int height, FourierHeTerm& term,
                            int halfWidth, int halfHeight);

/** The window field of fourierHeWindowFilter over source accumulated straight into the
    accumulator, acc += (combine[input value] x (F >> 16) + 2^(shift - 1)) >> shift per
    pixel, without placing the field rows (the same numbers as filtering first and
    accumulating after). */
void fourierHeWindowAccumulate (const FourierHeSettings& settings, const uint8_t* source, const uint8_t* input, int32_t* buffer,
                                int width, int height, FourierHeTerm& term, int halfWidth, int halfHeight,
                                const int32_t combine[256], int16_t* accumulator);

/** iterations Jacobi sweeps of the biased five-point diffusion over the interior pixels;
    buffer holds height + 1 rows of width int16; afterwards rows 0..height - 1 hold the field. */
void fourierHeBiasedDiffusion (const FourierHeSettings& settings, const uint8_t* source, int16_t* buffer,
                               int width, int height, FourierHeTerm& term, const uint8_t* horizontalBias,
                               const uint8_t* verticalBias, int iterations);

/** Renders term n's raw or filtered field (diagnosticMode 1..4) into the output array,
    -1..1 becoming -16320..16320. */
void fourierHeDiagnosticField (FourierHeContext& context);

//==============================================================================
// Input and output ends.

/** Fills the buffers from the source image: luminance (also the input, field-source and
    reference arrays), size, pixel step 1; colour input, window filtering, one-byte input. */
void fourierHeLoadLuminance (FourierHeContext& context);

/** Luminance bytes trunc (0.212671 R + 0.71516 G + 0.072169 B); allocates byteCount / 4
    bytes with new[] when array is null. Returns width x height. */
int computeLuminanceBytes (const SxImageRgbaBytes& image, int byteCount, uint8_t*& array);

/** Writes the output array into the destination: grey (into red, green and blue) or the
    source colour restored around the equalised luminance; alpha is never written. */
void fourierHeWriteOutput (const FourierHeSettings& settings, FourierHeBuffers& buffers);

/** One pixel of the colour output: (r, g, b) in and out, acc the accumulator value. */
void fourierHeRestoreColour (int colourMode, int16_t acc, uint8_t& r, uint8_t& g, uint8_t& b);

/** Limits a target luminance for chromaticity (x, y) to what the RGB gamut can show;
    answers the excess of the target over the limit, or 0 (see the source for the modes). */
int fourierHeLimitToGamut (float& x, float& y, int& luminance, bool adjust);

//==============================================================================
// Pieces of the module's command-line form. No run of the entry points uses them; they
// serve a caller that drives a context by hand (a tool reading its own arguments).

/** Every field zero except the io link; then verbose on, windowAddback on, n = 240,
    inputOffset 127.5 and clearAccumulator on. The per-term arrays are released. */
void fourierHeResetSettings (FourierHeSettings& settings);

/** Releases the per-term arrays (their pointers become null, allocatedTerms 0). */
void fourierHeReleaseTermArrays (FourierHeSettings& settings);

/** The image geometry and luminance again (as the run's first steps do): element size,
    then fourierHeLoadLuminance. */
void fourierHeLoadGeometry (FourierHeContext& context);

/** A reference-image buffer of width x height bytes (twice that with two-byte input),
    which the input array then points to; and its release, which points the input back
    at the luminance. */
void fourierHeAllocateReference (FourierHeContext& context, FourierHeBlock& reference);
void fourierHeReleaseReference (FourierHeContext& context, FourierHeBlock& reference);

/** Row-wise output: the start points the row pointer at the destination's first row,
    each advance moves it on by width x 4 bytes. False when there is no destination. */
bool fourierHeOutputStart (FourierHeContext& context);
void fourierHeOutputAdvance (FourierHeContext& context);

/** The command-line form's constant answers to its three format queries: 2, 99 and 0. */
int fourierHeFormatChannels() noexcept;
int fourierHeFormatUnsupported() noexcept;
int fourierHeFormatNone() noexcept;

/** Row r of the output block takes table[value] of input row r, for rows x width values. */
void fourierHeRemapRows (const int32_t* table, const uint8_t* const* inputRows, int32_t* const* outputRows,
                         int rows, int width);

/** The message for a bad command-line argument: up to 100 characters of the prefix, then
    "\nargument number: N\n\t" and the arguments from that number on between double
    quotes, separated by blanks (at most 100 characters of them). Answers 99 in result. */
juce::String fourierHeArgumentMessage (const juce::String& prefix, const juce::StringArray& arguments,
                                       unsigned number, int& result);
