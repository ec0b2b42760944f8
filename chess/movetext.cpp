// Move text out (coordinate and long forms) and in: an algebraic move text
// becomes a pattern with "?" wildcards that is matched against the long form
// of every legal move of the root position, so whatever the long form can
// express the matcher can find.
#include "chess/movetext.h"

#include <algorithm>
#include <bit>
#include <span>
#include <string>
#include <string_view>

#include "chess/engine.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr char kPieceLetters[] = "--PNBRQK";      // by piece type
constexpr char kPromotionLetters[] = "---nbrq-";  // by promotion type

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Character at i, or 0 past the end: the pattern steps look beyond short texts.
char At(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// Inserts count copies of c before position i (at the end when i is past it).
void InsertAt(std::string& s, size_t i, char c, size_t count = 1) {
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(i, s.size())), count, c);
}

// Writes the promotion suffix ("=" and the lower-case letter) at out.
char* WritePromotion(const MoveRecord& move, char* out) {
  const int type = move.PromotionType();
  if (type >= kKnight && type <= kQueen) {
    *out++ = '=';
    *out++ = kPromotionLetters[type];
  }
  return out;
}

// Drops annotations, check and mate signs and surrounding blanks, and writes
// a bare trailing promotion letter (e8Q, e7e8q) as "=Q".
std::string CleanMoveText(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != '+' && c != '#' && c != '!' && c != '?') s += c;
  }
  s = std::string(zorbbase::TrimWhiteSpace(s));
  if (s.empty()) return {};
  const size_t n = s.size();
  if (n >= 3 && s.find('=') == std::string::npos && IsRank(s[n - 2]) &&
      std::string_view("QRBNqrbn").find(s[n - 1]) != std::string_view::npos) {
    InsertAt(s, n - 1, '=');
  }
  return s;
}

// Castling written with zeros ("0-0", "0-0-0") reads as with letters.
void ReadZerosAsLetters(std::string& s) {
  if (!s.starts_with("0-0")) return;
  for (size_t i = 0; i < s.size() && (s[i] == '0' || s[i] == '-'); ++i) {
    if (s[i] == '0') s[i] = 'O';
  }
}

// Castling text: "O-O" and "O-O-O" (any letter case) become king patterns.
std::string CastlingPattern(const std::string& s) {
  const clsString text = clsString::FromView(s);
  if (text.Compare("O-O", zorbbase::cmpEqual)) return "Ke?-g?";
  if (text.Compare("O-O-O", zorbbase::cmpEqual)) return "Ke?-c?";
  return {};
}

// Piece, from-file and from-rank columns of the pattern (positions 0..2).
void PatternFrom(std::string& s) {
  const bool eq = s.find('=') != std::string::npos;
  if (s.size() == 2 || eq) {
    InsertAt(s, 0, 'P');
  } else if (!IsUpper(s[0])) {
    // A lower-case file letter starts a pawn move (exd5 is never a piece move).
    InsertAt(s, 0, IsFile(s[0]) ? 'P' : '?');
  }
  if ((s.size() == 3 && At(s, 1) != 'x') || (eq && s.size() < 6)) {
    InsertAt(s, 1, '?', 2);
    return;
  }
  if (At(s, 1) == 'x') {
    InsertAt(s, 1, '?', 2);
    return;
  }
  if (!IsFile(At(s, 1))) InsertAt(s, 1, '?');
  if (At(s, 2) == 'x' || !IsRank(At(s, 2))) InsertAt(s, 2, '?');
}

// Separator, captured piece and target columns (positions 3 and on).
void PatternTo(std::string& s) {
  size_t p = 3;
  if (At(s, 3) == 'x') {
    p = 4;
    if (!IsUpper(At(s, 4))) InsertAt(s, 4, '?');
  } else if (At(s, 3) != '-') {
    InsertAt(s, 3, '-');
  }
  if (!IsFile(At(s, p + 1))) InsertAt(s, p + 1, '?');
  if (!IsRank(At(s, p + 2))) InsertAt(s, p + 2, '?');
  const size_t eq = s.find('=');
  if (eq != std::string::npos && eq + 1 < s.size()) s[eq + 1] = Lower(s[eq + 1]);
}

