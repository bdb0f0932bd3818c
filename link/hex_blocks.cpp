// Intel HEX lines, records and the merging of records into download blocks.
#include "link/hex_blocks.h"

#include <cstdio>
#include <cstring>

namespace hexdl {

namespace {

uint8_t Nibble(char c) {
    unsigned u = static_cast<unsigned char>(c);
    if ((u & 0x5F) < 58) return u & 0x0F;
    return ((u & 0x5F) - 7) & 0x0F;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The byte of the two characters at p, when both are hexadecimal digits.
bool ReadByte(const char* p, uint8_t* byte) {
    if (!IsHexDigit(p[0]) || !IsHexDigit(p[1])) return false;
    *byte = ParseHexByte(p);
    return true;
}

// ':', count, address, type, the data, the checksum: 11 characters and two per data byte.
constexpr size_t RecordFieldChars = 11;

void AppendBytes(OpenBlock* block, const uint8_t* data, unsigned count) {
    uint8_t& length = block->Bytes[1];
    std::memcpy(block->Bytes + 2 + length, data, count);
    for (unsigned i = 0; i < count; ++i) block->Sum += data[i];
    block->Sum += count;  // the length byte grows by count
    length = static_cast<uint8_t>(length + count);
    block->NextAddress += count;
}

void Emit(OpenBlock* block, DownloadPlan* plan) {
    unsigned n = FinishHexFrame(block);
    plan->Blocks.emplace_back(block->Bytes, block->Bytes + n);
    block->Open = false;
}

// Adds one record to the plan: to the open block when it follows on and fits whole, else in a
// new block. A record longer than one block can carry goes out in several blocks.
void AddRecord(const HexRecord& rec, OpenBlock* block, DownloadPlan* plan) {
    if (block->Open) {
        unsigned length = block->Bytes[1];
        if (length + rec.Count <= MaxBlockPayload && rec.Address == block->NextAddress) {
            AppendBytes(block, rec.Data, rec.Count);
            return;
        }
        Emit(block, plan);
    }
    unsigned done = 0;
    do {
        unsigned piece = rec.Count - done;
        if (piece > MaxBlockData) piece = MaxBlockData;
        if (block->Open) Emit(block, plan);
        StartHexFrame(block, static_cast<uint32_t>(rec.Address) + done, rec.Data + done, piece);
        done += piece;
    } while (done < rec.Count);
}

}  // namespace

uint8_t ParseHexByte(const char* two) {
    return static_cast<uint8_t>((Nibble(two[0]) << 4) | Nibble(two[1]));
}

LineKind ParseHexLine(std::string_view line, HexRecord* rec) {
    if (line.empty() || line[0] != ':') return LineKind::Other;
    if (line.size() < RecordFieldChars) return LineKind::Damaged;
    const char* p = line.data();
    uint8_t head[4];  // count, address high and low, type
    for (int i = 0; i < 4; ++i)
        if (!ReadByte(p + 1 + 2 * i, &head[i])) return LineKind::Damaged;
    const size_t length = RecordFieldChars + 2u * head[0];
    if (line.size() < length) return LineKind::Damaged;
    unsigned sum = head[0] + head[1] + head[2] + head[3];
    uint8_t data[255];
    for (unsigned i = 0; i <= head[0]; ++i) {  // the data bytes, then the checksum
        uint8_t b;
        if (!ReadByte(p + 9 + 2 * i, &b)) return LineKind::Damaged;
        if (i < head[0]) data[i] = b;
        sum += b;
    }
    if ((sum & 0xFF) != 0) return LineKind::Damaged;
    for (size_t i = length; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t') return LineKind::Damaged;
    if (line[8] == '1') return LineKind::End;
    rec->Count = head[0];
    rec->Address = static_cast<uint16_t>((head[1] << 8) | head[2]);
    std::memcpy(rec->Data, data, head[0]);
    return LineKind::Data;
}

unsigned StartHexFrame(OpenBlock* block, uint32_t address, const uint8_t* data, unsigned count) {
    block->Bytes[0] = OpDownloadRecord;
    block->Bytes[1] = 2;
    block->Bytes[2] = static_cast<uint8_t>(address >> 8);
    block->Bytes[3] = static_cast<uint8_t>(address);
    block->Sum = block->Bytes[0] + block->Bytes[1] + block->Bytes[2] + block->Bytes[3];
    block->NextAddress = address;
    block->Open = true;
    AppendBytes(block, data, count);
    return 2u + block->Bytes[1];
}

unsigned FinishHexFrame(OpenBlock* block) {
    unsigned length = block->Bytes[1];
    block->Bytes[2 + length] = static_cast<uint8_t>(0x100 - (block->Sum & 0xFF));
    return length + 3;
}

bool ReadProgramFile(const char* path, std::string* text) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[8192];
    size_t n;
    while (text->size() <= MaxProgramFileBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

DownloadPlan PlanDownload(std::string_view text) {
    DownloadPlan plan;
    if (text.size() > MaxProgramFileBytes) {
        plan.Result = ParseResult::TooLarge;
        return plan;
    }
    OpenBlock block;
    HexRecord rec;
    size_t pos = 0;
    size_t lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LineKind kind = ParseHexLine(line, &rec);
        if (kind == LineKind::Data) {
            AddRecord(rec, &block, &plan);
            continue;
        }
        plan.StopLine = lineNo;
        if (kind == LineKind::End) {
            if (block.Open) Emit(&block, &plan);
            plan.Result = ParseResult::Ok;
        } else if (kind == LineKind::Damaged) {
            plan.Result = ParseResult::BadRecord;
        }
        // Anything else before the end record means the program text is cut short: sending
        // what was read so far would start a partial program.
        return plan;
    }
    plan.StopLine = lineNo + 1;
    return plan;
}

}  // namespace hexdl
