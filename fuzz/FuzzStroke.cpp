/*
 * Fuzz entry that feeds every input to the stroke-file reader and ignores the result.
 */
#include "SxStrokeReaders.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    readStrokeFileBytes (data, size);
    return 0;
}
