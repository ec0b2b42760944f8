#include "tests/games/games_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "base/spawn.h"
#include "base/textlists.h"

namespace zrbChess::testsupport {

// TAVOLEN_DATA_DIR is a string literal joined at compile time.
std::string DataFile(const std::string& name) { return std::string(TAVOLEN_DATA_DIR "/").append(name); }

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  zorbbase::clsCStrings list;
  for (const std::string& a : args) list.Add(zorbbase::clsString(a.data(), static_cast<int>(a.size())));
  zorbbase::clsSpawnedProcess child;
  ToolRun run;
  if (!zorbbase::SpawnWithPipes(zorbbase::clsString(program.c_str()), list, zorbbase::clsString(), child)) return run;
  // Closing the child's input first lets a program that reads standard input see end of file
  // instead of waiting.
  zorbbase::CloseDescriptor(child.input);
  char buffer[4096];
  // Reads to end of file. A read cut short by a signal (EINTR) is retried, and any other error
  // stops with the output gathered so far.
  for (ssize_t n; (n = read(child.output, buffer, sizeof buffer)) != 0;) {
    if (n > 0) run.output.append(buffer, static_cast<size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  zorbbase::CloseDescriptor(child.output);
  int status = 0;
  // waitpid is retried while a signal interrupts it.
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program killed by a signal reports 128 plus the signal number, e.g. 137 for SIGKILL (9).
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string GamesTool(const std::string& name) {
  const std::string games = "/usr/games/" + name;
  // Falls back to the bare name when /usr/games holds no executable copy.
  return access(games.c_str(), X_OK) == 0 ? games : name;
}

std::vector<ExtractedGame> PgnExtractGames(const std::string& pgn, const std::string& output) {
  // The exit status is not checked; the games are judged by the output file alone.
  RunTool(GamesTool("pgn-extract"), {"-Wuci", "-s", "-C", "-N", "-V", "-o" + output, pgn});
  const std::string text = ReadFile(output);
  std::vector<ExtractedGame> games;
  bool inMoves = true;  // a tag line after move lines begins the next game
  for (size_t pos = 0, end; pos < text.size(); pos = end + 1) {
    end = std::min(text.find('\n', pos), text.size());
    const std::string_view line(text.data() + pos, end - pos);
    if (line.starts_with('[')) {
      if (inMoves) games.emplace_back();
      inMoves = false;
      const size_t blank = line.find(' ');
      const size_t open = line.find('"');
      const size_t close = line.rfind('"');
      // A tag line with no blank or no quoted value is skipped, but it still counts as a tag line
      // for starting a game.
      if (blank == std::string_view::npos || open == std::string_view::npos || close <= open) continue;
      std::string value;
      for (size_t i = open + 1; i < close; ++i) value += line[i] == '\\' ? line[++i] : line[i];
      games.back().tags[std::string(line.substr(1, blank - 1))] = value;
      continue;
    }
    // Any line that is not a tag line counts as move text, blank lines included, so the next tag
    // line opens a new game.
    if (games.empty()) games.emplace_back();
    inMoves = true;
    for (size_t w = 0, wordEnd; w < line.size(); w = wordEnd + 1) {
      wordEnd = std::min(line.find(' ', w), line.size());
      const std::string_view word = line.substr(w, wordEnd - w);
      // Words are cut at single blanks, so runs of blanks yield empty words; these are skipped
      // along with the result markers.
      if (word.empty() || word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*") continue;
      // Capitals are lowered one at a time, turning a promotion such as e7e8Q into e7e8q.
      for (const char c : word) games.back().moves += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 'a' - 'A') : c;
      games.back().moves += ' ';  // its promotion letters are capitals
    }
  }
  return games;
}

}  // namespace zrbChess::testsupport
