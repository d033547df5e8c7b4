#include "SxFileReaders.h"

// One family of the application's own file formats per target, chosen when the target
// is built.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    sxfilereaders::runFamily (SX_FUZZ_FAMILY, data, size);
    return 0;
}
