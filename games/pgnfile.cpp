// The PGN loader: cuts a PGN file into games at their tag lines, reads each
// one into the book (and the FEN list), and writes the merged FEN list.
#include "games/pgnfile.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/replacefile.h"
#include "base/startup.h"
#include "chess/engine.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kFenProgressStep = 1000;

void ConsoleText(const clsString& text, bool newline) { zorbbase::Console().Print(text, newline); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The book counts of a game's result: 2 for the winner, 1 each for a
// draw, 0 otherwise.
std::pair<int, int> BookResults(int32_t flags) {
  if (flags & kResultUnknown) return {0, 0};
  if (flags & kResultDraw) return {1, 1};
  if (flags & kResultDecisive) return {(flags & kResultWhiteWon) ? 2 : 0, (flags & kResultBlackWon) ? 2 : 0};
  return {0, 0};
}

// Prints "# game N - P% done" whenever the whole percentage grows.
class GameProgress {
 public:
  explicit GameProgress(int64_t length) : length(length) {}
  void Game(int games, int64_t offset, bool last) {
    const int64_t percent = last || length <= 0 ? 100 : offset * 100 / length;
    if (percent <= printed && !last) return;
    printed = percent;
    ConsoleText(clsString("# game ") + clsString(games) + clsString(" - ") + clsString(percent) +
                    clsString("% done   \r"),
                false);
  }

 private:
  int64_t length;
  int64_t printed = -1;
};

}  // namespace

// Every position a move reaches is counted for the side that moved into it
// (2 for a win, 1 for a draw: equal results count as a draw); the entries
// are gathered in positions and added to the book all at once when the
// whole file is read.
void clsPGNFile::ParseGame(const clsString& game, clsEngine& board, int maxPlies, bool fenMode,
                           std::vector<BookCount>& positions) {
  clsGame record;
  const size_t first = positions.size();
  bool whiteMoved = true;
  const bool complete =
      record.ParsePGN(game, board, fenMode ? &fenList : nullptr, maxPlies, [&](clsEngine& played) {
        const auto [white, black] = BookResults(record.resultFlags);
        const int mover = whiteMoved ? white : black;
        positions.push_back(BookCount::Of(BookKey(played.position), white == black, mover == 2));
        whiteMoved = !whiteMoved;
      });
  if (!complete) ++stoppedGames;
  // A game set up from a FEN position does not start where the book does.
  if (record.tags.FindByName(clsString("FEN")) >= 0) positions.resize(first);
}

int clsPGNFile::ForEachGame(const clsString& pgn, const std::function<void(const clsString&, int64_t, bool)>& visit) {
  std::string_view all(pgn.data ? pgn.data : "", static_cast<size_t>(pgn.GetLength()));
  if (all.starts_with(kByteOrderMark)) all.remove_prefix(kByteOrderMark.size());
  std::string buffer;
  bool movesBegun = false;  // the current game's move lines have begun
  bool tagsSeen = false;    // the buffer holds a tag line: text before the first tag is no game
  int games = 0;
  const auto flush = [&](bool last, size_t offset) {
    if (!buffer.empty() && (tagsSeen || last)) {
      ++games;
      visit(clsString(buffer.data(), static_cast<int>(buffer.size())),
            last ? static_cast<int64_t>(all.size()) : static_cast<int64_t>(offset), last);
    }
    buffer.clear();
    movesBegun = false;
    tagsSeen = false;
  };
  size_t pos = 0;
  while (pos < all.size()) {
    while (pos < all.size() && IsBlank(all[pos])) ++pos;
    size_t end = all.find('\n', pos);
    const bool last = end == std::string_view::npos || end + 1 >= all.size();
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    const bool tag = line.starts_with('[');
    if (!movesBegun && !tag) movesBegun = true;
    if (movesBegun && tag) flush(false, end);
    tagsSeen = tagsSeen || tag;
    if (!line.empty()) buffer.append(line).append(1, '\n');
    if (last && movesBegun) flush(true, end);
  }
  return games;
}

