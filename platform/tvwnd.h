// The TV-window library of the capture card, as the program calls it: five entry points that
// the library exports by ordinal only, and the records passed to them. The library is a 32-bit
// one and its records are rows of 32-bit words, a pointer taking one word: the program that
// loads it is a 32-bit program too.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

typedef uint32_t TvWord;
static_assert(sizeof(void*) == sizeof(TvWord), "the card's library is 32-bit: build for 32-bit Windows");

inline TvWord TvPointerWord(const void* p) { return static_cast<TvWord>(reinterpret_cast<uintptr_t>(p)); }
template <typename T> T* TvWordPointer(TvWord w) { return reinterpret_cast<T*>(static_cast<uintptr_t>(w)); }

// Codes of the query (ordinal 4) and set (ordinal 3) calls.
enum : uint32_t {
    TvSelectInput = 1,        // set: argument points to the input index
    TvInputCount = 3,         // query: argument a TvInputCountQuery; result the count
    TvInputKind = 23,         // query: argument points to the input index; result the kind
    TvInputStandard = 32,     // set: argument points to a 32-bit 0 (after choosing a kind 3 input)
    TvPictureWindow = 1000,   // query: argument points to an HWND that receives the picture window
    TvGrabFrame = 2003,       // set: argument a TvFrameRecord; result 0 when a frame was taken
    TvReleaseFrame = 2005,    // set: the same record, once the frame has been used
    TvSavePicture = 3002,     // query: argument a TvSaveRecord
    TvCopyPicture = 3003,     // set: argument a TvCopyRecord
};

// Input kinds that the program chooses among.
enum : uint32_t { TvKindSvideo = 2, TvKindComposite = 3 };

struct TvInputCountQuery {
    TvWord First;   // -1
    TvWord Second;  // 0
};
static_assert(sizeof(TvInputCountQuery) == 8);

// Filled by TvGrabFrame: word 13 (byte 52) points to a BITMAPINFOHEADER followed by the pixel
// rows, valid until TvReleaseFrame.
struct TvFrameRecord {
    TvWord Words[14];
};
enum : size_t { TvFrameWord = 13 };
static_assert(sizeof(TvFrameRecord) == 56);
static_assert(offsetof(TvFrameRecord, Words[TvFrameWord]) == 52);
inline const BITMAPINFOHEADER* TvFrameHeader(const TvFrameRecord& r) {
    return TvWordPointer<const BITMAPINFOHEADER>(r.Words[TvFrameWord]);
}

// Asks for a file name (FileName proposes ".jpg") and saves the picture.
struct TvSaveRecord {
    TvWord FileName;      // char* to a buffer of FileNameSize bytes
    TvWord FileNameSize;  // 255
    TvWord Title;         // const char* dialog title
    TvWord TitleSize;     // 255
    TvWord Words[6];      // 12, 0, 32, 0, 2, 0
};
static_assert(sizeof(TvSaveRecord) == 40);
static_assert(offsetof(TvSaveRecord, Title) == 8 && offsetof(TvSaveRecord, Words) == 16);

// An area of the picture window's client, copied to the clipboard.
struct TvCopyRecord {
    TvWord Left, Top, Width, Height, Zero1, Zero2;
};
static_assert(sizeof(TvCopyRecord) == 24);

extern "C" {
// Ordinal 2: closes a TV window object.
uint32_t TvWindowClose(uint32_t tv);
// Ordinal 3: sets something; the result means something only for TvGrabFrame.
uint32_t TvWindowSet(uint32_t tv, uint32_t code, void* argument);
// Ordinal 4: asks something; the result is the answer.
uint32_t TvWindowQuery(uint32_t tv, uint32_t code, void* argument);
// Ordinal 6: opens a TV window object; the handle for the other calls, 0 when none.
uint32_t TvWindowOpen(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// Ordinal 7: shows the live picture as a child of parent in the given rectangle.
uint32_t TvWindowCreate(uint32_t tv, const char* name, uint32_t style, int x, int y, int width, int height,
                        HWND parent, uint32_t zero);
}
