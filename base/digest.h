// MD5 message digest (RFC 1321) and upper-case hexadecimal text of bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/string.h"

namespace zorbbase {

// The 16 digest bytes of count bytes, in their standard order.
void Md5Digest(const void* bytes, size_t count, uint8_t digest[16]);

// Two upper-case hexadecimal digits per byte, in byte order.
clsString HexUpper(const void* bytes, int count);

}  // namespace zorbbase
