// PGN reading and writing. The reader takes the PGN that game databases and
// other tools write (SAN moves, brace and line comments, numeric annotation
// glyphs, nested variations, move numbers anywhere) and the PGN of the
// program's own tournaments (coordinate moves); it replays every move on an
// engine's board and stores it in coordinate form.
#include "games/pgn.h"

#include <climits>
#include <string>
#include <string_view>

#include "chess/engine.h"
#include "chess/movetext.h"

namespace zrbChess {

using zorbbase::clsString;
using zorbbase::IsWhiteSpace;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
// A NAG ("$1") glued to a move ends the move and is read on its own.
bool EndsWord(char c) { return IsWhiteSpace(c) || c == '{' || c == '(' || c == ')' || c == ';' || c == '$'; }

// Splits text into lines at LF, at CR LF and at a lone CR.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text(text) {}
  bool Next(std::string_view& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    pos = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    return true;
  }
  size_t Offset() const { return pos < text.size() ? pos : text.size(); }

 private:
  std::string_view text;
  size_t pos = 0;
};

// The movetext tokens that matter: move numbers, comments and moves.
// Variations, line comments, escape lines, annotation glyphs (numeric ones
// and the suffixes "!", "?", "!!", "??", "!?", "?!" standing on their own),
// en passant marks ("e.p." and "ep", alone or glued to the capture), runs
// of dots and game-termination tokens are skipped here.
class MoveTextScanner {
 public:
  enum class Kind { kEnd, kMoveNumber, kComment, kMove };
  struct Token {
    Kind kind = Kind::kEnd;
    std::string_view text;
  };

  explicit MoveTextScanner(std::string_view text) : text(text) {}

  Token Next() {
    for (;;) {
      while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
      if (pos >= text.size()) return {};
      const char c = text[pos];
      if (c == '{') return {Kind::kComment, ReadComment()};
      if (c == ';' || (c == '%' && (pos == 0 || IsLineEnd(text[pos - 1])))) {
        SkipLine();
      } else if (c == '(') {
        SkipVariation();
      } else if (c == ')' || c == '.') {
        ++pos;
      } else if (IsDigit(c) && IsMoveNumber()) {
        return {Kind::kMoveNumber, ReadMoveNumber()};
      } else {
        const std::string_view word = ReadWord();
        if (c != '$' && !IsTermination(word) && !IsSuffixGlyph(word) && !IsEnPassantMark(word)) {
          return {Kind::kMove, WithoutEnPassantMark(word)};
        }
      }
    }
  }

 private:
  std::string_view text;
  size_t pos = 0;

