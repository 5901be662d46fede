// PostScript (or any stdio output) written to memory, for tests that look
// at the text a device wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_support {

class PsCapture {
 public:
  PsCapture() : fp_(open_memstream(&buf_, &size_)) {}
  ~PsCapture() {
    if (fp_) std::fclose(fp_);
    std::free(buf_);
  }
  PsCapture(const PsCapture&) = delete;
  PsCapture& operator=(const PsCapture&) = delete;
  std::FILE* file() const { return fp_; }
  std::string text() const {
    std::fflush(fp_);
    return std::string(buf_, size_);
  }

 private:
  char* buf_ = nullptr;
  size_t size_ = 0;
  std::FILE* fp_;
};

}  // namespace testing_support
