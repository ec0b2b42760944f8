// Clocks and the time allotment: the xboard time commands, the share of the
// own clock each search gets, its deadline, and the start of the search.
// All times are milliseconds of the monotonic clock.
#include "app/frontend.h"
#include "base/clock.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

}  // namespace

int64_t ReadBaseTime(const clsString& text) {
  const int64_t minutes = NumberOr(text.Before(':'), 0);
  const int64_t seconds = NumberOr(text.After(':'), 0);
  return (minutes * 60 + seconds) * 1000;
}

// "level MPS BASE INC": moves per control, base time in minutes or
// minutes:seconds, increment in whole seconds; both clocks get the base.
int clsTavolen::OnLevel(const clsString& arguments) {
  int pos = 0;
  const clsString moves = arguments.NextToken(' ', pos);
  const clsString base = arguments.NextToken(' ', pos);
  const clsString inc = arguments.NextToken(' ', pos);
  movesPerControl = NumberOr(moves, 0);
  baseTime = ReadBaseTime(base);
  increment = int64_t{NumberOr(inc, 0)} * 1000;
  ownClock = opponentClock = baseTime;
  return kCommandDone;
}

// "time N" and "otim N" give the clocks in centiseconds.
int clsTavolen::OnTime(const clsString& arguments) {
  ownClock = int64_t{NumberOr(arguments, 0)} * 10;
  return kCommandHandled;
}

int clsTavolen::OnOpponentTime(const clsString& arguments) {
  opponentClock = int64_t{NumberOr(arguments, 0)} * 10;
  return kCommandHandled;
}

// The own clock, less a 50 ms margin, shared among the moves left in the
// control (40 when the whole game is one control). The engine's move
// counter only comes from position texts; one beyond the control counts
// within the control it falls in (41 under 40 moves is move 1), so the
// divisor stays between 2 and movesPerControl + 2. Never less than
// kMinimumAllotMs.
int64_t clsTavolen::TimeAllotment() const {
  const int64_t usable = ownClock <= 100 ? ownClock : ownClock - 50;
  int64_t divisor = 40;
  if (movesPerControl > 0) {
    int64_t moveNumber = engine.fullMoveNumber;
    if (moveNumber > movesPerControl) moveNumber = (moveNumber - 1) % movesPerControl + 1;
    divisor = movesPerControl - moveNumber + 2;
  }
  const int64_t allot = usable / divisor;
  return allot < kMinimumAllotMs ? kMinimumAllotMs : allot;
}

bool clsTavolen::StartThinking() {
  engine.StopSearch();
  if (engine.fullMoveNumber > 0 && engine.fullMoveNumber == movesPerControl) {
    ownClock += baseTime;  // a new control begins
    engine.fullMoveNumber = 0;
  }
  currentFen.Set(engine.GetFEN());
  const int64_t now = zorbbase::NowMs();
  lastThinking = startTime = now;
  // An EPD test gives every position the same time.
  const bool testing = mode == ModeEpdTest;
  const int64_t allot = testing ? baseTime : TimeAllotment();
  if (testing) ownClock = allot * 100;
  deadline = now + allot;
  hasDeadline = true;
  if (!testing) Print(clsString("# moves ") + clsString(static_cast<int64_t>(engine.fullMoveNumber)) + "/" +
        clsString(movesPerControl) + " - time " + clsString(allot) + "/" + clsString(ownClock) + " ms");
  engine.SetBestMove(nullptr);  // only this search's move may be played
  return engine.Start();
}

}  // namespace zrbChess