// "?" matches anything; a pawn ("P") also matches the en-passant record,
// which carries no moving piece and so starts with "-".
bool Matches(std::string_view pattern, std::string_view candidate) {
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] == '?') continue;
    if (k >= candidate.size()) return false;
    if (candidate[k] == pattern[k]) continue;
    if (!(k == 0 && pattern[k] == 'P' && candidate[k] == '-')) return false;
  }
  return true;
}

// The coordinate text of a long form: squares, then the promotion letter.
clsString CoordinatesOf(std::string_view candidate) {
  const size_t eq = candidate.find('=');
  std::string out;
  for (char c : candidate.substr(0, eq)) {
    if (IsFile(c) || IsRank(c)) out += c;
  }
  if (eq != std::string_view::npos) out += candidate.substr(eq + 1);
  return clsString::FromView(out);
}

// Regenerates the legal moves of the root position and returns them. A list
// left by an earlier PlayMove or search may describe another position or
// hold unflagged illegal moves, so it is never reused here.
std::span<MoveRecord> RootMoves(clsEngine& engine) {
  if (engine.rootPly == nullptr || engine.currentPly != engine.rootPly) return {};
  engine.SavePly();
  engine.GenerateMoves(-1);
  engine.FilterLegalMoves();
  MoveRecord* first = engine.rootPly->moves;
  MoveRecord* end = (engine.rootPly + 1)->moves;
  if (first == nullptr || end == nullptr || end < first) return {};
  return {first, end};
}

}  // namespace

void WriteSquareName(uint64_t square, char* buffer) {
  if (square == 0) {
    buffer[0] = buffer[1] = '-';
    return;
  }
  const int index = std::countr_zero(square);
  buffer[0] = static_cast<char>('a' + 7 - index % 8);
  buffer[1] = static_cast<char>('1' + index / 8);
}

clsString SquareName(uint64_t square) {
  char buffer[2];
  WriteSquareName(square, buffer);
  return clsString(buffer, 2);
}

clsString MoveToText(const MoveRecord* move, bool longForm) {
  if (move == nullptr) return clsString("------");
  char buffer[16];
  return clsString(buffer, static_cast<int>(WriteMoveText(*move, longForm, buffer) - buffer));
}

char* WriteMoveText(const MoveRecord& record, bool longForm, char* out) {
  const MoveRecord* move = &record;
  if (longForm) *out++ = kPieceLetters[move->MovingType() & 7];
  WriteSquareName(move->from, out);
  out += 2;
  if (longForm) {
    const int captured = move->CapturedType();
    *out++ = captured != 0 ? 'x' : '-';
    if (captured != 0) *out++ = kPieceLetters[captured & 7];
  }
  WriteSquareName(move->to, out);
  out += 2;
  return WritePromotion(*move, out);
}

clsString clsEngine::LegalMovesText() {
  std::string text;
  for (const MoveRecord& move : RootMoves(*this)) {
    text += MoveToText(&move, true).View();
    text += ' ';
  }
  return clsString::FromView(text);
}

clsString clsEngine::NormalizeMoveText(const clsString& text) {
  std::string s = CleanMoveText(text.View());
  if (s.empty()) return clsString();
  ReadZerosAsLetters(s);
  if (s[0] == 'O') return clsString::FromView(CastlingPattern(s));
  PatternFrom(s);
  PatternTo(s);
  return clsString::FromView(s);
}

// Only the moves that match are tested for legality, in generation order,
// so the first legal match is the one the full legal list would give.
const MoveRecord* clsEngine::FindMatchingMove(const clsString& pattern) {
  if (!pattern.HasText() || rootPly == nullptr || currentPly != rootPly) return nullptr;
  SavePly();
  const int32_t count = GenerateMoves(-1);
  for (MoveRecord* move = rootPly->moves; move < rootPly->moves + count; ++move) {
    char candidate[16];
    const char* end = WriteMoveText(*move, true, candidate);
    if (!Matches(pattern.View(), std::string_view(candidate, static_cast<size_t>(end - candidate)))) continue;
    MakeMove(*move);
    const bool legal = !IsAttacked(position.kings & position.own);
    position = rootPly->saved;
    if (legal) return move;
  }
  return nullptr;
}

clsString clsEngine::MatchMoveText(const clsString& pattern) {
  const MoveRecord* move = FindMatchingMove(pattern);
  return move ? CoordinatesOf(MoveToText(move, true).View()) : clsString();
}

clsString clsEngine::ParseMoveText(const clsString& text) { return MatchMoveText(NormalizeMoveText(text)); }

}  // namespace zrbChess
