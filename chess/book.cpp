// The opening book: position key, entries, the book file and book building.
//
// Book file (integers little-endian): "ZRBBK\0", version 1 (int32), entry
// count (int32), 32 reserved varints written as zero bytes, the entries
// (wins, losses, draws as varints, then the key as 8 bytes) in ascending
// key order, and the trailer "*END*\0".
#include "chess/book.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/replacefile.h"
#include "chess/engine.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr char kMagic[6] = {'Z', 'R', 'B', 'B', 'K', '\0'};
constexpr char kTrailer[6] = {'*', 'E', 'N', 'D', '*', '\0'};
constexpr int32_t kVersion = 1;
constexpr int kReservedVarints = 32;

// One xorshift128+ step with the word mixed into the first state word.
uint64_t FeedKey(uint64_t& s0, uint64_t& s1, uint64_t word) {
  uint64_t x = s0 ^ word;
  x ^= x << 23;
  const uint64_t y = s1;
  s0 = y;
  s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
  return s1 + y;
}

void PutLE(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutVarInt(std::string& out, uint32_t value) {
  do {
    const auto low = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
    out += static_cast<char>(value ? low | 0x80 : low);
  } while (value);
}

// Reads the parts of a book file from memory; every read fails cleanly at
// the end of the bytes.
class BookReader {
 public:
  BookReader(const char* bytes, size_t size) : bytes(reinterpret_cast<const unsigned char*>(bytes)), size(size) {}
  bool Bytes(const char (&expected)[6]) {
    if (size - pos < 6 || std::memcmp(bytes + pos, expected, 6) != 0) return false;
    pos += 6;
    return true;
  }
  bool LE(int count, uint64_t& value) {
    if (size - pos < static_cast<size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) value |= uint64_t{bytes[pos + i]} << (8 * i);
    pos += static_cast<size_t>(count);
    return true;
  }
  // Bits beyond 32 are dropped, as the writer never sets them.
  bool VarInt(uint32_t& value) {
    value = 0;
    for (unsigned shift = 0; pos < size; shift += 7) {
      const unsigned char c = bytes[pos++];
      if (shift < 32) value |= static_cast<uint32_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) return true;
    }
    return false;
  }
  bool Entry(clsBookEntry& entry) {
    uint32_t w, l, d;
    uint64_t key;
    if (!VarInt(w) || !VarInt(l) || !VarInt(d) || !LE(8, key)) return false;
    entry = clsBookEntry(key, static_cast<int32_t>(w), static_cast<int32_t>(l), static_cast<int32_t>(d));
    return true;
  }

 private:
  const unsigned char* bytes;
  size_t size;
  size_t pos = 0;
};

// Prints the loading progress whenever the whole percentage changes.
class LoadProgress {
 public:
  explicit LoadProgress(int64_t total) : total(total) {}
  void At(int64_t index) {
    const int percent = static_cast<int>(static_cast<double>(index) * 100.0 / static_cast<double>(total));
    if (percent == last) return;
    last = percent;
    zorbbase::Say(clsString("# ") + clsString(percent) + clsString("%\r"), false);
  }

 private:
  int64_t total;
  int last = -1;
};

bool KeyLess(const clsBookEntry* a, const clsBookEntry* b) { return a->key < b->key; }

// The castling squares of the rights that still hold. The position's
// castling board keeps a rook's square after its king moved (and the king's
// after both rooks did); those squares grant nothing and would give one
// position two keys.
uint64_t LiveCastling(uint64_t castling) {
  struct Right {
    uint64_t king, rook;
  };
  constexpr Right kRights[4] = {{0x8ull, 0x1ull},
                                {0x8ull, 0x80ull},
                                {0x0800000000000000ull, 0x0100000000000000ull},
                                {0x0800000000000000ull, 0x8000000000000000ull}};
  uint64_t live = 0;
  for (const Right& r : kRights) {
    if ((castling & (r.king | r.rook)) == (r.king | r.rook)) live |= r.king | r.rook;
  }
  return live;
}

}  // namespace

uint64_t BookKey(const Position& p) {
  uint64_t s0 = 0xA10E014701010401ull;
  uint64_t s1 = 0x00002C070202CDE2ull;
  const uint64_t words[9] = {p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                             static_cast<uint64_t>(static_cast<int64_t>(p.side)), p.own,
                             p.epSquare - LiveCastling(p.castling)};
  uint64_t key = 0;
  for (uint64_t w : words) key ^= FeedKey(s0, s1, w);
  return key ^ p.occupied;
}

