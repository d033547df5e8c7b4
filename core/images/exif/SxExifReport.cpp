/*
 * Turns the reader's parsed image record into text reports, and prints the IPTC records of an
 * APP13 section. Each report function takes the reader's lock and builds its whole text in one
 * std::string, through appendf and plain appends. It then hands that text to the sink in a
 * writeListing call; the IPTC printer flushes early only when it meets a corrupt record. The
 * lookup helpers map stored codes to labels and return null or an empty string for codes they do
 * not list, which the callers use to skip a line or fall back. The two date helpers format the
 * record's file time and parse Exif date text into a struct tm.
 */
#include "SxExifReport.h"
#include "SxJpegSections.h"

#include <juce_core/juce_core.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace
{
    // Formats into a fixed 512-byte buffer and appends only what landed there: vsnprintf returns
    // the length the full text would have had, so n can exceed the buffer and is clamped to 511,
    // the characters before the terminator. A negative or zero n appends nothing. The format
    // attribute allows printf-style checks of the arguments against the format.
    __attribute__ ((format (printf, 2, 3))) void appendf (std::string& out, const char* format, ...)
    {
        char text[512];
        va_list args;
        va_start (args, format);
        const int n = vsnprintf (text, sizeof (text), format, args);
        va_end (args);

        if (n > 0)
            out.append (text, (size_t) std::min (n, (int) sizeof (text) - 1));
    }

    // Empty text is not sent, so a report with no lines, or an IPTC buffer already flushed and
    // cleared, makes no call to the sink.
    void writeListing (const std::string& text)
    {
        if (! text.empty())
            getJpegExifSink().writeListing (text.c_str());
    }

    // Bit 0 chooses the branch: even values are the not-fired case, where only 24 gets a label,
    // and odd values go to the table. Example: 25 is odd and returns " (auto)" from the switch,
    // while 24 is even and returns it from the first test. Unlisted values give an empty suffix,
    // so the caller still prints a plain Yes or No.
    const char* flashDetail (int flash)
    {
        if ((flash & 1) == 0)
            return flash == 24 ? " (auto)" : "";

        switch (flash)
        {
            case 5:  return " (Strobe light not detected)";
            case 7:  return " (Strobe light detected) ";
            case 9:  return " (manual)";
            case 13: return " (manual, return light not detected)";
            case 15: return " (manual, return light  detected)";
            case 25: return " (auto)";
            case 29: return " (auto, return light not detected)";
            case 31: return " (auto, return light detected)";
            case 65: return " (red eye reduction mode)";
            case 69: return " (red eye reduction mode return light not detected)";
            case 71: return " (red eye reduction mode return light  detected)";
            case 73: return " (manual, red eye reduction mode)";
            case 77: return " (manual, red eye reduction mode, return light not detected)";
            case 79: return " (red eye reduction mode, return light detected)";
            case 89: return " (auto, red eye reduction mode)";
            case 93: return " (auto, red eye reduction mode, return light not detected)";
            case 95: return " (auto, red eye reduction mode, return light detected)";
            default: return "";
        }
    }

    // Returns null for any process value not listed, which printImageInfo turns into "Unknown".
    // 0xC0 is listed, but the caller never asks for it because baseline is not printed.
    const char* processName (int process)
    {
        switch (process)
        {
            case 0xC0: return "Baseline";
            case 0xC1: return "Extended sequential";
            case 0xC2: return "Progressive";
            case 0xC3: return "Lossless";
            case 0xC5: return "Differential sequential";
            case 0xC6: return "Differential progressive";
            case 0xC7: return "Differential lossless";
            case 0xC9: return "Extended sequential, arithmetic coding";
            case 0xCA: return "Progressive, arithmetic coding";
            case 0xCB: return "Lossless, arithmetic coding";
            case 0xCD: return "Differential sequential, arithmetic coding";
            case 0xCE: return "Differential progressive, arithmetic coding";
            case 0xCF: return "Differential lossless, arithmetic coding";
            default:   return nullptr;
        }
    }

    /** The whole part of 1 / time + 0.5, for the "(1/N)" form of short exposures. */
    int reciprocal (float time)
    {
        // Adding 0.5 before truncation rounds to the nearest whole number: 0.0167 s gives 59.88 +
        // 0.5 = 60.38, so 60. A tiny time whose reciprocal reaches INT_MAX is capped instead of
        // overflowing the cast. Callers never pass zero, since they test exposureTime != 0 first.
        const double r = 1.0 / time + 0.5;
        return r < 2147483647.0 ? (int) r : 2147483647;
    }

    /** A comment held as 16-bit characters (little-endian, as the tag stores them), up
        to its first zero character, as UTF-8. */
    std::string wideComment (const JpegImageInfo& info)
    {
        // The unit count is commentWidthChars clamped to at least zero and at most half of
        // comments' size in bytes, so reading two bytes per unit never passes the buffer's end.
        const size_t maxUnits = std::min<size_t> ((size_t) std::max (0, (int) info.commentWidthChars), sizeof (info.comments) / 2);
        std::u16string units;

        for (size_t i = 0; i < maxUnits; ++i)
        {
            // Low byte first: the bytes 0x41 0x00 give U+0041.
            const char16_t c = (char16_t) ((uint8_t) info.comments[2 * i] | ((uint8_t) info.comments[2 * i + 1] << 8));

            if (c == 0)
                break;

            units.push_back (c);
        }

        // CharPointer_UTF16 reads up to a zero unit, and the loop never stores one, so the
        // terminator is added here.
        units.push_back (0);
        // juce::String decodes the UTF-16 units, and toStdString returns the text as UTF-8.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (units.data())))
                   .toStdString();
    }

    // Returns null for tags without a label; printIptcSection then prints the tag number only when
    // tracing is on.
    const char* iptcLabel (int tag)
    {
        switch (tag)
        {
            case 5:   return "Object Name";
            case 10:  return "(C)Flag";
            case 15:  return "Category";
            case 20:  return "SuplementalCategories";
            case 25:  return "Keywords";
            case 40:  return "Special Instructions";
            case 45:  return "Country Code";
            case 55:  return "DateCreated";
            case 60:  return "Time Created";
            case 80:  return "Byline";
            case 85:  return "Byline Title";
            case 90:  return "City";
            case 92:  return "Sub Location";
            case 95:  return "State";
            case 100: return "Ref. Service";
            case 101: return "Country";
            case 103: return "OriginalTransmissionReference";
            case 105: return "Headline";
            case 110: return "Credit";
            case 115: return "Source";
            case 116: return "(C)Notice";
            case 120: return "Caption";
            case 122: return "Author";
            case 130: return "Image type";
            default:  return nullptr;
        }
    }
}

