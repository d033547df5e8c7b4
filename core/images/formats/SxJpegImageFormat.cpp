#include "SxImageFormats.h"
#include "core/images/SxImage.h"
#include "core/images/SxPixelMemory.h"
#include "core/images/SxRetained.h"
#include "core/images/exif/SxExifReader.h"
#include "core/storage/SxBase64.h"
#include "core/util/SxRowBands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <jerror.h>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    // A crafted progressive file can hold thousands of tiny scans that each take a full
    // pass over the image; real files have at most a few dozen.
    constexpr int maxScans = 500;

    // Working memory beyond the image itself (progressive coefficient buffers).
    constexpr long maxDecoderMemory = 1L << 30;

    // The most bytes read before the first scan: sixteen megabytes of application
    // sections is already far beyond any camera's.
    constexpr juce::int64 maxHeaderBytes = 64 << 20;

    struct ErrorManager
    {
        jpeg_error_mgr pub;
        jmp_buf jump;
        bool truncated = false;     ///< the data ended before the picture did
        bool warned = false;        ///< the library warned of anything at all (strip decoders only)
    };

    void errorExit (j_common_ptr info)
    {
        longjmp (reinterpret_cast<ErrorManager*> (info->err)->jump, 1);
    }

    void silentMessage (j_common_ptr) {}

    /** The library pads a file cut short and paints the rest grey; noted so the user
        can be told the picture is incomplete. */
    void noteWarning (j_common_ptr info, int level)
    {
        if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
            reinterpret_cast<ErrorManager*> (info->err)->truncated = true;
    }


    //==============================================================================
    /** Feeds the library from the stream a piece at a time (a file is never read whole
        into memory), and lets the check below look ahead into the first scan without
        consuming anything. */
    struct StreamSource
    {
        jpeg_source_mgr pub;
        juce::InputStream* input = nullptr;
        std::vector<uint8_t> buffer;        // bytes read; the library's unread ones lie at its end
        juce::int64 delivered = 0;          // bytes handed to the library or held for it
        juce::int64 headerLimit = 0;        // the most bytes the headers may take
        bool headerDone = false;
        bool sawData = false;
        bool ranOut = false;                // the data ended before the picture did
        std::vector<uint8_t>* record = nullptr; // when set, a copy of every byte read from the stream

        static constexpr size_t piece = 65536;

        size_t unreadOffset() const noexcept    { return (size_t) (pub.next_input_byte - buffer.data()); }

        /** Appends up to wanted more bytes from the stream after the unread ones,
            dropping those already consumed. False when the stream has no more. */
        bool readMore (size_t wanted)
        {
            // After the end the library reads a made-up end marker that is not ours.
            const bool ours = pub.next_input_byte == nullptr
                               || (pub.next_input_byte >= buffer.data() && pub.next_input_byte <= buffer.data() + buffer.size());

            if (! ours)
                return false;

            const size_t keep = pub.bytes_in_buffer;
            const size_t from = pub.next_input_byte != nullptr ? unreadOffset() : 0;

            if (keep > 0 && from > 0)
                std::memmove (buffer.data(), buffer.data() + from, keep);

            buffer.resize (keep + wanted);
            const int got = input->read (buffer.data() + keep, (int) wanted);
            buffer.resize (keep + (size_t) juce::jmax (0, got));
            pub.next_input_byte = buffer.data();
            pub.bytes_in_buffer = buffer.size();

            if (got <= 0)
                return false;

            if (record != nullptr)
                record->insert (record->end(), buffer.data() + keep, buffer.data() + keep + got);

            delivered += got;
            sawData = true;
            return true;
        }

        /** The byte ahead of the library's position, reading more as needed; -1 at
            the end of the stream. */
        int peek (size_t ahead)
        {
            while (ahead >= pub.bytes_in_buffer)
                if (! readMore (juce::jmax (piece, ahead + 1 - pub.bytes_in_buffer)))
                    return -1;

            return pub.next_input_byte[ahead];
        }

        static StreamSource& of (j_decompress_ptr info)    { return *reinterpret_cast<StreamSource*> (info->src); }

        static void init (j_decompress_ptr) {}
        static void term (j_decompress_ptr) {}

        static boolean fill (j_decompress_ptr info)
        {
            auto& s = of (info);

            // The library asks for more only once it has used every byte it was given; its
            // entropy decoders keep their own read position and need not have written it
            // back, so what the source still counts as unread is stale and must not be
            // handed over again.
            s.pub.bytes_in_buffer = 0;

            // Nothing but garbage between markers could make headers this long.
            if (! s.headerDone && s.delivered > s.headerLimit)
                errorExit (reinterpret_cast<j_common_ptr> (info));

            if (! s.readMore (piece))
            {
                if (! s.sawData)
                    errorExit (reinterpret_cast<j_common_ptr> (info));

                // Like the library's own sources: the picture ends here, the rows not
                // reached stay grey, and the library says so in a warning.
                static const JOCTET endOfImage[] = { 0xFF, JPEG_EOI };
                s.ranOut = true;
                WARNMS (info, JWRN_JPEG_EOF);
                s.pub.next_input_byte = endOfImage;
                s.pub.bytes_in_buffer = 2;
            }

            return TRUE;
        }

        static void skip (j_decompress_ptr info, long count)
        {
            auto& s = of (info);

            while (count > (long) s.pub.bytes_in_buffer)
            {
                count -= (long) s.pub.bytes_in_buffer;
                s.pub.bytes_in_buffer = 0;
                fill (info);
            }

            s.pub.next_input_byte += count;
            s.pub.bytes_in_buffer -= (size_t) count;
        }

        void attach (j_decompress_ptr info, juce::InputStream& in, juce::int64 maxHeaderBytes)
        {
            input = &in;
            headerLimit = maxHeaderBytes;
            pub.init_source = init;
            pub.fill_input_buffer = fill;
            pub.skip_input_data = skip;
            pub.resync_to_restart = jpeg_resync_to_restart;
            pub.term_source = term;
            pub.next_input_byte = nullptr;
            pub.bytes_in_buffer = 0;
            info->src = &pub;
        }
    };

    /** Counts the entropy-coded bytes of the scan whose header the library has just
        read (up to the first marker that is not a restart marker, or the end of the
        stream), reading ahead no further than needed: the count stops at enough. */
    uint64_t scanDataBytes (StreamSource& source, uint64_t enough)
    {
        uint64_t count = 0;
        size_t i = 0;

        for (int byte = source.peek (i); byte >= 0 && count < enough; byte = source.peek (++i))
        {
            if (byte == 0xFF)
            {
                // Fill bytes may come before the byte that says what the 0xFF is.
                int next = source.peek (i + 1);

                while (next == 0xFF)
                    next = source.peek (++i + 1);

                if (next < 0)
                    break;

                ++i;

                if (next >= 0xD0 && next <= 0xD7)
                    continue;       // a restart marker holds no data
                if (next != 0x00)
                    break;          // the marker that ends the scan
            }

            ++count;
        }

        return count;
    }

    /** Arithmetic-coded pictures up to this many pixels may be flat: beyond it, their
        scans must hold what Huffman coding would need (see scanCanHoldItsBlocks). */
    constexpr uint64_t largestFlatArithmeticPicture = (uint64_t) 1 << 24;

    /** False when the scan whose header the library has just read holds fewer bytes
        than the least that can code every block it covers, so the library would make
        up most of the declared picture from nothing (a grey picture of 16384 x 16384
        from a few hundred bytes, for seconds and gigabytes), or when it is a
        progressive scan of AC coefficients for a component that no DC scan has coded
        yet (the library takes such a scan, and the picture is made up all the same).
        The first scan is checked after the headers, before anything of the declared
        size is allocated; every later one as its header is read. A photograph cut
        short still opens: its remaining bytes far exceed this least, which no real
        encoder comes near.

        The least, per block of the scan's components over the whole picture:
        - Huffman coding, sequential: two bits (the DC difference and the end of the
          AC coefficients, each at least a one-bit code);
        - Huffman, progressive: one bit for a first DC scan; an AC scan can end a run
          of up to 32767 blocks with one code, so one bit per 32767 blocks;
        - refinement scans (successive approximation) code nothing per block for sure,
          so they need only some data.

        Arithmetic coding has no such least: its encoder leaves out the zero bytes that
        end its data, which the decoder makes up itself, so a flat picture of any size
        takes a few bytes (16384 x 16384 in colour: nine). No photograph is anywhere near
        that flat, so above largestFlatArithmeticPicture an arithmetic-coded scan must
        hold what the same scan coded with Huffman codes would need; a flat picture up
        to that size still opens from next to nothing. */
    bool scanCanHoldItsBlocks (const jpeg_decompress_struct& info, StreamSource& source)
    {
        uint64_t blocks = 0;

        for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        {
            const auto* component = info.cur_comp_info[i];

            if (component == nullptr)
                continue;

            blocks += (uint64_t) component->width_in_blocks * (uint64_t) component->height_in_blocks;

            // Before the decoder starts (the first scan) no component has its DC yet.
            if (info.progressive_mode && info.Ss != 0
                 && (info.coef_bits == nullptr || info.coef_bits[component->component_index][0] < 0))
                return false;
        }

        const bool refinement = info.progressive_mode && info.Ah != 0;
        const bool mayBeFlat = info.arith_code
                                && (uint64_t) info.image_width * (uint64_t) info.image_height <= largestFlatArithmeticPicture;
        uint64_t neededBits = 0;

        if (! refinement && ! mayBeFlat)
        {
            const bool runsOfBlocks = info.progressive_mode && info.Ss != 0;
            neededBits = runsOfBlocks ? (blocks + 32766) / 32767
                                      : blocks * (info.progressive_mode ? 1 : 2);
        }

        const uint64_t neededBytes = juce::jmax ((uint64_t) 1, (neededBits + 7) / 8);
        return scanDataBytes (source, neededBytes) >= neededBytes;
    }

    /** Watches the scans as the library reads them: too many end the decode, and each
        new one must be able to code its blocks (scanCanHoldItsBlocks). The library
        calls this before each step of reading, so a scan is seen with its header read
        and none of its data consumed. */
    struct ScanWatch
    {
        jpeg_progress_mgr pub {};
        StreamSource* source = nullptr;
        int checkedScan = 0;

        static void check (j_common_ptr common)
        {
            if (! common->is_decompressor)
                return;

            auto* info = reinterpret_cast<j_decompress_ptr> (common);
            auto& watch = *reinterpret_cast<ScanWatch*> (info->progress);

            if (info->input_scan_number > maxScans)
                errorExit (common);

            if (info->input_scan_number != watch.checkedScan)
            {
                watch.checkedScan = info->input_scan_number;

                if (! scanCanHoldItsBlocks (*info, *watch.source))
                    errorExit (common);
            }
        }
    };

    /** False when a progressive picture ended without a DC scan for some component:
        its every pixel would be made up. */
    bool everyComponentHasItsDC (const jpeg_decompress_struct& info)
    {
        if (! info.progressive_mode)
            return true;

        if (info.coef_bits == nullptr)
            return false;

        for (int c = 0; c < info.num_components; ++c)
            if (info.coef_bits[c][0] < 0)
                return false;

        return true;
    }

    /** For a strip decoder: any warning (damaged data, a file cut short) makes the
        strips give way to the one decoder, whose handling of it is the reference. */
    void noteAnyWarning (j_common_ptr info, int level)
    {
        if (level < 0)
            reinterpret_cast<ErrorManager*> (info->err)->warned = true;
    }

    void setUpErrors (ErrorManager& errors)
    {
        jpeg_std_error (&errors.pub);
        errors.pub.error_exit = errorExit;
        errors.pub.output_message = silentMessage;
        errors.pub.emit_message = noteWarning;
    }

    //==============================================================================
    struct StreamDestination
    {
        jpeg_destination_mgr pub;
        juce::OutputStream* output;
        JOCTET buffer[16384];
    };

    void initDestination (j_compress_ptr info)
    {
        auto* dest = reinterpret_cast<StreamDestination*> (info->dest);
        dest->pub.next_output_byte = dest->buffer;
        dest->pub.free_in_buffer = sizeof (dest->buffer);
    }

    boolean emptyOutputBuffer (j_compress_ptr info)
    {
        auto* dest = reinterpret_cast<StreamDestination*> (info->dest);

        if (! dest->output->write (dest->buffer, sizeof (dest->buffer)))
            errorExit (reinterpret_cast<j_common_ptr> (info));

        dest->pub.next_output_byte = dest->buffer;
        dest->pub.free_in_buffer = sizeof (dest->buffer);
        return TRUE;
    }

    void termDestination (j_compress_ptr info)
    {
        auto* dest = reinterpret_cast<StreamDestination*> (info->dest);
        const size_t used = sizeof (dest->buffer) - dest->pub.free_in_buffer;

        if (used > 0 && ! dest->output->write (dest->buffer, used))
            errorExit (reinterpret_cast<j_common_ptr> (info));
    }

    /** The MemoryBlock base-64 text of a marker's payload; empty when it does not
        decode. The decoder refuses a stated count that the text cannot fill, so a
        damaged count never sizes an allocation. */
    void decodeMarkerData (const juce::String& text, juce::MemoryBlock& out)
    {
        out.reset();

        if (! SxBase64::decode (text, out))
            out.reset();
    }

    bool startsWith (const juce::MemoryBlock& data, const char* text, size_t length)
    {
        return data.getSize() >= length && memcmp (data.getData(), text, length) == 0;
    }
}

