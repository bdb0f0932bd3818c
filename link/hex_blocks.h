// Intel HEX text of the controller program turned into the op 2 download blocks that carry it.
// Platform-free, so the reader can be unit-tested and fuzzed on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexdl {

constexpr uint8_t OpDownloadRecord = 2;
// Length byte of a block: the two address bytes and at most 226 data bytes.
constexpr unsigned MaxBlockPayload = 228;
constexpr unsigned MaxBlockData = MaxBlockPayload - 2;
constexpr unsigned MaxBlockBytes = MaxBlockPayload + 3;

// The controller's whole 64 KiB address space written as one-byte records with CR LF line
// ends takes 983,040 characters; a longer program file cannot be one for this controller.
constexpr size_t MaxProgramFileBytes = 1024 * 1024;

enum class LineKind {
    Data,     // ':' and a record type whose second digit is not '1'
    End,      // ':' and a record type whose second digit is '1' (the end record, type 01)
    Other,    // a blank line or a line without ':'
    Damaged,  // a ':' line whose digits, length or checksum do not make one whole record
};

struct HexRecord {
    uint16_t Address = 0;
    uint8_t Count = 0;
    uint8_t Data[255] = {};
};

// Two hexadecimal characters to a byte (upper or lower case).
uint8_t ParseHexByte(const char* two);

// Classifies one line (without its line end) and, for a data record, fills rec. A record is
// taken only whole: every character of its fields a hexadecimal digit, as many data bytes as
// its count says, its checksum making all its bytes sum to 0, and nothing after the checksum
// but blanks. Anything else that begins with ':' is Damaged.
LineKind ParseHexLine(std::string_view line, HexRecord* rec);

// One block being filled: frame bytes, the address its next byte would have, and the running
// sum of its bytes for the check byte.
struct OpenBlock {
    uint8_t Bytes[MaxBlockBytes] = {};
    uint32_t NextAddress = 0;
    uint32_t Sum = 0;
    bool Open = false;
};

// Opens a block with the first count bytes of data at address; returns its length so far
// (4 + count). count is at most MaxBlockData.
unsigned StartHexFrame(OpenBlock* block, uint32_t address, const uint8_t* data, unsigned count);

// Sets the check byte of the open block and returns the frame's byte count (Length + 3).
unsigned FinishHexFrame(OpenBlock* block);

enum class ParseResult {
    Ok,            // the end record was reached
    NoEndRecord,   // the text ended, or a line that is no record came, before the end record
    BadRecord,     // a damaged record came before the end record
    TooLarge,      // the text is longer than MaxProgramFileBytes
};

struct DownloadPlan {
    std::vector<std::vector<uint8_t>> Blocks;  // complete op 2 frames, check byte included
    ParseResult Result = ParseResult::NoEndRecord;
    size_t StopLine = 0;                        // 1-based line where reading stopped
};

// The program file as it is stored (line ends untouched), read up to one byte past
// MaxProgramFileBytes so that a longer file shows as one; false when it cannot be read.
bool ReadProgramFile(const char* path, std::string* text);

// Reads the whole text: consecutive records merge into blocks of at most 226 data bytes; a gap
// in the addresses, or a record that would not fit the open block, starts a new block. Only an
// Ok plan is a program to send.
DownloadPlan PlanDownload(std::string_view text);

}  // namespace hexdl
