// Engine output lines through both protocols' reply parsing: every line of
// the input goes to a UCI and to an xboard adapter whose sent lines are
// dropped, as a game would pass them. The same bytes, arriving in small
// pieces and read only now and then, go through a bounded output buffer
// that drops engine chatter first: no line read is longer than its bound.
#include <cstddef>
#include <cstdint>

#include <algorithm>

#include "base/childoutput.h"
#include "games/adapter.h"

namespace {

class DroppingAdapter : public zrbChess::clsEngineInterface {
 public:
  explicit DroppingAdapter(int32_t proto) : clsEngineInterface("fuzz", nullptr) { protocol = proto; }
  bool Launch() override { return true; }
  bool Shutdown() override { return true; }
  zorbbase::clsString ReadLine() override { return zorbbase::clsString(); }
  void WriteLine(const zorbbase::clsString&) override {}
  void Log(const zorbbase::clsString&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DroppingAdapter uci(zrbChess::clsEngineInterface::kUci);
  DroppingAdapter xboard(zrbChess::clsEngineInterface::kXboard);
  const char* text = reinterpret_cast<const char*>(data);
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != '\n') continue;
    const zorbbase::clsString line(text + start, static_cast<int>(i - start));
    uci.ParseReply(line);
    xboard.ParseReply(line);
    zrbChess::SplitFirstWord(line);
    zrbChess::IsChatter(line.CharAt(0), line.GetLength());
    start = i + 1;
  }
  constexpr int kLineBound = 64;
  zorbbase::clsChildOutputQueue buffer;
  buffer.SetBounds(kLineBound, 4 * kLineBound);
  buffer.SetDroppable(zrbChess::IsChatter);
  for (size_t at = 0; at < size; at += 7) {
    buffer.Append(text + at, static_cast<int>(std::min<size_t>(7, size - at)));
    // Read after every eighth piece, so that the backlog bound is reached.
    while (at % 56 == 0 && buffer.HasLine()) {
      if (buffer.ReadLine().GetLength() > kLineBound) __builtin_trap();
    }
  }
  return 0;
}
