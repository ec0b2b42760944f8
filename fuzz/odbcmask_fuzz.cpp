// Connection strings through the password masking: the input is split at
// its first newline into a connection string and a diagnostic text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/odbc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const void* newline = std::memchr(text, '\n', size);
  const size_t split = newline ? static_cast<size_t>(static_cast<const char*>(newline) - text) : size;
  const zorbbase::clsString connection(text, static_cast<int>(split));
  const zorbbase::clsString message(split < size ? text + split + 1 : "", static_cast<int>(split < size ? size - split - 1 : 0));
  kvodbc::MaskPasswords(message, connection);
  return 0;
}