int32_t clsBookEntry::ScorePerMille() const {
  const int64_t games = Games();
  if (games <= 0) return 0;
  return static_cast<int32_t>((2 * int64_t{wins} + draws) * 500 / games);
}

void clsBookEntry::Absorb(const clsBookEntry& other) {
  const auto sum = [](int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
  };
  wins = sum(wins, other.wins);
  losses = sum(losses, other.losses);
  draws = sum(draws, other.draws);
}

bool clsBook::Save(const clsString& fileName, int limit) const {
  int32_t written = 0;
  for (int i = 0; i < count; ++i) written += items[i] && PassesLimit(*items[i], limit);
  std::string out(kMagic, sizeof kMagic);
  PutLE(out, kVersion, 4);
  PutLE(out, static_cast<uint32_t>(written), 4);
  out.append(kReservedVarints, '\0');
  for (int i = 0; i < count; ++i) {
    const clsBookEntry* e = items[i];
    if (!e || !PassesLimit(*e, limit)) continue;
    PutVarInt(out, static_cast<uint32_t>(e->wins));
    PutVarInt(out, static_cast<uint32_t>(e->losses));
    PutVarInt(out, static_cast<uint32_t>(e->draws));
    PutLE(out, e->key, 8);
  }
  out.append(kTrailer, sizeof kTrailer);
  int error = 0;
  if (zorbbase::ReplaceFileContent(fileName, out.data(), out.size(), error)) return true;
  zorbbase::Say(zorbbase::SaveErrorText(error, fileName));
  return false;
}

bool clsBook::Load(const clsString& fileName, int limit) {
  clsString bytes;
  bytes.LoadFromFile(fileName);
  return LoadBytes(bytes.data, static_cast<size_t>(bytes.GetLength()), limit);
}

bool clsBook::LoadBytes(const char* bytes, size_t size, int limit) {
  BookReader reader(bytes ? bytes : "", bytes ? size : 0);
  uint64_t version = 0, declared = 0;
  if (!reader.Bytes(kMagic) || !reader.LE(4, version) || version != kVersion || !reader.LE(4, declared)) {
    return false;
  }
  const auto total = static_cast<int32_t>(static_cast<uint32_t>(declared));
  zorbbase::Say(clsString("#     loading ") + clsString(total) + clsString(" positions\r"), false);
  uint32_t reserved = 0;
  bool ok = true;
  for (int i = 0; i < kReservedVarints && ok; ++i) ok = reader.VarInt(reserved);
  const int32_t before = count;
  LoadProgress progress(total);
  for (int32_t i = 0; ok && i < total; ++i) {
    progress.At(i);
    clsBookEntry entry;
    ok = reader.Entry(entry);  // a cut entry is dropped: the file is damaged
    if (ok && PassesLimit(entry, limit) && Push(new clsBookEntry(entry)) < 0) ok = false;
  }
  ok = ok && reader.Bytes(kTrailer);
  zorbbase::Say(clsString("# ok  "), true);
  // Appended entries out of key order (or repeating keys) are put in order.
  clsBookEntry** from = items + std::max(before - 1, 0);
  if (std::adjacent_find(from, items + count, [](auto* a, auto* b) { return a->key >= b->key; }) !=
      items + count) {
    SortAndMerge();
  }
  return ok;
}

bool clsBook::Reload(const clsString& fileName, int limit) {
  clsString bytes;
  int error = 0;
  if (!bytes.ReadWholeFile(fileName, error)) {
    zorbbase::Say(zorbbase::FileErrorText(error, fileName), true);
    return false;
  }
  clsBook fresh;
  if (!fresh.LoadBytes(bytes.data, static_cast<size_t>(bytes.GetLength()), limit)) return false;
  *static_cast<zorbbase::clsPCollection<clsBookEntry>*>(this) = std::move(fresh);
  return true;
}

void clsBook::SortAndMerge() {
  std::stable_sort(items, items + count, KeyLess);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    clsBookEntry* e = items[i];
    items[i] = nullptr;
    if (kept > 0 && items[kept - 1]->key == e->key) {
      items[kept - 1]->Absorb(*e);
      delete e;
    } else {
      items[kept++] = e;
    }
  }
  count = kept;
}

