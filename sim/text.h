// Small text helpers of the simulator: hex dumps, JSON strings, number parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// "06 00 FA": upper-case hex bytes separated by single spaces.
std::string Hex(const uint8_t* bytes, size_t count);
inline std::string Hex(const std::vector<uint8_t>& bytes) { return Hex(bytes.data(), bytes.size()); }

// Hex bytes with or without spaces between them; false on anything else.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& out);

// The text as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A whole decimal number; false when the text holds anything else.
bool ParseNumber(const std::string& text, double& out);
bool ParseInt(const std::string& text, int base, long& out);

std::vector<std::string> SplitWords(const std::string& line);

}  // namespace sim