  static bool IsTermination(std::string_view w) {
    return w == "*" || w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "1/2";
  }
  static bool IsSuffixGlyph(std::string_view w) {
    return w == "!" || w == "?" || w == "!!" || w == "??" || w == "!?" || w == "?!";
  }
  static bool IsEnPassantMark(std::string_view w) { return w == "e.p." || w == "ep"; }
  // "exd6e.p.", "exd6ep": the capture; the mark counts only right after
  // the target square's rank, so no move loses letters of its own.
  static std::string_view WithoutEnPassantMark(std::string_view w) {
    for (const std::string_view mark : {std::string_view("e.p."), std::string_view("ep")}) {
      if (w.size() > mark.size() && w.ends_with(mark) && IsRank(w[w.size() - mark.size() - 1])) {
        return w.substr(0, w.size() - mark.size());
      }
    }
    return w;
  }
  bool IsMoveNumber() const {
    size_t j = pos;
    while (j < text.size() && IsDigit(text[j])) ++j;
    return j < text.size() && text[j] == '.';
  }
  std::string_view ReadMoveNumber() {
    const size_t start = pos;
    while (IsDigit(text[pos])) ++pos;
    const std::string_view digits = text.substr(start, pos - start);
    while (pos < text.size() && text[pos] == '.') ++pos;
    return digits;
  }
  std::string_view ReadWord() {
    const size_t start = pos++;
    while (pos < text.size() && !EndsWord(text[pos])) ++pos;
    return text.substr(start, pos - start);
  }
  // From "{" to the next "}" (or the end): the text between them.
  std::string_view ReadComment() {
    const size_t start = pos + 1;
    size_t end = text.find('}', start);
    if (end == std::string_view::npos) end = text.size();
    pos = end + 1;
    return text.substr(start, end - start);
  }
  void SkipLine() {
    const size_t end = text.find_first_of("\r\n", pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
  }
  // A variation with the variations nested in it; a ")" inside a comment
  // does not close it.
  void SkipVariation() {
    int depth = 0;
    while (pos < text.size()) {
      const char c = text[pos];
      if (c == '{') {
        ReadComment();
        continue;
      }
      if (c == ';') {
        SkipLine();
        continue;
      }
      ++pos;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return;
    }
  }
};

// A comment with its runs of white space written as one blank, trimmed.
clsString CleanComment(std::string_view raw) {
  std::string_view s = zorbbase::TrimWhiteSpace(raw);
  clsString out;
  bool blank = false;
  for (char c : s) {
    if (IsWhiteSpace(c)) {
      blank = true;
      continue;
    }
    if (blank) out.Append(" ", 1);
    blank = false;
    out.Append(&c, 1);
  }
  return out;
}

// The tag pair that opens text, "[Name "value"]"; a backslash in the value
// escapes the character after it ('"' or another backslash), and a missing
// value is empty. Returns the text after the pair's "]" (empty when there
// is none).
std::string_view ReadTag(std::string_view text, clsString& name, clsString& value) {
  text.remove_prefix(1);
  size_t nameEnd = 0;
  while (nameEnd < text.size() && !IsWhiteSpace(text[nameEnd]) && text[nameEnd] != '"' && text[nameEnd] != ']') ++nameEnd;
  name = clsString::FromView(text.substr(0, nameEnd));
  value = clsString();
  size_t pos = text.find_first_of("\"]", nameEnd);
  if (pos != std::string_view::npos && text[pos] == '"') {
    for (++pos; pos < text.size() && text[pos] != '"'; ++pos) {
      if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
      value.Append(&text[pos], 1);
    }
    pos = text.find(']', pos);
  }
  return pos == std::string_view::npos ? std::string_view() : text.substr(pos + 1);
}

// True when a Variant tag's value names standard chess: empty, "Standard",
// "Chess", "Normal" or "From Position" (a standard game set up from a FEN),
// in any case.
bool IsStandardVariant(const clsString& variant) {
  const std::string_view name = zorbbase::TrimWhiteSpace(variant.View());
  for (const std::string_view standard : {"", "standard", "chess", "normal", "from position"}) {
    if (name.size() == standard.size() &&
        zorbbase::CompareBytesNoCase(name.data(), standard.data(), static_cast<int>(name.size())) == 0) {
      return true;
    }
  }
  return false;
}

// "e2e4", "e7e8q", "e7e8=Q": a coordinate move, written back as "e7e8q";
// empty for anything else.
clsString CoordinateMove(std::string_view w) {
  if (w.size() < 4 || !IsFile(w[0]) || !IsRank(w[1]) || !IsFile(w[2]) || !IsRank(w[3])) return clsString();
  std::string_view rest = w.substr(4);
  if (!rest.empty() && rest.front() == '=') rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == '+' || rest.back() == '#')) rest.remove_suffix(1);
  clsString move = clsString::FromView(w.substr(0, 4));
  if (rest.empty()) return move;
  if (rest.size() != 1) return clsString();
  const char letter = static_cast<char>(rest[0] | 0x20);
  if (letter != 'q' && letter != 'r' && letter != 'b' && letter != 'n') return clsString();
  return move.Append(&letter, 1);
}

// "e2e4", "e7e8q": the squares and the promotion letter.
clsString CoordinateText(const MoveRecord& move) {
  char text[16];
  char* end = WriteMoveText(move, false, text);
  if (end - text > 4 && text[4] == '=') {
    text[4] = text[5];
    end = text + 5;
  }
  return clsString(text, static_cast<int>(end - text));
}

// Plays one move token: a coordinate move first, then SAN matched against
// the legal moves. False when it matches no legal move.
bool PlayToken(clsGame& game, std::string_view word, clsEngine& board, FenList* fenList) {
  const clsString before = fenList ? board.GetFEN() : clsString();
  clsString move = CoordinateMove(word);
  if (!move.HasText() || !board.PlayMove(move)) {
    const MoveRecord* matched = board.FindMatchingMove(clsEngine::NormalizeMoveText(clsString::FromView(word)));
    if (!matched) return false;
    move = CoordinateText(*matched);
    board.PlayGenerated(*matched);
  }
  ++game.plyCount;
  game.moveText.Append(move).Append(" ", 1);
  if (fenList) fenList->Add(before.View(), game.resultFlags);
  return true;
}

// A counter one higher, unless it is at its largest.
void CountOne(int32_t& counter) {
  if (counter < INT32_MAX) ++counter;
}

}  // namespace

