#include "base/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zorbbase {

namespace {

constexpr int kMaxTempTries = 100;
constexpr int kMaxBackups = 1000000;

// A new file beside path, open for writing, named in temp; -1 with errno.
int CreateTemporary(const clsString& path, clsString& temp) {
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < kMaxTempTries; ++attempt) {
    temp = path + clsString(".tmp-") + clsString(static_cast<int>(getpid())) + clsString("-") +
           clsString(static_cast<int>(serial++ & 0x7FFFFFFF));
    const int fd = open(temp.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Runs write on fd as a stream and closes it; a failed write, flush or
// close fails the whole (the data may be lost). False with errno in error.
bool WriteStream(int fd, const std::function<bool(FILE*)>& write, int& error) {
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = errno;
    close(fd);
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
bool WriteInPlace(const clsString& path, const std::function<bool(FILE*)>& write, int& error) {
  const int fd = open(path.data, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = errno;
    close(fd);
    return false;
  }
  return WriteStream(fd, write, error);
}

// Keeps the file at path under its first free backup name. A hard link
// leaves the old name in place until the new file is renamed over it; a
// file system without links moves the file, refusing to replace.
bool KeepBackup(const clsString& path, const std::function<clsString(int)>& backupName, int& error) {
  for (int n = 1; n <= kMaxBackups; ++n) {
    const clsString backup = CombinePath(clsString(), backupName(n));
    if (link(path.data, backup.data) == 0) return true;
    if (errno == EEXIST) continue;
    if (renameat2(AT_FDCWD, path.data, AT_FDCWD, backup.data, RENAME_NOREPLACE) == 0) return true;
    if (errno != EEXIST) {
      error = errno;
      return false;
    }
  }
  error = EEXIST;
  return false;
}

}  // namespace

bool ReplaceFile(const clsString& target, const std::function<bool(FILE*)>& write, const clsReplaceOptions& options,
                 int& error) {
  error = 0;
  const clsString path = CombinePath(clsString(), target);
  if (!path.HasText()) {
    error = ENOENT;
    return false;
  }
  struct stat st;
  const bool exists = (options.writeOthersInPlace ? stat(path.data, &st) : lstat(path.data, &st)) == 0;
  if (!exists && errno != ENOENT) {
    error = errno;
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    if (options.writeOthersInPlace) return WriteInPlace(path, write, error);
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  clsString temp;
  const int fd = CreateTemporary(path, temp);
  if (fd < 0) {
    error = errno;
    return false;
  }
  bool ok = !exists || fchmod(fd, st.st_mode & 07777) == 0;
  if (!ok) {
    error = errno;
    close(fd);
  }
  ok = ok && WriteStream(fd, write, error);
  ok = ok && (!exists || !options.backupName || KeepBackup(path, options.backupName, error));
  if (ok && std::rename(temp.data, path.data) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) unlink(temp.data);
  return ok;
}

bool ReplaceFileContent(const clsString& path, const char* bytes, size_t count, int& error) {
  clsReplaceOptions options;
  options.writeOthersInPlace = true;
  return ReplaceFile(
      path, [&](FILE* file) { return count == 0 || std::fwrite(bytes, 1, count, file) == count; }, options, error);
}

}  // namespace zorbbase
