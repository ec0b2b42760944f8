// The PGN loader: reads a PGN file a piece at a time, cuts it into games at
// their tag lines, reads each one into the book (and the FEN list), and
// writes the merged FEN list.
#include "games/pgnfile.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/linesplitter.h"
#include "base/replacefile.h"
#include "chess/engine.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr int kFenProgressStep = 1000;
// Positions gathered before they are added to the book: at least this
// many, else as many as the book holds, so that adding stays linear in the
// end and the batch never outgrows the book.
constexpr size_t kPositionBatch = size_t{1} << 14;

// The book counts of a game's result: 2 for the winner, 1 each for a
// draw, 0 otherwise.
std::pair<int, int> BookResults(int32_t flags) { return {ResultPoints(flags, 0), ResultPoints(flags, 1)}; }

// Prints "# game N - P% done" whenever the whole percentage grows.
class GameProgress {
 public:
  explicit GameProgress(int64_t length) : length(length) {}
  void Game(int games, int64_t offset, bool last) {
    const int64_t percent = last || length <= 0 ? 100 : offset * 100 / length;
    if (percent <= printed && !last) return;
    printed = percent;
    zorbbase::Say(clsString("# game ") + clsString(games) + clsString(" - ") + clsString(percent) +
                    clsString("% done   \r"),
                false);
  }

 private:
  int64_t length;
  int64_t printed = -1;
};

// Cuts lines into games at the tag line that follows move lines, and hands
// each game (its non-empty lines, white space in front dropped, each ended
// by LF) to visit. Lines are read by ReadPgnLine. Empty lines and escape
// ("%") lines among the tag lines belong to the tag section; the moves
// begin at the first other line, or with text that follows the tag pairs
// on their line. A line inside a brace comment is comment text: clock and
// evaluation comments ("{ [%clk 0:01:00] }") wrapped onto lines of their
// own start with "[", and a comment may quote a tag pair. Only a tag line
// whose first pair is a named pair, after an empty line (escape lines
// between them aside), as the next game's tags follow the empty line that
// ends a game, ends a comment left open, so that an unclosed comment
// cannot swallow the games after it.
class GameCutter {
 public:
  explicit GameCutter(const clsPGNFile::GameVisit& visit) : visit(visit) {}

  // One line without its line end; end is the offset of that end.
  void Line(std::string_view text, int64_t end) {
    if (!started) text = WithoutByteOrderMark(text);
    started = true;
    const PgnLine line = ReadPgnLine(text);
    const bool tag = line.kind == PgnLineKind::kTags && (!inComment || (afterEmptyLine && line.namedPairFirst));
    if (line.kind != PgnLineKind::kEscape) afterEmptyLine = line.kind == PgnLineKind::kEmpty;
    if (tag) {
      if (movesBegun) Flush(false, end);
      tagsSeen = true;
      MovesOnLine(line.moves);
    } else if (movesBegun || line.kind == PgnLineKind::kOther) {
      MovesOnLine(line.text);
    }
    if (line.kind != PgnLineKind::kEmpty) buffer.append(line.text).append(1, '\n');
  }

  // After the last line: the game in hand, when its moves have begun, is
  // the last one. Returns the number of games.
  int Finish(int64_t length) {
    if (movesBegun) Flush(true, length);
    return games;
  }

 private:
  // Move text (none when empty): the moves have begun, and a brace comment
  // may open or close.
  void MovesOnLine(std::string_view moves) {
    if (moves.empty() && !movesBegun) return;
    movesBegun = true;
    inComment = CommentOpenAfter(moves, inComment);
  }

  // Whether a brace comment is open at the end of a move line, given
  // whether one was open at its start: "{" opens one up to the next "}";
  // outside one, ";" and a "%" that begins the line make the rest of the
  // line a comment that holds no brace comment.
  static bool CommentOpenAfter(std::string_view line, bool open) {
    if (!open && line.starts_with('%')) return false;
    for (const char c : line) {
      if (open) {
        open = c != '}';
      } else if (c == '{') {
        open = true;
      } else if (c == ';') {
        break;
      }
    }
    return open;
  }

  void Flush(bool last, int64_t offset) {
    if (!buffer.empty() && (tagsSeen || last)) {
      ++games;
      visit({clsString::FromView(buffer), offset, last, inComment});
    }
    buffer.clear();
    movesBegun = false;
    tagsSeen = false;
    inComment = false;
  }

  const clsPGNFile::GameVisit& visit;
  std::string buffer;
  bool started = false;         // a line has been read: a byte order mark can only lead the first
  bool movesBegun = false;      // the current game's move text has begun
  bool tagsSeen = false;        // the buffer holds a tag line: text before the first tag is no game
  bool inComment = false;       // a brace comment of the move text is open
  bool afterEmptyLine = false;  // the last line that was no escape line was empty
  int games = 0;
};

// The cutter's lines, read from text handed over piece by piece.
class GameLines {
 public:
  explicit GameLines(const clsPGNFile::GameVisit& visit) : cutter(visit), lines(ToCutter{&cutter}) {}
  void Piece(std::string_view piece) {
    lines.Piece(piece);
    length += static_cast<int64_t>(piece.size());
  }
  // After the last piece; the number of games.
  int Finish() {
    lines.Finish();
    return cutter.Finish(length);
  }

 private:
  struct ToCutter {
    GameCutter* cutter;
    void operator()(std::string_view line, int64_t end) const { cutter->Line(line, end); }
  };
  GameCutter cutter;
  zorbbase::LineSplitter<ToCutter> lines;
  int64_t length = 0;
};

}  // namespace