//==============================================================================
bool SxJpegImageFormat::canUnderstand (juce::InputStream& input)
{
    uint8_t header[3];
    return input.read (header, 3) == 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF;
}

bool SxJpegImageFormat::usesFileExtension (const juce::File& file)
{
    return file.hasFileExtension ("jpeg;jpg");
}

namespace
{
    /** Where decoded rows go: a framework RGB image (blue, green, red) or the system's
        own image (alpha, red, green, blue), chosen once the size is known. */
    struct RowTarget
    {
        virtual ~RowTarget() = default;
        virtual bool create (int width, int height) = 0;
        virtual uint8_t* line (int y) = 0;
        virtual J_COLOR_SPACE colourSpace() const = 0;
        virtual int pixelBytes() const = 0;
        virtual void setMarkers (jpeg_decompress_struct&) {}

        /** Rows from here on are written by decoders other than the one that fills the
            rows from the top, and say nothing about how far that one has come. */
        int rowsInOrder = std::numeric_limits<int>::max();

        // Scratch row for CMYK conversion; held here, outside the decoder's frame, so a
        // longjmp out of the library cannot lose it.
        juce::HeapBlock<uint8_t> cmykRow;
    };

    //==============================================================================
    /** The whole file in memory, for the decoders of a picture's strips. Running out
        means the file was cut short: the library is handed an end marker, and warns. */
    struct MemorySource
    {
        jpeg_source_mgr pub;

        static void init (j_decompress_ptr) {}
        static void term (j_decompress_ptr) {}

        static boolean fill (j_decompress_ptr info)
        {
            static const JOCTET endOfImage[] = { 0xFF, JPEG_EOI };
            WARNMS (info, JWRN_JPEG_EOF);
            info->src->next_input_byte = endOfImage;
            info->src->bytes_in_buffer = 2;
            return TRUE;
        }

        static void skip (j_decompress_ptr info, long count)
        {
            if (count <= 0)
                return;

            if ((size_t) count > info->src->bytes_in_buffer)
            {
                fill (info);
                return;
            }

            info->src->next_input_byte += count;
            info->src->bytes_in_buffer -= (size_t) count;
        }

        void attach (j_decompress_ptr info, const uint8_t* data, size_t size)
        {
            pub.init_source = init;
            pub.fill_input_buffer = fill;
            pub.skip_input_data = skip;
            pub.resync_to_restart = jpeg_resync_to_restart;
            pub.term_source = term;
            pub.next_input_byte = data;
            pub.bytes_in_buffer = size;
            info->src = &pub;
        }
    };

    std::atomic<int> stripDecodes { 0 };
    std::atomic<bool> stripsWhenBusy { false };

    /** Strips spend up to twice the processor time of the one decoder to finish sooner:
        worth it only while the machine has a processor to spare. On a machine already
        running more than it has processors, the process's threads share the time its
        one thread would have had, and the extra reading makes the decode slower. Where
        the load cannot be read it is taken as low. */
    bool processorsToSpare()
    {
        if (stripsWhenBusy.load())
            return true;

        double load = 0;

        if (getloadavg (&load, 1) != 1)
            return true;

        return load + 1.0 <= (double) juce::SystemStats::getNumCpus();
    }

