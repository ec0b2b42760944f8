// PGN reading and writing. The reader takes the PGN that game databases and
// other tools write (SAN moves, brace and line comments, numeric annotation
// glyphs, nested variations, move numbers anywhere) and the PGN of the
// program's own tournaments (coordinate moves); it replays every move on an
// engine's board and stores it in coordinate form.
#include "games/pgn.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "base/linesplitter.h"
#include "chess/engine.h"
#include "chess/movetext.h"

namespace zrbChess {

using zorbbase::clsString;
using zorbbase::IsWhiteSpace;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
// A check or mate sign or an annotation mark, as they follow a move.
bool IsSuffix(char c) { return c == '+' || c == '#' || c == '!' || c == '?'; }
// Besides white space, the signs that end a move word: a NAG ("$1") glued
// to a move ends it and is read on its own.
bool EndsWord(char c) { return c == '{' || c == '(' || c == ')' || c == ';' || c == '$'; }

// The length of the white space at text[at], 0 when there is none: ASCII
// white space, and the non-breaking space as UTF-8 (C2 A0) and Latin-1 (A0)
// write it. An A0 that follows a byte beyond ASCII is that character's
// last byte (UTF-8 "\xC3\xA0"), no blank. Every place of the reader that
// asks where white space is asks this function.
size_t BlankLengthAt(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const char c = text[at];
  if (IsWhiteSpace(c)) return 1;
  if (c == '\xA0') return at > 0 && static_cast<unsigned char>(text[at - 1]) >= 0x80 ? 0 : 1;
  return c == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xA0' ? 2 : 0;
}

// text starts at a character: an A0 there is a blank.
std::string_view SkipBlanks(std::string_view text) {
  while (const size_t n = BlankLengthAt(text, 0)) text.remove_prefix(n);
  return text;
}

// The text with each non-breaking space (a blank by BlankLengthAt that is
// no ASCII white space) written as an ASCII blank, for the readers of
// tag values made of words: a FEN and a variant name.
clsString NonBreakingSpacesAsBlanks(std::string_view text) {
  clsString out;
  size_t copied = 0;  // text before this offset is in out
  for (size_t i = 0; i < text.size();) {
    const size_t n = BlankLengthAt(text, i);
    if (n == 0 || IsWhiteSpace(text[i])) {
      i += std::max<size_t>(n, 1);
      continue;
    }
    out.Append(text.data() + copied, static_cast<int>(i - copied)).Append(" ", 1);
    i += n;
    copied = i;
  }
  return out.Append(text.data() + copied, static_cast<int>(text.size() - copied));
}

// The movetext tokens that matter: move numbers, comments and moves.
// Variations, line comments, escape lines, annotation glyphs (numeric ones
// and the suffixes "!", "?", "!!", "??", "!?", "?!" standing on their own),
// en passant marks ("e.p." and "ep" among the capture's suffixes, glued to
// it or apart), runs of dots and game-termination tokens are skipped here.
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
      pos = text.size() - SkipBlanks(text.substr(pos)).size();
      if (pos >= text.size()) return {};
      const char c = text[pos];
      if (c == '{') return {Kind::kComment, ReadComment()};
      if (IsLineComment(c)) {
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
  // "e.p.", "ep", "e.p.+", "ep!": a mark standing apart from its capture.
  static bool IsEnPassantMark(std::string_view w) {
    while (!w.empty() && IsSuffix(w.front())) w.remove_prefix(1);
    while (!w.empty() && IsSuffix(w.back())) w.remove_suffix(1);
    return w == "e.p." || w == "ep";
  }
  // "exd6e.p.", "exd6ep+", "exd6+e.p.", "exd6!ep": the text before the
  // mark (the matcher reads no suffix). The mark counts only where the
  // target square's rank, then suffixes alone, come before it and suffixes
  // alone after it, so no move loses letters of its own.
  static std::string_view WithoutEnPassantMark(std::string_view w) {
    size_t end = w.size();
    while (end > 0 && IsSuffix(w[end - 1])) --end;
    for (const std::string_view mark : {std::string_view("e.p."), std::string_view("ep")}) {
      if (end <= mark.size() || w.substr(end - mark.size(), mark.size()) != mark) continue;
      const size_t markStart = end - mark.size();
      size_t move = markStart;
      while (move > 0 && IsSuffix(w[move - 1])) --move;
      if (move > 0 && IsRank(w[move - 1])) return w.substr(0, markStart);
    }
    return w;
  }
  // ";" anywhere, and "%" at the start of a line, make the rest of the line
  // a comment; neither opens a brace comment.
  bool IsLineComment(char c) const { return c == ';' || (c == '%' && (pos == 0 || IsLineEnd(text[pos - 1]))); }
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
  // A word ends where a blank starts (BlankLengthAt), or at a sign that
  // ends it (EndsWord).
  std::string_view ReadWord() {
    const size_t start = pos++;
    while (pos < text.size() && !EndsWord(text[pos]) && BlankLengthAt(text, pos) == 0) ++pos;
    return text.substr(start, pos - start);
  }
  // From "{" to the next "}" (or the end): the text between them.
  std::string_view ReadComment() {
    const size_t start = pos + 1;
    size_t end = text.find('}', start);
    if (end == std::string_view::npos) end = text.size();
    pos = std::min(end + 1, text.size());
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
      if (IsLineComment(c)) {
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
// Only ASCII white space counts here: it is the file's line layout, which
// wrapping changes. A non-breaking space in a comment was written as part
// of its text and is kept as written.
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

// The tag pair that opens text, "[Name "value"]": the name runs from the
// first text after the "[" that is no white space to a blank, a '"' or a
// "]"; the value lies between the next pair of double quotes, as written
// (a backslash escapes the character after it), and is missing when a "]"
// comes first. Anything between the name and the value, and between the
// value and the "]", is skipped. end is the offset after the pair's "]",
// npos when there is none.
struct TagPair {
  std::string_view name;
  std::string_view value;
  bool quoted = false;  // the value has both its quotes
  size_t end = std::string_view::npos;
};

TagPair ScanTagPair(std::string_view text) {
  TagPair pair;
  const size_t nameStart = text.size() - SkipBlanks(text.substr(1)).size();
  size_t nameEnd = nameStart;
  while (nameEnd < text.size() && BlankLengthAt(text, nameEnd) == 0 && text[nameEnd] != '"' &&
         text[nameEnd] != ']') {
    ++nameEnd;
  }
  pair.name = text.substr(nameStart, nameEnd - nameStart);
  size_t pos = text.find_first_of("\"]", nameEnd);
  if (pos != std::string_view::npos && text[pos] == '"') {
    const size_t start = ++pos;
    while (pos < text.size() && text[pos] != '"') pos += text[pos] == '\\' && pos + 1 < text.size() ? 2 : 1;
    pair.value = text.substr(start, pos - start);
    pair.quoted = pos < text.size();
    pos = text.find(']', pos);
  }
  if (pos != std::string_view::npos) pair.end = pos + 1;
  return pair;
}

// The text of a value as written: each backslash gives the character
// after it.
clsString TagValueText(std::string_view written) {
  clsString value;
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\\' && i + 1 < written.size()) ++i;
    value.Append(&written[i], 1);
  }
  return value;
}

// The text after a tag pair with the white space and the stray "]" that
// open it skipped.
std::string_view SkipSpacesAndBrackets(std::string_view text) {
  for (;;) {
    text = SkipBlanks(text);
    if (!text.starts_with(']')) return text;
    text.remove_prefix(1);
  }
}

// Hands each tag pair that opens line (which starts with "[") to
// each(pair), up to the first text that is no pair, and returns that text:
// the start of the move text, empty when there is none. Between and after
// the pairs, white space, stray "]", brace comments closed on the line and
// a ";" comment to the end of the line are no moves. A pair without its
// "]" takes the rest of the line.
template <typename EachPair>
std::string_view ForEachTagPair(std::string_view line, EachPair each) {
  std::string_view rest = line;
  while (rest.starts_with('[')) {
    const TagPair pair = ScanTagPair(rest);
    each(pair);
    if (pair.end == std::string_view::npos) return {};
    const std::string_view after = SkipSpacesAndBrackets(rest.substr(pair.end));
    rest = after;
    for (size_t close; rest.starts_with('{') && (close = rest.find('}')) != std::string_view::npos;) {
      rest = SkipSpacesAndBrackets(rest.substr(close + 1));
    }
    if (rest.starts_with(';')) return {};
    if (!rest.empty() && !rest.starts_with('[')) return after;  // the moves, with the comments before them
  }
  return rest;
}

// What line is (ReadPgnLine), with each tag pair of a tag line handed to
// each(pair).
template <typename EachPair>
PgnLine ReadLine(std::string_view line, EachPair each) {
  PgnLine read;
  read.text = SkipBlanks(line);
  if (read.text.empty()) {
    read.kind = PgnLineKind::kEmpty;
  } else if (read.text.starts_with('%')) {
    read.kind = PgnLineKind::kEscape;
  } else if (read.text.starts_with('[')) {
    read.kind = PgnLineKind::kTags;
    bool first = true;
    read.moves = ForEachTagPair(read.text, [&](const TagPair& pair) {
      if (first) read.namedPairFirst = !pair.name.empty() && IsLetter(pair.name.front()) && pair.quoted &&
                                       pair.end != std::string_view::npos;
      first = false;
      each(pair);
    });
  }
  return read;
}

// True when a Variant tag's value names standard chess: empty, "Standard",
// "Chess", "Normal" or "From Position" (a standard game set up from a FEN),
// in any case, with white space around it.
bool IsStandardVariant(const clsString& variant) {
  const clsString blanked = NonBreakingSpacesAsBlanks(variant.View());
  const std::string_view name = zorbbase::TrimWhiteSpace(blanked.View());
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
  const std::string_view all = WithoutByteOrderMark(text.View());

  // Tag pairs, with blank and escape lines among them, up to the first
  // text that is none of these.
  zorbbase::LineReader lines(all);
  std::string_view line;
  size_t moveStart = all.size();
  for (size_t offset = 0; lines.Next(line); offset = lines.Offset()) {
    const PgnLine read = ReadLine(line, [&](const TagPair& pair) {
      const clsString name = clsString::FromView(pair.name);
      const clsString value = TagValueText(pair.value);
      tags.Put(name, value, false);
      if (name.HasText() && name.Compare("RESULT", zorbbase::cmpEqual)) ResultFromText(value);
    });
    if (read.kind == PgnLineKind::kOther) {
      moveStart = offset;
      break;
    }
    if (!read.moves.empty()) {
      moveStart = static_cast<size_t>(read.moves.data() - all.data());
      break;
    }
  }

  if (!IsStandardVariant(tags.GetValue(clsString("Variant")))) return false;  // another game's rules
  const clsString fen = NonBreakingSpacesAsBlanks(tags.GetValue(clsString("FEN")).View());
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
        if (keepComments) comments.Put(clsString(plyCount), CleanComment(token.text), false);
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

std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

PgnLine ReadPgnLine(std::string_view line) {
  return ReadLine(line, [](const TagPair&) {});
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
