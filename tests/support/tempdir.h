// Fresh temporary folders, removed with all they hold.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// A folder made under parent (/tmp unless told) for the object's lifetime;
// path() is empty when it could not be made.
class TempDir {
 public:
  explicit TempDir(const std::string& parent = "/tmp");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return dir; }
  // path()/name.
  std::string File(const std::string& name) const { return dir + "/" + name; }

 private:
  std::string dir;
};

// Whether the two paths lie on one file system (true when either cannot be
// read): a test that needs two uses /dev/shm where it is another one.
bool OnOneFileSystem(const std::string& a, const std::string& b);

// A temporary folder made for each test (the test fails when it cannot be
// made) and removed after it.
class TempDirTest : public ::testing::Test {
 public:
  // The whole content of a file; empty when it cannot be read.
  static std::string Read(const std::string& path);

 protected:
  void SetUp() override;
  void TearDown() override;

  // dir/name.
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // Writes bytes to dir/name (making its folders) and returns that path.
  std::string Write(const std::string& name, const std::string& bytes) const;

  std::string dir;
};

}  // namespace testsupport