    // Pictures of fewer pixels are decoded by one decoder: the strips would gain less
    // than starting them costs.
    constexpr int64_t smallestDecodedInStrips = (int64_t) 1 << 20;

    /** True for a picture the strips can decode: one scan holding every component
        (sequential, Huffman-coded), grey or three components, at full size. Only there
        does skipping rows read their coded data and nothing more. */
    bool suitsStrips (jpeg_decompress_struct& info)
    {
        return ! info.progressive_mode && ! info.arith_code && ! jpeg_has_multiple_scans (&info)
                && (info.num_components == 1 || info.num_components == 3)
                && info.jpeg_color_space != JCS_CMYK && info.jpeg_color_space != JCS_YCCK
                && info.scale_num == info.scale_denom
                && (int64_t) info.image_width * (int64_t) info.image_height >= smallestDecodedInStrips;
    }

    /**
        Where the strips of a picture decoded side by side start (rows, multiples of
        rowUnit), the first at 0; fewer than two when one decoder is as quick.

        A strip's decoder first reads through the coded data of every row above it, which
        costs entropyShare of decoding those rows. With q = 1 - entropyShare, strips that
        start at height * (1 - q^i) / (1 - q^n) all end together, after entropyShare /
        (1 - q^n) of the one decoder's time: strips are added while that still falls by
        five percent, since each costs a whole read through the data above it (a busy
        machine has no processor time to spare for a gain smaller than that).
    */
    std::vector<int> stripStarts (int height, int rowUnit, double entropyShare, int threads)
    {
        const double q = 1.0 - juce::jlimit (0.05, 0.95, entropyShare);
        const auto timeWith = [q] (int n) { return (1.0 - q) / (1.0 - std::pow (q, n)); };
        int n = 1;

        while (n < threads && n < 16 && timeWith (n + 1) < 0.95 * timeWith (n))
            ++n;

        std::vector<int> starts;
        const int units = (height + rowUnit - 1) / rowUnit;

        for (int i = 0; i < n; ++i)
        {
            const int unit = (int) std::lround (units * (1.0 - std::pow (q, i)) / (1.0 - std::pow (q, n)));

            if (unit < units && (starts.empty() || unit * rowUnit > starts.back()))
                starts.push_back (unit * rowUnit);
        }

        return starts;
    }

    /** The share of a decode that reading the coded data takes, from the file's size:
        a cost for every block and one for every coded byte, against the inverse
        transform, upsampling and colour conversion, which cost per block alone. (The
        weights were measured on photographs of quality 75 to 100.) */
    double entropyShareOf (const jpeg_decompress_struct& info, size_t fileBytes)
    {
        double blocksPerPixel = 0;

        for (int c = 0; c < info.num_components; ++c)
            blocksPerPixel += (double) (info.comp_info[c].h_samp_factor * info.comp_info[c].v_samp_factor)
                               / (double) (info.max_h_samp_factor * info.max_v_samp_factor);

        const double pixels = (double) info.image_width * (double) info.image_height;
        const double entropy = 0.73 * blocksPerPixel * pixels + 8.5 * (double) fileBytes;
        const double rest = (1.0 + blocksPerPixel) * pixels;
        return entropy / (entropy + rest);
    }

    /** Decodes rows [y0, y1) of a picture held whole in memory into the target, after
        skipping the rows above. False when anything at all is amiss, a warning
        included, or when another strip has failed. */
    bool decodeStrip (const std::vector<uint8_t>& whole, int width, int height, int y0, int y1,
                      RowTarget& target, const std::atomic<bool>& failed)
    {
        jpeg_decompress_struct info {};
        ErrorManager errors;
        MemorySource source;
        setUpErrors (errors);
        errors.pub.emit_message = noteAnyWarning;
        info.err = &errors.pub;

        if (setjmp (errors.jump))
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        jpeg_create_decompress (&info);
        info.mem->max_memory_to_use = maxDecoderMemory;
        source.attach (&info, whole.data(), whole.size());
        auto* common = reinterpret_cast<j_common_ptr> (&info);

        if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK || ! suitsStrips (info)
             || info.image_width != (JDIMENSION) width || info.image_height != (JDIMENSION) height)
            errorExit (common);

        info.out_color_space = target.colourSpace();
        jpeg_start_decompress (&info);

        if (info.output_width != (JDIMENSION) width || info.output_height != (JDIMENSION) height
             || (y0 > 0 && jpeg_skip_scanlines (&info, (JDIMENSION) y0) != (JDIMENSION) y0))
            errorExit (common);

        while ((int) info.output_scanline < y1)
        {
            if (errors.warned || failed.load (std::memory_order_relaxed))
                errorExit (common);

            JSAMPROW row = target.line ((int) info.output_scanline);

            if (jpeg_read_scanlines (&info, &row, 1) != 1)
                errorExit (common);
        }

