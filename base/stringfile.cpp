// clsString whole files, raw and counted stream records, variable-length
// integers and path building. Paths are written with '/'; '\' is accepted as
// a separator on input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/replacefile.h"
#include "base/string.h"

namespace zorbbase {

namespace {

constexpr int64_t kMostRoom = INT_MAX - 3;  // the most bytes one clsString reads

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Writes every '\' of s as '/'.
void UseForwardSlashes(clsString& s) {
  for (int i = 0; i < s.GetLength(); ++i) {
    if (s.data[i] == '\\') s.data[i] = '/';
  }
}

// The path as the system takes it: every '\' written as '/'.
clsString NativePath(const clsString& path) {
  clsString native(path);
  UseForwardSlashes(native);
  return native;
}

// Reads a variable-length integer; false when the stream ends inside it.
// Bits beyond 32 are dropped; *bytesRead counts what was consumed.
bool ReadVarIntChecked(FILE* stream, uint32_t& value, int& bytesRead) {
  value = 0;
  bytesRead = 0;
  if (!stream) return false;
  for (unsigned shift = 0;; shift += 7) {
    const int c = fgetc(stream);
    if (c == EOF) return false;
    ++bytesRead;
    if (shift < 32) value |= static_cast<uint32_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) return true;
  }
}

}  // namespace

FILE* OpenPath(const clsString& path, const char* mode) {
  if (!path.HasText()) return nullptr;
  const clsString native = NativePath(path);
  char fullMode[8];
  if (snprintf(fullMode, sizeof fullMode, "%se", mode) >= static_cast<int>(sizeof fullMode)) {
    return nullptr;
  }
  return fopen(native.data, fullMode);
}

