// Fuzzes the reading of a tournament description: settings, players and
// the splitting of their parameters, pairings and the tags of a first game,
// without playing anything.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/spawn.h"
#include "games/tourney.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/tourney_fuzz_" + std::to_string(getpid()) + ".xml";
  const zorbbase::clsString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  if (!text.SaveToFile(zorbbase::clsString(path.c_str()), true)) return 0;
  zrbChess::clsTourney tourney(1, zorbbase::clsString(path.c_str()));
  if (tourney.ReadSettings() && tourney.ReadPlayers()) {
    for (int i = 0; i < tourney.players.count; ++i) {
      zorbbase::clsCStrings args;
      zorbbase::SplitArguments(tourney.players.GetItem(i)->parameters, args);
    }
    const auto pairs = zrbChess::clsTourney::Pairings(tourney.players.count, tourney.type);
    if (!pairs.empty()) {
      zorbbase::clsStrings tags;
      tourney.RoundTags(1, *tourney.players.GetItem(pairs[0].first),
                        *tourney.players.GetItem(pairs[0].second), tags);
      tourney.GamePgnPath(1, static_cast<int32_t>(pairs.size()));
    }
  }
  return 0;
}
