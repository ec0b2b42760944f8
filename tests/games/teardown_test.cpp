// Each kind of thread object destroyed in the middle of its work: a search,
// a reader of a child's output, a refereed game and a tournament. Their
// destructors stop and join before any member goes (ThreadSanitizer sees a
// member touched after), and leave no thread behind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/child.h"
#include "chess/engine.h"
#include "games/player.h"
#include "games/tourney.h"
#include "games/tourneygame.h"
#include "tests/games/games_support.h"
#include "tests/support/tasks.h"
#include "tests/support/wait.h"

namespace zrbChess {
namespace {

using zorbbase::clsString;
using ::testsupport::BaselineTasks;
using ::testsupport::CountTasks;
using ::testsupport::SettledTasks;

constexpr int kBusyWaitMs = 60000;

class TeardownTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    testsupport::TempDirTest::SetUp();
    tasks = BaselineTasks();
  }

  // Destroys the object once busy holds; then no thread of it may be left.
  template <class Object>
  void DestroyWhenBusy(std::unique_ptr<Object> object, const std::function<bool(Object&)>& busy) {
    EXPECT_TRUE(::testsupport::WaitUntil([&] { return busy(*object); }, kBusyWaitMs)) << "never got to work";
    object.reset();
    EXPECT_EQ(SettledTasks(tasks), tasks);
  }

  std::unique_ptr<clsPlayer> Fairymax(const char* name) {
    auto player = std::make_unique<clsPlayer>();
    player->name = name;
    player->protocol = "xboard";
    player->filename = testsupport::GamesTool("fairymax").c_str();
    return player;
  }

  int tasks = 0;
};

TEST_F(TeardownTest, Search) {
  auto engine = std::make_unique<clsEngine>();
  engine->maxDepth = 126;
  ASSERT_TRUE(engine->Start());
  DestroyWhenBusy<clsEngine>(std::move(engine), [](clsEngine& e) { return e.nodeCount.load() > 10000; });
}

TEST_F(TeardownTest, ReaderOfAFloodingChild) {
  auto child = std::make_unique<zorbbase::clsRedirectedChild>();
  child->programPath = "yes";
  ASSERT_TRUE(child->Start());
  DestroyWhenBusy<zorbbase::clsRedirectedChild>(std::move(child),
                                                [](zorbbase::clsRedirectedChild& c) { return c.output.HasLine(); });
}

TEST_F(TeardownTest, Game) {
  auto white = Fairymax("White");
  auto black = Fairymax("Black");
  // A minute a side: moves come quickly, and the game lasts far longer than the test waits.
  auto game = std::make_unique<clsTourneyGame>(1, 0, 60000, 0, white.get(), black.get(),
                                               clsString(Path("game.pgn").c_str()));
  ASSERT_TRUE(game->Start());
  DestroyWhenBusy<clsTourneyGame>(std::move(game), [](clsTourneyGame& g) { return g.moveNumber.load() >= 2; });
}

TEST_F(TeardownTest, Tournament) {
  const std::string fairymax = testsupport::GamesTool("fairymax");
  std::string xml = "<tourney name=\"t\"><options><logfolder>" + dir +
                    "</logfolder></options><clock game_ms=\"600000\"/><engines>";
  for (const char* name : {"A", "B"}) {
    xml += std::string("<engine active=\"true\" name=\"") + name + "\"><filename>" + fairymax +
           "</filename></engine>";
  }
  testsupport::WriteFile(Path("t.xml"), xml + "</engines></tourney>");
  auto tourney = std::make_unique<clsTourney>(1, clsString(Path("t.xml").c_str()));
  ASSERT_TRUE(tourney->Start());
  // Its own thread, a game's and the readers of both engines.
  const int playing = tasks + 4;
  DestroyWhenBusy<clsTourney>(std::move(tourney), [playing](clsTourney&) { return CountTasks() >= playing; });
}

}  // namespace
}  // namespace zrbChess