void FenList::Add(std::string_view fen, int32_t resultFlags) {
  auto at = byFen.lower_bound(fen);
  if (at == byFen.end() || at->first != fen) at = byFen.emplace_hint(at, std::string(fen), clsFENResult());
  clsFENResult& record = at->second;
  switch (ResultOf(resultFlags)) {
    case kWhiteWins: CountOne(record.whiteWins); break;
    case kResultDraw: CountOne(record.draws); break;
    case kBlackWins: CountOne(record.blackWins); break;
    case kResultAborted: CountOne(record.aborted); break;
    default: break;
  }
  ++addedCount;
}

void FenList::Clear() {
  byFen.clear();
  addedCount = 0;
}

bool clsGame::ParsePGN(const clsString& text, clsEngine& board, FenList* fenList, int maxPlies) {
  return ParsePGN(text, board, fenList, maxPlies, [](clsEngine&) {});
}

bool clsGame::ParsePGN(const clsString& text, clsEngine& board, FenList* fenList, int maxPlies,
                       const std::function<void(clsEngine&)>& afterMove) {
  firstMoveNumber = 0;
  plyCount = 0;
  resultFlags = kResultUnknown;
  std::string_view all = text.View();
  if (all.starts_with(kByteOrderMark)) all.remove_prefix(kByteOrderMark.size());

  // Tag pairs up to the first line that is not one.
  LineReader lines(all);
  std::string_view line;
  size_t moveStart = all.size();
  for (size_t offset = 0; lines.Next(line); offset = lines.Offset()) {
    const std::string_view trimmed = zorbbase::TrimWhiteSpace(line);
    if (trimmed.starts_with('%')) continue;
    if (!trimmed.starts_with('[')) {
      moveStart = offset;
      break;
    }
    for (std::string_view pairs = trimmed; pairs.starts_with('['); pairs = zorbbase::TrimWhiteSpace(pairs)) {
      clsString name, value;
      pairs = ReadTag(pairs, name, value);
      tags.Put(name, value, false);
      if (name.HasText() && name.Compare("RESULT", zorbbase::cmpEqual)) ResultFromText(value);
    }
  }

  if (!IsStandardVariant(tags.GetValue(clsString("Variant")))) return false;  // another game's rules
  const clsString fen = tags.GetValue(clsString("FEN"));
  if (!board.LoadFEN(fen)) return false;
  board.ResetPlyStack();  // the moves are matched and played at the root ply

  MoveTextScanner scanner(all.substr(moveStart));
  for (;;) {
    const MoveTextScanner::Token token = scanner.Next();
    switch (token.kind) {
      case MoveTextScanner::Kind::kEnd:
        return true;
      case MoveTextScanner::Kind::kMoveNumber:
        if (firstMoveNumber == 0) firstMoveNumber = zorbbase::TextToInt(clsString::FromView(token.text).data);
        break;
      case MoveTextScanner::Kind::kComment:
        comments.Put(clsString(plyCount), CleanComment(token.text), false);
        break;
      case MoveTextScanner::Kind::kMove:
        if (maxPlies > 0 && plyCount >= maxPlies) return true;
        if (!PlayToken(*this, token.text, board, fenList)) return false;
        afterMove(board);
        break;
    }
  }
}

clsString clsGame::WritePGN() const {
  clsString out;
  for (int i = 0; i < tags.count; ++i) {
    out.Append("[", 1).Append(tags.GetKeyText(i)).Append(" ", 1).Append(QuoteTagValue(tags.GetAt(i))).Append("]\r\n");
  }
  out.Append("\r\n").Append(moveText);
  if (moveText.HasText() && moveText.data[moveText.GetLength() - 1] != ' ') out.Append(" ", 1);
  return out.Append(TerminationToken(ResultText())).Append("\r\n");
}

clsString ControlsAsBlanks(const clsString& text) {
  clsString out(text);
  for (int i = 0; i < out.GetLength(); ++i) {
    if (static_cast<unsigned char>(out.data[i]) < 0x20) out.data[i] = ' ';
  }
  return out;
}

clsString QuoteTagValue(const clsString& value) {
  clsString out("\"");
  const clsString oneLine = ControlsAsBlanks(value);  // the tag stays on its line
  for (char c : oneLine.View()) {
    if (c == '"' || c == '\\') out.Append("\\", 1);
    out.Append(&c, 1);
  }
  return out.Append("\"", 1);
}

clsString TerminationToken(const clsString& resultText) {
  const std::string_view text = resultText.View();
  return text == "1-0" || text == "0-1" || text == "1/2-1/2" ? resultText : clsString("*");
}

}  // namespace zrbChess
