/*
 * Builds tournament description XML from the given strings, starts the program in tournament mode
 * on a description file, and follows its status lines to stop a run once its games reach a chosen
 * move. Names, options and parameters go into the XML exactly as given. StopAtMove relies on
 * WaitForMove to choose between sending a signal and expecting a normal exit.
 */
#include "tests/e2e/tourney_support.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/files.h"

namespace tavtest {

const std::string kScripted = std::string(TAVOLEN_DATA_DIR) + "/scripted_engine.py";
const std::string kProxy = std::string(TAVOLEN_DATA_DIR) + "/proxy_engine.py";

std::string EngineXml(const std::string& name, const std::string& protocol, const std::string& program,
                      const std::string& parameters) {
  return "<engine active=\"true\" name=\"" + name + "\" protocol=\"" + protocol + "\"><filename>" + program +
         "</filename><parameters>" + parameters + "</parameters></engine>";
}

std::string ProxyParameters(const std::string& options, const std::string& engine) {
  return options + " -- " + engine;
}

std::string ResigningParameters(const std::string& engine) {
  return ProxyParameters("--resign-after " + std::to_string(kResignAfter), engine);
}

std::string TourneyXml(const std::string& name, const std::string& type, const std::string& options,
                       const std::string& clock, const std::vector<std::string>& engines) {
  std::string xml = "<tourney name=\"" + name + "\" type=\"" + type + "\"><options>" + options +
                    "</options><clock " + clock + "/><engines>";
  for (const std::string& engine : engines) xml += engine;
  return xml + "</engines></tourney>\n";
}

std::vector<std::string> TournamentModeArguments(const std::string& description) {
  return {"memory=0", "-use=tourney", "-ini=" + description};
}

std::unique_ptr<Process> StartTournamentMode(const std::string& description, const std::string& directory) {
  return std::make_unique<Process>(TAVOLEN_BINARY, TournamentModeArguments(description), directory);
}

bool WaitForMove(Process& tavolen, int move, int timeoutMs, int games) {
  // "# ROUND 1/1 - GAMES PLAYING 2/2 W4 B3 ": each game as its side to move
  // and its move number.
  const std::string playingText = " - GAMES PLAYING ";
  return tavolen
      .ReadUntil(
          [&](const std::string& line) {
            const size_t at = line.find(playingText);
            if (line.rfind("# ROUND ", 0) != 0 || at == std::string::npos) return false;
            // For "# ROUND 1/1 - GAMES PLAYING 2/2 W4 B3 ", the stream holds "2/2 W4 B3". The
            // first token is the counts and is skipped. Each later token is one game, and its move
            // number is read after the side letter. With move 4, B3 is behind, so the check fails
            // until both games are at 4 or later.
            std::istringstream shown(line.substr(at + playingText.size()));
            std::string counts, game;
            shown >> counts;
            int playing = 0, behind = 0;
            while (shown >> game) {
              ++playing;
              // Adds 1 for each game whose move number is below the target move.
              behind += std::atoi(game.c_str() + 1) < move;
            }
            // Needing at least `games` entries keeps a status line that shows fewer games, such as
            // one from before all games have started, from passing.
            return playing >= games && behind == 0;
          },
          timeoutMs)
      .has_value();
}

void StopAtMove(Process& tavolen, int move, int games, int timeoutMs, int stopMs) {
  if (WaitForMove(tavolen, move, timeoutMs, games)) {
    ASSERT_TRUE(tavolen.Signal(SIGTERM));
    // WaitExit should give 128 plus the signal number when SIGTERM ends the program.
    EXPECT_EQ(tavolen.WaitExit(stopMs), 128 + SIGTERM);
  } else {
    // On a time-out or end of output, the tournament is expected to have ended by itself.
    EXPECT_EQ(tavolen.WaitExit(stopMs), 0);
  }
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string WriteIn(const testsupport::TempDir& dir, const std::string& name, const std::string& text) {
  testsupport::WriteFile(dir.File(name), text);
  return dir.File(name);
}

}  // namespace tavtest
