// Reads row records from arbitrary bytes into rows of every field kind,
// plain and scrambled, with and without the status byte, then writes them
// back and loads the same bytes as a packed buffer: nothing may crash, hang
// or read outside the bytes. The first byte picks the code and the flags.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "archive/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t code = data[0] & 1 ? 0x3C9A51E7u ^ data[0] : 0;
  const bool statusByte = (data[0] & 2) != 0;
  static kelvora::clsArchivio archive;
  static kelvora::clsRowSet* table = [] {
    auto* t = new kelvora::clsRowSet(&archive);
    archive.rowsets.Push(t);
    t->definition.Define("F", "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U", "TLIHBFSCDU=tlihbfscdu",
                         "", "", zorbbase::clsString(), 0, -1, 0, zorbbase::clsString(), "");
    return t;
  }();
  archive.rowIdCounter = 1;  // records raise it; every input starts afresh
  const int at = table->NewRow();
  if (at < 0) return 0;
  kelvora::clsRow* row = table->rows.items[at];
  FILE* file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
  if (file) {
    while (row->ReadFile(code, file, statusByte)) {
    }
    fclose(file);
  }
  FILE* out = fopen("/dev/null", "wb");
  if (out) {
    row->WriteFile(code, out, true);
    fclose(out);
  }
  row->LoadPacked(data + 1, size - 1);
  zorbbase::clsString text;
  row->DelimitedText(text, true, 0, "|");
  row->SetFromTabText(text, false, "|", false, nullptr, 0);
  table->DeleteRow(at);
  table->rows.RemoveAt(at, false);
  return 0;
}
