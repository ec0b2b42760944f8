#include "base/replacefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace zorbbase {

namespace {

constexpr int kMaxTempTries = 100;
constexpr int kMaxBackups = 1000000;
constexpr int kMaxLinkSteps = 40;  // the kernel's own limit for a chain of links

// A path cut at its last "/": the folder ("." for a bare name) and the name.
struct PathParts {
  std::string folder;
  std::string name;
};

PathParts Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The file a chain of symbolic links starting at path ends in (path itself
// when it is no link; the end may not exist yet). False with errno for a
// loop or a link that cannot be read.
bool FollowLinks(std::string& path) {
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string target(PATH_MAX, '\0');
    const ssize_t size = readlink(path.c_str(), target.data(), target.size());
    if (size < 0) return false;
    if (static_cast<size_t>(size) == target.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    target.resize(static_cast<size_t>(size));
    path = target.starts_with('/') ? target : Split(path).folder + "/" + target;
  }
  errno = ELOOP;
  return false;
}

constexpr char kTempPrefix[] = "~replace-";

// A fresh name for a temporary file: the process and a counter, never the
// target's name, so a long target name cannot make it too long.
std::string TemporaryName() {
  static std::atomic<unsigned> serial{0};
  return kTempPrefix + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
}

// The process a temporary file's name belongs to; 0 for any other name.
pid_t TemporaryOwner(const char* name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (std::strncmp(name, kTempPrefix, prefix) != 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(name + prefix, &end, 10);
  return pid > 0 && pid <= INT_MAX && *end == '-' ? static_cast<pid_t>(pid) : 0;
}

// True the first time this process sees the folder: it is searched for
// orphans once per run, so saving many files into a large folder stays
// cheap. A folder is known by its device, inode and time of birth (a new
// folder may get the inode of a removed one).
bool FirstVisit(int folder) {
  struct statx st;
  if (statx(folder, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0) return false;
  const bool born = (st.stx_mask & STATX_BTIME) != 0;
  using Key = std::tuple<uint32_t, uint32_t, uint64_t, int64_t, uint32_t>;
  const Key key{
      st.stx_dev_major, st.stx_dev_minor, st.stx_ino, born ? st.stx_btime.tv_sec : 0, born ? st.stx_btime.tv_nsec : 0};
  static std::mutex lock;
  static auto* const visited = new std::set<Key>();  // lives to the very end
  const std::lock_guard<std::mutex> guard(lock);
  return visited->insert(key).second;
}

// Removes the temporary files of savers that no longer run: a saver killed
// in the instant between naming its finished file and renaming it into
// place leaves one, which the next run that saves in the folder takes away.
void RemoveOrphans(int folder) {
  if (!FirstVisit(folder)) return;
  const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  DIR* entries = copy >= 0 ? fdopendir(copy) : nullptr;
  if (!entries) {
    if (copy >= 0) close(copy);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH) {
      unlinkat(folder, entry->d_name, 0);
    }
  }
  closedir(entries);
}

// A new named file in the folder, open for writing, its name in name; -1
// with errno.
int CreateNamed(int folder, std::string& name) {
  for (int attempt = 0; attempt < kMaxTempTries; ++attempt) {
    name = TemporaryName();
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A new file in the folder, open for writing: an unnamed one, which
// vanishes by itself whatever happens to the process before it is named;
// where the file system has none, a named one (name set), which the caller
// removes when it fails. -1 with errno.
int CreateTemporary(int folder, std::string& name) {
  name.clear();
  const int fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  return CreateNamed(folder, name);
}

// Gives the unnamed file fd a fresh name in the folder; false with errno.
bool NameTemporary(int fd, int folder, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kMaxTempTries; ++attempt) {
    name = TemporaryName();
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

// Runs write on a stream over fd (which stays open); a failed write, flush
// or close fails the whole (the data may be lost). False with errno in error.
bool WriteStream(int fd, const std::function<bool(FILE*)>& write, int& error) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  FILE* file = copy >= 0 ? fdopen(copy, "wb") : nullptr;
  if (!file) {
    error = errno;
    if (copy >= 0) close(copy);
    return false;
  }
  errno = 0;
  bool ok = write(file);
  if (!ok) error = errno != 0 ? errno : EIO;
  if (std::fflush(file) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (std::ferror(file) && ok) {
    error = EIO;
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    error = errno;
    ok = false;
  }
  return ok;
}

// A device or FIFO: with no reader the open fails instead of blocking;
// blocking writes are restored for the stream.
bool WriteInPlace(const std::string& path, const std::function<bool(FILE*)>& write, int& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  bool ok = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  if (!ok) error = errno;
  ok = ok && WriteStream(fd, write, error);
  close(fd);
  return ok;
}

// Keeps the file at path, when there is one, under its first free backup
// name. A hard link leaves the old name in place until the new file is
// renamed over it; a file system without links moves the file, refusing to
// replace.
bool KeepBackup(const std::string& path, const clsReplaceOptions::BackupNamer& backupName, int& error) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;  // nothing to keep
    error = errno;
    return false;
  }
  const clsString target(path.data(), static_cast<int>(path.size()));
  for (int n = 1; n <= kMaxBackups; ++n) {
    const clsString backup = CombinePath(clsString(), backupName(target, n));
    if (link(path.c_str(), backup.data) == 0) return true;
    if (errno == EEXIST) continue;
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.data, RENAME_NOREPLACE) == 0) return true;
    if (errno != EEXIST) {
      error = errno;
      return false;
    }
  }
  error = EEXIST;
  return false;
}

// The target's folder, open for naming files in it and, with backups,
// locked against other processes that save there (flock), so that the
// backup and the replacement are one step for everyone who keeps backups.
class Folder {
 public:
  explicit Folder(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Folder() {
    if (fd >= 0) close(fd);  // also ends the lock
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool Lock() const {
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }

  const int fd;
};

struct Target {
  std::string path;  // the file to replace, links followed
  PathParts parts;
  bool exists = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Finds what path names; false with error when it cannot be replaced.
bool Resolve(const clsString& name, const clsReplaceOptions& options, Target& target, int& error) {
  const clsString path = CombinePath(clsString(), name);
  if (!path.HasText()) {
    error = ENOENT;
    return false;
  }
  target.path.assign(path.data, static_cast<size_t>(path.GetLength()));
  if (!options.refuseLinks && !FollowLinks(target.path)) {
    error = errno;
    return false;
  }
  struct stat st;
  target.exists = lstat(target.path.c_str(), &st) == 0;
  if (!target.exists && errno != ENOENT) {
    error = errno;
    return false;
  }
  target.mode = target.exists ? st.st_mode : 0;
  target.owner = target.exists ? st.st_uid : 0;
  target.group = target.exists ? st.st_gid : 0;
  target.parts = Split(target.path);
  return true;
}

// An existing file that the user may not write is left as it is, as
// opening it for writing would leave it: replacing it by a rename needs
// only the folder's permission. A file with no write bit for anyone is
// protected even from a user the system lets write every file (root).
bool MayReplace(const Target& target, int& error) {
  if ((target.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    error = EACCES;
    return false;
  }
  if (faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    error = errno;
    return false;
  }
  return true;
}

// Gives the file the old file's owner and group, or its group alone where
// the system refuses the owner (a saver who is not root may give a file a
// group of its own); false only for another failure, with errno.
bool GiveOwnerAndGroup(int fd, const Target& target) {
  const auto refused = [] { return errno == EPERM || errno == EINVAL; };
  if (fchown(fd, target.owner, target.group) == 0) return true;
  if (!refused()) return false;
  return fchown(fd, static_cast<uid_t>(-1), target.group) == 0 || refused();
}

// The old file's mode for the written one: the set-uid bit only when the
// file still has the old owner and the set-gid bit only when it still has
// the old group, so that a saver's own file never runs with the saver's
// rights or with those of a group it was never given. When the group is
// not the old one, the group and the others each get what the old group
// and the old others both had: a member of the new group may have been in
// the old group or among the others, and so may anyone now among the
// others, so nobody gains access the old file did not give.
mode_t ModeToKeep(const Target& target, const struct stat& written) {
  mode_t mode = target.mode & 07777;
  if (written.st_uid != target.owner) mode &= ~static_cast<mode_t>(S_ISUID);
  if (written.st_gid != target.group) {
    const mode_t shared = (mode >> 3) & mode & S_IRWXO;
    mode = (mode & ~static_cast<mode_t>(S_ISGID | S_IRWXG | S_IRWXO)) | shared << 3 | shared;
  }
  return mode;
}

// The new file takes the old one's owner and group before its data is
// written, so that a save by root leaves the file to the user it belonged
// to. Where the system does not let the saver give the file away (a user
// who is not root, a file system without owners) the file stays the
// saver's, as a new file would, but still takes the old group where the
// saver may give it (a member of that group), so that the group's members
// keep their access; with another group, the group and the others get only
// the access the old group and the old others both had.
// The permission bits are set at once, so that the data is never open to
// more users than the old file was. An owner-only file is the saver's and
// readable by the saver alone. Returns in mode the whole mode to set once
// the data is written (KeepMode).
bool KeepOwner(int fd, const Target& target, const clsReplaceOptions& options, mode_t& mode, int& error) {
  if (options.ownerOnly) {
    if (fchmod(fd, S_IRUSR | S_IWUSR) == 0) return true;
    error = errno;
    return false;
  }
  if (!target.exists) return true;
  struct stat written;
  if (!GiveOwnerAndGroup(fd, target) || fstat(fd, &written) != 0) {
    error = errno;
    return false;
  }
  mode = ModeToKeep(target, written);
  if (fchmod(fd, mode & 0777) == 0) return true;
  error = errno;
  return false;
}

// The mode KeepOwner chose, set-id and sticky bits included, on the
// written file: only now, as a change of owner and a write by a user who is
// not root clear the set-id bits.
bool KeepMode(int fd, const Target& target, const clsReplaceOptions& options, mode_t mode, int& error) {
  if (options.ownerOnly || !target.exists) return true;
  if (fchmod(fd, mode) == 0) return true;
  error = errno;
  return false;
}

// Names the complete temporary file and moves it over the target, the old
// file first kept as a backup when asked. The backup is made before the
// temporary file gets its name, so that however many backup names are
// tried, a kill can only leave a named temporary file in the short step
// from naming it to the rename. False with error.
bool PutInPlace(const Folder& folder, int fd, std::string& temp, const Target& target,
                const clsReplaceOptions& options, int& error) {
  bool ok = !options.backupName || folder.Lock();
  ok = ok && (!options.backupName || KeepBackup(target.path, options.backupName, error));
  ok = ok && (!temp.empty() || NameTemporary(fd, folder.fd, temp));
  ok = ok && renameat(folder.fd, temp.c_str(), folder.fd, target.parts.name.c_str()) == 0;
  if (!ok && error == 0) error = errno;
  return ok;
}

}  // namespace

bool ReplaceFile(const clsString& name, const std::function<bool(FILE*)>& write, const clsReplaceOptions& options,
                 int& error) {
  error = 0;
  Target target;
  if (!Resolve(name, options, target, error)) return false;
  if (target.exists && !S_ISREG(target.mode)) {
    if (options.writeOthersInPlace && !S_ISLNK(target.mode)) return WriteInPlace(target.path, write, error);
    error = S_ISDIR(target.mode) ? EISDIR : EINVAL;
    return false;
  }
  if (target.exists && !MayReplace(target, error)) return false;
  const Folder folder(target.parts.folder);
  if (folder.fd < 0) {
    error = errno;
    return false;
  }
  RemoveOrphans(folder.fd);
  std::string temp;
  const int fd = CreateTemporary(folder.fd, temp);
  if (fd < 0) {
    error = errno;
    return false;
  }
  mode_t mode = 0;
  const bool ok = KeepOwner(fd, target, options, mode, error) && WriteStream(fd, write, error) &&
                  KeepMode(fd, target, options, mode, error) && PutInPlace(folder, fd, temp, target, options, error);
  close(fd);
  if (!ok && !temp.empty()) unlinkat(folder.fd, temp.c_str(), 0);
  return ok;
}

bool ReplaceFileContent(const clsString& path, const char* bytes, size_t count, int& error) {
  clsReplaceOptions options;
  options.writeOthersInPlace = true;
  return ReplaceFile(
      path, [&](FILE* file) { return count == 0 || std::fwrite(bytes, 1, count, file) == count; }, options, error);
}

}  // namespace zorbbase
