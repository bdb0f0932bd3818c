// What a person checks in the README's screenshot of the home screen (./run --screenshot): the
// profile window of the default zone table with its axes and their labels, the five zones' bars
// at their setpoints and times in their colours with their labels and handles, the data table
// with its grid and curve names, the process header block and the home buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "profile/zone_table.h"
#include "tests/tools/files.h"

namespace {

struct Rgb {
    int R, G, B;
    bool operator==(const Rgb& o) const { return R == o.R && G == o.G && B == o.B; }
};

// COLORREF 0x00BBGGRR.
Rgb FromColorRef(u32 c) { return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)}; }

const Rgb kBlack = {0, 0, 0}, kWhite = {255, 255, 255}, kHandleGrey = {0xE0, 0xE0, 0xE0};

class Screenshot {
public:
    explicit Screenshot(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &width_, &height_, &n, 3);
        if (data) pixels_.assign(data, data + static_cast<size_t>(width_) * height_ * 3);
        stbi_image_free(data);
    }
    bool Loaded() const { return !pixels_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
        const unsigned char* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Pixels of one colour in the rectangle [left, right) x [top, bottom).
    int Count(Rgb c, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += At(x, y) == c;
        return n;
    }
    // Text pixels: dark ones.
    int Dark(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                Rgb p = At(x, y);
                n += p.R + p.G + p.B < 200;
            }
        return n;
    }
    // The longest run of black pixels down column x: its first and last row.
    int LongestDown(int x, int* first, int* last) const {
        int best = 0, run = 0;
        for (int y = 0; y < height_; ++y) {
            run = At(x, y) == kBlack ? run + 1 : 0;
            if (run > best) {
                best = run;
                *last = y;
                *first = y - run + 1;
            }
        }
        return best;
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
};

// The graph's corners as its two black axes show them.
struct Graph {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    double PixelsPerSecond = 0, PixelsPerDegree = 0;
    int X(double seconds) const { return Left + static_cast<int>(seconds * PixelsPerSecond); }
    int Y(double degrees) const { return Bottom - static_cast<int>(degrees * PixelsPerDegree); }
};

Graph FindGraph(const Screenshot& shot) {
    Graph g;
    int best = 0;
    // The temperature axis: the longest black column in the left quarter.
    for (int x = 0; x < shot.Width() / 4; ++x) {
        int first = 0, last = 0;
        const int run = shot.LongestDown(x, &first, &last);
        if (run > best) {
            best = run;
            g.Left = x;
            g.Top = first;
            g.Bottom = last;
        }
    }
    // The time axis runs right from the column's foot (the tick of 0 s goes on below it).
    const int last = g.Bottom;
    g.Right = g.Left;
    for (int y = g.Top; y <= last; ++y) {
        int right = g.Left;
        while (shot.At(right + 1, y) == kBlack) ++right;
        if (right > g.Right) {
            g.Right = right;
            g.Bottom = y;
        }
    }
    // The default zones end at 500 s: a 600 s axis; temperatures up to 400 C.
    g.PixelsPerSecond = (g.Right - g.Left) / 600.0;
    g.PixelsPerDegree = (g.Bottom - g.Top) / 400.0;
    return g;
}

class HomeScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shot_ = new Screenshot(WinePath(TORVIK_SCREENSHOT));
        if (shot_->Loaded()) graph_ = FindGraph(*shot_);
    }
    static void TearDownTestSuite() { delete shot_; }
    void SetUp() override {
        ASSERT_TRUE(shot_->Loaded()) << "no picture at " << TORVIK_SCREENSHOT;
        ASSERT_EQ(shot_->Width(), 1280);
        ASSERT_EQ(shot_->Height(), 1024);
        // Axes of a plausible size: most of the window's width, more than half its height.
        ASSERT_GT(graph_.Right - graph_.Left, 900) << graph_.Left << ".." << graph_.Right;
        ASSERT_GT(graph_.Bottom - graph_.Top, 450) << graph_.Top << ".." << graph_.Bottom;
    }
    static Screenshot* shot_;
    static Graph graph_;
};
Screenshot* HomeScreenshot::shot_ = nullptr;
Graph HomeScreenshot::graph_;