        const bool clean = ! errors.warned;
        jpeg_destroy_decompress (&info);
        return clean;
    }

    /**
        The picture whose header the main decoder has read, decoded in strips side by
        side from the whole file in memory, each by a decoder of its own. The pixels are
        the one decoder's, byte for byte: every strip's decoder reads the same data from
        the start, skipping the rows above its strip. False when a strip decoder failed
        or warned (damaged data, a file cut short): the caller then decodes as usual.
    */
    bool decodeInStrips (const std::vector<uint8_t>& whole, const jpeg_decompress_struct& header,
                         const std::vector<int>& starts, RowTarget& target)
    {
        const int width = (int) header.image_width, height = (int) header.image_height;

        if (starts.size() < 2 || ! target.create (width, height))
            return false;

        const int strips = (int) starts.size();
        std::atomic<bool> failed { false };
        target.rowsInOrder = starts[1];

        runInRowBands (strips, (int64_t) width * height, [&] (int s0, int s1)
        {
            for (int s = s0; s < s1; ++s)
            {
                const int y1 = s + 1 < strips ? starts[(size_t) s + 1] : height;

                if (! failed && ! decodeStrip (whole, width, height, starts[(size_t) s], y1, target, failed))
                    failed = true;
            }
        });

        target.rowsInOrder = std::numeric_limits<int>::max();
        return ! failed;
    }

    /** Appends the rest of the stream to bytes: at most upTo bytes in all. False when
        the stream gave less. */
    bool readRest (juce::InputStream& input, std::vector<uint8_t>& bytes, size_t upTo)
    {
        const size_t had = bytes.size();

        if (upTo <= had)
            return upTo == had;

        bytes.resize (upTo);
        size_t filled = had;

        while (filled < upTo)
        {
            const int got = input.read (bytes.data() + filled, (int) std::min<size_t> (upTo - filled, 1 << 24));

            if (got <= 0)
                break;

            filled += (size_t) got;
        }

        bytes.resize (filled);
        return filled == upTo;
    }

    /** Decodes a JPEG from the stream into the target; false on any failure. Pictures
        wider or taller than maxSide (when above 0) are refused before anything of
        their size is allocated. */
    bool decodeJpeg (juce::InputStream& input, RowTarget& target, int maxSide = 0, bool* complete = nullptr,
                     int minWidth = 0, int minHeight = 0, unsigned int fewestEighths = 8, bool inStrips = false)
    {
        // The length is checked before a byte is read (a sparse file of a gigabyte
        // was once read whole before it was refused).
        const auto total = input.getTotalLength();
        const auto start = input.getPosition();

        if (total >= 0 && total - start > SxJpegImageFormat::maxFileBytes)
            return false;

        // For strips, the bytes the headers take are kept as they are read, and the rest
        // of the file is read after them once the headers show the picture suits strips.
        // The one decoder then goes on from the copy, should it have to. With two
        // processors the strips' second reading of the coded data costs more than the
        // second processor gains (measured: a 4.5-MP run a twentieth slower, first run
        // or not), so there the one decoder reads it.
        std::vector<uint8_t> whole;
        std::unique_ptr<juce::MemoryInputStream> restOfWhole;
        std::vector<uint8_t>* const record = inStrips && complete == nullptr && minWidth <= 0 && minHeight <= 0
                                              && total > start && getFilterThreadCount() > 2 && processorsToSpare()
                                              ? &whole : nullptr;

        jpeg_decompress_struct info {};
        ErrorManager errors;
        ScanWatch progress;
        StreamSource source;
        auto& cmykRow = target.cmykRow;
        setUpErrors (errors);
        info.err = &errors.pub;

        if (setjmp (errors.jump))
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        jpeg_create_decompress (&info);
        progress.pub.progress_monitor = ScanWatch::check;
        progress.source = &source;
        info.progress = &progress.pub;
        info.mem->max_memory_to_use = maxDecoderMemory;

        source.attach (&info, input, maxHeaderBytes);
        source.record = record;
        jpeg_save_markers (&info, JPEG_COM, 0xFFFF);

        for (int i = 0; i < 16; ++i)
            jpeg_save_markers (&info, JPEG_APP0 + i, 0xFFFF);

        jpeg_read_header (&info, TRUE);
        source.headerDone = true;

        // Checked before anything of that size is allocated.
        if (! sxIsValidImageSize (info.image_width, info.image_height)
             || (maxSide > 0 && (info.image_width > (JDIMENSION) maxSide || info.image_height > (JDIMENSION) maxSide))
             || ! scanCanHoldItsBlocks (info, source))
            errorExit (reinterpret_cast<j_common_ptr> (&info));

        progress.checkedScan = info.input_scan_number;

        const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : target.colourSpace();

        // Reduced in the transform when asked: the first eighth whose sides (rounded up,
        // as the library rounds them) still hold the size wanted.
        if (minWidth > 0 || minHeight > 0)
        {
            info.scale_num = (unsigned int) SxJpegImageFormat::eighthsToKeep ((int) info.image_width, (int) info.image_height,
                                                                              minWidth, minHeight, (int) fewestEighths);
            info.scale_denom = 8;
        }

        if (source.record != nullptr)
        {
            source.record = nullptr;
            const auto read = whole.size();

            if (! cmyk && suitsStrips (info))
            {
                const auto starts = stripStarts ((int) info.image_height, info.max_v_samp_factor * DCTSIZE,
                                                 entropyShareOf (info, (size_t) (total - start)), getFilterThreadCount());

                if (starts.size() > 1)
                {
                    readRest (input, whole, (size_t) (total - start));
                    restOfWhole = std::make_unique<juce::MemoryInputStream> (whole.data(), whole.size(), false);
                    restOfWhole->setPosition ((juce::int64) read);
                    source.input = restOfWhole.get();

                    if (decodeInStrips (whole, info, starts, target))
                    {
                        ++stripDecodes;
                        target.setMarkers (info);
                        jpeg_destroy_decompress (&info);
                        return true;
                    }
                }
            }

            if (restOfWhole == nullptr)
                std::vector<uint8_t>().swap (whole);
        }

        jpeg_start_decompress (&info);

        // A progressive picture's scans have all been read by now.
        if (! everyComponentHasItsDC (info))
            errorExit (reinterpret_cast<j_common_ptr> (&info));

        const int width = (int) info.output_width;

        if (! target.create (width, (int) info.output_height))
            errorExit (reinterpret_cast<j_common_ptr> (&info));

        if (cmyk)
            cmykRow.malloc ((size_t) width * 4);

        const auto space = target.colourSpace();
        const int stride = target.pixelBytes();

        while (info.output_scanline < info.output_height)
        {
            uint8_t* dst = target.line ((int) info.output_scanline);
            JSAMPROW row = cmyk ? cmykRow.get() : dst;

            if (jpeg_read_scanlines (&info, &row, 1) != 1)
                errorExit (reinterpret_cast<j_common_ptr> (&info));

            if (cmyk)
            {
                // Adobe writes CMYK inverted; other writers store it plainly.
                const bool inverted = info.saw_Adobe_marker;

                for (int x = 0; x < width; ++x, dst += stride)
                {
                    const uint8_t* s = cmykRow + x * 4;
                    int c = s[0], m = s[1], ye = s[2], k = s[3];

                    if (! inverted) { c = 255 - c; m = 255 - m; ye = 255 - ye; k = 255 - k; }

                    const auto r = (uint8_t) (c * k / 255), g = (uint8_t) (m * k / 255), b = (uint8_t) (ye * k / 255);

                    // Each in the target's own layout: a check decodes into plain RGB
                    // rows of three bytes a pixel.
                    if (space == JCS_EXT_BGR)      { dst[0] = b; dst[1] = g; dst[2] = r; }
                    else if (space == JCS_RGB)     { dst[0] = r; dst[1] = g; dst[2] = b; }
                    else                           { dst[0] = 255; dst[1] = r; dst[2] = g; dst[3] = b; }
                }
            }
        }

        target.setMarkers (info);

        // Only a check reads on to the end marker: a photograph with odd bytes after
        // its last row still opens.
        if (complete != nullptr)
        {
            jpeg_finish_decompress (&info);
            *complete = ! source.ranOut;
        }

        jpeg_destroy_decompress (&info);
        return true;
    }

    /** The properties a decoded image carries: no alpha, the resolution (72 unless the
        header gives dots per inch) and every saved marker, base-64 encoded. */
    void storeJpegProperties (const jpeg_decompress_struct& info, juce::NamedValueSet& properties)
    {
        properties.set ("originalImageHadAlpha", false);
        properties.set ("resX", 72);
        properties.set ("resY", 72);

        // A picture cut short still opens (the rest grey); the opener says it is damaged.
        if (reinterpret_cast<const ErrorManager*> (info.err)->truncated)
            properties.set ("truncated", true);

        int count = 0;

        for (auto* m = info.marker_list; m != nullptr; m = m->next)
            ++count;

        if (count > 0)
        {
            properties.set ("markerCount", count);
            int i = 0;

            for (auto* m = info.marker_list; m != nullptr; m = m->next, ++i)
            {
                properties.set ("Marker" + juce::String (i), (int) m->marker);
                properties.set ("MarkerData" + juce::String (i), SxBase64::encode (m->data, m->data_length));
            }
        }

        if (info.density_unit == 1 && info.X_density != 1 && info.Y_density != 1)
        {
            properties.set ("resX", (int) info.X_density);
            properties.set ("resY", (int) info.Y_density);
        }
    }

    struct FrameworkTarget : RowTarget
    {
        juce::Image image;
        std::unique_ptr<juce::Image::BitmapData> bitmap;

        bool create (int width, int height) override
        {
            bitmap.reset();
            image = juce::Image (juce::Image::RGB, width, height, false);
            bitmap = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::writeOnly);
            return true;
        }

        uint8_t* line (int y) override                 { return bitmap->getLinePointer (y); }
        J_COLOR_SPACE colourSpace() const override     { return JCS_EXT_BGR; }
        int pixelBytes() const override                { return 3; }

        void setMarkers (jpeg_decompress_struct& info) override
        {
            bitmap.reset();
            storeJpegProperties (info, *image.getProperties());
        }
    };

    /** The system's own image (alpha, red, green, blue); the decoder writes every pixel,
        so the buffer is not cleared first. */
    struct OwnImageTarget : RowTarget
    {
        explicit OwnImageTarget (juce::NamedValueSet* propertiesToFill) : properties (propertiesToFill) {}

        SxRetained<SxImageRgbaBytes> image;
        juce::NamedValueSet* const properties;
        size_t rowBytes = 0;

        // Declared after the image: its thread has ended before the image can be freed.
        std::unique_ptr<SxPixelMemory::FaultInFromTheEnd> faultIn;

        bool create (int width, int height) override
        {
            faultIn.reset();
            image = SxRetained<SxImageRgbaBytes>::adopt (sxCreateUninitialisedImage (width, height));

            // The decoder fills the rows from the top: the pages are faulted in from the
            // bottom at the same time, on another thread, until the two meet (decoders of
            // the lower strips, when there are some, fault in their own rows as well).
            if (image != nullptr)
            {
                rowBytes = (size_t) width * sizeof (SxPixel);
                faultIn = std::make_unique<SxPixelMemory::FaultInFromTheEnd> (image->pixels, rowBytes * (size_t) height);
            }

            return image != nullptr;
        }

        uint8_t* line (int y) override
        {
            if (faultIn != nullptr && y < rowsInOrder)
                faultIn->filledUpTo ((size_t) y * rowBytes);

            return reinterpret_cast<uint8_t*> (image->getLinePointer (y));
        }
        J_COLOR_SPACE colourSpace() const override     { return JCS_EXT_ARGB; }   // the bytes of SxPixel, alpha 255
        int pixelBytes() const override                { return 4; }

        void setMarkers (jpeg_decompress_struct& info) override
        {
            if (properties != nullptr)
                storeJpegProperties (info, *properties);
        }
    };
}

