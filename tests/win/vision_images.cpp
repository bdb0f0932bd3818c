// Reading pictures back for the vision tests.
#include "tests/win/vision_images.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace {

// Turns JPEG files and DIBs into RGB images with the top row first, then checks them against the
// known colours of the synthetic picture. DecodeJpeg runs the host's djpeg and reads its output
// back through ReadBytes, while ClipboardImage goes through ImageOfDib; CompareWithPicture samples
// either result with At. ReadBytes gives an empty string for a missing file as well as an empty
// one, which the wait for djpeg and the log reader both take as nothing there yet.
std::string ReadBytes(const std::string& path) {
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        fclose(f);
    }
    return bytes;
}

}  // namespace

PictureColour RgbImage::At(int x, int y) const {
    // No bounds check here, so callers keep x and y inside the image. In an image 800 wide, pixel
    // (2, 1) starts at byte (800 + 2) * 3 = 2406.
    const unsigned char* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
    return {p[0], p[1], p[2]};
}

int RunHostProgram(const std::string& commandLine, DWORD timeoutMs) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable command line, hence the copy.
    std::string line = commandLine;
    std::string program = "Z:" + line.substr(0, line.find(' '));
    for (char& c : program)
        if (c == '/') c = '\\';
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    // Stays -1 when the wait times out.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

namespace {

// Z:\a\b or C:\x as the host sees it: the Unix path behind a Wine drive.
std::string HostPath(const std::string& windowsPath) {
    char full[MAX_PATH];
    // A relative path becomes absolute first, so a drive letter is there to test below.
    if (!GetFullPathNameA(windowsPath.c_str(), sizeof full, full, nullptr)) return "";
    std::string p = full;
    std::string unix;
    if (p.size() > 2 && (p[0] == 'Z' || p[0] == 'z') && p[1] == ':') {
        // Z: is the host's root, so "Z:\tmp\a" becomes "/tmp/a" once the slashes are turned.
        unix = p.substr(2);
    } else {
        // Other drives live under the prefix's dosdevices.
        char prefix[MAX_PATH];
        // Zero means the variable is unset; a value of at least the buffer size means it did not
        // fit. Both give no path.
        DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
        if (n == 0 || n >= sizeof prefix) return "";
        // With the prefix /p, "C:\x" becomes "/p/dosdevices/c:/x". The letter is lowered because
        // the host's file names are case-sensitive.
        unix = std::string(prefix) + "/dosdevices/" + static_cast<char>(tolower(p[0])) + ":" + p.substr(2);
    }
    for (char& c : unix)
        if (c == '\\') c = '/';
    return unix;
}

}  // namespace

std::string HostScratchFolder(const char* name) {
    std::string folder = std::string("Z:\\tmp\\") + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

RgbImage DecodeJpeg(const std::string& windowsPath) {
    RgbImage image;
    std::string ppm = windowsPath + ".ppm";
    std::string from = HostPath(windowsPath), to = HostPath(ppm);
    if (from.empty() || to.empty()) {
        ADD_FAILURE() << "no host path for " << windowsPath;
        return image;
    }
    // A picture left from an earlier run would pass the completeness check at once.
    DeleteFileA(ppm.c_str());
    // Wine does not always hand back a host program's exit code: the picture is there when its
    // whole size is.
    int code = RunHostProgram("/usr/bin/djpeg -pnm -outfile " + to + " " + from);
    std::string bytes;
    int w = 0, h = 0, max = 0, consumed = 0;
    // Rereads the file on each call, as djpeg may still be writing. For "P6\n800 600\n255\n",
    // consumed is 14; one whitespace byte and 1,440,000 pixel bytes must follow, 1,440,015 in all.
    // A grey picture starts with P5 and never matches.
    auto complete = [&] {
        bytes = ReadBytes(ppm);
        return sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &max, &consumed) == 3 && max == 255 &&
               bytes.size() >= static_cast<size_t>(consumed) + 1 + static_cast<size_t>(w) * h * 3;
    };
    // The unsigned difference of tick counts stays right when the counter wraps.
    DWORD start = GetTickCount();
    bool done;
    while (!(done = complete()) && GetTickCount() - start < 10000) Sleep(20);
    DeleteFileA(ppm.c_str());
    if (!done) {
        ADD_FAILURE() << "djpeg (" << code << ") wrote no 8-bit colour picture of " << from;
        return image;
    }
    image.Width = w;
    image.Height = h;
    image.Rgb.assign(bytes.begin() + consumed + 1, bytes.begin() + consumed + 1 + static_cast<size_t>(w) * h * 3);
    return image;
}

