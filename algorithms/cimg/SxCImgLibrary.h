#pragma once

// The template image library, set up once for this folder's sources only: no display
// (no X11), no messages or dialogs, no external programs. Included by the .cpp files of
// this folder and nowhere else, so its size and macros stay here.
#ifndef cimg_display
 #define cimg_display 0
#endif
#ifndef cimg_verbosity
 #define cimg_verbosity 0
#endif

#include <CImg.h>

#include "SxCImgBridge.h"

using cimg_library::CImg;
