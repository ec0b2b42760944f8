// PGN and book speed on a game collection, timed inside the process from
// reading the file to the last game (and, for "book", the saved book).
//   bench_pgnbook book FILE.pgn PLIES OUT.tbk   builds and saves a book
//   bench_pgnbook read FILE.pgn                 reads and checks every game
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/clock.h"
#include "chess/engine.h"
#include "games/pgnfile.h"

namespace {

int BuildBook(const char* pgn, int plies, const char* out) {
  auto board = std::make_unique<zrbChess::clsEngine>();
  const int64_t start = zorbbase::NowMs();
  zrbChess::clsPGNFile file;
  const int games = file.Load(zorbbase::clsString(pgn), *board, plies, false);
  const bool saved = file.book.Save(zorbbase::clsString(out), 0);
  std::printf("\nbook games %d positions %d ms %lld\n", games, file.book.count,
              static_cast<long long>(zorbbase::NowMs() - start));
  return saved ? 0 : 1;
}

int ReadGames(const char* pgn) {
  auto board = std::make_unique<zrbChess::clsEngine>();
  const int64_t start = zorbbase::NowMs();
  FILE* stream = zorbbase::OpenRegularFile(zorbbase::clsString(pgn));
  if (!stream) return 1;
  int stopped = 0;
  int64_t plies = 0;
  int error = 0;
  const int games = zrbChess::clsPGNFile::ForEachGameIn(
      stream,
      [&](const zrbChess::clsPGNFile::CutGame& game) {
        zrbChess::clsGame record;
        record.keepComments = false;  // as the book builder reads games
        stopped += !record.ParsePGN(game.text, *board, nullptr, 0);
        plies += record.plyCount;
      },
      error);
  std::fclose(stream);
  std::printf("read games %d plies %lld stopped %d ms %lld\n", games, static_cast<long long>(plies), stopped,
              static_cast<long long>(zorbbase::NowMs() - start));
  return games >= 0 && stopped == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "book") == 0) return BuildBook(argv[2], zorbbase::TextToInt(argv[3]), argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return ReadGames(argv[2]);
  std::fprintf(stderr, "usage: bench_pgnbook book FILE.pgn PLIES OUT.tbk | read FILE.pgn\n");
  return 2;
}
