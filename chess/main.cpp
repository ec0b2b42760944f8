// Program entry of the Tavolen engine: the arguments become a name=value
// list, the front end runs on its own thread, and main waits for it.
#include <utility>

#include "base/console.h"
#include "base/startup.h"
#include "base/strings.h"
#include "chess/frontend.h"
#include "games/pgnfile.h"
#include "games/tourney.h"

namespace {

// "\buildbooks" reads each PGN file with the games library's collection.
int ReadPgnBook(const zorbbase::clsString& fileName, zrbChess::clsEngine& board, int maxPlies, bool fenMode,
                zrbChess::clsBook& book) {
  zrbChess::clsPGNFile pgn;
  const int games = pgn.Load(fileName, board, maxPlies, fenMode);
  book = std::move(pgn.book);
  return games;
}

// "name=value" is stored as value under name; a bare word has an empty value.
void AddArgument(zorbbase::clsStrings& arguments, const zorbbase::clsString& argument) {
  arguments.Put(argument.Before('='), argument.After('='), false);
}

}  // namespace

int main(int argc, char** argv) {
  zorbbase::StartUp();
  zorbbase::clsStrings arguments;
  for (int i = 1; i < argc; ++i) AddArgument(arguments, zorbbase::clsString(argv[i]));
  int status = 0;
  {
    zrbChess::clsTavolen tavolen(arguments);
    tavolen.hooks.learn = &zrbChess::clsTavolen::Learn;
    tavolen.hooks.trySouls = &zrbChess::clsTavolen::TrySouls;
    tavolen.hooks.readPgn = ReadPgnBook;
    tavolen.makeTourney = zrbChess::clsTourney::Create;
    tavolen.Start();
    tavolen.Join();
    status = tavolen.exitStatus;
    zorbbase::Console().Print("# stop");
  }
  return status;
}
