// clsKelvoraSettings: the configured values of the data framework, with
// their defaults in this one place. Every archive takes a copy when it is
// made; a caller (a test) may give it other values before it saves.
//
// The keys only hide stored values from casual reading (the scrambler is
// obfuscation, not protection). Neither key is ever written to a file or a
// log.
#pragma once
#include <cstdint>

#include "base/string.h"

namespace kelvora {

struct clsKelvoraSettings {
  // Scrambles every text and value of the archive file; 0 writes them in
  // the clear.
  uint32_t scrambleCode = 0x6B3D91E5u;
  // Appended to a blob's CryptCode to give the key of its file: 29
  // characters, one of them outside ASCII (30 bytes in UTF-8).
  zorbbase::clsString blobKey = "Tavolen archive blob key \xC3\xA7 26";
  // A blob file above this many bytes is not loaded.
  int64_t blobSizeLimit = int64_t{256} << 20;
  // The most rows a join may keep; a larger result fails the statement.
  int64_t joinRowLimit = 10000000;
};

}  // namespace kelvora