//==============================================================================
void printImageInfo (int withFileInfo)
{
    // The lock is held for the whole report, so every field is read from the same record.
    const JpegExifReadLock lock;
    const auto& info = getJpegImageInfo();
    std::string out;

    if (withFileInfo)
    {
        // The buffer holds the 19 characters of "%Y:%m:%d %H:%M:%S" plus the terminator, which is
        // the 20 bytes formatFileDateTime requires.
        char date[20];
        formatFileDateTime (date);
        appendf (out, "File name    : %s\n", info.fileName);
        appendf (out, "File size    : %d bytes\n", (int) info.fileSize);
        appendf (out, "File date    : %s\n", date);
    }

    // The model is printed only alongside a make, so a record with a model but no make shows
    // neither.
    if (info.cameraMake[0] != 0)
    {
        appendf (out, "Camera make  : %s\n", info.cameraMake);
        appendf (out, "Camera model : %s\n", info.cameraModel);
    }

    // %.19s prints at most 19 characters, the length of an Exif date-time, even when the field is
    // longer.
    if (info.dateTime[0] != 0)
        appendf (out, "Date/Time    : %.19s\n", info.dateTime);

    appendf (out, "Resolution   : %d x %d\n", (int) info.width, (int) info.height);

    // Values 0 and 1 print nothing; only 2 and above get a line.
    if (info.orientation > 1)
        appendf (out, "Orientation  : %s\n", getOrientationName (info.orientation));

    // Only an explicit 0 prints black and white; any other value is treated as colour and left
    // out.
    if (info.isColor == 0)
        out += "Color/bw     : Black and white\n";

    // A negative flashUsed skips the line; zero and above print Yes or No from bit 0, followed by
    // flashDetail's suffix.
    if (info.flashUsed >= 0)
    {
        out += (info.flashUsed & 1) != 0 ? "Flash used   : Yes" : "Flash used   : No";
        out += flashDetail (info.flashUsed);
        out += "\n";
    }

    if (info.focalLength != 0)
    {
        // %4.1f prints a value such as 6.3mm; the 35 mm equivalent is added on the same line only
        // when it is non-zero.
        appendf (out, "Focal length : %4.1fmm", (double) info.focalLength);

        if (info.focalLength35mmEquiv != 0)
            appendf (out, "  (35mm equivalent: %dmm)", info.focalLength35mmEquiv);

        out += "\n";
    }

    // Ratios of 1 or below are left out.
    if (info.digitalZoomRatio > 1)
        appendf (out, "Digital Zoom : %1.3fx\n", (double) info.digitalZoomRatio);

    if (info.ccdWidth != 0)
        appendf (out, "CCD width    : %4.2fmm\n", (double) info.ccdWidth);

    if (info.exposureTime != 0)
    {
        // Below 10 ms, four decimals keep the digits that matter (0.0040 s); otherwise three are
        // used (0.250 s). Up to half a second the reciprocal form follows, so 0.004 gives (1/250).
        if (info.exposureTime < 0.010)
            appendf (out, "Exposure time: %6.4f s ", (double) info.exposureTime);
        else
            appendf (out, "Exposure time: %5.3f s ", (double) info.exposureTime);

        if (info.exposureTime <= 0.5)
            appendf (out, " (1/%d)", reciprocal (info.exposureTime));

        out += "\n";
    }

    if (info.apertureFNumber != 0)
        appendf (out, "Aperture     : f/%3.1f\n", (double) info.apertureFNumber);

    if (info.distance != 0)
    {
        // A negative distance prints as Infinite, and zero skips the line.
        if (info.distance < 0)
            out += "Focus dist.  : Infinite\n";
        else
            appendf (out, "Focus dist.  : %4.2fm\n", (double) info.distance);
    }

    if (info.isoEquivalent != 0)
        appendf (out, "ISO equiv.   : %2d\n", info.isoEquivalent);

    if (info.exposureBias != 0)
        appendf (out, "Exposure bias: %4.2f\n", (double) info.exposureBias);

    // Values other than 0 and 1 print nothing.
    if (info.whiteBalance == 0) out += "Whitebalance : Auto\n";
    else if (info.whiteBalance == 1) out += "Whitebalance : Manual\n";

    // Only the listed light sources are named; 0 and every other value print nothing.
    switch (info.lightSource)
    {
        case 1:  out += "Light Source : Daylight\n"; break;
        case 2:  out += "Light Source : Fluorescent\n"; break;
        case 3:  out += "Light Source : Incandescent\n"; break;
        case 4:  out += "Light Source : Flash\n"; break;
        case 9:  out += "Light Source : Fine weather\n"; break;
        case 11: out += "Light Source : Shade\n"; break;
        default: break;
    }

    // Zero and negative values are skipped. A positive value outside the table prints with its
    // number, e.g. "unknown (7)".
    if (info.meteringMode > 0)
    {
        out += "Metering Mode: ";

        switch (info.meteringMode)
        {
            case 1:   out += "average\n"; break;
            case 2:   out += "center weight\n"; break;
            case 3:   out += "spot\n"; break;
            case 4:   out += "multi spot\n"; break;
            case 5:   out += "pattern\n"; break;
            case 6:   out += "partial\n"; break;
            case 255: out += "other\n"; break;
            default:  appendf (out, "unknown (%d)\n", info.meteringMode); break;
        }
    }

    switch (info.exposureProgram)
    {
        case 1: out += "Exposure     : Manual\n"; break;
        case 2: out += "Exposure     : program (auto)\n"; break;
        case 3: out += "Exposure     : aperture priority (semi-auto)\n"; break;
        case 4: out += "Exposure     : shutter priority (semi-auto)\n"; break;
        case 5: out += "Exposure     : Creative Program (based towards depth of field)\n"; break;
        case 6: out += "Exposure     : Action program (based towards fast shutter speed)\n"; break;
        case 7: out += "Exposure     : Portrait Mode\n"; break;
        case 8: out += "Exposure     : LandscapeMode \n"; break;
        default: break;
    }

    if (info.exposureMode == 1) out += "Exposure Mode: Manual\n";
    else if (info.exposureMode == 2) out += "Exposure Mode: Auto bracketing\n";

    // A value outside 1 to 3 still prints the label, with an empty value after it.
    if (info.distanceRange != 0)
    {
        out += "Focus range  : ";
        out += info.distanceRange == 1 ? "macro" : info.distanceRange == 2 ? "close" : info.distanceRange == 3 ? "distant" : "";
        out += "\n";
    }

    // Baseline is not reported; any other value prints its name or "Unknown".
    if (info.process != 0xC0)
    {
        if (const char* name = processName (info.process))
            appendf (out, "Jpeg process : %s\n", name);
        else
            out += "Jpeg process : Unknown\n";
    }

    if (info.gpsInfoPresent)
    {
        // %.30s caps each coordinate string at 30 characters. The altitude line appears only when
        // that field is non-empty.
        appendf (out, "GPS Latitude : %.30s\n", info.gpsLat);
        appendf (out, "GPS Longitude: %.30s\n", info.gpsLong);

        if (info.gpsAlt[0] != 0)
            appendf (out, "GPS Altitude : %.19s\n", info.gpsAlt);
    }

    if (info.qualityGuess != 0)
        appendf (out, "JPEG Quality : %d\n", info.qualityGuess);

    // The test is on the first byte alone and applies to both comment forms. A non-zero
    // commentWidthChars selects the 16-bit reading; otherwise the bytes are read up to the first
    // zero.
    if (info.comments[0] != 0)
    {
        out += "Comment      : ";

        if (info.commentWidthChars != 0)
        {
            out += wideComment (info);
            out += "\n";
        }
        else
        {
            // The scan stops at the first zero or at the buffer's end, so an unterminated comment
            // is still bounded. A newline followed by more text starts a new "Comment      : "
            // line to keep the label column, so "a\nb" prints two Comment lines. A newline at the
            // end just closes the line.
            for (size_t a = 0; a < sizeof (info.comments) && info.comments[a] != 0; ++a)
            {
                const char c = info.comments[a];

                if (c == '\n')
                {
                    if (a + 1 < sizeof (info.comments) && info.comments[a + 1] != 0)
                        out += "\nComment      : ";
                    else
                        out += "\n";
                }
                else
                {
                    out += c;
                }
            }

            out += "\n";
        }
    }

    writeListing (out);
}

