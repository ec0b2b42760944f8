// Tournament descriptions for tests that run the real program in tournament
// mode, and the scripted engines of the test data they can name.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/process_support.h"
#include "tests/support/tempdir.h"

namespace tavtest {

// An xboard engine playing a game given in advance (tests/data).
extern const std::string kScripted;
// An engine program between the tournament and a real engine (tests/data).
extern const std::string kProxy;

// The move after which an engine behind kProxy resigns in tests whose games
// need no end on the board: every ply costs the pauses between the lines
// sent to an engine, and such a game ends within twice as many plies.
constexpr int kResignAfter = 10;

// The proxy's parameters around a real engine: options, then the engine.
std::string ProxyParameters(const std::string& options, const std::string& engine);
// The proxy's parameters around a real engine that resigns right after its
// move kResignAfter.
std::string ResigningParameters(const std::string& engine);
// One <engine> element.
std::string EngineXml(const std::string& name, const std::string& protocol, const std::string& program,
                      const std::string& parameters = "");
// A description: options, clock attributes and engine elements as given.
std::string TourneyXml(const std::string& name, const std::string& type, const std::string& options,
                       const std::string& clock, const std::vector<std::string>& engines);

// The program's arguments for tournament mode on the description file.
std::vector<std::string> TournamentModeArguments(const std::string& description);
// The program started in tournament mode on the description file, in
// directory.
std::unique_ptr<Process> StartTournamentMode(const std::string& description, const std::string& directory);
// Reads a program's output in tournament mode until a status line shows
// `games` games playing, each at move `move` or later; false on time-out or
// end of output.
bool WaitForMove(Process& tavolen, int move, int timeoutMs, int games = 1);
// Stops a tournament by SIGTERM once `games` games are at move `move` or
// later (WaitForMove); a tournament whose games end before ends by itself
// with 0. Expects either exit within stopMs.
void StopAtMove(Process& tavolen, int move, int games, int timeoutMs, int stopMs);

// True when text holds part.
bool Contains(const std::string& text, const std::string& part);
// Writes text to dir/name and returns that path.
std::string WriteIn(const testsupport::TempDir& dir, const std::string& name, const std::string& text);

}  // namespace tavtest
