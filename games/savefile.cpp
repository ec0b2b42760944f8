/*
 * Writes the tournament and learning files. Whole-file writes hand a writer callback to
 * ReplaceFile, and appends go through the string's own save. Any failure is printed with
 * SaveErrorText and returned as false.
 */
#include "games/savefile.h"

#include <cerrno>
#include <functional>

#include "base/console.h"
#include "base/replacefile.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

bool Failed(int error, const clsString& path) {
  zorbbase::Say(zorbbase::SaveErrorText(error, path));
  return false;
}

// Failed runs only when ReplaceFile returns false, printing the error it reported.
bool Save(const clsString& path, const std::function<bool(FILE*)>& write) {
  int error = 0;
  return zorbbase::ReplaceFile(path, write, zorbbase::clsReplaceOptions(), error) || Failed(error, path);
}

// Empty text writes nothing and counts as written; otherwise every byte must be written.
bool WriteBytes(FILE* file, const clsString& text) {
  const size_t count = static_cast<size_t>(text.GetLength());
  return count == 0 || std::fwrite(text.data, 1, count, file) == count;
}

}  // namespace

bool SaveWholeFile(const clsString& path, const clsString& text) {
  return Save(path, [&](FILE* file) { return WriteBytes(file, text); });
}

bool AppendToFile(const clsString& path, const clsString& text) {
  // errno is cleared first, so a failure that sets none is reported as EIO rather than a stale
  // code.
  errno = 0;
  if (text.SaveToFile(path, false)) return true;
  return Failed(errno != 0 ? errno : EIO, path);
}

bool SaveLines(const clsString& path, const zorbbase::clsCStrings& lines, const clsString& separator) {
  return Save(path, [&](FILE* file) {
    bool ok = true;
    for (int i = 0; ok && i < lines.count; ++i) {
      // A null entry writes only its separator. The first failed write ends the loop and returns
      // false to ReplaceFile.
      if (lines.items[i] != nullptr) ok = WriteBytes(file, *lines.items[i]);
      ok = ok && WriteBytes(file, separator);
    }
    return ok;
  });
}

}  // namespace zrbChess