// Opened without blocking first, so that a FIFO is refused at once instead
// of waiting for a writer; blocking reads are restored for the stream. A
// refused file leaves EISDIR (a folder) or EINVAL (anything else) in errno.
FILE* OpenRegularFile(const clsString& path, bool followLinks) {
  if (!path.HasText()) {
    errno = ENOENT;
    return nullptr;
  }
  const clsString native = NativePath(path);
  const int fd = open(native.data, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return nullptr;
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  const bool regular = known && S_ISREG(st.st_mode);
  const int flags = regular ? fcntl(fd, F_GETFL) : -1;
  FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (!file) {
    const int error = regular || !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = error;
  }
  return file;
}

int64_t OpenFileSize(FILE* file) {
  struct stat st;
  return fstat(fileno(file), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

bool TooLargeToRead(FILE* file) { return OpenFileSize(file) >= kMostRoom; }

bool IsSameFile(const clsString& a, const clsString& b) {
  struct stat first, second;
  return stat(NativePath(a).data, &first) == 0 && stat(NativePath(b).data, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

clsString FileErrorText(int error, const clsString& path) {
  return clsString("# error ") + clsString(error) + clsString(": ") + clsString(strerror(error)) + clsString(": ") +
         path;
}

clsString SaveErrorText(int error, const clsString& path) {
  return clsString("# error ") + clsString(error) + clsString(": ") + path + clsString(": ") +
         clsString(strerror(error));
}

// --- whole files ------------------------------------------------------------------

namespace {

// Opened for reading and left without blocking: a FIFO or device that has
// nothing to give ends the read at once (a FIFO without a writer gives
// nothing); null with errno when it cannot be opened.
FILE* OpenWithoutWaiting(const clsString& path) {
  if (!path.HasText()) {
    errno = ENOENT;
    return nullptr;
  }
  const int fd = open(NativePath(path).data, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

// Reads the open file f into text and closes it; a null f gives the errno
// of its failed open. The limit is sizeLimit for a file that tells its size
// and unsizedLimit for one that tells none (0: the files of /proc, FIFOs,
// devices). The size told is only a first guess: a file may grow while it
// is read, so reading stops one byte beyond the limit, which shows a file
// too large. A file without blocking that has nothing more to give for now
// ends the read as the end of the file does. The errno value, or 0.
int ReadAndClose(clsString& text, FILE* f, int64_t sizeLimit, int64_t unsizedLimit) {
  if (!f) return errno;
  const int64_t told = OpenFileSize(f);
  const int64_t limit = std::clamp<int64_t>(told > 0 ? sizeLimit : unsizedLimit, 0, kMostRoom - 1);
  int error = told > limit ? EFBIG : 0;
  int64_t room = std::min<int64_t>(std::max<int64_t>(told, 4095), limit) + 1;
  while (error == 0) {
    if (!text.Reserve(static_cast<int>(room))) {
      error = ENOMEM;
      break;
    }
    const size_t want = static_cast<size_t>(std::min<int64_t>(text.capacity, limit + 1) - text.length);
    errno = 0;
    const size_t got = fread(text.data + text.length, 1, want, f);
    text.length += static_cast<int32_t>(got);
    text.data[text.length] = 0;
    if (text.length > limit) {
      error = EFBIG;
    } else if (got < want) {
      if (ferror(f) && errno != EAGAIN && errno != EWOULDBLOCK) error = errno != 0 ? errno : EIO;
      break;
    }
    room = std::min<int64_t>(int64_t{text.capacity} * 2, limit + 1);
  }
  fclose(f);
  return error;
}

}  // namespace

bool clsString::ReadWholeFile(const clsString& path, int& error, int64_t sizeLimit, bool followLinks) {
  Release();
  error = ReadAndClose(*this, OpenRegularFile(path, followLinks), sizeLimit, sizeLimit);
  if (error != 0) Release();
  return error == 0;
}

bool clsString::ReadWithoutWaiting(const clsString& path, int& error, int64_t sizeLimit, int64_t unsizedLimit) {
  Release();
  error = ReadAndClose(*this, OpenWithoutWaiting(path), sizeLimit, unsizedLimit);
  if (error != 0) Release();
  return error == 0;
}

int clsString::LoadFromFile(const clsString& path) {
  int error = 0;
  ReadWholeFile(path, error);
  return GetLength();
}

bool clsString::SaveToFile(const clsString& path, bool replace) const {
  const size_t n = static_cast<size_t>(GetLength());
  if (replace) {
    int error = 0;
    const bool saved = ReplaceFileContent(path, data, n, error);
    if (!saved) errno = error;
    return saved && n > 0;
  }
  FILE* f = OpenPath(path, "ab+");
  if (!f) return false;
  const bool written = n > 0 && fwrite(data, 1, n, f) == n;
  const bool closed = fclose(f) == 0;
  return written && closed;
}

// --- streams ------------------------------------------------------------------------

bool clsString::ReadFromFile(FILE* stream, int count) {
  Release();
  if (!stream || count < 0 || count > INT_MAX - 2) return false;
  if (count == 0) return !ferror(stream);
  if (!Reserve(count + 1, true)) return false;
  const size_t got = fread(data, 1, static_cast<size_t>(count), stream);
  length = count;  // missing bytes stay zero
  data[length] = 0;
  return got == static_cast<size_t>(count) && !ferror(stream);
}

bool clsString::ReadCounted(FILE* stream) {
  uint32_t n = 0;
  int used = 0;
  if (!ReadVarIntChecked(stream, n, used)) {
    // A clean end of stream reads as an empty string; a cut length fails.
    return ReadFromFile(stream, 0) && used == 0;
  }
  if (n & 0x80000000u) {
    Release();
    return false;
  }
  if (n > kMaxCountedLength) throw "clsString: length overflow!";
  return ReadFromFile(stream, static_cast<int>(n));
}

int clsString::WriteToFile(FILE* stream, bool counted) const {
  const int n = GetLength();
  int header = 0;
  if (counted) {
    header = WriteVarInt(stream, static_cast<uint32_t>(n));
    if (header < 0) return -1;
  }
  if (stream && n > 0 && fwrite(data, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n))
    return -1;
  return header + n;
}

uint32_t ReadVarInt(FILE* stream) {
  uint32_t value = 0;
  int used = 0;
  return ReadVarIntChecked(stream, value, used) ? value : 0;
}

int WriteVarInt(FILE* stream, uint32_t value) {
  unsigned char bytes[5];
  int n = 0;
  do {
    bytes[n] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
    if (value) bytes[n] |= 0x80;
    ++n;
  } while (value);
  if (stream && fwrite(bytes, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n)) return -1;
  return n;
}

int32_t ReadIntLE(FILE* stream, int count) {
  if (!stream || count <= 0 || count > 4) return 0;
  unsigned char bytes[4] = {0, 0, 0, 0};
  if (fread(bytes, 1, static_cast<size_t>(count), stream) != static_cast<size_t>(count)) return 0;
  if (count < 4 && bytes[count - 1] == 0xFF) {
    for (int i = count; i < 4; ++i) bytes[i] = 0xFF;
  }
  const uint32_t value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}

// --- paths ----------------------------------------------------------------------------

clsString& clsString::PrependDirectory(const clsString& directory) {
  const bool absolute = HasText() && IsSeparator(data[0]);
  if (directory.HasText() && !absolute) {
    clsString joined(directory);
    if (IsSeparator(joined.data[joined.length - 1])) joined.Delete(joined.length - 1, 1);
    joined.Append("/", 1);
    joined.Append(*this);
    *this = static_cast<clsString&&>(joined);
  }
  UseForwardSlashes(*this);
  if (GetLength() > 1 && IsSeparator(data[length - 1])) Delete(length - 1, 1);
  return *this;
}

clsString CombinePath(const clsString& directory, const clsString& name) {
  clsString path(name);
  path.PrependDirectory(directory);
  return path;
}

clsString clsString::GetDirectory() const {
  for (int i = GetLength() - 1; i >= 0; --i) {
    if (!IsSeparator(data[i])) continue;
    clsString dir = i == 0 ? clsString("/") : Mid(0, i);
    UseForwardSlashes(dir);
    return dir;
  }
  return clsString();
}

clsString clsString::GetFileName() const {
  for (int i = GetLength() - 1; i >= 0; --i) {
    if (IsSeparator(data[i])) return Tail(i + 1);
  }
  return *this;
}

clsString& clsString::SetExtension(const clsString& extension) {
  for (int i = GetLength() - 1; i >= 0 && data[i] != 0 && !IsSeparator(data[i]); --i) {
    if (data[i] == '.') {
      Delete(i, length - i);
      break;
    }
  }
  if (!extension.HasText()) return *this;
  if (extension.data[0] != '.') Append(".", 1);
  return Append(extension);
}

}  // namespace zorbbase
