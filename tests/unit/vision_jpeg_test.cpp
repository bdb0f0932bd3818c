// The JPEG library: orientation from the height's sign, row padding, the file's markers, the
// records it refuses, and the stand-in camera's picture that the Windows tests compare with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ijl.h"
#include "platform/synthetic_picture.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// Writes small pictures through the JPEG library and decodes them with stb_image, an independent
// reader, so an encoding mistake cannot cancel itself out. TestImage lays out known pixels in a
// chosen row order and padding, WriteImage fills in the property record and encodes, and Decode
// brings the file back for comparison. Further tests read the file's markers directly and check
// that unusable records give their error code and no file. The last test needs no JPEG: it draws
// the synthetic camera picture and reads its counter and pixels back. Temporary names contain the
// process id, so parallel runs do not collide.
std::string TempPath(const char* name) {
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/vision_jpeg_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened gives an empty vector, so callers check the size before indexing.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

bool Exists(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f) fclose(f);
    return f != nullptr;
}

struct Decoded {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
    // Pixels are packed RGB with row 0 at the top and no padding. The coordinates are not checked,
    // so callers first assert the decoded width and height.
    PictureColour At(int x, int y) const {
        const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Decoded Decode(const std::string& path) {
    Decoded d;
    int channels = 0;
    // The final 3 asks for RGB whatever the file holds. The pixels belong to stb_image, so they
    // are copied and then released with its own function. On failure Rgb stays empty.
    uint8_t* pixels = stbi_load(path.c_str(), &d.Width, &d.Height, &channels, 3);
    if (!pixels) return d;
    d.Rgb.assign(pixels, pixels + static_cast<size_t>(d.Width) * d.Height * 3);
    stbi_image_free(pixels);
    return d;
}

// JPEG is lossy, so each channel may be off by the tolerance. The channels widen to int before
// subtracting, so the difference can go negative before abs.
bool Near(PictureColour a, PictureColour b, int tolerance = 24) {
    return abs(a.R - b.R) <= tolerance && abs(a.G - b.G) <= tolerance && abs(a.B - b.B) <= tolerance;
}

std::string Show(PictureColour c) {
    return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// A picture whose top half is white with a red square at its top left, bottom half black,
// laid out as BGR rows of the given order and padding.
struct TestImage {
    int Width, Height, Pad;
    bool BottomUp;
    std::vector<uint8_t> Bytes;
    // Coordinates count from the top left whatever the storage order. The red square is in one
    // corner only, so a picture flipped either way no longer matches.
    PictureColour Expected(int x, int y) const {
        if (x < Width / 4 && y < Height / 4) return {255, 0, 0};
        return y < Height / 2 ? PictureColour{255, 255, 255} : PictureColour{0, 0, 0};
    }
    // The body calls Expected, which reads Width and Height, so both must be set first; the
    // initialiser list does that.
    TestImage(int w, int h, int pad, bool bottomUp) : Width(w), Height(h), Pad(pad), BottomUp(bottomUp) {
        const size_t stride = static_cast<size_t>(w) * 3 + pad;
        Bytes.assign(stride * h, 0xEE);   // padding bytes that must never show
        for (int y = 0; y < h; ++y) {
            // Picture row y is stored at h - 1 - y when the rows run bottom-up: with h = 48 the
            // top row is the last one in memory.
            uint8_t* row = &Bytes[stride * (bottomUp ? h - 1 - y : y)];
            for (int x = 0; x < w; ++x) {
                PictureColour c = Expected(x, y);
                row[3 * x] = c.B;
                row[3 * x + 1] = c.G;
                row[3 * x + 2] = c.R;
            }
        }
    }
};

IJLERR WriteImage(const TestImage& image, const std::string& path, int quality = 75) {
    JPEG_CORE_PROPERTIES p;
    if (ijlInit(&p) != IJL_OK) return IJL_INVALID_JPEG_PROPERTIES;
    p.DIBWidth = image.Width;
    // A negative height declares bottom-up rows. JPGHeight below stays positive, because the file
    // itself has only one row order.
    p.DIBHeight = image.BottomUp ? -image.Height : image.Height;
    // The record keeps bare pointers to the pixels and the path, so both must live until ijlWrite
    // returns. Here they belong to the caller.
    p.DIBBytes = image.Bytes.data();
    p.DIBPadBytes = image.Pad;
    p.DIBChannels = 3;
    p.DIBColor = IJL_BGR;
    p.JPGFile = path.c_str();
    p.JPGWidth = image.Width;
    p.JPGHeight = image.Height;
    p.JPGChannels = 3;
    p.JPGColor = IJL_YCBCR;
    p.JPGSubsampling = IJL_411;
    p.jquality = quality;
    IJLERR r = ijlWrite(&p, IJL_JFILE_WRITEWHOLEIMAGE);
    EXPECT_EQ(ijlFree(&p), IJL_OK);
    return r;
}

TEST(Jpeg, TheHeightsSignSaysWhichWayTheRowsRunAndPaddingNeverShows) {
    struct Case {
        int width, height, pad;
        bool bottomUp;
    };
    // 101 pixels: a 303-byte row padded with 1 byte to 304, as a window snapshot is.
    const Case cases[] = {{64, 48, 0, false}, {64, 48, 0, true}, {101, 40, 1, true}, {102, 30, 2, false},
                          {103, 17, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + (c.bottomUp ? " bottom-up" : " top-down"));
        TestImage image(c.width, c.height, c.pad, c.bottomUp);
        std::string path = TempPath("orientation.jpg");
        ASSERT_EQ(WriteImage(image, path), IJL_OK);
        Decoded d = Decode(path);
        ASSERT_EQ(d.Width, c.width);
        ASSERT_EQ(d.Height, c.height);
        // Away from the edges between regions, where the 8 x 8 blocks blur.
        const int probes[][2] = {{c.width / 8, c.height / 8},         {c.width * 3 / 4, c.height / 8},
                                 {c.width * 3 / 4, c.height * 3 / 8}, {c.width / 8, c.height * 7 / 8},
                                 {c.width - 2, c.height - 2},         {c.width - 2, 1}};
        // The last two probes lie one pixel in from the right edge, where a wrong stride or
        // padding read as pixels would show first.
        for (auto& xy : probes)
            EXPECT_TRUE(Near(d.At(xy[0], xy[1]), image.Expected(xy[0], xy[1])))
                << "at " << xy[0] << "," << xy[1] << ": " << Show(d.At(xy[0], xy[1]));
        remove(path.c_str());
    }
}

// SOF0 (baseline), three components, luminance sampled 2 x 2 and both chroma 1 x 1.
TEST(Jpeg, TheFileIsABaselineJfifWithBothChromaComponentsHalvedAcrossAndDown) {
    // Width and height differ, so exchanging them in the frame header would be noticed.
    TestImage image(40, 24, 0, true);
    std::string path = TempPath("markers.jpg");
    ASSERT_EQ(WriteImage(image, path), IJL_OK);
    std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_GT(b.size(), 20u);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xD8);
    // The identifier follows the two-byte start marker, the two-byte APP0 marker and its two-byte
    // length, hence offset 6.
    EXPECT_EQ(std::string(b.begin() + 6, b.begin() + 10), "JFIF");
    size_t sof = 0;
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u) << "no baseline frame header";
    // From the marker, the header holds its length at 2, the sample depth at 4, the height at 5,
    // the width at 7 and the component count at 9. Three bytes per component follow, the second
    // being the sampling factors, hence offsets 11, 14 and 17. The value 0x22 means 2 across and 2
    // down.
    EXPECT_EQ(b[sof + 4], 8);                    // 8-bit samples
    EXPECT_EQ((b[sof + 5] << 8) | b[sof + 6], 24);
    EXPECT_EQ((b[sof + 7] << 8) | b[sof + 8], 40);
    ASSERT_EQ(b[sof + 9], 3);
    EXPECT_EQ(b[sof + 11], 0x22);
    EXPECT_EQ(b[sof + 14], 0x11);
    EXPECT_EQ(b[sof + 17], 0x11);
    EXPECT_EQ(b[b.size() - 2], 0xFF);
    EXPECT_EQ(b[b.size() - 1], 0xD9);
    remove(path.c_str());
}

TEST(Jpeg, RecordsItCannotEncodeAreRefusedAndLeaveNoFile) {
    TestImage image(16, 16, 0, true);
    std::string path = TempPath("refused.jpg");
    // Removes a leftover from an earlier run, which would make the checks for a missing file fail
    // wrongly.
    remove(path.c_str());
    struct Case {
        const char* what;
        void (*change)(JPEG_CORE_PROPERTIES&);
        IJLERR expected;
    };
    const Case cases[] = {
        {"zero width", [](JPEG_CORE_PROPERTIES& p) { p.DIBWidth = p.JPGWidth = 0; }, IJL_BAD_IMAGE_SIZE},
        {"zero height", [](JPEG_CORE_PROPERTIES& p) { p.DIBHeight = p.JPGHeight = 0; }, IJL_BAD_IMAGE_SIZE},
        {"heights that differ", [](JPEG_CORE_PROPERTIES& p) { p.JPGHeight = 15; }, IJL_BAD_IMAGE_SIZE},
        {"four channels", [](JPEG_CORE_PROPERTIES& p) { p.DIBChannels = 4; }, IJL_UNSUPPORTED},
        {"no pixels", [](JPEG_CORE_PROPERTIES& p) { p.DIBBytes = nullptr; }, IJL_INVALID_JPEG_PROPERTIES},
        {"no file name", [](JPEG_CORE_PROPERTIES& p) { p.JPGFile = ""; }, IJL_INVALID_JPEG_PROPERTIES},
        {"no folder", [](JPEG_CORE_PROPERTIES& p) { p.JPGFile = "/nonexistent-folder/x.jpg"; }, IJL_FILE_ERROR},
        {"not set up", [](JPEG_CORE_PROPERTIES& p) { p.Ready = 0; }, IJL_INVALID_JPEG_PROPERTIES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JPEG_CORE_PROPERTIES p;
        ASSERT_EQ(ijlInit(&p), IJL_OK);
        p.DIBWidth = p.JPGWidth = 16;
        // The sizes agree although the signs differ, since only the magnitudes have to match. The
        // case with a JPGHeight of 15 breaks exactly that.
        p.DIBHeight = -16;
        p.JPGHeight = 16;
        p.DIBBytes = image.Bytes.data();
        p.JPGFile = path.c_str();
        // The record is valid up to here, so the one change decides the error code. It has to come
        // last or the settings above would overwrite it.
        c.change(p);
        EXPECT_EQ(ijlWrite(&p, IJL_JFILE_WRITEWHOLEIMAGE), c.expected);
        EXPECT_FALSE(Exists(path));
    }
    // After ijlFree a record counts as not set up: writing with it and freeing it again both give
    // the same error.
    JPEG_CORE_PROPERTIES freed;
    ASSERT_EQ(ijlInit(&freed), IJL_OK);
    EXPECT_EQ(ijlFree(&freed), IJL_OK);
    EXPECT_EQ(ijlWrite(&freed, IJL_JFILE_WRITEWHOLEIMAGE), IJL_INVALID_JPEG_PROPERTIES);
    EXPECT_EQ(ijlFree(&freed), IJL_INVALID_JPEG_PROPERTIES);
}

TEST(StandInPicture, RowsAreStoredBottomUpAndTheCounterReadsBack) {
    std::vector<uint8_t> frame(static_cast<size_t>(PictureStride) * PictureHeight);
    // The counters cover all bits clear, one bit, a mixed pattern and all sixteen bits set.
    for (uint32_t n : {0u, 1u, 0xA5C3u, 65535u}) {
        DrawPicture(n, frame.data());
        auto read = [&](int x, int y) {
            // Turns top-down coordinates into the bottom-up buffer: y = 0 reads the last stored
            // row. Bytes are in BGR order, so the indices run 2, 1, 0.
            const uint8_t* p = &frame[static_cast<size_t>(PictureHeight - 1 - y) * PictureStride + 3 * x];
            return PictureColour{p[2], p[1], p[0]};
        };
        EXPECT_EQ(ReadPictureCounter(read), n);
        // Steps of 7 and 5 sample the picture instead of visiting every pixel.
        for (int y = 0; y < PictureHeight; y += 7)
            for (int x = 0; x < PictureWidth; x += 5) {
                PictureColour a = read(x, y), b = PicturePixel(n, x, y);
                ASSERT_TRUE(a.R == b.R && a.G == b.G && a.B == b.B) << x << "," << y << " frame " << n;
            }
    }
    // The marker sits in the top-left quadrant only, so any flip moves it.
    EXPECT_TRUE(Near(PicturePixel(0, MarkerLeft + 1, MarkerTop + 1), PictureMarker, 0));
    // The mirror image of x is PictureWidth - 1 - x, so MarkerLeft + 1 maps to PictureWidth -
    // MarkerLeft - 2. That spot must show the plain quadrant colour, and tolerance 0 is fair
    // because nothing has been compressed.
    EXPECT_TRUE(Near(PicturePixel(0, PictureWidth - MarkerLeft - 2, MarkerTop + 1), PictureQuadrant[1], 0));
    EXPECT_TRUE(Near(PicturePixel(0, MarkerLeft + 1, PictureHeight - MarkerTop - 2), PictureQuadrant[2], 0));
    // The bar moves.
    EXPECT_NE(PicturePixel(0, 2, BarTop + 2).R, PicturePixel(3, 2, BarTop + 2).R);
}

}  // namespace
