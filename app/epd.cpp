// The EPD test driver: "\epd" loads a file of test positions; each one is
// searched for a fixed time and the move found is checked against the
// position's "bm" and "am" operations, with one verdict line per position
// and a results line at the end.
#include <algorithm>
#include <cerrno>

#include "app/frontend.h"
#include "chess/epd.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr int64_t kDefaultTestMs = 60000;

bool IsBlankLine(const clsString& line) { return std::ranges::all_of(line.View(), zorbbase::IsBlank); }

}  // namespace

// "\epd [TIME] [FILE]": TIME in minutes or minutes:seconds per position
// (one minute when missing or not positive), FILE all the text after the
// first blank (a file that cannot be read is reported first and gives no
// tests). Blank lines are no tests.
int clsTavolen::OnEpd(const clsString& arguments) {
  LeavePlay();
  epdIndex = 0;
  int pos = 0;
  baseTime = ReadBaseTime(arguments.NextToken(' ', pos));
  if (baseTime <= 0) baseTime = kDefaultTestMs;
  const clsString file = WholePath(arguments.After(' '));
  const clsString name = file.HasText() ? file : epdFile;
  errno = 0;
  if (!epdLines.LoadFromFile(name)) {
    Print(zorbbase::FileErrorText(errno != 0 ? errno : EIO, name));
    epdLines.Clear(true);  // no test is run from a file read in part
  }
  for (int i = epdLines.count - 1; i >= 0; --i) {
    if (IsBlankLine(epdLines.GetAt(i))) epdLines.RemoveAt(i, true);
  }
  epdSolved = 0;
  mode = ModeEpdTest;
  Print(clsString("# time ") + clsString(baseTime) + " ms - file " + name);
  NextTest();
  return kCommandHandled;
}

// Loads the line and starts its search; false, with nothing started, for a
// line the position reader refuses or a position without a legal move.
bool clsTavolen::TestPosition(const clsString& line) {
  engine.StopSearch();
  Print(clsString("# testing: ") + line);
  if (!SetBoard(line) || !engine.LegalMovesText().HasText()) return false;
  return StartThinking();
}

// Tests the lines from epdIndex on until a search starts; after the last
// one, the results line.
void clsTavolen::NextTest() {
  for (; epdIndex < epdLines.count; ++epdIndex) {
    if (TestPosition(epdLines.GetAt(epdIndex))) return;
    Print("# move (none) bad!");
  }
  const int64_t lines = epdLines.count;
  const int64_t percent = lines > 0 ? int64_t{epdSolved} * 100 / lines : 0;
  Print(clsString("# test results: ") + clsString(static_cast<int64_t>(epdSolved)) + "/" + clsString(lines) +
        " " + (percent < 10 ? "0" : "") + clsString(percent) + "%");
}

// A test position is searching, or its search has ended with a move not
// yet scored; the state is read before the move, which an ended search
// has recorded.
bool clsTavolen::TestUnderWay() {
  if (mode != ModeEpdTest || epdIndex >= epdLines.count) return false;
  if (engine.IsRunning()) return true;
  clsString move;
  int32_t score = 0;
  engine.BestMoveText(move, false, score);
  return move.HasText();
}

// The move of a finished search is checked, not played.
void clsTavolen::ScoreTestMove() {
  clsString move;
  int32_t score = 0;
  engine.BestMoveText(move, true, score);
  if (!move.HasText()) return;
  engine.StopSearch();  // joins the ended search before the board changes
  if (AnswersTest(engine, move)) {
    ++epdSolved;
    Print(clsString("# move ") + move + " ok ---> score : " + clsString(static_cast<int64_t>(epdSolved)));
  } else {
    Print(clsString("# move ") + move + " bad!");
  }
  ++epdIndex;
  NextTest();
}

}  // namespace zrbChess