juce::Image SxJpegImageFormat::decodeImage (juce::InputStream& input)
{
    FrameworkTarget target;

    if (! decodeJpeg (input, target, maxSide, nullptr, 0, 0, 8, true))
        return {};

    return target.image;
}

SxImageRgbaBytes* SxJpegImageFormat::decodeToRgbaImage (juce::InputStream& input)
{
    return decodeToRgbaImage (input, nullptr);
}

SxImageRgbaBytes* SxJpegImageFormat::decodeToRgbaImage (juce::InputStream& input, juce::NamedValueSet* properties)
{
    OwnImageTarget target (properties);

    if (! decodeJpeg (input, target, 0, nullptr, 0, 0, 8, true))
        return nullptr;

    return target.image.release();
}

SxImageRgbaBytes* SxJpegImageFormat::decodeToRgbaImageAtLeast (juce::InputStream& input, int minWidth, int minHeight,
                                                             int fewestEighths)
{
    OwnImageTarget target (nullptr);

    if (! decodeJpeg (input, target, 0, nullptr, juce::jmax (1, minWidth), juce::jmax (1, minHeight),
                      (unsigned int) juce::jlimit (1, 8, fewestEighths)))
        return nullptr;

    return target.image.release();
}

int SxJpegImageFormat::getStripDecodeCount() noexcept
{
    return stripDecodes.load();
}

void SxJpegImageFormat::setStripsWhenBusy (bool evenWhenBusy) noexcept
{
    stripsWhenBusy = evenWhenBusy;
}

int SxJpegImageFormat::eighthsToKeep (int imageWidth, int imageHeight, int minWidth, int minHeight, int fewestEighths) noexcept
{
    if (minWidth <= 0 && minHeight <= 0)
        return 8;

    const auto eighthsFor = [fewestEighths] (int side, int wanted)
    {
        for (int m = juce::jlimit (1, 8, fewestEighths); m < 8; ++m)
            if ((uint64_t) juce::jmax (0, side) * (uint64_t) m + 7 >= (uint64_t) juce::jmax (0, wanted) * 8)
                return m;

        return 8;
    };

    return juce::jmax (eighthsFor (imageWidth, minWidth), eighthsFor (imageHeight, minHeight));
}

bool SxJpegImageFormat::readFrameSize (const uint8_t* data, size_t size, int& width, int& height) noexcept
{
    if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;

    size_t at = 2;

    // Segments until the first frame header; entropy-coded data never comes before it.
    while (at + 4 <= size)
    {
        if (data[at] != 0xFF)
            return false;

        const uint8_t marker = data[at + 1];

        if (marker == 0xFF)
        {
            ++at;       // fill byte
            continue;
        }

        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            at += 2;
            continue;
        }

        const size_t length = (size_t) data[at + 2] << 8 | data[at + 3];

        if (length < 2)
            return false;

        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;

        if (frame)
        {
            if (length < 7 || at + 9 > size)
                return false;

            height = (int) ((unsigned) data[at + 5] << 8 | data[at + 6]);
            width = (int) ((unsigned) data[at + 7] << 8 | data[at + 8]);
            return width > 0 && height > 0;
        }

        if (marker == 0xDA || marker == 0xD9)
            return false;

        at += 2 + length;
    }

    return false;
}

bool SxJpegImageFormat::decodesWhole (juce::InputStream& input)
{
    // Every row goes through one buffer: only whether it decodes matters.
    struct Discard : RowTarget
    {
        juce::HeapBlock<uint8_t> row;
        bool create (int width, int) override          { row.malloc ((size_t) width * 3); return true; }
        uint8_t* line (int) override                   { return row; }
        J_COLOR_SPACE colourSpace() const override     { return JCS_RGB; }
        int pixelBytes() const override                { return 3; }
    };

    Discard target;
    bool complete = false;
    return decodeJpeg (input, target, 0, &complete) && complete;
}

// The library's own maker of optimal Huffman tables from symbol counts (exported, though
// not declared in its public header).
extern "C" void jpeg_gen_optimal_table (j_compress_ptr, JHUFF_TBL*, long freq[]);

namespace
{
    /** What every encode of one picture shares: its size, the rows' layout in memory and
        the settings and markers of the file. */
    struct EncodeJob
    {
        int width = 0, height = 0;
        J_COLOR_SPACE inputSpace = JCS_RGB;
        int inputComponents = 3;
        const juce::NamedValueSet* properties = nullptr;
        int quality = 85;
    };

    /** The file's settings: the library's defaults, the density of the properties, the
        floating-point transform and the quality with baseline tables. optimise: Huffman
        tables made for the picture in a second pass, as the file has them; without, the
        standard tables (for strips that are only coded to be read back). */
    void setUpCompressor (jpeg_compress_struct& info, const EncodeJob& job, int rows, bool optimise)
    {
        info.image_width = (JDIMENSION) job.width;
        info.image_height = (JDIMENSION) rows;
        info.input_components = job.inputComponents;
        info.in_color_space = job.inputSpace;

        jpeg_set_defaults (&info);
        info.density_unit = 1;
        info.X_density = (UINT16) (int) (double) job.properties->getWithDefault ("resX", 72);
        info.Y_density = (UINT16) (int) (double) job.properties->getWithDefault ("resY", 72);
        info.dct_method = JDCT_FLOAT;
        info.optimize_coding = optimise ? TRUE : FALSE;
        jpeg_set_quality (&info, job.quality, TRUE);
    }

    /** The application and comment markers kept in the properties, after the
        library's own header. */
    void writeCopiedMarkers (jpeg_compress_struct& info, const juce::NamedValueSet& properties)
    {
        juce::MemoryBlock markerData;
        const int markerCount = (int) properties.getWithDefault ("markerCount", 0);

        for (int i = 0; i < markerCount && i < 0x10000; ++i)
        {
            const int code = (int) properties.getWithDefault ("Marker" + juce::String (i), 0);
            decodeMarkerData (properties.getWithDefault ("MarkerData" + juce::String (i), juce::String()).toString(),
                              markerData);

            // The library has already written its own JFIF header; a copied one, or an
            // Adobe header (APP0 or APP14) naming another colour transform, would
            // contradict it.
            const bool isJfifOrAdobe = markerData.getSize() > 4
                                        && (startsWith (markerData, "JFIF\0", 5) || startsWith (markerData, "Adobe", 5));

            if ((code == 0xE0 || code == 0xEE) && isJfifOrAdobe)
                continue;

            // Only application and comment markers are copied, and only what fits in one.
            if (! ((code >= 0xE0 && code <= 0xEF) || code == 0xFE) || markerData.getSize() > 65533)
                continue;

            if (code == 0xE1)
                setExifOrientationUpright (static_cast<uint8_t*> (markerData.getData()), markerData.getSize());

            jpeg_write_marker (&info, code, static_cast<const JOCTET*> (markerData.getData()),
                               (unsigned int) markerData.getSize());
        }
    }

    /** Runs work (info, destination) on a compressor set up for rows of the job (see
        setUpCompressor), writing to output when there is one. False when the library gave
        up (a failed stream, no memory) or work answered false. work keeps nothing that
        needs destroying across the library's calls: an error jumps back here. */
    template <typename Work>
    bool withCompressor (const EncodeJob& job, int rows, bool optimise, juce::OutputStream* output, const Work& work)
    {
        StreamDestination destination;
        destination.output = output;
        destination.pub.init_destination = initDestination;
        destination.pub.empty_output_buffer = emptyOutputBuffer;
        destination.pub.term_destination = termDestination;

        jpeg_compress_struct info {};
        ErrorManager errors;
        setUpErrors (errors);
        info.err = &errors.pub;

        if (setjmp (errors.jump))
        {
            jpeg_destroy_compress (&info);
            return false;
        }

        jpeg_create_compress (&info);

        if (output != nullptr)
            info.dest = &destination.pub;

        setUpCompressor (info, job, rows, optimise);
        const bool done = work (info, destination);
        jpeg_destroy_compress (&info);
        return done;
    }