RgbImage ImageOfDib(const void* dib, size_t size) {
    RgbImage image;
    // The header's fields may be read only once the block is known to hold them.
    if (size < sizeof(BITMAPINFOHEADER)) return image;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    // Uncompressed 24-bit rows need no colour table, so the pixels follow the header directly.
    if (h->biSize != sizeof *h || h->biBitCount != 24 || h->biCompression != BI_RGB || h->biWidth <= 0) return image;
    const int width = h->biWidth;
    const int height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    // Rows are padded to four bytes: a width of 101 gives 303, rounded up to 304.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    if (size < sizeof *h + stride * height) return image;
    const auto* rows = static_cast<const unsigned char*>(dib) + sizeof *h;
    image.Width = width;
    image.Height = height;
    image.Rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // A positive height is a bottom-up DIB.
        const unsigned char* row = rows + stride * (h->biHeight > 0 ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            unsigned char* to = &image.Rgb[(static_cast<size_t>(y) * width + x) * 3];
            // A DIB stores blue, green, red; the image holds red first.
            to[0] = row[3 * x + 2];
            to[1] = row[3 * x + 1];
            to[2] = row[3 * x];
        }
    }
    return image;
}

RgbImage ClipboardImage() {
    RgbImage image;
    if (!OpenClipboard(nullptr)) return image;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        if (const void* p = GlobalLock(data)) {
            // The pixels are copied out, so the image outlives the unlock and the closing. The
            // handle stays the clipboard's and is not freed.
            image = ImageOfDib(p, GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return image;
}

bool Near(PictureColour a, PictureColour b, int tolerance) {
    return abs(a.R - b.R) <= tolerance && abs(a.G - b.G) <= tolerance && abs(a.B - b.B) <= tolerance;
}

std::string Show(PictureColour c) {
    return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

std::string CompareWithPicture(const RgbImage& image, RECT rect) {
    if (image.Empty()) return "no picture";
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Points in picture coordinates, away from edges, the counter and the moving bar.
    struct Probe {
        int X, Y;
        PictureColour Colour;
        const char* What;
    };
    const Probe probes[] = {
        {MarkerLeft + MarkerSize / 2, MarkerTop + MarkerSize / 2, PictureMarker, "marker"},
        {PictureWidth / 4, PictureHeight / 3, PictureQuadrant[0], "top left"},
        {3 * PictureWidth / 4, PictureHeight / 4, PictureQuadrant[1], "top right"},
        {PictureWidth / 4, 3 * PictureHeight / 5, PictureQuadrant[2], "bottom left"},
        {3 * PictureWidth / 4, 3 * PictureHeight / 5, PictureQuadrant[3], "bottom right"},
    };
    std::string failures;
    for (const Probe& p : probes) {
        // Multiplying before dividing keeps the precision. In a rect starting at 200 and 800 wide,
        // a point a quarter across the picture lands at about 400.
        int x = rect.left + p.X * w / PictureWidth, y = rect.top + p.Y * h / PictureHeight;
        // At would read outside the pixels if rect reaches beyond the image.
        if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) {
            failures += std::string(p.What) + " outside the image; ";
            continue;
        }
        PictureColour c = image.At(x, y);
        if (!Near(c, p.Colour))
            failures += std::string(p.What) + " at " + std::to_string(x) + "," + std::to_string(y) + " is " + Show(c) +
                        ", not " + Show(p.Colour) + "; ";
    }
    // Empty means that every probe matched.
    return failures;
}

std::string TvLogPath() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // GetTempPathA ends its result with a backslash, so none is added.
    return std::string(temp) + "tvwnd-" + std::to_string(GetCurrentProcessId()) + ".log";
}

std::vector<std::string> TvLogLines() {
    std::vector<std::string> lines;
    std::string text = ReadBytes(TvLogPath());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A last line without a line end is still kept; one that has it adds no empty line after
        // it.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void ClearTvLog() { DeleteFileA(TvLogPath().c_str()); }