TEST_F(HomeScreenshot, AxesAreLabelledAtTheirSteps) {
    const Screenshot& s = *shot_;
    const Graph& g = graph_;
    // 0C to 400C left of the temperature axis, every 100 degrees, and nothing at the 50s between.
    for (int t = 0; t <= 400; t += 100) EXPECT_GE(s.Dark(g.Left - 50, g.Y(t) - 8, g.Left - 10, g.Y(t) + 8), 10) << t << "C";
    for (int t = 50; t < 400; t += 100) EXPECT_EQ(s.Dark(g.Left - 50, g.Y(t) - 4, g.Left - 10, g.Y(t) + 4), 0) << t << "C";
    // 0s to 600s under the time axis every 100 s; only ticks between them.
    for (int t = 0; t <= 600; t += 100)
        EXPECT_GE(s.Dark(g.X(t) - 16, g.Bottom + 4, g.X(t) + 16, g.Bottom + 22), 10) << t << "s";
    for (int t = 50; t < 600; t += 100)
        EXPECT_EQ(s.Dark(g.X(t) - 6, g.Bottom + 9, g.X(t) + 6, g.Bottom + 22), 0) << t << "s";
    // Major ticks left of the temperature axis at 0 and 50 degrees.
    EXPECT_EQ(s.At(g.Left - 3, g.Y(50)), kBlack);
}

TEST_F(HomeScreenshot, ZoneBarsStandAtTheirSetpointsAndTimesInTheirColours) {
    const Screenshot& s = *shot_;
    const Graph& g = graph_;
    ProfileZone zones[ProfileZoneCount];
    SetDefaultZoneTable(zones);
    for (u32 z = 0; z < 5; ++z) {
        for (bool head : {true, false}) {
            SCOPED_TRACE(std::string(head ? "head" : "preheat") + " bar of zone " + std::to_string(z));
            const Rgb colour = FromColorRef(head ? zones[z].ProgressColour : zones[z].BarColour);
            const double v = head ? zones[z].HeadSetpoint : zones[z].PreheatSetpoint;
            const int y = g.Y(v), start = g.X(zones[z].StartMs / 1000.0), end = g.X(zones[z].EndMs / 1000.0);
            // The 5-pixel body at the setpoint over the zone's first half, and not above it.
            EXPECT_GE(s.Count(colour, start + 4, y - 3, (start + end) / 2, y + 4), 4 * (end - start) / 2 - 8 * 4);
            EXPECT_EQ(s.Count(colour, start + 4, y - 30, (start + end) / 2, y - 24), 0);
            // Nor past the zone's end.
            EXPECT_EQ(s.Count(colour, end + 2, y - 3, end + 40, y + 4), 0);
            // At the right end, above the body: the label strip in the bar's colour with its
            // text, then the grey duration handle.
            const int band = y - 22;
            EXPECT_GE(s.Count(colour, end - 45, band, end - 15, y - 3), 40);
            EXPECT_GE(s.Dark(end - 45, band, end - 15, y - 3), 4);
            EXPECT_GE(s.Count(kHandleGrey, end - 18, band, end, y - 3), 40);
        }
    }
}

TEST_F(HomeScreenshot, DataTableAndHeaderBlockSitBelowTheGraph) {
    const Screenshot& s = *shot_;
    const Graph& g = graph_;
    const int below = g.Bottom + 25;
    // The data table in the right half: the curve names and values in their colours.
    const Rgb curves[] = {{0, 0, 255}, {255, 0, 0}, {0, 80, 0}, {0, 160, 160}, {180, 0, 180}};
    for (const Rgb& c : curves)
        EXPECT_GE(s.Count(c, s.Width() / 2 - 150, below, s.Width(), s.Height()), 10) << c.R << "," << c.G << "," << c.B;
    // Its grid: the label column's edge and ten column lines, black from header to bottom.
    int columns = 0;
    const int lineTop = s.Height() - 100;
    for (int x = s.Width() / 2 - 150; x < s.Width(); ++x) {
        int first = 0, last = 0;
        if (s.At(x, lineTop) == kBlack && s.LongestDown(x, &first, &last) >= 60 && first > g.Bottom && last > lineTop) ++columns;
    }
    EXPECT_GE(columns, 11);
    // The process header block at the left: its eight labels.
    EXPECT_GE(s.Dark(0, below, s.Width() / 2 - 200, s.Height()), 300);
    EXPECT_EQ(s.Count(curves[0], 0, below, s.Width() / 2 - 200, s.Height()), 0);
    // The home buttons above the profile window: Process Run, Process Setup, System Setup.
    EXPECT_GE(s.Dark(5, 40, 150, g.Top - 30), 60);
}

}  // namespace
