// Helpers that tests share: a temporary folder removed when the test ends,
// and a scope that makes a folder the current one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string file(std::string_view relative) const;
  // Writes a file (creating its folders) below the temporary folder.
  void write(std::string_view relative, std::string_view contents) const;
  std::string read(std::string_view relative) const;
  void make_folder(std::string_view relative) const;

 private:
  std::string path_;
};

// Makes a folder the current directory for the life of the scope.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& folder);
  ~ScopedCurrentDir();

 private:
  std::string previous_;
};

// Sets (or with null unsets) an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::string previous_;
  bool had_previous_;
};

// Reads a whole file; "" when it cannot be read.
std::string read_file(const std::string& path);
// The lines of a text file with their LF or CR LF ends removed; none when
// it cannot be read.
std::vector<std::string> read_lines(const std::string& path);

}  // namespace testing_support
