// Pictures as the vision tests read them: JPEG files decoded by the machine's djpeg, packed
// DIBs from snapshots and the clipboard, and the stand-in camera's call log.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/synthetic_picture.h"

struct RgbImage {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Rgb;   // top row first
    PictureColour At(int x, int y) const;
    bool Empty() const { return Width == 0 || Height == 0; }
};

// Runs a program of the Linux host (Wine starts it as it would a Windows one) and waits for it;
// its exit code, or -1 when it did not start or end within timeoutMs.
int RunHostProgram(const std::string& commandLine, DWORD timeoutMs = 20000);
// A new empty folder on the host's /tmp (drive Z:), where host programs find files by the same
// path; it ends without a separator.
std::string HostScratchFolder(const char* name);
// Decodes a JPEG file with djpeg; an empty image (and a test failure) when it cannot.
RgbImage DecodeJpeg(const std::string& windowsPath);
// A packed 24-bit DIB (header, then rows) in either row order, as the picture it shows.
RgbImage ImageOfDib(const void* dib, size_t size);
// The clipboard's CF_DIB, as the picture it shows; empty when there is none.
RgbImage ClipboardImage();

bool Near(PictureColour a, PictureColour b, int tolerance = 40);
std::string Show(PictureColour c);

// The stand-in picture as it must appear when drawn into rect (its size) of image: the
// marker's centre and the four quadrants' inner points, each checked; the failures as text.
std::string CompareWithPicture(const RgbImage& image, RECT rect);

// A file dialog of this process once it has its caption and its name field (a dialog still
// being set up must not be pressed); nothing after timeoutMs.
HWND WaitForReadyFileDialog(DWORD timeoutMs);

// The stand-in's call log (TORVIK_TVWND_LOG): the path this process uses, its lines, and
// emptying it.
std::string TvLogPath();
std::vector<std::string> TvLogLines();
void ClearTvLog();
