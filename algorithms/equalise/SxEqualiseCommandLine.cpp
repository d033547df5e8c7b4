/*
 * Prepares and finishes the command-line form of the equalisation. A settings reset clears every
 * field and then applies the command-line defaults. A reference image gets its own buffer, into
 * which the input views point, and releasing that buffer points them back at the luminance. The
 * output row pointer starts at destination row 0 and advances one RGBA row per call. A bad
 * argument produces a bounded message and sets the status to 99.
 */
#include "SxFourierEqualise.h"

#include <cstdio>

/*  The pieces of the equalisation's command-line form: settings reset, buffer handling
    for a reference image, row-wise output and the bad-argument message. */

void fourierHeReleaseTermArrays (FourierHeSettings& s)
{
    // Frees the one block behind all seven per-term arrays, so every pointer into it is cleared
    // below. Capacity 0 makes the next fourierHeEnsureCapacity allocate afresh.
    s.perTermBlock.data.reset();
    s.perTermBlock.capacity = 0;
    s.series = s.weights = s.addback = nullptr;
    s.cosWidth = s.cosHeight = s.sinWidth = s.sinHeight = nullptr;
    s.allocatedTerms = 0;
}

// Zeroes every field, then sets the command-line defaults: 240 terms, a verbose report, windowed
// addback, input offset 127.5 and a cleared accumulator.
void fourierHeResetSettings (FourierHeSettings& s)
{
    // io is saved first because the clearing would otherwise lose the link to the source and
    // destination images.
    auto* io = s.io;
    fourierHeReleaseTermArrays (s);

    s.diagnosticMode = 0;
    s.termCount = 0;
    s.firstTerm = s.allocatedTerms = s.activeTerms = 0;
    s.verbose = s.hammingWindow = s.gaussianWindow = s.windowAddback = false;
    s.clippingDiagnostic = s.twoByteInput = s.twoByteOutput = false;
    s.inputKind = s.coefficientMode = 0;
    s.biasedDiffusion = s.windowWidth = s.windowHeight = 0;
    s.addbackFactor = 0.0f;
    s.dimensionMode = s.prescaleGiven = s.addbackGiven = s.addbackMode = 0;
    s.passThrough = s.prescale = s.heFactor = s.inputOffset = s.gaussianWidth = s.tolerance = 0.0f;
    s.colourMode = s.separateReference = s.tabulate = 0;
    s.tabulateFrom = s.tabulateTo = 0.0f;
    s.tabulatePoints = 0;
    s.clearAccumulator = false;
    s.io = io;

    s.verbose = true;
    s.windowAddback = true;
    s.termCount = 240;
    s.inputOffset = 127.5f;
    s.clearAccumulator = true;
}

void fourierHeLoadGeometry (FourierHeContext& context)
{
    fourierHeChooseElementSize (context);
    fourierHeLoadLuminance (context);
}

void fourierHeAllocateReference (FourierHeContext& context, FourierHeBlock& reference)
{
    auto& b = context.buffers;
    // Two-byte input needs twice the bytes, high bytes first and then low bytes; for example, a 10
    // × 10 image needs 200 bytes.
    const size_t bytes = (size_t) b.width * (size_t) b.height * (context.settings.twoByteInput ? 2u : 1u);
    // With factor 0.9, an existing block is kept only if need is at least 90% of its capacity. For
    // example, a 1000-byte block serves 950 but is replaced for 800.
    fourierHeEnsureCapacity (reference, bytes, 0.9);
    // The reference, input and low-byte views all point into this one block.
    b.reference = reference.data.get();
    b.input = reference.data.get();
    // Low bytes start after width × height high bytes. For one-byte input, or when no block was
    // obtained, inputLow aliases input.
    b.inputLow = context.settings.twoByteInput && reference.data != nullptr
                   ? reference.data.get() + (size_t) b.width * (size_t) b.height : b.input;
}

// Frees the reference block and points all three input views back at the luminance buffer, so none
// is left pointing at freed memory.
void fourierHeReleaseReference (FourierHeContext& context, FourierHeBlock& reference)
{
    auto& b = context.buffers;
    reference.data.reset();
    reference.capacity = 0;
    b.reference = b.input = b.inputLow = b.luminance.data.get();
}

bool fourierHeOutputStart (FourierHeContext& context)
{
    auto* destination = context.io.destination;

    // A missing or null destination has no rows to write, and false tells the caller that output
    // cannot start.
    if (destination == nullptr || destination->isNull())
        return false;

    // Row 0's pixel address is the base that fourierHeOutputAdvance steps from.
    context.buffers.outputRow = reinterpret_cast<uint8_t*> (destination->getLinePointer (0));
    return true;
}

void fourierHeOutputAdvance (FourierHeContext& context)
{
    // Steps by width × 4 bytes, one four-byte-per-pixel row; for example, width 640 moves 2560
    // bytes. A null row pointer stays null.
    if (context.buffers.outputRow != nullptr)
        context.buffers.outputRow += (size_t) context.buffers.width * 4;
}

// Fixed status codes. 99 is the same value that fourierHeArgumentMessage stores in result and that
// fourierHeTabulate returns on a size mismatch.
int fourierHeFormatChannels() noexcept      { return 2; }
int fourierHeFormatUnsupported() noexcept   { return 99; }
int fourierHeFormatNone() noexcept          { return 0; }

// Each input byte indexes the table, so table needs 256 entries and every row needs width elements
// on both sides.
void fourierHeRemapRows (const int32_t* table, const uint8_t* const* inputRows, int32_t* const* outputRows,
                         int rows, int width)
{
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width; ++x)
            outputRows[r][x] = table[inputRows[r][x]];
}

juce::String fourierHeArgumentMessage (const juce::String& prefix, const juce::StringArray& arguments,
                                       unsigned number, int& result)
{
    char numberText[64];
    std::snprintf (numberText, sizeof (numberText), "\nargument number: %u\n\t", number);

    juce::String quoted;

    // Joins arguments from index number onward, separated by spaces, and stops at the first join
    // longer than 100 characters, cut to exactly 100. For example, a 60- and a 50-character
    // argument make 111 characters, cut to 100.
    for (int i = (int) number; i < arguments.size(); ++i)
    {
        const auto next = quoted.isEmpty() ? arguments[i] : quoted + " " + arguments[i];

        if (next.length() > 100)
        {
            quoted = next.substring (0, 100);
            break;
        }

        quoted = next;
    }

    // result is set to 99 on every call, as the failure status.
    result = 99;
    // The prefix is capped at 100 characters as well, so apart from the fixed text the message has
    // a bounded length.
    return prefix.substring (0, 100) + juce::String (numberText) + "\"" + quoted + "\"";
}
