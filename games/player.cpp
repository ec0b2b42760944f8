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
    : clsEngineInterface(engineName, owner) {}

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

// Lines the reader has gathered but ReadLine has not taken yet.
bool clsExternalEngine::HasCompleteLine() {
  bool pending = false;
  output.With([&](clsString& buffer) {
    pending = buffer.GetLength() > 0 && memchr(buffer.data, '\n', static_cast<size_t>(buffer.GetLength())) != nullptr;
  });
  return pending;
}

clsString clsExternalEngine::ReadLine() {
  const clsString line = output.ReadLine();
  if (!line.HasText()) {
    // An empty line was taken when another one is still waiting behind it.
    lineTaken = HasCompleteLine();
    return clsString();
  }
  lineTaken = true;
  Log(clsString("<---\t") + line);
  return ParseReply(line);
}

void clsExternalEngine::WriteLine(const clsString& line) {
  Log(clsString("--->\t") + line);
  if (started) WriteInput(line + "\n");
  const int64_t before = zorbbase::NowMs();
  zorbbase::SleepMs(kLinePauseMs);
  pausedMs += zorbbase::NowMs() - before;
}

}  // namespace zrbChess