    /** Compresses rows [y0, y1) of the job as a picture of their own: the whole file
        (header, copied markers, optimised tables) when whole, else a strip with standard
        tables and no JFIF header, coded only to be read back. rowAt (y, scratch) gives row
        y's bytes (scratch: a row of three bytes a pixel it may fill). Returns false when
        the library gave up (a failed stream, no memory). */
    template <typename RowAt>
    bool compressRows (const EncodeJob& job, int y0, int y1, bool whole, juce::OutputStream& output, const RowAt& rowAt)
    {
        juce::HeapBlock<uint8_t> scratch ((size_t) job.width * 3);

        return withCompressor (job, y1 - y0, whole, &output, [&] (jpeg_compress_struct& info, StreamDestination&)
        {
            if (! whole)
                info.write_JFIF_header = FALSE;

            jpeg_start_compress (&info, TRUE);

            if (whole)
                writeCopiedMarkers (info, *job.properties);

            while ((int) info.next_scanline < y1 - y0)
            {
                JSAMPROW row = const_cast<JSAMPROW> (rowAt (y0 + (int) info.next_scanline, scratch.get()));
                jpeg_write_scanlines (&info, &row, 1);
            }

            jpeg_finish_compress (&info);
            return true;
        });
    }

    //==============================================================================
    /*  A big picture is coded in strips of whole MCU rows on the band threads, and the
        file is still the one the library writes in one pass with the same settings.

        The colour conversion, the chroma subsampling and the transform of a block only
        look at the block's own rows, and a strip of whole MCU rows pads its right and
        bottom edges as the whole picture does, so each strip compressed on its own holds
        the quantised coefficients of the whole picture's blocks; read back, they are
        exact. From them the symbols are counted per strip and added up, the library makes
        its optimal tables from the sum as it would from its own count, and each strip
        codes its blocks with those tables from where the one before left its DC values.
        The strips' bits are laid end to end (each strip's length follows from its counts,
        so all can be coded at once) and the 0xFF bytes stuffed as one coder would. */

    // Pictures of at least this many pixels are coded in strips side by side.
    constexpr int64_t smallestStripped = (int64_t) 1 << 20;

    // The least a strip holds: fewer rows cost more in set-up than they save.
    constexpr int fewestMcuRowsPerStrip = 8;

    constexpr int maxScanComponents = 4;

    // Coefficient positions in the order the scan codes them.
    constexpr uint8_t zigzag[64] = {
         0,  1,  8, 16,  9,  2,  3, 10, 17, 24, 32, 25, 18, 11,  4,  5,
        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,  6,  7, 14, 21, 28,
        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63
    };

    /** The number of bits of a value's magnitude: its coding category. */
    inline int magnitudeBits (int value) noexcept
    {
        const auto magnitude = (unsigned int) (value < 0 ? -value : value);
        return magnitude == 0 ? 0 : 32 - __builtin_clz (magnitude);
    }

    /** Where each component's blocks lie in the one interleaved scan of the picture. */
    struct ScanLayout
    {
        int components = 0;
        int across[maxScanComponents] {}, down[maxScanComponents] {};      // blocks per MCU
        int table[maxScanComponents] {};                                   // Huffman table pair
        int blocksWide[maxScanComponents] {}, blocksHigh[maxScanComponents] {};
        int mcusAcross = 0, mcuRows = 0, mcuHeight = 8;

        /** From a compressor set up for the whole picture; false for a layout this coder
            does not walk (one component, or more blocks to an MCU than a scan allows). */
        bool read (const jpeg_compress_struct& info)
        {
            components = info.num_components;

            if (components < 2 || components > maxScanComponents)
                return false;

            int maxAcross = 1, maxDown = 1, blocksPerMcu = 0;

            for (int c = 0; c < components; ++c)
            {
                const auto& component = info.comp_info[c];
                across[c] = component.h_samp_factor;
                down[c] = component.v_samp_factor;
                table[c] = component.dc_tbl_no;

                if (component.ac_tbl_no != table[c] || table[c] < 0 || table[c] > 1)
                    return false;

                maxAcross = std::max (maxAcross, across[c]);
                maxDown = std::max (maxDown, down[c]);
                blocksPerMcu += across[c] * down[c];
            }

            if (blocksPerMcu > C_MAX_BLOCKS_IN_MCU)
                return false;

            const auto width = (int64_t) info.image_width, height = (int64_t) info.image_height;

            for (int c = 0; c < components; ++c)
            {
                blocksWide[c] = (int) ((width * across[c] + maxAcross * DCTSIZE - 1) / (maxAcross * DCTSIZE));
                blocksHigh[c] = (int) ((height * down[c] + maxDown * DCTSIZE - 1) / (maxDown * DCTSIZE));
            }

            mcusAcross = (int) ((width + maxAcross * DCTSIZE - 1) / (maxAcross * DCTSIZE));
            mcuRows = (int) ((height + maxDown * DCTSIZE - 1) / (maxDown * DCTSIZE));
            mcuHeight = maxDown * DCTSIZE;
            return true;
        }
    };

    /** Symbol counts of the two table pairs, in the form the library makes its tables from. */
    struct SymbolCounts
    {
        long dc[2][257] {};
        long ac[2][257] {};

        void add (const SymbolCounts& other) noexcept
        {
            for (int t = 0; t < 2; ++t)
                for (int s = 0; s < 257; ++s)
                {
                    dc[t][s] += other.dc[t][s];
                    ac[t][s] += other.ac[t][s];
                }
        }
    };

    /** The code of every symbol of one table: its bits and their count. */
    struct HuffmanCodes
    {
        uint32_t code[256] {};
        uint8_t length[256] {};

        /** The canonical codes of a table given as counts per length and symbols. */
        void make (const JHUFF_TBL& table) noexcept
        {
            uint32_t next = 0;
            int p = 0;

            for (int bits = 1; bits <= 16; ++bits)
            {
                for (int i = 0; i < table.bits[bits] && p < 256; ++i, ++p)
                {
                    code[table.huffval[p]] = next++;
                    length[table.huffval[p]] = (uint8_t) bits;
                }

                next <<= 1;
            }
        }
    };

    /** Hands each symbol of one block to the sink, in the order the scan codes them: the
        DC difference from the component's last DC (which it advances), then the AC
        run-lengths, with the 16-zero runs and the end of block where they fall. A null
        block is a padding block of the MCU: the last DC again and nothing else, as the
        library pads. */
    template <typename Sink>
    inline void codeBlock (const JCOEF* block, int& lastDc, int table, Sink& sink)
    {
        if (block == nullptr)
        {
            sink.dc (table, 0, 0, 0);
            sink.ac (table, 0x00, 0, 0);
            return;
        }

        const int difference = block[0] - lastDc;
        lastDc = block[0];
        const int dcBits = magnitudeBits (difference);
        sink.dc (table, dcBits, (uint32_t) (difference < 0 ? difference - 1 : difference) & ((1u << dcBits) - 1), dcBits);

        uint64_t nonZero = 0;

        for (int k = 1; k < 64; ++k)
            nonZero |= (uint64_t) (block[zigzag[k]] != 0) << k;

        int previous = 0;

        while (nonZero != 0)
        {
            const int k = __builtin_ctzll (nonZero);
            nonZero &= nonZero - 1;
            int run = k - previous - 1;
            previous = k;

            for (; run > 15; run -= 16)
                sink.ac (table, 0xF0, 0, 0);

            const int value = block[zigzag[k]];
            const int bits = magnitudeBits (value);
            sink.ac (table, (run << 4) + bits, (uint32_t) (value < 0 ? value - 1 : value) & ((1u << bits) - 1), bits);
        }

        if (previous < 63)
            sink.ac (table, 0x00, 0, 0);
    }

    /** Counts symbols as the library's first pass does. */
    struct CountingSink
    {
        SymbolCounts& counts;

        void dc (int table, int symbol, uint32_t, int) noexcept      { ++counts.dc[table][symbol]; }
        void ac (int table, int symbol, uint32_t, int) noexcept      { ++counts.ac[table][symbol]; }
    };

