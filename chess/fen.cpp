// Position text in and out. The reader takes FEN or EPD text: the board,
// the side to move, castling and en-passant fields, the optional move
// counters and, for EPD, the operations after them. Every field is
// bounds-checked and the position validated (one king a side, the side not
// to move not in check, a consistent en-passant square) before anything of
// the engine changes, so a bad text leaves the previous position in place.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/console.h"
#include "base/strings.h"
#include "chess/engine.h"
#include "chess/movetext.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// Blank-separated fields, read front to back; Rest() is the unread text.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text(text) {}

  std::string_view Peek() const {
    const size_t start = std::min(text.find_first_not_of(kBlanks, pos), text.size());
    return text.substr(start, std::min(text.find_first_of(kBlanks, start), text.size()) - start);
  }
  std::string_view Next() {
    const std::string_view field = Peek();
    pos = static_cast<size_t>(field.data() - text.data()) + field.size();
    return field;
  }
  std::string_view Rest() const { return text.substr(pos); }

 private:
  std::string_view text;
  size_t pos = 0;
};

// Piece type of a board letter (Q or M queen, B or S bishop), 0 for others.
int PieceTypeOf(char c) {
  switch (c >= 'a' ? c - 'a' + 'A' : c) {
    case 'P': return kPawn;
    case 'N': return kKnight;
    case 'B': case 'S': return kBishop;
    case 'R': return kRook;
    case 'Q': case 'M': return kQueen;
    case 'K': return kKing;
    default: return 0;
  }
}

// The board field: eight ranks of eight squares from a8, separated by "/".
// Pieces go into the piece boards and, by colour, into own (white) and opp.
std::string ReadBoard(std::string_view board, Position& p) {
  int rank = 7, file = 0;
  for (char c : board) {
    if (c == '/') {
      if (file != 8 || rank == 0) return "the board does not hold eight ranks of eight squares";
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return "a rank holds more than eight squares";
    } else if (const int type = PieceTypeOf(c); type != 0 && file < 8) {
      const uint64_t square = SquareBit(file++, rank);
      p.Board(type) |= square;
      (c >= 'a' ? p.opp : p.own) |= square;
    } else {
      return type == 0 ? std::string("unknown board character '") + c + "'"
                       : "a rank holds more than eight squares";
    }
  }
  if (rank != 0 || file != 8) return "the board does not hold eight ranks of eight squares";
  return {};
}

// The castling field: a right is kept only with its king and rook at home.
uint64_t ReadCastling(std::string_view field, const Position& p) {
  struct Corner {
    char letter;
    uint64_t king, rook;
  };
  constexpr Corner kCorners[] = {{'K', kE1, kH1}, {'Q', kE1, kA1}, {'k', kE8, kH8}, {'q', kE8, kA8}};
  const uint64_t white = p.own, black = p.opp;  // before the side is applied
  uint64_t castling = 0;
  for (const Corner& corner : kCorners) {
    const uint64_t colour = corner.letter < 'a' ? white : black;
    const bool home = (p.kings & colour & corner.king) && (p.rooks & colour & corner.rook);
    if (home && field.find(corner.letter) != std::string_view::npos) castling |= corner.king | corner.rook;
  }
  return castling;
}

// The en-passant field: "-" or the square a pawn of the side not to move
// has just skipped: on rank 6 (white to move) or 3, empty, with that pawn in
// front of it and its start square empty.
std::string ReadEnPassant(std::string_view field, bool blackToMove, Position& p) {
  if (field.empty() || field == "-") return {};
  if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || field[1] < '1' || field[1] > '8') {
    return "bad en-passant field '" + std::string(field) + "'";
  }
  const uint64_t square = SquareBit(field[0] - 'a', field[1] - '1');
  const uint64_t white = p.own, black = p.opp;
  const uint64_t pawn = blackToMove ? square << 8 : square >> 8;
  const uint64_t start = blackToMove ? square >> 8 : square << 8;
  const uint64_t rank = blackToMove ? kRank3 : kRank6;
  const bool consistent = (square & rank) && (p.pawns & (blackToMove ? white : black) & pawn) &&
                          !((white | black) & (square | start));
  if (!consistent) return "en-passant square " + std::string(field) + " has no pawn that just moved";
  p.epSquare = square;
  return {};
}

