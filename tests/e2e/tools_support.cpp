/*
 * Drives the real tavolen program in tool tests: it is launched and read up to its banner, each
 * command is followed by a ping so that the matching pong marks where that command's output ends,
 * and quitting checks for exit status 0 and no sanitizer report. Every helper waits at most
 * kWaitMs.
 */
#include "tests/e2e/tools_support.h"

#include <gtest/gtest.h>

namespace tavtest {

namespace {
constexpr int kWaitMs = 20000;
}  // namespace

std::unique_ptr<Process> LaunchTavolen(const std::string& folder, const std::vector<std::string>& args) {
  auto process = std::make_unique<Process>(TAVOLEN_BINARY, args, folder);
  EXPECT_TRUE(process->started());
  EXPECT_TRUE(process->ReadUntilPrefix("# xorshift", kWaitMs)) << "no banner";
  return process;
}

std::vector<std::string> RunCommand(Process& tavolen, const std::string& line) {
  const size_t first = tavolen.transcript().size();
  tavolen.Send(line);
  tavolen.Send("ping 99");
  EXPECT_TRUE(tavolen.ReadUntilPrefix("pong 99", kWaitMs)) << line;
  const auto& all = tavolen.transcript();
  std::vector<std::string> shown;
  // The loop stops before the last transcript line, so the pong that ended the read is left out.
  for (size_t i = first; i + 1 < all.size(); ++i) {
    // Only the text after the last carriage return is kept, as a terminal would overwrite it; a
    // line ending in CR, such as "rnbqkbnr\r", is kept whole.
    const size_t cr = all[i].rfind('\r');
    shown.push_back(cr == std::string::npos || cr + 1 == all[i].size() ? all[i] : all[i].substr(cr + 1));
  }
  return shown;
}

void QuitTavolen(Process& tavolen) {
  tavolen.Send("quit");
  EXPECT_EQ(tavolen.WaitExit(kWaitMs), 0);
  EXPECT_EQ(SanitizerReports(tavolen.transcript()), std::vector<std::string>{});
}

}  // namespace tavtest
