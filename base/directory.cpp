#include "base/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

namespace zorbbase {

namespace {

// The entry names of a folder in byte order; none when it cannot be read.
std::vector<std::string> SortedNames(const clsString& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.CharAt(0));
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The folder, '/' and the entry name as the file system gave it: a backslash in
// the name is a character of the name there, not a separator.
clsString EntryPath(const clsString& folder, const clsString& name) {
  clsString path(folder);
  if (path.GetLength() > 0 && path.data[path.length - 1] != '/') path.Append("/", 1);
  path.Append(name);
  return path;
}

}  // namespace

clsFile::clsFile(const clsString& filePath, int64_t modifiedAt, int64_t bytes)
    : path(filePath), modified(modifiedAt), size(bytes) {}

int clsFile::ReadDirectory(const clsString& directory, const clsString& pattern,
                           clsCollection<clsFile>& files) {
  if (!directory.HasText()) return files.count;
  try {
    const clsString folder = CombinePath(clsString(), directory);  // '\' becomes '/'
    for (const std::string& name : SortedNames(folder)) {
      const clsString fileName(name.c_str());
      if (pattern.HasText() && fileName.Compare(pattern, cmpPattern) != 1) continue;
      const clsString fullPath = EntryPath(folder, fileName);
      struct stat status;
      if (stat(fullPath.CharAt(0), &status) != 0 || !S_ISREG(status.st_mode)) continue;
      auto* file = new clsFile(fullPath, status.st_mtime, status.st_size);
      if (files.AddByName(fullPath, file) < 0) delete file;
    }
  } catch (const std::bad_alloc&) {
    files.Clear(true);
  }
  return files.count;
}

bool CreateFolders(const clsString& folder, int& error) {
  error = 0;
  const clsString path = CombinePath(clsString(), folder);
  if (!path.HasText()) return true;
  const std::string full(path.data, static_cast<size_t>(path.GetLength()));
  // Each prefix ending before a '/', then the whole path.
  for (size_t end = full.find('/', 1);; end = full.find('/', end + 1)) {
    const std::string part = full.substr(0, end);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = errno;
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat st;
  if (stat(full.c_str(), &st) != 0) {
    error = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) error = ENOTDIR;
  return error == 0;
}

}  // namespace zorbbase
