#include "games/player.h"

#include <cstring>

#include "base/clock.h"
#include "base/spawn.h"

namespace zrbChess {

using zorbbase::clsString;

int32_t clsPlayer::AddScore(int32_t points) {
  zorbbase::clsMutexGuard guard(lock);
  if (!guard) return 0;
  score += points;
  return score;
}

int32_t clsPlayer::GetScore() {
  zorbbase::clsMutexGuard guard(lock);
  return guard ? score : 0;
}

clsExternalEngine::clsExternalEngine(const clsString& engineName, clsTourneyGame* owner)
    : clsEngineInterface(engineName, owner) {
  output.SetDroppable(IsChatter);
}

clsExternalEngine::~clsExternalEngine() {
  Shutdown();
  // The reader has been joined by Terminate; the child part's destructor
  // releases anything left.
}

bool clsExternalEngine::Launch() {
  ended = false;
  if (!Start()) ended = true;
  return !ended;
}

bool clsExternalEngine::Shutdown() {
  Quit();
  Terminate();
  ended = true;
  return true;
}

bool clsExternalEngine::IsReady() const { return ready && IsRunning(); }

bool clsExternalEngine::Close() {
  Quit();
  return Terminate();
}

void clsExternalEngine::OnExit() { ended = true; }

clsString clsExternalEngine::StartFailure() const {
  const int error = startError;
  return error != 0 ? zorbbase::FileErrorText(error, programPath) : clsString();
}

clsString clsExternalEngine::ReadLine() {
  const clsString line = output.ReadLine(&lastLineArrivedMs);
  if (!line.HasText()) {
    // An empty line was taken when another one is still waiting behind it.
    lineTaken = output.HasLine();
    return clsString();
  }
  lineTaken = true;
  NoteOutputLoss();
  Log(clsString("<---\t") + line);
  return ParseReply(line);
}

// Output the child's buffer cut or dropped for its bounds is noted once
// per change, before the next line read.
void clsExternalEngine::NoteOutputLoss() {
  const int64_t cut = output.CutLines();
  const int64_t dropped = output.DroppedLines();
  if (cut == notedCut && dropped == notedDropped) return;
  notedCut = cut;
  notedDropped = dropped;
  Log(clsString("output bounded: ") + clsString(cut) + " long lines cut, " + clsString(dropped) +
      " lines dropped");
}

// The pause comes before a line, and only as much of it as has not passed
// since the line before: the engine's reply to the last line of a turn is
// never held back by a pause of its own.
void clsExternalEngine::WriteLine(const clsString& line) {
  const int64_t pauseEnd = lastLineSentMs + kLinePauseMs;
  const int64_t before = zorbbase::NowMs();
  if (before < pauseEnd) {
    zorbbase::SleepMs(static_cast<int>(pauseEnd - before));
    pausedMs += zorbbase::NowMs() - before;
  }
  Log(clsString("--->\t") + line);
  // Taken before the write: however late this thread gets back from it, the
  // engine cannot have had the line earlier.
  lastLineSentMs = zorbbase::NowMs();
  if (started) WriteInput(line + "\n");
}

}  // namespace zrbChess
