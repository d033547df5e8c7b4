#include "SxReaderFamilies.h"

// One reader family per target, chosen when the target is built.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    sxreaders::runFamily (SX_FUZZ_FAMILY, data, size);
    return 0;
}
