// Safe file replacement: the old file survives every failure, keeps its
// mode (and, saved by root, its owner), and is kept under numbered backup
// names that never overwrite; no temporary file is ever seen in the folder
// while writing or finding the backup name, symbolic links are followed
// (to another file system too), a file the user may not write is left, and
// processes saving one file at once all keep their backups.
#include <grp.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/replacefile.h"
#include "base/startup.h"
#include "tests/base/text_support.h"

using namespace zorbbase;

namespace {

class ReplaceFileTest : public zorbbase::testsupport::TempDirTest {
 protected:
  // The names in the folder, sorted, joined with blanks.
  std::string Listing() const { return ::testsupport::Listing(dir); }

  bool Put(const std::string& name, const std::string& bytes, const clsReplaceOptions& options, int& error) {
    return ReplaceFile(
        clsString(Path(name).c_str()),
        [&](FILE* f) { return fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); }, options, error);
  }

  // Runs body in a child process; true when it gave true.
  static bool InChild(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  clsReplaceOptions Numbered() const {
    clsReplaceOptions options;
    options.backupName = [this](const clsString&, int n) {
      return clsString(Path("old." + std::to_string(n)).c_str());
    };
    return options;
  }
};

TEST_F(ReplaceFileTest, ReplacesAndKeepsTheMode) {
  int error = -1;
  ASSERT_TRUE(Put("f", "one", {}, error));
  EXPECT_EQ(error, 0);
  ASSERT_EQ(chmod(Path("f").c_str(), 0640), 0);
  ASSERT_TRUE(Put("f", "two", {}, error));
  EXPECT_EQ(Read(Path("f")), "two");
  struct stat st;
  ASSERT_EQ(stat(Path("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), "f");
}

// An owner-only file is made 0600 whether it is new or had a wider mode.
TEST_F(ReplaceFileTest, OwnerOnlyFilesAreKeptFromOtherUsers) {
  clsReplaceOptions ownerOnly;
  ownerOnly.ownerOnly = true;
  int error = -1;
  ASSERT_TRUE(Put("new", "one", ownerOnly, error));
  Write("old", "before");
  ASSERT_EQ(chmod(Path("old").c_str(), 0664), 0);
  ASSERT_TRUE(Put("old", "two", ownerOnly, error));
  for (const char* name : {"new", "old"}) {
    struct stat st;
    ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  EXPECT_EQ(Read(Path("old")), "two");
}

TEST_F(ReplaceFileTest, NumberedBackupsNeverOverwrite) {
  int error = 0;
  const clsReplaceOptions numbered = Numbered();
  ASSERT_TRUE(Put("f", "first", numbered, error));  // nothing to keep yet
  EXPECT_EQ(Listing(), "f");
  Write("old.1", "stranger");
  ASSERT_TRUE(Put("f", "second", numbered, error));
  ASSERT_TRUE(Put("f", "third", numbered, error));
  EXPECT_EQ(Listing(), "f old.1 old.2 old.3");
  EXPECT_EQ(Read(Path("old.1")), "stranger");
  EXPECT_EQ(Read(Path("old.2")), "first");
  EXPECT_EQ(Read(Path("old.3")), "second");
  EXPECT_EQ(Read(Path("f")), "third");
}

TEST_F(ReplaceFileTest, OtherFilesRefusedOrWrittenInPlace) {
  int error = 0;
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  EXPECT_FALSE(Put("folder", "x", {}, error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(Listing(), "folder");

  clsReplaceOptions inPlace;
  inPlace.writeOthersInPlace = true;
  EXPECT_FALSE(ReplaceFile(
      clsString("/dev/full"), [](FILE* f) { return fputs("payload", f) >= 0; }, inPlace, error));
  EXPECT_EQ(error, ENOSPC);
  EXPECT_FALSE(ReplaceFile(
      clsString("/dev/full"), [](FILE* f) { return fputs("payload", f) >= 0; }, {}, error));
  EXPECT_EQ(error, EINVAL);
  EXPECT_TRUE(ReplaceFileContent(clsString("/dev/null"), "abc", 3, error));
}

TEST_F(ReplaceFileTest, FailuresLeaveTheOldFileAndNoTemporary) {
  Write("f", "old");
  int error = 0;
  EXPECT_FALSE(ReplaceFile(
      clsString(Path("f").c_str()), [](FILE*) { return false; }, Numbered(), error));
  EXPECT_EQ(error, EIO);
  EXPECT_FALSE(Put("no/such/f", "x", {}, error));
  EXPECT_EQ(error, ENOENT);
  clsReplaceOptions nowhere;  // a backup that cannot be made stops the save
  nowhere.backupName = [this](const clsString&, int n) {
    return clsString(Path("no/such/old." + std::to_string(n)).c_str());
  };
  EXPECT_FALSE(Put("f", "x", nowhere, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(Put("", "x", {}, error));
  EXPECT_EQ(Read(Path("f")), "old");
  EXPECT_EQ(Listing(), "f");

  // A file-size limit makes the writing fail half way, in a child process
  // that ignores SIGXFSZ only as the program's start-up does.
  EXPECT_TRUE(InChild([&] {
    StartUp();
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    int childError = 0;
    const bool ok = Put("f", std::string(10000, 'x'), Numbered(), childError);
    return !ok && childError == EFBIG;
  }));
  EXPECT_EQ(Read(Path("f")), "old");
  EXPECT_EQ(Listing(), "f");
}

TEST_F(ReplaceFileTest, NoTemporaryNameWhileWriting) {
  Write("f", "old");
  int error = 0;
  std::string seen;
  ASSERT_TRUE(ReplaceFile(
      clsString(Path("f").c_str()),
      [&](FILE* f) {
        fputs("new", f);
        fflush(f);
        seen = Listing();
        return true;
      },
      Numbered(), error));
  EXPECT_EQ(seen, "f");
  EXPECT_EQ(Listing(), "f old.1");

  // Nor while the backup names are tried, however many are taken: the
  // temporary file is named only once the backup is made.
  for (int n = 2; n <= 40; ++n) Write("old." + std::to_string(n), "taken");
  clsReplaceOptions watched;
  int tries = 0;
  int temporariesSeen = 0;
  watched.backupName = [&](const clsString&, int n) {
    ++tries;
    temporariesSeen += Listing().find("~replace-") != std::string::npos;
    return clsString(Path("old." + std::to_string(n)).c_str());
  };
  ASSERT_TRUE(Put("f", "newer", watched, error));
  EXPECT_EQ(tries, 41);
  EXPECT_EQ(temporariesSeen, 0);
  EXPECT_EQ(Read(Path("old.41")), "new");
  EXPECT_EQ(Read(Path("f")), "newer");

  // The temporary's name does not grow with the target's: the longest name
  // the folder allows is written too.
  const std::string longest(NAME_MAX, 'n');
  ASSERT_TRUE(Put(longest, "long", {}, error)) << error;
  ASSERT_TRUE(Put(longest, "longer", {}, error)) << error;
  EXPECT_EQ(Read(Path(longest)), "longer");
}

TEST_F(ReplaceFileTest, TemporariesOfEndedSaversAreRemoved) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string orphan = "~replace-" + std::to_string(ended) + "-3.tmp";
  const std::string running = "~replace-" + std::to_string(getppid()) + "-3.tmp";
  Write(orphan, "left by a killed save");
  Write(running, "a save under way");
  Write("~replace-x.tmp", "not a saver's");
  EXPECT_TRUE(InChild([&] {  // a later run's first save in the folder
    int error = 0;
    return Put("f", "new", {}, error);
  }));
  EXPECT_EQ(Listing(), "f " + running + " ~replace-x.tmp");
}

TEST_F(ReplaceFileTest, SymbolicLinksAreFollowed) {
  int error = 0;
  Write("real/target", "kept");
  ASSERT_EQ(chmod(Path("real/target").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real/target", Path("link").c_str()), 0);  // relative to the link's folder
  ASSERT_EQ(symlink(Path("link").c_str(), Path("chain").c_str()), 0);
  ASSERT_TRUE(Put("chain", "new", Numbered(), error)) << error;
  EXPECT_EQ(Read(Path("real/target")), "new");
  struct stat st;
  ASSERT_EQ(lstat(Path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Path("real/target").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), "chain link old.1 real");
  EXPECT_EQ(Read(Path("old.1")), "kept");

  // A link to nothing yet makes its target; a loop and a refused link fail.
  ASSERT_EQ(symlink("real/later", Path("dangling").c_str()), 0);
  ASSERT_TRUE(Put("dangling", "made", {}, error));
  EXPECT_EQ(Read(Path("real/later")), "made");
  ASSERT_EQ(symlink("loop", Path("loop").c_str()), 0);
  EXPECT_FALSE(Put("loop", "x", {}, error));
  EXPECT_EQ(error, ELOOP);
  clsReplaceOptions refuse;
  refuse.refuseLinks = true;
  EXPECT_FALSE(Put("link", "x", refuse, error));
  EXPECT_EQ(error, EINVAL);
  EXPECT_EQ(Read(Path("real/target")), "new");
}

// A file that the user may not write stays as it is, although its folder
// would let a rename replace it; with no write bit for anyone it is left
// even by root.
TEST_F(ReplaceFileTest, ProtectedFilesAreLeft) {
  struct Case {
    mode_t mode;
    bool replaced;
  };
  const Case cases[] = {{0444, false}, {0400, false}, {0000, false}, {0644, true}, {0200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Write("f", "old");
    ASSERT_EQ(chmod(Path("f").c_str(), c.mode), 0);
    int error = 0;
    EXPECT_EQ(Put("f", "new", Numbered(), error), c.replaced);
    EXPECT_EQ(error, c.replaced ? 0 : EACCES);
    EXPECT_EQ(Listing(), c.replaced ? "f old.1" : "f");
    ASSERT_EQ(chmod(Path("f").c_str(), 0600), 0);
    EXPECT_EQ(Read(Path("f")), c.replaced ? "new" : "old");
    unlink(Path("f").c_str());
    unlink(Path("old.1").c_str());
  }
}

// In a folder everyone may write, a user who is not root (a child that
// becomes "nobody") replaces a file open to all but not another's own.
TEST_F(ReplaceFileTest, AnotherUsersFileIsLeft) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  Write("owned", "old");
  Write("shared", "old");
  ASSERT_EQ(chmod(Path("owned").c_str(), 0644), 0);
  ASSERT_EQ(chmod(Path("shared").c_str(), 0666), 0);
  EXPECT_TRUE(InChild([&] {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return false;
    int error = 0;
    const bool refused = !Put("owned", "new", {}, error) && error == EACCES;
    return refused && Put("shared", "new", {}, error);
  }));
  EXPECT_EQ(Read(Path("owned")), "old");
  EXPECT_EQ(Read(Path("shared")), "new");
  EXPECT_EQ(Listing(), "owned shared");
  struct stat st;
  ASSERT_EQ(stat(Path("shared").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);  // the user may not give the file to root: it is the saver's
}

// A save by root leaves the file to its user: the new file takes the old
// one's owner and group, and then its mode, set-id bits included, which a
// change of owner would clear.
TEST_F(ReplaceFileTest, RootKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  constexpr uid_t kNobody = 65534;
  Write("f", "old");
  ASSERT_EQ(chown(Path("f").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(Path("f").c_str(), 06755), 0);
  int error = 0;
  ASSERT_TRUE(Put("f", "new", Numbered(), error)) << error;
  struct stat st;
  ASSERT_EQ(stat(Path("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 06755u);
  EXPECT_EQ(Read(Path("f")), "new");
  EXPECT_EQ(Read(Path("old.1")), "old");
}

// A user who is not root (a child that becomes "nobody") saving a file of
// its own in its own folder keeps the set-id bits, which the kernel clears
// when such a user writes a file: the mode is set after the data.
TEST_F(ReplaceFileTest, OwnerWhoIsNotRootKeepsTheSetIdBits) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
  for (const mode_t mode : {04755, 02755, 06750, 0640}) {
    SCOPED_TRACE(mode);
    Write("t.tbk", "old");
    ASSERT_EQ(chown(Path("t.tbk").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(Path("t.tbk").c_str(), mode), 0);
    EXPECT_TRUE(InChild([&] {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return false;
      int error = 0;
      return Put("t.tbk", "new", Numbered(), error);
    }));
    struct stat st;
    ASSERT_EQ(stat(Path("t.tbk").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(Read(Path("t.tbk")), "new");
    EXPECT_EQ(Read(Path("old.1")), "old");
    unlink(Path("old.1").c_str());
  }
}

// The access bits (rwx) a user of uid and groups has to a file.
mode_t Access(uid_t uid, const std::vector<gid_t>& groups, const struct stat& file) {
  if (uid == file.st_uid) return (file.st_mode >> 6) & 07;
  if (std::find(groups.begin(), groups.end(), file.st_gid) != groups.end()) return (file.st_mode >> 3) & 07;
  return file.st_mode & 07;
}

// A saver who is not the owner (a child that becomes "daemon" with the
// file's group among its groups, in a folder every user may write) cannot
// give the file back to its owner but still gives it its group, so the
// group's members keep their access; the set-uid bit, which would now run
// with the saver's rights, is dropped, and the set-gid bit stays with the
// group. A file the saver may not write is left as it was. A saver outside
// the file's group keeps neither the group nor the set-gid bit, and its own
// group and the others get only what the old group and the old others both
// had: also when the saver owns the file. Then, over savers, owners, groups
// and every group and others' bits: no user who is neither the saver nor
// the old owner (who may change the old file's mode at will) gains access,
// whichever of the old and the new group the user is in.
TEST_F(ReplaceFileTest, SaverWhoIsNotTheOwnerGivesTheGroupBack) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  // Each lookup overwrites the last one's record: the numbers are copied.
  const group* games = getgrnam("games");
  if (games == nullptr) GTEST_SKIP() << "needs the group games";
  const gid_t kGames = games->gr_gid;
  const passwd* user = getpwnam("daemon");
  if (user == nullptr) GTEST_SKIP() << "needs the user daemon";
  const uid_t kDaemon = user->pw_uid;
  const gid_t kDaemonGroup = user->pw_gid;
  user = getpwnam("nobody");
  if (user == nullptr) GTEST_SKIP() << "needs the user nobody";
  const uid_t kNobody = user->pw_uid;
  const gid_t kNobodyGroup = user->pw_gid;
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  struct Case {
    uid_t saver;
    gid_t saverGroup;
    gid_t memberOf;  // the saver's one other group
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t mode;
    bool saved;
    uid_t owner;
    gid_t group;
    mode_t kept;
  };
  const Case cases[] = {
      {kDaemon, kDaemonGroup, kGames, kNobody, kGames, 0664, true, kDaemon, kGames, 0664},
      {kDaemon, kDaemonGroup, kGames, kNobody, kGames, 02775, true, kDaemon, kGames, 02775},
      {kDaemon, kDaemonGroup, kGames, kNobody, kGames, 04775, true, kDaemon, kGames, 0775},
      {kDaemon, kDaemonGroup, kGames, kNobody, kGames, 04755, false, kNobody, kGames, 04755},
      {kNobody, kNobodyGroup, kGames, kNobody, 0, 02775, true, kNobody, kNobodyGroup, 0755},
      {kNobody, kNobodyGroup, kGames, kNobody, 0, 0664, true, kNobody, kNobodyGroup, 0644},
      {kNobody, kNobodyGroup, kGames, kNobody, 0, 0646, true, kNobody, kNobodyGroup, 0644},
      {kDaemon, kDaemonGroup, kGames, kDaemon, kGames, 0660, true, kDaemon, kGames, 0660},
      // User 2001, whose only group is 3001, saves its own file of group 3003.
      {2001, 3001, 3001, 2001, 3003, 0660, true, 2001, 3001, 0600},
      {2001, 3001, 3001, 2001, 3003, 0606, true, 2001, 3001, 0600},
      {2001, 3001, 3001, 2001, 3003, 0602, true, 2001, 3001, 0600},
      {2001, 3001, 3001, 2001, 3003, 0646, true, 2001, 3001, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "saver " << c.saver << ", mode " << std::oct << c.mode);
    Write("shared.tbk", "old");
    ASSERT_EQ(chown(Path("shared.tbk").c_str(), c.fileOwner, c.fileGroup), 0);
    ASSERT_EQ(chmod(Path("shared.tbk").c_str(), c.mode), 0);
    EXPECT_TRUE(InChild([&] {
      const gid_t groups[] = {c.memberOf};
      if (setgroups(1, groups) != 0 || setgid(c.saverGroup) != 0 || setuid(c.saver) != 0) return false;
      int error = 0;
      const bool saved = Put("shared.tbk", "new", {}, error);
      return saved == c.saved && (saved || error == EACCES);
    }));
    struct stat st;
    ASSERT_EQ(stat(Path("shared.tbk").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.kept);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(Read(Path("shared.tbk")), c.saved ? "new" : "old");
    EXPECT_EQ(Listing(), "shared.tbk");
  }
  struct Saver {
    uid_t uid;
    gid_t group;
    gid_t memberOf;
    uid_t other;  // a user who is not the saver
  };
  for (const Saver& saver : {Saver{kDaemon, kDaemonGroup, kGames, kNobody}, Saver{2001, 3001, 3001, 2002}}) {
    for (const uid_t fileOwner : {saver.uid, saver.other}) {
      for (const gid_t fileGroup : {kGames, saver.group, gid_t{3003}}) {
        for (mode_t bits = 0; bits < 0100; ++bits) {
          const mode_t mode = 0600 | bits;
          SCOPED_TRACE(testing::Message() << "saver " << saver.uid << ", file " << fileOwner << ":" << fileGroup
                                          << " " << std::oct << mode);
          Write("shared.tbk", "old");
          ASSERT_EQ(chown(Path("shared.tbk").c_str(), fileOwner, fileGroup), 0);
          ASSERT_EQ(chmod(Path("shared.tbk").c_str(), mode), 0);
          struct stat before;
          ASSERT_EQ(stat(Path("shared.tbk").c_str(), &before), 0);
          EXPECT_TRUE(InChild([&] {
            const gid_t groups[] = {saver.memberOf};
            if (setgroups(1, groups) != 0 || setgid(saver.group) != 0 || setuid(saver.uid) != 0) return false;
            int error = 0;
            return Put("shared.tbk", "new", {}, error) || error == EACCES;
          }));
          struct stat after;
          ASSERT_EQ(stat(Path("shared.tbk").c_str(), &after), 0);
          const uid_t anyone = 4242;
          for (const std::vector<gid_t>& groups : std::vector<std::vector<gid_t>>{
                   {}, {before.st_gid}, {after.st_gid}, {before.st_gid, after.st_gid}}) {
            std::string in;
            for (const gid_t group : groups) in += " " + std::to_string(group);
            EXPECT_EQ(Access(anyone, groups, after) & ~Access(anyone, groups, before), 0u)
                << "a user in the groups" << in << ", the new file " << after.st_uid << ":" << after.st_gid << " "
                << std::oct << (after.st_mode & 07777);
          }
        }
      }
    }
  }
}

// Through a link to a file on another file system nothing is renamed or
// linked across file systems: the temporary file and the backup, named
// from the file the link ends in, are made in that file's folder.
TEST_F(ReplaceFileTest, LinkToAnotherFileSystem) {
  const ::testsupport::TempDir other("/dev/shm");
  if (other.path().empty() || ::testsupport::OnOneFileSystem(dir, other.path())) {
    GTEST_SKIP() << "/dev/shm is no other file system here";
  }
  ::testsupport::WriteFile(other.File("real"), "old");
  ASSERT_EQ(symlink(other.File("real").c_str(), Path("link").c_str()), 0);
  clsReplaceOptions beside;
  beside.backupName = [](const clsString& target, int n) { return target + "." + clsString(n); };
  int error = 0;
  ASSERT_TRUE(Put("link", "new", beside, error)) << error;
  EXPECT_EQ(Read(other.File("real")), "new");
  EXPECT_EQ(Read(other.File("real.1")), "old");
  EXPECT_EQ(Listing(), "link");
  EXPECT_EQ(::testsupport::Listing(other.path()), "real real.1");
}

TEST_F(ReplaceFileTest, ConcurrentSaversKeepEveryBackup) {
  constexpr int kSavers = 6;
  constexpr int kSaves = 20;
  std::vector<pid_t> children;
  for (int saver = 0; saver < kSavers; ++saver) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int save = 0; save < kSaves; ++save) {
        int error = 0;
        ok = Put("f", std::to_string(saver) + "/" + std::to_string(save), Numbered(), error) && ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Every save is either the file or one of its backups.
  std::set<std::string> contents{Read(Path("f"))};
  for (int n = 1; n < kSavers * kSaves; ++n) contents.insert(Read(Path("old." + std::to_string(n))));
  EXPECT_EQ(contents.size(), static_cast<size_t>(kSavers * kSaves));
  EXPECT_EQ(contents.count(""), 0u);
  EXPECT_NE(access(Path("old." + std::to_string(kSavers * kSaves)).c_str(), F_OK), 0);
}

}  // namespace
