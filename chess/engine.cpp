// The engine object: construction and Init, the stop protocol and the
// best-move record shared between the search thread and its owner.
#include "chess/engine.h"

#include <cstdio>

#include "base/console.h"
#include "chess/movetext.h"

namespace zrbChess {

// The Zobrist keys are made before Init, whose closing LoadFEN hashes the start position through
// PositionHash.
clsEngine::clsEngine(clsEngineShare* share, const zorbbase::clsStrings& options) {
  InitZobristKeys();
  Init(share, options);
}

// The flag goes up before Join so a running search ends at its next test and is not left searching
// while the engine is torn down.
clsEngine::~clsEngine() {
  stopFlag = true;
  Join();
}

bool clsEngine::Init(clsEngineShare* table, const zorbbase::clsStrings& options) {
  share = table;
  // The address test lets Init be called again with its own commandLine, which clearing first
  // would empty before it is copied.
  if (&options != &commandLine) {
    commandLine.Clear(true);
    commandLine.AddAll(options);
  }
  fixedDepthSwitch = false;
  fixedDepth = 0;
  InitAttackTables();
  ClearBestMove();
  ParseSoul(zorbbase::clsString(BuiltInSouls[kStartSoulIndex]));
  ClearMoveState();
  LoadBook();
  // The result reports only whether a table was given; a missing book does not change it.
  LoadFEN(zorbbase::GlobalEmptyString);
  return share != nullptr;
}

void clsEngine::LoadBook() {
  zorbbase::clsString name = OptionValue("book");
  if (!name.HasText()) name = "tavolen.tbk";
  // The file is opened only to see that it exists and is closed at once; ReloadBook reads it again
  // by name.
  FILE* file = zorbbase::OpenRegularFile(name);
  if (file == nullptr) {
    zorbbase::Say(zorbbase::clsString("# no book ") + name, true);
    return;
  }
  std::fclose(file);
  zorbbase::Say(zorbbase::clsString("# loading book ") + name, true);
  book.DeleteAll();  // a book that is refused leaves the engine with none
  ReloadBook(name, 0);
}

bool clsEngine::ReloadBook(const zorbbase::clsString& name, int limit) {
  if (book.Reload(name, limit)) return true;
  zorbbase::Say(zorbbase::clsString("# error loading ") + name);
  return false;
}

bool clsEngine::Start() {
  if (IsRunning()) return true;
  // Join a search that ended or was stopped before the flag is cleared, so
  // that a stopped body still running never sees it cleared.
  Join();
  stopFlag = false;
  return clsThread::Start();
}

bool clsEngine::Stop() {
  stopFlag = true;
  return clsThread::Stop();
}

bool clsEngine::StopSearch() {
  stopFlag = true;
  // Unlike Stop this waits for the body to end, so the best move is final when it returns.
  return !Join();
}

void clsEngine::ClearBestMove() {
  zorbbase::clsMutexGuard guard(resultMutex);
  if (!guard) return;
  bestMove.flags = kNoMove;
  bestMove.score = kNoScore;
  bestMoveDepth = 0;
}

MoveRecord clsEngine::BestMoveCopy() {
  zorbbase::clsMutexGuard guard(resultMutex);
  if (guard) return bestMove;
  MoveRecord none;
  none.flags = kNoMove;
  none.score = kNoScore;
  return none;
}

int clsEngine::SetBestMove(const MoveRecord* record) {
  zorbbase::clsMutexGuard guard(resultMutex);
  if (!guard) return 1;
  if (record != nullptr) {
    bestMove = *record;
    bestMoveDepth = rootDepth;
  } else {
    // Only the no-move bit is added; the score and bestMoveDepth keep their last values.
    bestMove.flags |= kNoMove;
  }
  return 0;
}

zorbbase::clsString clsEngine::BestMoveText(zorbbase::clsString& text, bool consume, int32_t& score) {
  // The text is emptied before the lock, so a failed lock or an empty record returns the empty
  // text with score left as the caller set it.
  text = zorbbase::clsString();
  zorbbase::clsMutexGuard guard(resultMutex);
  if (!guard || (bestMove.flags & kNoMove)) return text;
  text = MoveToText(&bestMove, false);
  score = bestMove.score;
  // Taking the move marks the record empty, so a second call returns nothing until SetBestMove
  // stores another.
  if (consume) bestMove.flags |= kNoMove;
  return text;
}

void clsEngine::ResetSearchTimer() {
  zorbbase::clsMutexGuard guard(resultMutex);
  searchTimer.Reset();
  searchTimer.Start();
}

void clsEngine::StopSearchTimer() {
  zorbbase::clsMutexGuard guard(resultMutex);
  searchTimer.Stop();
}

bool clsEngine::HasOption(const char* name) const { return commandLine.FindByName(zorbbase::clsString(name)) >= 0; }

zorbbase::clsString clsEngine::OptionValue(const char* name) const { return commandLine.GetValue(zorbbase::clsString(name)); }

zorbbase::clsString clsEngine::EngineOptionValue(const char* name) const {
  return engineOptions.GetValue(zorbbase::clsString(name));
}

}  // namespace zrbChess