    /** Writes codes and their extra bits, most significant first, into a buffer of the
        exact size, unstuffed; starts phase bits into its first byte (left clear for the
        bits before it). */
    struct BitSink
    {
        const HuffmanCodes (&dcCodes)[2];
        const HuffmanCodes (&acCodes)[2];
        uint8_t* out;
        uint64_t pending = 0;
        int pendingBits = 0;

        void put (uint32_t bits, int count) noexcept
        {
            // At most 16 code bits and 11 extra bits at a time, onto fewer than 32.
            pending = (pending << count) | bits;
            pendingBits += count;

            if (pendingBits >= 32)
            {
                pendingBits -= 32;
                const auto word = (uint32_t) (pending >> pendingBits);
                out[0] = (uint8_t) (word >> 24);
                out[1] = (uint8_t) (word >> 16);
                out[2] = (uint8_t) (word >> 8);
                out[3] = (uint8_t) word;
                out += 4;
            }
        }

        void dc (int table, int symbol, uint32_t extra, int extraBits) noexcept
        {
            put (dcCodes[table].code[symbol] << extraBits | extra, dcCodes[table].length[symbol] + extraBits);
        }

        void ac (int table, int symbol, uint32_t extra, int extraBits) noexcept
        {
            put (acCodes[table].code[symbol] << extraBits | extra, acCodes[table].length[symbol] + extraBits);
        }

        /** The last bits, in a byte of their own filled with zeros after them. */
        void finish() noexcept
        {
            for (; pendingBits > 0; pendingBits -= 8)
                *out++ = (uint8_t) (pendingBits >= 8 ? pending >> (pendingBits - 8) : pending << (8 - pendingBits));
        }
    };

    /** One strip of whole MCU rows: its coefficients as the library made them, and what
        its part of the scan needs. */
    struct Strip
    {
        int firstMcuRow = 0, mcuRows = 0;
        std::unique_ptr<juce::MemoryOutputStream> coded;
        jpeg_decompress_struct reader {};
        ErrorManager errors;
        bool readerMade = false;
        std::vector<JBLOCKROW> blockRows[maxScanComponents];    // from the strip's top
        int firstDc[maxScanComponents] {}, lastDc[maxScanComponents] {};
        SymbolCounts counts;            // the first DC of each component coded from 0
        int64_t firstBit = 0, bits = 0;
        juce::HeapBlock<uint8_t> scan;
        size_t scanBytes = 0;           // written by the coder, to check against bits

        ~Strip()
        {
            if (readerMade)
                jpeg_destroy_decompress (&reader);
        }

        /** Hands every block of the strip to the sink in scan order (null for padding),
            each component's first DC coded from dc, which ends as the strip's last. */
        template <typename Sink>
        void code (const ScanLayout& layout, int (&dc)[maxScanComponents], Sink& sink)
        {
            for (int row = 0; row < mcuRows; ++row)
                for (int column = 0; column < layout.mcusAcross; ++column)
                    for (int c = 0; c < layout.components; ++c)
                        for (int y = 0; y < layout.down[c]; ++y)
                        {
                            const int localRow = row * layout.down[c] + y;
                            const bool rowInPicture = (firstMcuRow + row) * layout.down[c] + y < layout.blocksHigh[c];

                            for (int x = 0; x < layout.across[c]; ++x)
                            {
                                const int blockColumn = column * layout.across[c] + x;
                                const JCOEF* block = rowInPicture && blockColumn < layout.blocksWide[c]
                                                        ? blockRows[c][(size_t) localRow][blockColumn] : nullptr;
                                codeBlock (block, dc[c], layout.table[c], sink);
                            }
                        }
        }

        /** Reads the coded strip back as coefficients and counts its symbols; false when
            the library gave up or the strip is not laid out as the picture. */
        bool readBack (const ScanLayout& layout)
        {
            setUpErrors (errors);
            reader.err = &errors.pub;
            readerMade = true;

            if (setjmp (errors.jump))
                return false;

            jpeg_create_decompress (&reader);
            jpeg_mem_src (&reader, static_cast<const unsigned char*> (coded->getData()), (unsigned long) coded->getDataSize());
            jpeg_read_header (&reader, TRUE);
            jvirt_barray_ptr* arrays = jpeg_read_coefficients (&reader);

            if (arrays == nullptr || reader.num_components != layout.components)
                return false;

            for (int c = 0; c < layout.components; ++c)
            {
                const auto& component = reader.comp_info[c];

                if (component.h_samp_factor != layout.across[c] || component.v_samp_factor != layout.down[c]
                     || (int) component.width_in_blocks != layout.blocksWide[c]
                     || (int) component.height_in_blocks != std::min (mcuRows * layout.down[c],
                                                                      layout.blocksHigh[c] - firstMcuRow * layout.down[c]))
                    return false;

                blockRows[c].resize (component.height_in_blocks);

                for (JDIMENSION r = 0; r < component.height_in_blocks; ++r)
                    blockRows[c][r] = reader.mem->access_virt_barray (reinterpret_cast<j_common_ptr> (&reader),
                                                                      arrays[c], r, 1, FALSE)[0];

                firstDc[c] = blockRows[c][0][0][0];
            }

            int dc[maxScanComponents] {};
            CountingSink counter { counts };
            code (layout, dc, counter);
            std::copy (dc, dc + maxScanComponents, lastDc);
            return true;
        }
    };

    /** The file's header up to its scan data: the library writes it as it would before
        coding the first rows (with the copied markers, and the tables made from the
        counts, whose codes are handed back), and the compression is given up there. */
    bool makeHeader (const EncodeJob& job, const SymbolCounts& counts, HuffmanCodes (&dcCodes)[2],
                     HuffmanCodes (&acCodes)[2], juce::MemoryOutputStream& header)
    {
        // A row of the input's layout; it only starts the first MCU row, never coded.
        juce::HeapBlock<uint8_t> blankRow ((size_t) job.width * (size_t) job.inputComponents, true);

        return withCompressor (job, job.height, false, &header, [&] (jpeg_compress_struct& info, StreamDestination& destination)
        {
            // The library's own tables from the counts (it changes the counts it is given).
            for (int t = 0; t < 2; ++t)
            {
                SymbolCounts copy = counts;
                jpeg_gen_optimal_table (&info, info.dc_huff_tbl_ptrs[t], copy.dc[t]);
                jpeg_gen_optimal_table (&info, info.ac_huff_tbl_ptrs[t], copy.ac[t]);
                dcCodes[t].make (*info.dc_huff_tbl_ptrs[t]);
                acCodes[t].make (*info.ac_huff_tbl_ptrs[t]);
            }

            jpeg_start_compress (&info, TRUE);
            writeCopiedMarkers (info, *job.properties);

            // The frame and scan headers go out with the first row; no MCU is complete yet.
            JSAMPROW row = blankRow.get();
            jpeg_write_scanlines (&info, &row, 1);
            return header.write (destination.buffer, sizeof (destination.buffer) - destination.pub.free_in_buffer);
        });
    }

    /** Writes scan bytes with a zero after every 0xFF, as the entropy coder stuffs them. */
    bool writeStuffed (juce::OutputStream& output, const uint8_t* bytes, size_t size)
    {
        const uint8_t stuffed[2] = { 0xFF, 0x00 };

        while (size > 0)
        {
            const auto* ff = static_cast<const uint8_t*> (std::memchr (bytes, 0xFF, size));
            const size_t span = ff != nullptr ? (size_t) (ff - bytes) : size;

            if (span > 0 && ! output.write (bytes, span))
                return false;

            if (ff == nullptr)
                return true;

            if (! output.write (stuffed, 2))
                return false;

            bytes = ff + 1;
            size -= span + 1;
        }

        return true;
    }

    /** The strips a picture is coded in (none when it is coded in one pass): one per
        band thread, each of whole MCU rows and not too few of them. */
    std::vector<std::unique_ptr<Strip>> planStrips (const ScanLayout& layout, int64_t pixels)
    {
        std::vector<std::unique_ptr<Strip>> strips;
        const int count = std::min (getFilterThreadCount(), layout.mcuRows / fewestMcuRowsPerStrip);

        if (pixels < smallestStripped || count < 2)
            return strips;

        for (int s = 0; s < count; ++s)
        {
            strips.push_back (std::make_unique<Strip>());
            strips.back()->firstMcuRow = (int) ((int64_t) layout.mcuRows * s / count);
            strips.back()->mcuRows = (int) ((int64_t) layout.mcuRows * (s + 1) / count) - strips.back()->firstMcuRow;
        }

        return strips;
    }

