#pragma once

#include "SxExifReader.h"

#include <ctime>

//==============================================================================
/**
    Text reports of what the JPEG header reader found, and the IPTC record printer.
    Everything goes to the reader's sink as listings (warnings as its messages), under
    the reader's lock, so a tool chooses where the lines end up.
*/

/** The full report of the record, one "Label : value" line per known field; with
    withFileInfo first the file's name, size and date. */
void printImageInfo (int withFileInfo);

/** The one-line report: quoted name, size, exposure, aperture, 35 mm focal length,
    flash and black-and-white marks. */
void printConciseImageInfo();

/** Prints the IPTC records of an APP13 section (from its length bytes on). Every read
    stays inside the length given; a block or record reaching past it is a warning. */
void printIptcSection (const uint8_t* section, unsigned length);

/** The record's file time as "%Y:%m:%d %H:%M:%S" in local time (out: 20 bytes). */
void formatFileDateTime (char* out);

/** Parses an Exif date ("2004:07:15 12:30:00", seconds optional, or month.day.year):
    1 with the fields in out (tm_isdst -1, tm_wday -1), 0 when the text is no date. */
int parseExifDateTime (struct tm* out, const char* text);
