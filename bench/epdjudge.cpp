// Judges the moves another engine found for EPD test positions with the
// same verdict as Tavolen's "\epd": reads lines "EPD<TAB>move" (the move in
// coordinate text) from standard input and prints "solved N of M".
#include <cstdio>
#include <iostream>
#include <string>

#include "chess/engine.h"
#include "chess/epd.h"

int main() {
  zrbChess::clsEngine board;
  int solved = 0;
  int total = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.rfind('\t');
    if (tab == std::string::npos) continue;
    ++total;
    const zorbbase::clsString epd(line.substr(0, tab).c_str());
    const zorbbase::clsString move(line.substr(tab + 1).c_str());
    if (board.LoadFEN(epd) && zrbChess::AnswersTest(board, move)) ++solved;
  }
  std::printf("solved %d of %d\n", solved, total);
  return 0;
}
