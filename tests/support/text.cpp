/*
 * Converts between clsString and std::string by explicit length, and between bytes and hex
 * listings.
 */
#include "tests/support/text.h"

#include <cstdlib>

namespace testsupport {

std::string Bytes(const zorbbase::clsString& s) {
  // Copies GetLength bytes starting at the address of the first character.
  return std::string(s.CharAt(0), static_cast<size_t>(s.GetLength()));
}

zorbbase::clsString ClsText(const std::string& s) {
  return zorbbase::clsString(s.data(), static_cast<int>(s.size()));
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    // Each pair is read as one byte: "0A FF" gives 10, then the blank is skipped, then 255. A
    // blank is skipped only where a pair would start.
    bytes.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    if (!hex.empty()) hex.push_back(' ');
    // High nibble first, then low: byte 60 gives "3C".
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

}  // namespace testsupport
