#include "tests/e2e/tourney_support.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <regex>

#include "tests/support/files.h"

namespace tavtest {

const std::string kScripted = std::string(TAVOLEN_DATA_DIR) + "/scripted_engine.py";
const std::string kProxy = std::string(TAVOLEN_DATA_DIR) + "/proxy_engine.py";

std::string EngineXml(const std::string& name, const std::string& protocol, const std::string& program,
                      const std::string& parameters) {
  return "<engine active=\"true\" name=\"" + name + "\" protocol=\"" + protocol + "\"><filename>" + program +
         "</filename><parameters>" + parameters + "</parameters></engine>";
}

std::string TourneyXml(const std::string& name, const std::string& type, const std::string& options,
                       const std::string& clock, const std::vector<std::string>& engines) {
  std::string xml = "<tourney name=\"" + name + "\" type=\"" + type + "\"><options>" + options +
                    "</options><clock " + clock + "/><engines>";
  for (const std::string& engine : engines) xml += engine;
  return xml + "</engines></tourney>\n";
}

bool WaitForMove(Process& tavolen, int move, int timeoutMs, int games) {
  const std::regex status("# ROUND .* - GAMES PLAYING [0-9]+/[0-9]+ (.*)");
  const std::regex game("[WB]([0-9]+) ");
  return tavolen
      .ReadUntil(
          [&](const std::string& line) {
            std::smatch m;
            if (!std::regex_match(line, m, status)) return false;
            const std::string shown = m[1];
            int playing = 0, behind = 0;
            for (std::sregex_iterator g(shown.begin(), shown.end(), game), end; g != end; ++g) {
              ++playing;
              behind += std::stoi((*g)[1]) < move;
            }
            return playing >= games && behind == 0;
          },
          timeoutMs)
      .has_value();
}

void StopAtMove(Process& tavolen, int move, int games, int timeoutMs, int stopMs) {
  if (WaitForMove(tavolen, move, timeoutMs, games)) {
    ASSERT_TRUE(tavolen.Signal(SIGTERM));
    EXPECT_EQ(tavolen.WaitExit(stopMs), 128 + SIGTERM);
  } else {
    EXPECT_EQ(tavolen.WaitExit(stopMs), 0);
  }
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string WriteIn(const testsupport::TempDir& dir, const std::string& name, const std::string& text) {
  testsupport::WriteFile(dir.File(name), text);
  return dir.File(name);
}

}  // namespace tavtest
