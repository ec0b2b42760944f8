#include <algorithm>

#include "base/clock.h"
#include "games/player.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

// Kept off the own clock so that the move arrives before the flag falls.
constexpr int64_t kSafetyMarginMs = 50;
constexpr int64_t kMovesToGo = 40;

}  // namespace

clsEmbeddedEngine::clsEmbeddedEngine(const clsString& engineName, clsTourneyGame* owner)
    : clsEngineInterface(engineName, owner) {}

clsEmbeddedEngine::~clsEmbeddedEngine() { Shutdown(); }

bool clsEmbeddedEngine::Launch() {
  ended = false;
  return true;
}

bool clsEmbeddedEngine::Shutdown() {
  engine.StopSearch();
  searching = false;
  ended = true;
  return true;
}

int64_t clsEmbeddedEngine::SearchTimeMs() const {
  const int64_t usable = std::max<int64_t>(ownTimeMs - kSafetyMarginMs, 0);
  return std::max<int64_t>(usable / kMovesToGo + ownIncrementMs / 2, kMinimumSearchMs);
}

void clsEmbeddedEngine::StartSearch() {
  engine.StopSearch();
  engine.SetBestMove(nullptr);
  deadline = zorbbase::NowMs() + SearchTimeMs();
  // A search may end before Start returns (a book or forced move); one that
  // never ran leaves no move, which ReadLine finds out.
  engine.Start();
  searching = true;
}

void clsEmbeddedEngine::WriteLine(const clsString& line) {
  Log(clsString("--->\t") + line);
  if (ended) return;
  if (IsWord(SplitFirstWord(line).word, "protover")) {
    featuresAsked = true;
  } else if (IsWord(line, "new")) {
    engine.StopSearch();
    searching = false;
    engine.LoadFEN(clsString());
  } else if (IsWord(line, "go")) {
    StartSearch();
  } else if (!searching && engine.PlayMove(line)) {
    StartSearch();  // the opponent has moved: our turn
  }
}

clsString clsEmbeddedEngine::ReadLine() {
  lineTaken = false;
  if (featuresAsked) {
    featuresAsked = false;
    return Reply("feature done=1");
  }
  if (!searching || (engine.IsRunning() && zorbbase::NowMs() < deadline)) return clsString();
  engine.StopSearch();
  searching = false;
  clsString move;
  int32_t score = 0;
  engine.BestMoveText(move, true, score);
  if (!move.HasText() || !engine.PlayMove(move)) {
    // No move to give: the player can no longer play.
    Log(clsString("# no move from the search (") + move + ") in " + engine.GetFEN());
    ended = true;
    return clsString();
  }
  return Reply(clsString("move ") + move);
}

clsString clsEmbeddedEngine::Reply(const clsString& line) {
  lineTaken = true;
  lastLineArrivedMs = zorbbase::NowMs();
  Log(clsString("<---\t") + line);
  return ParseReply(line);
}

}  // namespace zrbChess