// Every position a move reaches is counted for the side that moved into it
// (2 for a win, 1 for a draw: equal results count as a draw); the entries
// are gathered in positions for the book.
void clsPGNFile::ParseGame(const clsString& game, clsEngine& board, int maxPlies, bool fenMode,
                           std::vector<BookCount>& positions) {
  clsGame record;
  record.keepComments = false;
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

int clsPGNFile::ForEachGame(const clsString& pgn, const GameVisit& visit) {
  GameLines lines(visit);
  lines.Piece(std::string_view(pgn.data ? pgn.data : "", static_cast<size_t>(pgn.GetLength())));
  return lines.Finish();
}

int clsPGNFile::ForEachGameIn(FILE* stream, const GameVisit& visit, int& error, size_t chunkBytes) {
  chunkBytes = std::max<size_t>(chunkBytes, 1);
  const std::unique_ptr<char[]> chunk(new char[chunkBytes]);  // filled by each read, never cleared
  GameLines lines(visit);
  errno = 0;
  for (size_t got; (got = std::fread(chunk.get(), 1, chunkBytes, stream)) > 0;) {
    lines.Piece(std::string_view(chunk.get(), got));
  }
  if (std::ferror(stream)) {
    error = errno != 0 ? errno : EIO;
    return -1;
  }
  return lines.Finish();
}

int clsPGNFile::Load(const clsString& fileName, clsEngine& board, int maxPlies, bool fenMode) {
  fenList.Clear();
  book.Clear(true);
  stoppedGames = 0;
  int error = 0;
  int games = -1;
  if (FILE* stream = zorbbase::OpenRegularFile(fileName)) {
    games = ReadGames(stream, fileName, board, maxPlies, fenMode, error);
    std::fclose(stream);
  } else {
    error = errno;
  }
  if (games < 0) {
    fenList.Clear();
    book.Clear(true);
    zorbbase::Say(zorbbase::FileErrorText(error, fileName), true);
    return -1;
  }
  zorbbase::Say(clsString("#"), true);
  zorbbase::Say(clsString("# pgn file loaded"), true);
  if (fenMode && !SaveFenList(fileName)) return kSaveFailed;
  return games;
}

// The positions of the games are gathered and added to the book a batch
// at a time, so that memory follows the book rather than the file. A game
// whose brace comment was never closed is named: the comment may have
// taken moves of it.
int clsPGNFile::ReadGames(FILE* stream, const clsString& fileName, clsEngine& board, int maxPlies, bool fenMode,
                          int& error) {
  const int64_t length = zorbbase::OpenFileSize(stream);
  GameProgress progress(length);
  std::vector<BookCount> positions;
  positions.reserve(static_cast<size_t>(std::clamp<int64_t>(length / 8, 0, static_cast<int64_t>(kPositionBatch))));  // a move per 8 bytes
  int games = 0;
  const int read = ForEachGameIn(
      stream,
      [&](const CutGame& game) {
        ParseGame(game.text, board, maxPlies, fenMode, positions);
        if (positions.size() >= std::max(kPositionBatch, static_cast<size_t>(book.count))) {
          book.AddCounts(positions);
          positions.clear();
        }
        ++games;
        if (game.commentOpen) {
          zorbbase::Say(clsString("# warning: comment not closed in game ") + clsString(games) + clsString(": ") +
                        fileName);
        }
        progress.Game(games, game.offset, game.last);
      },
      error);
  book.AddCounts(positions);
  return read;
}

// The records were merged by their exact FEN text as they were read and
// are written in the order of that text.
bool clsPGNFile::SaveFenList(const clsString& fileName) {
  zorbbase::Say(clsString("# sorting FEN(s) book..."), true);
  const int64_t slots = fenList.Added();
  constexpr int kLimit = 0;
  zorbbase::Say(clsString("# applying limit ") + clsString(kLimit) + clsString(" to ") + clsString(slots) +
                  clsString(" fen strings"),
              true);
  for (int64_t i = 0; i < slots; i += kFenProgressStep) {
    zorbbase::Say(clsString("# ") + clsString(i + 1) + clsString("/") + clsString(slots) + clsString("\r"), false);
  }
  zorbbase::Say(clsString("# compact..."), true);
  const int64_t kept = static_cast<int64_t>(fenList.Records().size());
  zorbbase::Say(clsString("...->") + clsString(kept), true);
  zorbbase::Say(clsString("# saving FENs book (") + clsString(kept) + clsString(")"), true);

  clsString listName(fileName);
  listName.SetExtension(clsString("txt"));
  std::string out;
  int64_t i = 0;
  for (const auto& [fen, r] : fenList.Records()) {
    if (i % kFenProgressStep == 0) {
      zorbbase::Say(clsString("# ") + clsString(i + 1) + clsString("/") + clsString(kept) + clsString("\r"), false);
    }
    ++i;
    out += std::to_string(r.whiteWins) + '\t' + std::to_string(r.draws) + '\t' + std::to_string(r.blackWins) + '\t' +
           fen + "\r\n";
  }
  // A file that gave no position leaves an empty list, written as every
  // list is, so that a list the user may not replace is refused as well.
  int error = 0;
  if (!zorbbase::ReplaceFileContent(listName, out.data(), out.size(), error)) {
    zorbbase::Say(zorbbase::SaveErrorText(error, listName));
    return false;
  }
  zorbbase::Say(clsString("# saved ") + clsString(kept) + clsString(" fens - cleaning up..."), true);
  return true;
}

}  // namespace zrbChess
