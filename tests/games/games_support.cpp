#include "tests/games/games_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "base/spawn.h"
#include "base/textlists.h"

namespace zrbChess::testsupport {

std::string DataFile(const std::string& name) { return std::string(TAVOLEN_DATA_DIR) + "/" + name; }

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  zorbbase::clsCStrings list;
  for (const std::string& a : args) list.Add(zorbbase::clsString(a.data(), static_cast<int>(a.size())));
  zorbbase::clsSpawnedProcess child;
  ToolRun run;
  if (!zorbbase::SpawnWithPipes(zorbbase::clsString(program.c_str()), list, zorbbase::clsString(), child)) return run;
  zorbbase::CloseDescriptor(child.input);
  char buffer[4096];
  for (ssize_t n; (n = read(child.output, buffer, sizeof buffer)) != 0;) {
    if (n > 0) run.output.append(buffer, static_cast<size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  zorbbase::CloseDescriptor(child.output);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string GamesTool(const std::string& name) {
  const std::string games = "/usr/games/" + name;
  return access(games.c_str(), X_OK) == 0 ? games : name;
}

}  // namespace zrbChess::testsupport
