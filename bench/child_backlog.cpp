// Reading back a child's backlog: a real child (cat of a file) writes N
// lines of 100 bytes while nobody takes them; once it has ended, the lines
// are taken one by one with clsChildOutputQueue::ReadLine. The time per line
// must not grow with the backlog (10,000 against 1,000,000 lines). The peer
// in the same run is std::getline over the same bytes in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "base/child.h"
#include "base/spawn.h"

namespace {

constexpr int kLineBytes = 100;  // line feed included

// The backlog's bytes: N numbered lines of kLineBytes each.
const std::string& Backlog(int lines) {
  static std::map<int, std::string> texts;
  std::string& text = texts[lines];
  if (text.empty()) {
    text.reserve(static_cast<size_t>(lines) * kLineBytes);
    for (int i = 0; i < lines; ++i) {
      std::string line = "info depth 12 nodes " + std::to_string(i) + " pv ";
      line.resize(kLineBytes - 1, 'x');
      text.append(line).push_back('\n');
    }
  }
  return text;
}

// The backlog as a file for the child to write out.
std::string BacklogFile(int lines) {
  const std::string path = "/tmp/tavolen-backlog-" + std::to_string(getpid()) + "-" + std::to_string(lines);
  if (access(path.c_str(), R_OK) != 0) {
    FILE* file = std::fopen(path.c_str(), "wb");
    const std::string& text = Backlog(lines);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  return path;
}

void BM_ChildBacklog(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string path = BacklogFile(lines);
  for (auto _ : state) {
    state.PauseTiming();
    zorbbase::clsRedirectedChild child;
    child.programPath = "/bin/cat";
    child.parameters = path.c_str();
    child.Start();
    while (child.IsRunning()) zorbbase::SleepMs(5);  // the whole backlog is buffered
    state.ResumeTiming();
    int taken = 0;
    while (child.output.ReadLine().HasText()) ++taken;
    if (taken != lines) state.SkipWithError("lines lost");
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["per_line"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * lines,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  unlink(path.c_str());
}
BENCHMARK(BM_ChildBacklog)->Arg(10000)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChildBacklog)->Arg(1000000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GetlineBacklog(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string& text = Backlog(lines);
  for (auto _ : state) {
    std::istringstream stream(text);
    int taken = 0;
    for (std::string line; std::getline(stream, line);) ++taken;
    if (taken != lines) state.SkipWithError("lines lost");
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["per_line"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * lines,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_GetlineBacklog)->Arg(10000)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetlineBacklog)->Arg(1000000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