void printConciseImageInfo()
{
    // The report is one line, for example "x.jpg" 3000x2000 (1/250) f/2.8 f(35)=28mm (flash), and
    // each part after the size appears only when its field is set.
    const JpegExifReadLock lock;
    const auto& info = getJpegImageInfo();
    std::string out;

    appendf (out, "\"%s\"", info.fileName);
    appendf (out, " %dx%d", (int) info.width, (int) info.height);

    if (info.exposureTime != 0)
    {
        // Up to half a second the reciprocal is shown; longer times show seconds with one decimal,
        // so 2 s gives (2.0).
        if (info.exposureTime <= 0.5)
            appendf (out, " (1/%d)", reciprocal (info.exposureTime));
        else
            appendf (out, " (%1.1f)", (double) info.exposureTime);
    }

    if (info.apertureFNumber != 0)
        appendf (out, " f/%3.1f", (double) info.apertureFNumber);

    if (info.focalLength35mmEquiv != 0)
        appendf (out, " f(35)=%dmm", info.focalLength35mmEquiv);

    // Flash is marked only when a value was recorded (non-negative) and bit 0, the fired bit, is
    // set.
    if (info.flashUsed >= 0 && (info.flashUsed & 1) != 0)
        out += " (flash)";

    if (info.isColor == 0)
        out += " (bw)";

    out += "\n";
    writeListing (out);
}

