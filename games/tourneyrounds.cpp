// Playing the rounds of a tournament: preparing every game's file and tags,
// starting games while fewer than the allowed number run, reporting each
// result once, and the tournament's log and standings.
#include <vector>

#include "base/clock.h"
#include "base/console.h"
#include "base/datetime.h"
#include "base/spawn.h"
#include "chess/version.h"
#include "games/tourney.h"
#include "games/tourneygame.h"

namespace zrbChess {

using zorbbase::clsString;
using zorbbase::clsXML;

namespace {

// Set as a setting of the build; only the "ZorbSoftware" tag shows it.
constexpr const char* kWebAddress = "https://github.com/tavolen/tavolen";

// True when the tag name starts with "Zorb" in any letter case; RoundTags skips header tags so
// named, so the program's own Zorb tags cannot be replaced from the tournament file.
bool BeginsWithZorb(const clsString& tagName) {
  return zorbbase::CompareNoCase(tagName.CharAt(0), "Zorb", 4) == 0;
}

// Milliseconds as seconds, the fraction written only as far as it goes:
// 60000 "60", 500 "0.5", 1250 "1.25".
clsString SecondsText(int32_t ms) {
  // Whole seconds come first; the loop then drops trailing zeros from the milliseconds and keeps a
  // digit count, so 1250 leaves fraction 25 written with 2 digits and 60000 returns "60" at once.
  clsString text(static_cast<int64_t>(ms / 1000));
  int32_t fraction = ms % 1000;
  if (fraction == 0) return text;
  int digits = 3;
  for (; fraction % 10 == 0; fraction /= 10) --digits;
  return text + "." + clsString(fraction, digits);
}

}  // namespace

// Scores are reset first so the standings count only this run. Rounds stop early when the
// tournament is stopping, and every game thread is joined before returning, which is always true.
bool clsTourney::PlayRounds() {
  for (int i = 0; i < players.count; ++i) {
    clsPlayer* player = players.GetItem(i);
    if (player == nullptr) continue;
    zorbbase::clsMutexGuard guard(player->lock);
    if (guard) player->score = 0;
  }
  for (currentRound = 1; currentRound <= rounds && !Stopping(); ++currentRound) PlayRound();
  AbortAndJoinGames();
  return true;
}

void clsTourney::PrepareRound() {
  for (int i = 0; i < games.count; ++i) {
    clsTourneyGame* game = games.GetItem(i);
    if (game == nullptr) continue;
    // Prepare clears the game's tags, so the round's tags must be put after it.
    game->Prepare(GamePgnPath(currentRound, game->gameNumber));
    zorbbase::clsStrings tags;
    RoundTags(i + 1, *game->white, *game->black, tags);
    for (int t = 0; t < tags.count; ++t) game->tags.Put(tags.GetKeyText(t), tags.GetAt(t), true);
  }
}

// Passes over the games until each has ended: results are reported in list
// order, free slots are filled in list order, and once a second the status
// line shows what is playing. A stopped tournament aborts and joins its
// games and reports those that had started.
void clsTourney::PlayRound() {
  if (games.count == 0) return;
  PrepareRound();
  std::vector<bool> started(games.count, false);
  std::vector<bool> reported(games.count, false);
  // Set one interval back so the first pass prints the status line at once.
  int64_t lastStatus = zorbbase::NowMs() - kStatusMs;
  for (;;) {
    // After this, each game has ended or is no longer running, so this pass reports them and the
    // check below returns.
    if (Stopping()) AbortAndJoinGames();
    int unfinished = 0;
    int playing = 0;
    clsString status;
    for (int i = 0; i < games.count; ++i) {
      clsTourneyGame* game = games.GetItem(i);
      if (game == nullptr || reported[i]) continue;
      // A started game whose thread is no longer running is reported even when finished was never
      // set.
      if (game->finished || (started[i] && !game->IsRunning())) {
        game->Join();
        ReportResult(*game);
        reported[i] = true;
        continue;
      }
      ++unfinished;
      if (game->IsRunning()) {
        ++playing;
        status.Append(clsString(game->sideToMove == 0 ? "W" : "B") + clsString(game->moveNumber) + " ");
      } else if (playing < threads && StartGame(*game)) {
        started[i] = true;
        ++playing;
      }
    }
    if (unfinished == 0 || Stopping()) return;
    const int64_t now = zorbbase::NowMs();
    if (now - lastStatus >= kStatusMs) {
      lastStatus = now;
      zorbbase::Say(clsString("# ROUND ") + clsString(currentRound.load()) + "/" +
                                clsString(rounds) + " - GAMES PLAYING " + clsString(playing) + "/" +
                                clsString(unfinished) + " " + status);
    }
    zorbbase::SleepMs(kPassMs);
  }
}

bool clsTourney::StartGame(clsTourneyGame& game) {
  if (Stopping()) return false;
  // Replaces the blank Date that RoundTags put, so the tag holds the time the game actually began.
  game.tags.Put("Date", zorbbase::clsDateTime::Now().ToIsoString(), true);
  return game.Start();
}

void clsTourney::ReportResult(clsTourneyGame& game) {
  // writeFailed is only ever set here, so one failed save marks the whole tournament.
  if (!game.filesSaved) writeFailed = true;
  // The start failure is logged before the result line, so the reason precedes the loss it caused.
  if (game.startFailure.HasText()) Log(game.gameNumber, game.startFailure);
  Log(game.gameNumber, clsString("result\t") + game.ResultText() + "\t" + game.ReasonText() + "\t" +
                           game.white->name + "\t" + game.black->name + "\t" + game.pgnFile);
  FlushLog();
}

void clsTourney::AbortAndJoinGames() {
  StopGames();
  for (int i = 0; i < games.count; ++i) {
    if (clsTourneyGame* game = games.GetItem(i)) game->Join();
  }
}

// k is the game's 1-based place in the list. The defaults go in first; any text child of
// pgn/header whose name does not begin with "Zorb" then replaces a default of the same name or
// adds a new tag. Date stays blank until StartGame, and Result stays "*" until the game ends.
void clsTourney::RoundTags(int32_t k, const clsPlayer& white, const clsPlayer& black,
                           zorbbase::clsStrings& tags) {
  tags.Clear(true);
  const clsString round(currentRound.load());
  tags.Put("Event", name, true);
  tags.Put("Site", clsString(), true);
  tags.Put("Date", clsString(), true);
  tags.Put("Round", round, true);
  tags.Put("ZorbRound", clsString(number) + ":" + round + ":" + clsString(k), true);
  tags.Put("ZorbSoftware", clsString(kProgramName) + " - " + kWebAddress, true);
  tags.Put("ZorbTimeControl", clsString(clockMoves) + ":" + clsString(clockGameMs) + ":" +
                                  clsString(clockIncrementMs), true);
  tags.Put("TimeControl", TimeControlTag(), true);
  tags.Put("White", white.name, true);
  tags.Put("Black", black.name, true);
  tags.Put("Result", "*", true);
  clsXML* header = tourneyNode ? tourneyNode->FindNode("pgn/header") : nullptr;
  for (int i = 0; header && i < header->ChildCount(); ++i) {
    const clsXML* tag = header->Child(i);
    if (tag && tag->type == clsXML::kText && tag->text.HasText() && !BeginsWithZorb(tag->name)) {
      tags.Put(tag->name, tag->text, true);
    }
  }
}

clsString clsTourney::TimeControlTag() const {
  clsString text;
  // For example, 40 moves, 60000 ms and a 500 ms increment give "40/60+0.5"; with no move count,
  // "60+0.5".
  if (clockMoves != 0) text = clsString(clockMoves) + "/";
  text.Append(SecondsText(clockGameMs));
  if (clockIncrementMs != 0) text.Append(clsString("+") + SecondsText(clockIncrementMs));
  return text;
}

void clsTourney::LogStandings() {
  Log(0, "----------------- tournament has finished");
  // Empty entries in the player list are skipped.
  for (int i = 0; i < players.count; ++i) {
    if (clsPlayer* player = players.GetItem(i)) {
      Log(0, player->name + ": " + clsString(player->GetScore()));
    }
  }
  Log(0, "-----------------");
}

int32_t clsTourney::FirstPlayerScore() {
  clsPlayer* first = players.GetItem(0);
  // Returns 0 when the list has no first player.
  return first ? first->GetScore() : 0;
}

}  // namespace zrbChess
