// One decoded data file kept in memory while its name, size and change time
// stay the same, so that a series read at every date is decoded once.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ephix {

// The round of file looks now running; 0: none, every load looks at its file.
inline thread_local uint64_t file_look_round = 0;

// While one lives, a sound file already read in the same round is used
// without being looked at again: a caller that asks for every body of one
// date names one round for the date, and each series file is then looked at
// once a date instead of once a body.  A new round (a new date, records made
// anew) looks at every file again; a file that was missing or refused is
// looked at every time.
class FileLookRound {
 public:
  explicit FileLookRound(uint64_t round) : outer_(file_look_round) { file_look_round = round; }
  ~FileLookRound() { file_look_round = outer_; }
  FileLookRound(const FileLookRound&) = delete;
  FileLookRound& operator=(const FileLookRound&) = delete;

 private:
  uint64_t outer_;
};

template <typename T>
class CachedFile {
 public:
  CachedFile() = default;
  CachedFile(const CachedFile&) = delete;
  CachedFile& operator=(const CachedFile&) = delete;

  using Decoder = bool (*)(const std::vector<uint8_t>& bytes, T* out);

  // The decoded contents of the file at path, from the cache when the file
  // is unchanged (or was found sound earlier in this round); null when it
  // is missing, not a plain file, smaller than min_size or larger than
  // max_size bytes, short, or refused by decode.
  const T* load(const char* path, size_t min_size, size_t max_size, Decoder decode) {
    const uint64_t round = file_look_round;
    if (round != 0 && round == sound_round_ && path && path_ == path) return &value_;
    sound_round_ = 0;
    struct stat st {};
    found_ = false;
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    found_ = true;
    const long long mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (path_ == path && size_ == st.st_size && mtime_ns_ == mtime_ns) {
      if (!valid_) return nullptr;
      sound_round_ = round;
      return &value_;
    }
    path_ = path;
    size_ = st.st_size;
    mtime_ns_ = mtime_ns;
    valid_ = false;
    value_ = T{};
    if (st.st_size < static_cast<off_t>(min_size) || st.st_size > static_cast<off_t>(max_size)) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fgetc(f) == EOF;
    std::fclose(f);
    if (!read || !decode(bytes, &value_)) {
      value_ = T{};
      return nullptr;
    }
    valid_ = true;
    sound_round_ = round;
    return &value_;
  }

  // Whether the last load found a plain file at path (null: it was asked
  // for no path), without looking again.
  bool found(const char* path) const { return found_ && path && path_ == path; }
  // The decoded contents as the last load of path left them (null when it
  // found nothing usable there), without looking at the file again.
  const T* last(const char* path) const { return found(path) && valid_ ? &value_ : nullptr; }

 private:
  bool found_ = false;
  std::string path_;
  long long size_ = -1;
  long long mtime_ns_ = -1;
  bool valid_ = false;
  // The round in which the last look found the file sound; 0: none.
  uint64_t sound_round_ = 0;
  T value_{};
};

}  // namespace ephix