int clsBook::LowerBound(uint64_t key) const {
  const clsBookEntry probe(key, 0, 0, 0);
  return static_cast<int>(std::lower_bound(items, items + count, &probe, KeyLess) - items);
}

clsBookEntry* clsBook::FindEntry(uint64_t key) const {
  const int at = LowerBound(key);
  return at < count && items[at]->key == key ? items[at] : nullptr;
}

const clsBookEntry* clsBook::Find(uint64_t key) const { return FindEntry(key); }

clsBookEntry* clsBook::AddEntry(clsBookEntry* entry) {
  const int at = LowerBound(entry->key);
  if (at < count && items[at]->key == entry->key) {
    clsBookEntry* present = items[at];
    present->Absorb(*entry);
    delete entry;
    return present;
  }
  if (InsertAt(entry, at) < 0) {
    delete entry;
    return nullptr;
  }
  return entry;
}

// Every token (up to the next single blank; an empty text is one empty
// token) is played when it is a legal move and counts the position then
// on the board, for the side that moved into it.
int clsBook::AddGame(clsEngine& board, const clsString& moves, int whiteResult, int blackResult) {
  std::vector<BookCount> counts;
  board.LoadFEN(clsString(kStartPositionFen));
  board.ResetPlyStack();
  bool moverWon = whiteResult == 2;
  const std::string_view text(moves.data ? moves.data : "", static_cast<size_t>(moves.GetLength()));
  size_t pos = 0;
  do {
    const size_t blank = text.find(' ', pos);
    const size_t end = blank == std::string_view::npos ? text.size() : blank;
    board.PlayMove(clsString(text.data() + pos, static_cast<int>(end - pos)));
    counts.push_back(BookCount::Of(BookKey(board.position), whiteResult == blackResult, moverWon));
    moverWon = !moverWon;
    pos = end + 1;
  } while (pos < text.size());
  AddCounts(counts);
  return count;
}

void clsBook::AddCounts(std::vector<BookCount>& counts) {
  std::sort(counts.begin(), counts.end(), [](const BookCount& a, const BookCount& b) { return a.key < b.key; });
  // Equal keys are summed into one count; keys the book holds are counted
  // in place; the rest (kept at the front of counts) are merged in from
  // the end.
  size_t fresh = 0;
  for (size_t i = 0; i < counts.size();) {
    clsBookEntry sum(counts[i].key, 0, 0, 0);
    for (; i < counts.size() && counts[i].key == sum.key; ++i) {
      sum.Absorb(clsBookEntry(counts[i].key, counts[i].wins, counts[i].losses, counts[i].draws));
    }
    if (clsBookEntry* present = FindEntry(sum.key)) {
      present->Absorb(sum);
    } else {
      counts[fresh++] = BookCount{sum.key, sum.wins, sum.losses, sum.draws};
    }
  }
  if (fresh == 0) return;
  const int64_t total = int64_t{count} + static_cast<int64_t>(fresh);
  if (total > INT32_MAX || !SetCapacity(static_cast<int32_t>(total))) return;
  int64_t i = count - 1, j = static_cast<int64_t>(fresh) - 1;
  for (int64_t w = total - 1; j >= 0; --w) {
    const BookCount& c = counts[static_cast<size_t>(j)];
    if (i >= 0 && items[i]->key > c.key) {
      items[w] = items[i--];
    } else {
      items[w] = new clsBookEntry(c.key, c.wins, c.losses, c.draws);
      --j;
    }
  }
  count = static_cast<int32_t>(total);
}

std::unique_ptr<clsBook> clsBook::Merge(const clsBook& other) const {
  auto result = std::make_unique<clsBook>();
  int i = 0, j = 0;
  while (i < count || j < other.count) {
    const clsBookEntry* mine = i < count ? items[i] : nullptr;
    const clsBookEntry* theirs = j < other.count ? other.items[j] : nullptr;
    auto* entry = new clsBookEntry();
    if (!theirs || (mine && mine->key < theirs->key)) {
      entry->key = mine->key;
      entry->Absorb(*items[i++]);
    } else {
      entry->key = theirs->key;
      if (mine && mine->key == theirs->key) entry->Absorb(*items[i++]);
      entry->Absorb(*other.items[j++]);
    }
    if (result->Push(entry) < 0) {
      delete entry;
      return nullptr;
    }
  }
  return result;
}

}  // namespace zrbChess