void printIptcSection (const uint8_t* section, unsigned length)
{
    const JpegExifReadLock lock;
    // traceLevel is read once under the lock and decides whether signature mismatches and unknown
    // tags are reported. Corruption warnings are printed regardless of it.
    const auto traceLevel = getJpegExifSwitches().traceLevel;

    // The header checks read up to byte 19 and the walk starts at 20, so a section of 24 bytes or
    // fewer is rejected before any byte is compared.
    if (length <= 24)
    {
        exifWarning ("Pointer corruption in IPTC\n");
        return;
    }

    auto signatureMismatch = [&]
    {
        if (traceLevel)
            exifWarning ("IPTC type signature mismatch\n");
    };

    // After its two length bytes the section must carry the 13-character signature, and "8BIM"
    // must sit at bytes 16 to 19 to open the first resource.
    if (memcmp (section + 2, "Photoshop 3.0", 13) != 0 || memcmp (section + 16, "8BIM", 4) != 0)
    {
        signatureMismatch();
        return;
    }

    // Offsets are 64-bit, so no length read from the section can wrap them.
    uint64_t pos = 20;
    const uint64_t end = length;

    // Walks resource blocks. Each begins with a 2-byte big-endian id; the walk stops at id 0x0404,
    // whose records are printed below. Any other block is skipped by its name and data length and
    // must be followed by another "8BIM".
    for (;;)
    {
        if (pos + 2 > end)
        {
            exifWarning ("Pointer corruption in IPTC\n");
            return;
        }

        const int resource = (section[pos] << 8) | section[pos + 1];
        pos += 2;

        if (resource == 0x0404)
            break;

        // Name: a length byte padded to an even length, then a one-byte data length.
        if (pos + 1 > end)
        {
            exifWarning ("Pointer corruption in IPTC\n");
            return;
        }

        // Skips the length byte and the name, rounded up to an even count: a length byte of 0
        // skips 2 bytes, 3 skips 4, and 4 skips 6.
        pos += ((uint64_t) section[pos] + 2) & ~(uint64_t) 1;

        if (pos + 1 > end)
        {
            exifWarning ("Pointer corruption in IPTC\n");
            return;
        }

        pos += 1 + (uint64_t) section[pos];

        // Six bytes covers the next "8BIM" tag and the resource id that the top of the loop reads
        // next.
        if (pos + 6 > end)
        {
            exifWarning ("Pointer corruption in IPTC\n");
            return;
        }

        if (memcmp (section + pos, "8BIM", 4) != 0)
        {
            signatureMismatch();
            return;
        }

        pos += 4;
    }

    // The 0x0404 block: its name, then a 4-byte length.
    if (pos + 1 > end)
    {
        exifWarning ("Pointer corruption in IPTC\n");
        return;
    }

    // The same even-padded name skip is applied; the 4-byte block length is passed over without
    // being read, so records are bounded by the section length instead.
    pos += ((uint64_t) section[pos] + 2) & ~(uint64_t) 1;
    pos += 4;

    if (pos > end)
    {
        exifWarning ("Pointer corruption in IPTC\n");
        return;
    }

    std::string out = "======= IPTC data: =======\n";

    // A record needs a 5-byte header: 0x1C, a record number of 1 or 2, the tag, and a big-endian
    // 16-bit size. The loop ends at the first byte that does not match that header, or when fewer
    // than six bytes remain.
    while (pos + 5 < end)
    {
        const uint8_t* record = section + pos;

        if (record[0] != 0x1C || (record[1] != 1 && record[1] != 2))
            break;

        const int tag = record[2];
        const uint64_t size = ((uint64_t) record[3] << 8) | record[4];
        pos += 5;

        // A record reaching past the section flushes what was printed so far, warns and stops. The
        // final writeListing then sees an empty buffer and writes nothing.
        if (pos + size > end)
        {
            writeListing (out);
            out.clear();
            exifWarning ("Pointer corruption in IPTC\n");
            break;
        }

        const char* data = (const char*) section + pos;

        if (tag == 0)
        {
            // Tag 0 holds a big-endian 16-bit version; a record shorter than two bytes prints 0.
            appendf (out, "Record vers.  : %d\n", size >= 2 ? ((uint8_t) data[0] << 8) | (uint8_t) data[1] : 0);
        }
        else if (const char* label = iptcLabel (tag))
        {
            // Labels are padded to 14 characters so the colons line up; longer labels are kept
            // whole.
            std::string padded (label);
            padded.resize (std::max<size_t> (padded.size(), 14), ' ');
            out += padded + ":";
            out += " ";
            // strnlen stops at the record's size or at an embedded zero, whichever comes first, so
            // the value is never read past its record.
            out.append (data, strnlen (data, (size_t) size));
            out += "\n";
        }
        else if (traceLevel)
        {
            appendf (out, "Unrecognised IPTC tag: %d\n", tag);
        }

        // size was checked against end above, so pos stays inside the section.
        pos += size;
    }

    writeListing (out);
}