// Board, side, castling and en passant into p (absolute boards, own/opp by
// side); the error text, empty on success.
std::string ReadPlacement(FieldReader& fields, Position& p) {
  std::string error = ReadBoard(fields.Next(), p);
  if (!error.empty()) return error;
  const std::string_view side = fields.Next();
  if (!side.empty() && side != "w" && side != "b") return "side to move must be w or b";
  const bool blackToMove = side == "b";
  if (PopCount(p.kings & p.own) != 1 || PopCount(p.kings & p.opp) != 1) return "each side needs exactly one king";
  p.castling = ReadCastling(fields.Next(), p);
  error = ReadEnPassant(fields.Next(), blackToMove, p);
  if (!error.empty()) return error;
  if (blackToMove) std::swap(p.own, p.opp);
  p.side = blackToMove ? 1 : 0;
  p.occupied = p.own | p.opp;
  for (int colour = 0; colour < 2; ++colour) {
    const uint64_t pieces = colour == 0 ? p.White() : p.Black();
    p.pawnCount[colour] = PopCount(p.pawns & pieces);
    p.pieceCount[colour] = PopCount(pieces) - p.pawnCount[colour];
  }
  PositionHash(p);
  return {};
}

// Whether the side not to move could capture the king at once.
bool KingCanBeTaken(clsEngine& engine, const Position& p) {
  const Position previous = engine.position;
  Position& flipped = engine.position;
  flipped = p;
  std::swap(flipped.own, flipped.opp);
  flipped.side ^= 1;
  const bool attacked = engine.IsAttacked(flipped.kings & flipped.own);
  engine.position = previous;
  return attacked;
}

// A move counter field: its leading digits, clamped to the int range.
int32_t ReadCounter(std::string_view field) {
  int64_t value = 0;
  for (size_t i = 0; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (field[i] - '0'), INT32_MAX);
  }
  return static_cast<int32_t>(value);
}

bool StartsWithDigit(std::string_view field) { return !field.empty() && field[0] >= '0' && field[0] <= '9'; }

// EPD operations: pieces between ";", each a name and the text after its
// first blank; duplicates kept in text order.
void ReadOperations(std::string_view rest, zorbbase::clsStrings& operations) {
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view piece = zorbbase::TrimWhiteSpace(rest.substr(0, end));
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    if (piece.empty()) continue;
    const size_t blank = std::min(piece.find_first_of(kBlanks), piece.size());
    const std::string_view value = zorbbase::TrimWhiteSpace(piece.substr(blank));
    operations.Put(clsString::FromView(piece.substr(0, blank)), clsString::FromView(value), false);
  }
}

void PrintError(std::string_view reason, std::string_view text) {
  const std::string line = "# FEN error: " + std::string(reason) + ": " + std::string(text);
  zorbbase::Say(clsString::FromView(line), true);
}

}  // namespace

bool clsEngine::LoadFEN(const clsString& text) {
  std::string_view source = zorbbase::TrimWhiteSpace(text.View());
  if (source.empty()) source = kStartPositionFen;
  FieldReader fields(source);
  Position p;
  std::string error = ReadPlacement(fields, p);
  if (error.empty() && KingCanBeTaken(*this, p)) error = "the side not to move is in check";
  if (!error.empty()) {
    PrintError(error, source);
    return false;
  }
  if (StartsWithDigit(fields.Peek())) {
    halfMoveClock = ReadCounter(fields.Next());
    if (StartsWithDigit(fields.Peek())) fullMoveNumber = ReadCounter(fields.Next());
  }
  position = p;
  ComputeMaterial();
  epdOperations.Clear(true);
  ReadOperations(fields.Rest(), epdOperations);
  ResetPlyStack();
  return true;
}

char clsEngine::PieceCharAt(uint64_t square) const {
  constexpr char kLetters[] = "??PNBRQK";
  for (int type = kPawn; type <= kKing; ++type) {
    if (position.Board(type) & square) {
      const char letter = kLetters[type];
      return (position.White() & square) ? letter : static_cast<char>(letter - 'A' + 'a');
    }
  }
  return '.';
}

clsString clsEngine::GetFEN() const {
  std::string out;
  for (int rank = 7; rank >= 0; --rank) {
    int run = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = PieceCharAt(SquareBit(file, rank));
      if (c == '.') {
        ++run;
        continue;
      }
      if (run > 0) out += static_cast<char>('0' + run);
      run = 0;
      out += c;
    }
    if (run > 0) out += static_cast<char>('0' + run);
    out += rank > 0 ? '/' : ' ';
  }
  out += position.side == 0 ? "w " : "b ";
  const size_t castlingStart = out.size();
  const uint64_t c = position.castling;
  if ((c & (kE1 | kH1)) == (kE1 | kH1)) out += 'K';
  if ((c & (kE1 | kA1)) == (kE1 | kA1)) out += 'Q';
  if ((c & (kE8 | kH8)) == (kE8 | kH8)) out += 'k';
  if ((c & (kE8 | kA8)) == (kE8 | kA8)) out += 'q';
  if (out.size() == castlingStart) out += '-';
  out += ' ';
  out += position.epSquare ? std::string(SquareName(position.epSquare).View()) : "-";
  return clsString::FromView(out);
}

}  // namespace zrbChess
