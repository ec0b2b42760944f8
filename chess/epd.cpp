// The move operations of EPD test positions: which legal moves a "bm" or
// "am" value names, and whether a found move answers the test.
#include "chess/epd.h"

#include <algorithm>

namespace zrbChess {

using zorbbase::clsString;

namespace {

bool Contains(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The keys of the legal moves, from their long forms (Pe4xPd5 -> e4d5,
// Pe7-e8=q -> e7e8q): the squares and the promotion letter.
std::vector<std::string> LegalKeys(clsEngine& board) {
  std::vector<std::string> keys(1);
  const clsString text = board.LegalMovesText();
  const char* p = text.CharAt(0);
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = p[i];
    if (c == ' ') {
      keys.emplace_back();
    } else if ((c >= 'a' && c <= 'h') || (c >= '1' && c <= '8') || c == 'q' || c == 'r' || c == 'n') {
      keys.back() += c;
    }
  }
  keys.pop_back();
  return keys;
}

}  // namespace

std::string MoveKey(const clsString& text) {
  std::string key;
  const char* p = text.CharAt(0);
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = p[i];
    if (c == '=') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

// A name is taken as coordinates when it is the key of a legal move, else
// matched as algebraic text.
std::vector<std::string> NamedMoves(clsEngine& board, const clsString& value) {
  std::vector<std::string> keys;
  if (!value.HasText()) return keys;
  const std::vector<std::string> legal = LegalKeys(board);
  int pos = 0;
  while (pos >= 0 && pos < value.GetLength()) {
    const clsString name = value.NextToken(' ', pos, false, true);
    if (!name.HasText()) continue;
    if (Contains(legal, MoveKey(name))) {
      keys.push_back(MoveKey(name));
      continue;
    }
    const clsString move = board.ParseMoveText(name);
    if (move.HasText()) keys.push_back(MoveKey(move));
  }
  return keys;
}

bool AnswersTest(clsEngine& board, const clsString& move) {
  const std::string key = MoveKey(move);
  if (Contains(NamedMoves(board, board.epdOperations.GetValue("bm")), key)) return true;
  const std::vector<std::string> avoid = NamedMoves(board, board.epdOperations.GetValue("am"));
  return !avoid.empty() && !Contains(avoid, key);
}

}  // namespace zrbChess
