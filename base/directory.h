// Directory listing: the regular files of one folder whose names match a
// pattern, as clsFile entries of a keyed collection.
#pragma once

#include <cstdint>

#include "base/collection.h"
#include "base/string.h"

namespace zorbbase {

// One listed file.
class clsFile {
 public:
  clsFile(const clsString& path, int64_t modified, int64_t size);
  virtual ~clsFile() = default;

  // Appends the regular files of directory (symbolic links count by what
  // they point to; sub-folders, FIFOs and devices never appear) whose names
  // match pattern, a "%" pattern of clsString::Compare (any letter case; an
  // empty pattern keeps every file). Entries follow those already held, in
  // byte order of their names, keyed by full path (directory, '/', name);
  // '\' in the directory reads as '/'. Returns the collection's count; when
  // memory runs out the collection is cleared.
  static int ReadDirectory(const clsString& directory, const clsString& pattern,
                           clsCollection<clsFile>& files);

  clsString path;    // full path
  int64_t modified;  // seconds since 1970-01-01
  int64_t size;      // bytes
};

// Creates the folder and any missing parents (mode 0755 before the umask);
// '\' reads as '/'. True when it exists as a folder afterwards; false with
// the errno value in error (ENOTDIR when a file is in the way).
bool CreateFolders(const clsString& folder, int& error);

}  // namespace zorbbase
