// Whole files read and written in one call.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace testsupport {

// The whole content of a file; empty when it cannot be read (tests compare
// against the content they expect, so a missing file shows as a mismatch).
std::string ReadFile(const std::string& path);
// Replaces the file with bytes.
void WriteFile(const std::string& path, const std::string& bytes);

// The names in the folder, sorted, joined with blanks.
std::string Listing(const std::string& folder);

// The bytes write puts into a real temporary file.
std::string Written(const std::function<void(FILE*)>& write);
// A real temporary file holding bytes, rewound; the caller closes it. Null
// (and the test fails) when none could be made.
FILE* FileWith(const std::string& bytes);

}  // namespace testsupport