void formatFileDateTime (char* out)
{
    const JpegExifReadLock lock;
    // out must hold 20 bytes. strftime writes at most 19 characters plus the terminator and
    // returns 0 when the text would not fit, e.g. for a year beyond four digits. That case and a
    // failed localtime_r both fall back to the fixed zero date.
    const time_t t = (time_t) getJpegImageInfo().fileDateTime;
    struct tm local {};

    if (localtime_r (&t, &local) == nullptr || strftime (out, 20, "%Y:%m:%d %H:%M:%S", &local) == 0)
        strcpy (out, "0000:00:00 00:00:00");
}

int parseExifDateTime (struct tm* out, const char* text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // tm_wday and tm_sec are set before parsing, so the caller sees them set even when 0 is
    // returned; the other fields are written only on success.
    out->tm_wday = -1;
    out->tm_sec = 0;

    // %*c skips any one separator, so "2004:07:15 12:30:00" and "2004-07-15 12:30" both scan, but
    // the time parts must be joined by colons. Fewer than five fields, meaning no minutes, is not
    // a date.
    const int n = sscanf (text, "%d%*c%d%*c%d%*c%d:%d:%d", &year, &month, &day, &hour, &minute, &second);

    if (n < 5)
        return 0;

    // When the first number is at most 12, the third is above 2000 and the third character is a
    // dot, the text is read as month.day.year. For "07.15.2004 12:30" the scan gives 7, 15, 2004,
    // which this swaps to year 2004, month 7, day 15.
    if (year <= 12 && day > 2000 && text[0] != 0 && text[1] != 0 && text[2] == '.')
    {
        const int first = year;
        year = day;
        day = month;
        month = first;
    }

    // struct tm counts years from 1900 and months from 0; the values are not range-checked.
    out->tm_year = year - 1900;
    out->tm_mon = month - 1;
    out->tm_mday = day;
    out->tm_hour = hour;
    out->tm_min = minute;

    if (n >= 6)
        out->tm_sec = second;

    // A tm_isdst of -1 lets mktime decide daylight saving.
    out->tm_isdst = -1;
    return 1;
}