    /** The file coded in strips. False when the library could not make a strip (then
        nothing has been written) or the output failed (written). */
    template <typename RowAt>
    bool encodeInStrips (const EncodeJob& job, const ScanLayout& layout, std::vector<std::unique_ptr<Strip>>& strips,
                         bool& written, juce::OutputStream& output, const RowAt& rowAt)
    {
        written = false;
        const int count = (int) strips.size();
        std::atomic<bool> failed { false };

        runInRowBands (count, (int64_t) job.width * layout.mcuHeight * strips.front()->mcuRows, [&] (int s0, int s1)
        {
            for (int s = s0; s < s1 && ! failed; ++s)
            {
                auto& strip = *strips[(size_t) s];
                const int y0 = strip.firstMcuRow * layout.mcuHeight;
                const int y1 = std::min (job.height, y0 + strip.mcuRows * layout.mcuHeight);

                strip.coded = std::make_unique<juce::MemoryOutputStream>();

                if (! compressRows (job, y0, y1, false, *strip.coded, rowAt) || ! strip.readBack (layout))
                    failed = true;

                strip.coded.reset();
            }
        });

        if (failed)
            return false;

        // Each strip's first DC was counted as coded from 0; it is coded from where the
        // strip before ended.
        SymbolCounts total;

        for (int s = 0; s < count; ++s)
        {
            auto& strip = *strips[(size_t) s];

            if (s > 0)
                for (int c = 0; c < layout.components; ++c)
                {
                    auto* dc = strip.counts.dc[layout.table[c]];
                    --dc[magnitudeBits (strip.firstDc[c])];
                    ++dc[magnitudeBits (strip.firstDc[c] - strips[(size_t) s - 1]->lastDc[c])];
                }

            total.add (strip.counts);
        }

        HuffmanCodes dcCodes[2], acCodes[2];
        juce::MemoryOutputStream header;

        if (! makeHeader (job, total, dcCodes, acCodes, header))
            return false;

        int64_t bit = 0;

        for (auto& strip : strips)
        {
            strip->firstBit = bit;

            for (int t = 0; t < 2; ++t)
                for (int symbol = 0; symbol < 256; ++symbol)
                    strip->bits += strip->counts.dc[t][symbol] * (dcCodes[t].length[symbol] + symbol)
                                 + strip->counts.ac[t][symbol] * (acCodes[t].length[symbol] + (symbol & 15));

            bit += strip->bits;
        }

        runInRowBands (count, (int64_t) job.width * layout.mcuHeight * strips.front()->mcuRows, [&] (int s0, int s1)
        {
            for (int s = s0; s < s1; ++s)
            {
                auto& strip = *strips[(size_t) s];
                const int phase = (int) (strip.firstBit & 7);
                strip.scan.calloc ((size_t) ((phase + strip.bits + 7) / 8) + 4);

                int dc[maxScanComponents] {};

                if (s > 0)
                    std::copy (strips[(size_t) s - 1]->lastDc, strips[(size_t) s - 1]->lastDc + maxScanComponents, dc);

                BitSink writer { dcCodes, acCodes, strip.scan.get() };
                writer.pendingBits = phase;
                strip.code (layout, dc, writer);
                writer.finish();
                strip.scanBytes = (size_t) (writer.out - strip.scan.get());
            }
        });

        for (auto& strip : strips)
            if (strip->scanBytes != (size_t) (((strip->firstBit & 7) + strip->bits + 7) / 8))
                return false;

        written = true;

        if (! output.write (header.getData(), header.getDataSize()))
            return false;

        // The strips' bytes end to end; a strip that starts inside a byte shares it with
        // the one before. The last byte is filled with ones, as the coder pads.
        uint8_t shared = 0;

        for (auto& strip : strips)
        {
            const int phase = (int) (strip->firstBit & 7);
            const auto bytes = (size_t) ((phase + strip->bits + 7) / 8);
            const int tail = (int) ((phase + strip->bits) & 7);
            uint8_t* scan = strip->scan.get();

            if (bytes == 0)
                continue;

            if (phase != 0)
                scan[0] |= shared;

            const size_t whole = tail != 0 ? bytes - 1 : bytes;

            if (! writeStuffed (output, scan, whole))
                return false;

            shared = tail != 0 ? scan[bytes - 1] : 0;
            strip->scan.free();
        }

        if ((bit & 7) != 0)
        {
            const auto last = (uint8_t) (shared | ((1u << (8 - (bit & 7))) - 1));

            if (! writeStuffed (output, &last, 1))
                return false;
        }

        const unsigned char end[2] = { 0xFF, 0xD9 };
        return output.write (end, 2);
    }

    /** The scan layout of the job's file; false when the coder cannot walk it. */
    bool layOut (const EncodeJob& job, ScanLayout& layout)
    {
        return withCompressor (job, job.height, true, nullptr, [&] (jpeg_compress_struct& info, StreamDestination&)
        {
            return layout.read (info);
        });
    }

    /** The whole file: in strips on the band threads when the picture is big and there
        are threads to share it, else in one pass; the same bytes either way. */
    template <typename RowAt>
    bool encodeJpeg (const EncodeJob& job, juce::OutputStream& output, const RowAt& rowAt)
    {
        ScanLayout layout;

        if (layOut (job, layout))
        {
            auto strips = planStrips (layout, (int64_t) job.width * job.height);
            bool written = false;

            if (! strips.empty())
            {
                if (encodeInStrips (job, layout, strips, written, output, rowAt))
                    return true;

                // A strip the library could not make leaves the picture to the one pass.
                if (written)
                    return false;
            }
        }

        return compressRows (job, 0, job.height, true, output, rowAt);
    }
}

//==============================================================================
int SxJpegImageFormat::qualityPercent()
{
    if (quality < 0.0f)
        quality = 0.85f;

    return juce::jlimit (0, 100, juce::roundToInt (quality * 100.0f));
}

bool SxJpegImageFormat::writeImageToStream (const juce::Image& image, juce::OutputStream& output)
{
    if (! image.isValid())
        return false;

    const auto format = image.getFormat();
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);

    EncodeJob job;
    job.width = image.getWidth();
    job.height = image.getHeight();
    job.properties = image.getProperties();
    job.quality = qualityPercent();

    // RGB and ARGB rows go to the library as they lie in memory; alpha is dropped
    // (premultiplied colours, as if over black).
    if (format == juce::Image::RGB)           { job.inputComponents = 3; job.inputSpace = JCS_EXT_BGR; }
    else if (format == juce::Image::ARGB)     { job.inputComponents = 4; job.inputSpace = JCS_EXT_BGRX; }
    else                                      { job.inputComponents = 3; job.inputSpace = JCS_RGB; }

    const int width = job.width;

    return encodeJpeg (job, output, [&] (int y, uint8_t* scratch) -> const uint8_t*
    {
        if (format != juce::Image::SingleChannel)
            return bitmap.getLinePointer (y);

        const uint8_t* src = bitmap.getLinePointer (y);

        for (int x = 0; x < width; ++x)
            scratch[x * 3] = scratch[x * 3 + 1] = scratch[x * 3 + 2] = src[x * bitmap.pixelStride];

        return scratch;
    });
}

bool SxJpegImageFormat::writeRgbaToStream (SxImageRgbaBytes& image, const juce::NamedValueSet& properties,
                                           juce::OutputStream& output)
{
    if (image.isNull())
        return false;

    EncodeJob job;
    job.width = image.width;
    job.height = image.height;
    job.properties = &properties;
    job.quality = qualityPercent();

    // The bytes of SxPixel are alpha, red, green, blue: the library skips the first.
    job.inputComponents = 4;
    job.inputSpace = JCS_EXT_XRGB;

    // Each row is flattened as the strip that holds it takes it, while it is in cache.
    return encodeJpeg (job, output, [&] (int y, uint8_t*) -> const uint8_t*
    {
        image.flattenRowsOntoColour (0xffffffffu, y, y + 1);
        return reinterpret_cast<const uint8_t*> (image.getLinePointer (y));
    });
}
