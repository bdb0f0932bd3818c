// The program's JPEG library: one properties record, set up with ijlInit, filled by the caller,
// written with ijlWrite and released with ijlFree. Baseline JPEG (JFIF) files only, which is
// all the program writes. Platform-free.
#pragma once

#include <cstdint>

typedef int IJLERR;
enum : IJLERR {
    IJL_OK = 0,
    IJL_INVALID_JPEG_PROPERTIES = -1,   // not set up with ijlInit, or already freed
    IJL_UNSUPPORTED = -2,               // a colour, channel count or subsampling not offered
    IJL_BAD_IMAGE_SIZE = -3,            // no pixels, or JPG and DIB sizes that do not agree
    IJL_ENCODE_ERROR = -4,
    IJL_FILE_ERROR = -5,                // the file could not be created or written
};

enum IJLIOTYPE { IJL_JFILE_WRITEWHOLEIMAGE = 1 };
enum IJL_COLOR { IJL_RGB = 1, IJL_BGR = 2, IJL_YCBCR = 3 };
// IJL_411: both chroma components halved across and down (one chroma sample per 2 x 2 block).
enum IJL_JPGSUBSAMPLING { IJL_NONE = 0, IJL_411 = 1 };

// DIBHeight: positive when the rows in memory run from the top of the picture down, negative
// when they run from the bottom up. Each row is DIBWidth x DIBChannels bytes, then DIBPadBytes.
struct JPEG_CORE_PROPERTIES {
    int DIBWidth;
    int DIBHeight;
    const uint8_t* DIBBytes;
    int DIBPadBytes;
    int DIBChannels;
    IJL_COLOR DIBColor;

    const char* JPGFile;
    int JPGWidth;
    int JPGHeight;
    int JPGChannels;
    IJL_COLOR JPGColor;
    IJL_JPGSUBSAMPLING JPGSubsampling;
    int jquality;   // 1 to 100

    uint32_t Ready;   // set by ijlInit, cleared by ijlFree
};

IJLERR ijlInit(JPEG_CORE_PROPERTIES* properties);
IJLERR ijlWrite(JPEG_CORE_PROPERTIES* properties, IJLIOTYPE what);
IJLERR ijlFree(JPEG_CORE_PROPERTIES* properties);
