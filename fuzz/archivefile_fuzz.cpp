// Reads an archive file from arbitrary bytes, plain and scrambled, then
// writes every table it found again: nothing may crash, hang or read
// outside the bytes. The first byte picks the scramble code (0 when even).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "archive/archive.h"
#include "archive/archivefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t code = data[0] % 2 == 0 ? 0 : 0x6B3D91E5u ^ data[0];
  static kelvora::clsArchivio* archive = new kelvora::clsArchivio();
  FILE* file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
  if (!file) return 0;
  {
    kelvora::clsArchiveImage image;
    kelvora::ReadArchiveFile(file, code, *archive, image);
    FILE* out = fopen("/dev/null", "wb");
    for (int i = 0; out && i < image.tables.count; ++i) {
      if (const kelvora::clsRowSet* table = image.tables.items[i]) {
        kelvora::WriteTableRecord(out, *table, code, false);
      }
    }
    if (out) fclose(out);
  }
  fclose(file);
  return 0;
}