int clsPGNFile::Load(const clsString& fileName, clsEngine& board, int maxPlies, bool fenMode) {
  fenList.Clear(true);
  stoppedGames = 0;
  text.LoadFromFile(fileName);
  GameProgress progress(text.GetLength());
  std::vector<BookCount> positions;
  positions.reserve(static_cast<size_t>(text.GetLength()) / 8);  // about one move per 8 bytes of PGN
  int games = 0;
  ForEachGame(text, [&](const clsString& game, int64_t offset, bool last) {
    ParseGame(game, board, maxPlies, fenMode, positions);
    progress.Game(++games, offset, last);
  });
  book.AddCounts(positions);
  ConsoleText(clsString("#"), true);
  ConsoleText(clsString("# pgn file loaded"), true);
  if (fenMode) SaveFenList(fileName);
  return games;
}

void clsPGNFile::SaveFenList(const clsString& fileName) {
  ConsoleText(clsString("# sorting FEN(s) book..."), true);
  // Equal positions are merged by their exact FEN text.
  std::vector<std::pair<std::string, clsFENResult*>> records;
  records.reserve(static_cast<size_t>(fenList.count));
  for (int i = 0; i < fenList.count; ++i) {
    clsFENResult* r = fenList.GetItem(i);
    const clsString fen = fenList.GetKeyText(i);
    if (r) records.emplace_back(std::string(fen.data ? fen.data : "", static_cast<size_t>(fen.GetLength())), r);
  }
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const int slots = static_cast<int>(records.size());
  std::vector<std::pair<std::string, clsFENResult>> merged;
  for (const auto& [fen, r] : records) {
    if (!merged.empty() && merged.back().first == fen) {
      merged.back().second.whiteWins += r->whiteWins;
      merged.back().second.draws += r->draws;
      merged.back().second.blackWins += r->blackWins;
    } else {
      merged.emplace_back(fen, *r);
    }
  }
  constexpr int kLimit = 0;
  ConsoleText(clsString("# applying limit ") + clsString(kLimit) + clsString(" to ") + clsString(slots) +
                  clsString(" fen strings"),
              true);
  for (int i = 0; i < slots; i += kFenProgressStep) {
    ConsoleText(clsString("# ") + clsString(i + 1) + clsString("/") + clsString(slots) + clsString("\r"), false);
  }
  ConsoleText(clsString("# compact..."), true);
  const int kept = static_cast<int>(merged.size());
  ConsoleText(clsString("...->") + clsString(kept), true);
  ConsoleText(clsString("# saving FENs book (") + clsString(kept) + clsString(")"), true);

  clsString listName(fileName);
  listName.SetExtension(clsString("txt"));
  std::string out;
  fenList.Clear(true);
  for (int i = 0; i < kept; ++i) {
    if (i % kFenProgressStep == 0) {
      ConsoleText(clsString("# ") + clsString(i + 1) + clsString("/") + clsString(kept) + clsString("\r"), false);
    }
    const auto& [fen, r] = merged[static_cast<size_t>(i)];
    out += std::to_string(r.whiteWins) + '\t' + std::to_string(r.draws) + '\t' + std::to_string(r.blackWins) + '\t' +
           fen + "\r\n";
    fenList.AddByName(clsString(fen.data(), static_cast<int>(fen.size())), new clsFENResult(r));
  }
  int error = 0;
  if (out.empty()) {
    std::remove(listName.Replace(clsString("\\"), clsString("/")).data);
  } else if (!zorbbase::ReplaceFileContent(listName, out.data(), out.size(), error)) {
    ConsoleText(clsString("# error ") + clsString(error) + clsString(" writing ") + listName, true);
  }
  ConsoleText(clsString("# saved ") + clsString(kept) + clsString(" fens - cleaning up..."), true);
}

}  // namespace zrbChess
