// The opening book: a table of positions met in played games, each with
// how often the side that had just moved into it went on to win, lose or
// draw, kept in ascending order of a fixed 64-bit position key. Every
// engine owns one and consults it before searching; the book tools build,
// merge, save and load them. This is the only reader and writer of the
// book file format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/pcollection.h"
#include "base/string.h"
#include "chess/position.h"

namespace zrbChess {

class clsEngine;

// The key of a position in book files: fixed and seedless, independent of
// the engine's Zobrist key. Castling squares count only while their right
// holds, so equal positions reached by different move orders share a key.
uint64_t BookKey(const Position& position);

// One book position: its key and the results of the side that moved into it.
class clsBookEntry {
 public:
  int32_t wins = 0;
  int32_t losses = 0;
  int32_t draws = 0;
  uint64_t key = 0;

  clsBookEntry() = default;
  clsBookEntry(uint64_t key, int32_t wins, int32_t losses, int32_t draws)
      : wins(wins), losses(losses), draws(draws), key(key) {}
  virtual ~clsBookEntry() = default;

  // Key order (unsigned).
  virtual bool IsEqual(const clsBookEntry& other) const { return key == other.key; }
  virtual bool IsGreater(const clsBookEntry& other) const { return key > other.key; }

  // Adds the other entry's counters (clamped to the 32-bit range).
  void Absorb(const clsBookEntry& other);
  // Games through the position, in 64 bits.
  int64_t Games() const { return int64_t{wins} + losses + draws; }
  // A win counts 1000, a draw 500, a loss 0; 0 when there are no games.
  int32_t ScorePerMille() const;
};

// A book entry reached by a move: ordered by score instead of key.
class clsBookEntryExt : public clsBookEntry {
 public:
  zorbbase::clsString move;  // coordinate text of the move into the position

  clsBookEntryExt() = default;
  clsBookEntryExt(const clsBookEntry& entry, const zorbbase::clsString& move)
      : clsBookEntry(entry.key, entry.wins, entry.losses, entry.draws), move(move) {}

  bool IsEqual(const clsBookEntry& other) const override { return ScorePerMille() == other.ScorePerMille(); }
  bool IsGreater(const clsBookEntry& other) const override { return ScorePerMille() > other.ScorePerMille(); }
};

// A count of one position for book building (no entry object yet).
struct BookCount {
  uint64_t key;
  int32_t wins, losses, draws;
  // One game through key: a draw, else a win or a loss.
  static BookCount Of(uint64_t key, bool draw, bool won) {
    return {key, !draw && won ? 1 : 0, !draw && !won ? 1 : 0, draw ? 1 : 0};
  }
};

// Owning array of entries in ascending key order, no key twice.
class clsBook : public zorbbase::clsPCollection<clsBookEntry> {
 public:
  // Writes the entries that pass the limit filter; a failed save prints
  // "# error <errno>: <file>: <message>" and leaves an existing file as it
  // was.
  bool Save(const zorbbase::clsString& fileName, int limit) const;
  // Adds the entries of a book file that pass the limit filter, keeping
  // the key order (equal keys are summed). False, with the book unchanged,
  // for a file that cannot be read or is no book; false, with the entries
  // read so far added, for a damaged one.
  bool Load(const zorbbase::clsString& fileName, int limit);
  // The same from the bytes of a book file.
  bool LoadBytes(const char* bytes, size_t size, int limit);
  // Replaces the entries by those of the file; on failure the book keeps
  // its entries. A file that cannot be read prints "# error N: text: <file>".
  bool Reload(const zorbbase::clsString& fileName, int limit);
  // Takes over entry; an entry with its key already present is summed into
  // that one (and deleted). Returns the entry that holds the key.
  clsBookEntry* AddEntry(clsBookEntry* entry);
  // Replays coordinate moves separated by single blanks from the start
  // position on board and counts every position reached; results are 2
  // for a win, 1 for a draw, 0 otherwise. Returns the entry count.
  int AddGame(clsEngine& board, const zorbbase::clsString& moves, int whiteResult, int blackResult);
  // Adds many counts at once (equal keys summed) in one pass over the
  // book; counts is reordered.
  void AddCounts(std::vector<BookCount>& counts);
  // A new book holding the keys of both, counters of equal keys summed.
  std::unique_ptr<clsBook> Merge(const clsBook& other) const;
  // The entry of key, or null.
  const clsBookEntry* Find(uint64_t key) const;

  // Whether an entry passes the filter of Save and Load.
  static bool PassesLimit(const clsBookEntry& entry, int limit) { return entry.Games() / 2 >= limit; }

 private:
  // Index of the first entry whose key is not below key (count when none).
  int LowerBound(uint64_t key) const;
  clsBookEntry* FindEntry(uint64_t key) const;
  // Restores the order after entries were appended unsorted.
  void SortAndMerge();
};

}  // namespace zrbChess
