/*
 * Helpers for the tests' whole-file work. Files are read and written as raw binary bytes, and
 * folder names are listed in sorted order. Bytes can also be passed through a real temporary file,
 * so code that takes a FILE* can be checked.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace testsupport {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // Streaming rdbuf copies every byte. If the file failed to open, the insertion fails and content
  // stays empty.
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of this statement. A failed open writes
  // nothing and reports nothing.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Listing(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing or unreadable folder sets error and yields no entries, so the listing comes back
  // empty instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  // Names b and a give "a b", with no blank at either end.
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

std::string Written(const std::function<void(FILE*)>& write) {
  FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return "";
  }
  write(file);
  // Flushed and rewound so that fgetc reads from the start everything write put into the stream.
  std::fflush(file);
  std::rewind(file);
  std::string bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
  std::fclose(file);
  return bytes;
}

FILE* FileWith(const std::string& bytes) {
  FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return nullptr;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Rewound so the caller's first read gets the first byte.
  std::rewind(file);
  return file;
}

}  // namespace testsupport
