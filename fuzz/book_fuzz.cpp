// Fuzzes the book file loader: the bytes of a book file loaded into a book
// that already holds entries, then saved and loaded back.
#include <cstddef>
#include <cstdint>

#include "chess/book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrbChess::clsBook book;
  book.AddEntry(new zrbChess::clsBookEntry(0x9F1EB9923BA0402Full, 1, 0, 0));
  book.LoadBytes(reinterpret_cast<const char*>(data), size, static_cast<int>(size % 3));
  for (int i = 1; i < book.count; ++i) {
    if (book.items[i - 1]->key >= book.items[i]->key) __builtin_trap();  // the order must hold
  }
  zrbChess::clsBook other;
  other.LoadBytes(reinterpret_cast<const char*>(data), size, 0);
  auto merged = book.Merge(other);
  for (int i = 0; i < book.count; ++i) (void)book.items[i]->ScorePerMille();
  return merged && merged->count < 0 ? 1 : 0;
}
