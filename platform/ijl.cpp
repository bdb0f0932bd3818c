// The JPEG library over stb's baseline encoder: the record is checked, the rows are brought
// into the top-down RGB order the encoder takes, and the file is written whole or not at all.
#include "platform/ijl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

const uint32_t kReady = 0x4A504547;   // "JPEG"
// Beyond this the row arithmetic could overflow; no window of a station PC comes near it.
const long long kMaxPixels = 1LL << 26;

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

IJLERR CheckRecord(const JPEG_CORE_PROPERTIES& p) {
    if (p.DIBChannels != 3 || p.JPGChannels != 3) return IJL_UNSUPPORTED;
    if (p.DIBColor != IJL_BGR && p.DIBColor != IJL_RGB) return IJL_UNSUPPORTED;
    if (p.JPGColor != IJL_YCBCR) return IJL_UNSUPPORTED;
    // The encoder halves the chroma at every quality up to 90 and at none above.
    if (p.JPGSubsampling != IJL_411 || p.jquality < 1 || p.jquality > 90) return IJL_UNSUPPORTED;
    if (p.DIBWidth <= 0 || p.DIBHeight == 0 || p.DIBPadBytes < 0 || p.DIBPadBytes > 3) return IJL_BAD_IMAGE_SIZE;
    long long rows = p.DIBHeight < 0 ? -static_cast<long long>(p.DIBHeight) : p.DIBHeight;
    if (p.JPGWidth != p.DIBWidth || p.JPGHeight != rows) return IJL_BAD_IMAGE_SIZE;
    if (static_cast<long long>(p.DIBWidth) * rows > kMaxPixels) return IJL_BAD_IMAGE_SIZE;
    if (!p.DIBBytes || !p.JPGFile || !p.JPGFile[0]) return IJL_INVALID_JPEG_PROPERTIES;
    return IJL_OK;
}

}  // namespace

IJLERR ijlInit(JPEG_CORE_PROPERTIES* p) {
    if (!p) return IJL_INVALID_JPEG_PROPERTIES;
    memset(p, 0, sizeof *p);
    p->DIBChannels = 3;
    p->DIBColor = IJL_BGR;
    p->JPGChannels = 3;
    p->JPGColor = IJL_YCBCR;
    p->JPGSubsampling = IJL_411;
    p->jquality = 75;
    p->Ready = kReady;
    return IJL_OK;
}

IJLERR ijlFree(JPEG_CORE_PROPERTIES* p) {
    if (!p || p->Ready != kReady) return IJL_INVALID_JPEG_PROPERTIES;
    p->Ready = 0;
    return IJL_OK;
}

IJLERR ijlWrite(JPEG_CORE_PROPERTIES* p, IJLIOTYPE what) {
    if (!p || p->Ready != kReady) return IJL_INVALID_JPEG_PROPERTIES;
    if (what != IJL_JFILE_WRITEWHOLEIMAGE) return IJL_UNSUPPORTED;
    IJLERR check = CheckRecord(*p);
    if (check != IJL_OK) return check;

    const int width = p->DIBWidth;
    const int height = p->DIBHeight < 0 ? -p->DIBHeight : p->DIBHeight;
    const size_t stride = static_cast<size_t>(width) * 3 + p->DIBPadBytes;
    const bool bottomUp = p->DIBHeight < 0;
    const bool bgr = p->DIBColor == IJL_BGR;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = p->DIBBytes + stride * (bottomUp ? height - 1 - y : y);
        uint8_t* to = rgb.data() + static_cast<size_t>(y) * width * 3;
        if (!bgr) {
            memcpy(to, from, static_cast<size_t>(width) * 3);
            continue;
        }
        for (int x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }

    std::vector<uint8_t> jpeg;
    jpeg.reserve(rgb.size() / 8);
    if (!stbi_write_jpg_to_func(AppendBytes, &jpeg, width, height, 3, rgb.data(), p->jquality) || jpeg.empty())
        return IJL_ENCODE_ERROR;

    // The whole file or none: a short write leaves no half picture behind.
    FILE* file = fopen(p->JPGFile, "wb");
    if (!file) return IJL_FILE_ERROR;
    bool written = fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
    if (fclose(file) != 0) written = false;
    if (!written) {
        remove(p->JPGFile);
        return IJL_FILE_ERROR;
    }
    return IJL_OK;
}
