// Conversions the tests share: clsString to and from std::string byte for
// byte (zero bytes included), and bytes as hex listings.
#pragma once
#include <string>

#include "base/string.h"

namespace testsupport {

// Every byte of s; empty for a null string.
std::string Bytes(const zorbbase::clsString& s);

// A clsString holding exactly the bytes of s.
zorbbase::clsString ClsText(const std::string& s);

// "01 00 FF" -> the bytes (blanks between pairs are skipped); and back,
// upper case and blank-separated.
std::string FromHex(const std::string& hex);
std::string ToHex(const std::string& bytes);

}  // namespace testsupport
