#pragma once

// The band splitter lives with the image types, which resample in bands too.
#include "core/util/SxRowBands.h"
