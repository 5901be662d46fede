/*
 * Encodes text into a byte code in which runs and digit pairs shrink, and wraps the result in
 * indexed files. One file type codes each record by itself in mode 0; the other turns blocks of
 * records into columns and codes them in mode 1, which can also repeat the last character. Both
 * put a table of offsets before the coded data, so a reader can reach one record or block without
 * decoding those before it. The encoders only return bytes; write_data_file stores them.
 */
#include "datagen/compressed_text_writer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/files/atomic_file.h"
#include "platform/files/bytes.h"

namespace datagen {
namespace {

constexpr uint32_t TEXT_FILE_MAGIC = 0x30C71A3E;
constexpr uint32_t COLUMN_FILE_MAGIC = 0x30C71A3F;

bool pair_digit(char c) { return (c >= '0' && c <= '9') || c == '.'; }
// Digits count 0 to 9 and the point 10, so a pair is a two-digit number in base 11.
int pair_value(char c) { return c == '.' ? 10 : c - '0'; }

size_t run_length(std::string_view text, size_t p, char c) {
  size_t n = 0;
  while (p + n < text.size() && text[p + n] == c) ++n;
  return n;
}

// A mode-0 run of n >= 2 blanks: one or two bytes each piece.
void put_blank_run(std::vector<uint8_t>& out, size_t n) {
  while (n >= 2) {
    if (n > 271) {
      out.push_back(0xFF);
      out.push_back(255);
      n -= 271;
      if (n == 1) {  // a lone blank cannot follow as a run
        out.push_back(' ');
        n = 0;
      }
    } else if (n >= 17) {
      out.push_back(0xFF);
      // The count byte holds n - 16, so 17 to 271 blanks become 1 to 255; 20 blanks give FF 04.
      out.push_back(static_cast<uint8_t>(n - 16));
      n = 0;
    } else {
      // 2 to 16 blanks give F0 to FE, just above the digit pairs, which end at EF.
      out.push_back(static_cast<uint8_t>(0xEE + n));
      n = 0;
    }
  }
  if (n == 1) out.push_back(' ');
}

// n >= 2 more copies of the character last written, in mode 1.
void put_repeat_run(std::vector<uint8_t>& out, size_t n) {
  while (n > 0) {
    if (n > 255) {
      out.push_back(0xFF);
      out.push_back(255);
      n -= 255;
    } else if (n > 12 || n < 2) {
      // A remainder of 1 also comes here, as no short code stands for it: 256 copies give FF FF FF
      // 01.
      out.push_back(0xFF);
      out.push_back(static_cast<uint8_t>(n));
      n = 0;
    } else {
      // 2 to 12 copies give F4 to FE; F0 to F3 are taken in mode 1 by runs of 2 to 5 blanks.
      out.push_back(static_cast<uint8_t>(0xF2 + n));
      n = 0;
    }
  }
}

void put_literal(std::vector<uint8_t>& out, char c) {
  const auto b = static_cast<uint8_t>(c);
  // Bytes from 0x76 up would read as codes, so 0x76 goes in front of them; 'v', which is 0x76
  // itself, is written twice.
  if (b >= 0x76) out.push_back(0x76);
  out.push_back(b);
}

}  // namespace

std::vector<uint8_t> encode_compressed_text(std::string_view text, int mode) {
  std::vector<uint8_t> out;
  size_t p = 0;
  while (p < text.size()) {
    const char c = text[p];
    // Tested before blanks and pairs, and only from the second character on, since a repeat needs
    // one already written. After a digit pair that is the pair's second digit: 1111 becomes the
    // pair 11 and a repeat of 2.
    if (mode == 1 && p > 0) {
      // Copies of the character just written.
      const size_t n = run_length(text, p, text[p - 1]);
      if (n >= 2) {
        put_repeat_run(out, n);
        p += n;
        continue;
      }
    }
    if (c == ' ') {
      const size_t n = run_length(text, p, ' ');
      if (n >= 2) {
        if (mode == 1) {
          // Up to 5 blanks at once; the rest repeat the last of them.
          const size_t first = std::min<size_t>(n, 5);
          out.push_back(static_cast<uint8_t>(0xEE + first));
          // A single leftover blank costs one byte as a literal but two as a repeat: 6 blanks give
          // F3 20, 7 give F3 F4.
          if (n - first == 1) out.push_back(' ');
          else if (n > first) put_repeat_run(out, n - first);
        } else {
          put_blank_run(out, n);
        }
        p += n;
        continue;
      }
    }
    if (p + 1 < text.size() && pair_digit(c) && pair_digit(text[p + 1])) {
      // "12" gives 0x77 + 11 + 2 = 0x84, and ".." the highest code, 0xEF.
      out.push_back(static_cast<uint8_t>(0x77 + 11 * pair_value(c) + pair_value(text[p + 1])));
      p += 2;
      continue;
    }
    put_literal(out, c);
    ++p;
  }
  return out;
}

std::vector<uint8_t> encode_compressed_text_file(const std::vector<std::string>& records) {
  size_t longest = 0;
  std::vector<std::vector<uint8_t>> coded;
  coded.reserve(records.size());
  for (const std::string& r : records) {
    // Measured before coding, so the header states the longest decoded length.
    longest = std::max(longest, r.size());
    coded.push_back(encode_compressed_text(r, 0));
  }
  std::vector<uint8_t> out;
  append_u32le(out, TEXT_FILE_MAGIC);
  append_u32le(out, static_cast<uint32_t>(records.size()));
  append_u32le(out, static_cast<uint32_t>(longest));
  // The table has one entry more than there are records; its last is the end of the file, so each
  // coded length is the difference of two neighbours. Two records start at 12 + 12 = 24.
  uint32_t offset = static_cast<uint32_t>(12 + 4 * (records.size() + 1));
  for (const auto& c : coded) {
    append_u32le(out, offset);
    offset += static_cast<uint32_t>(c.size());
  }
  append_u32le(out, offset);
  for (const auto& c : coded) out.insert(out.end(), c.begin(), c.end());
  return out;
}

std::vector<uint8_t> encode_column_record_file(const std::vector<std::string>& records, uint32_t width,
                                               uint32_t records_per_block) {
  const size_t count = records.size();
  // Rounds up: 250 records at 100 a block make 3 blocks, the last of 50 rows. A block size of 0
  // makes none and avoids the division.
  const size_t blocks = records_per_block ? (count + records_per_block - 1) / records_per_block : 0;
  std::vector<std::vector<uint8_t>> coded;
  for (size_t b = 0; b < blocks; ++b) {
    const size_t first = b * records_per_block;
    const size_t rows = std::min<size_t>(records_per_block, count - first);
    std::string block(rows * width, ' ');
    for (size_t r = 0; r < rows; ++r) {
      const std::string& rec = records[first + r];
      // Stored column by column, equal characters of neighbouring records form runs. The step is
      // the block's own row count, so a short last block is packed closer. Longer records are cut
      // at width, shorter ones stay padded with blanks.
      for (size_t c = 0; c < width && c < rec.size(); ++c) block[c * rows + r] = rec[c];
    }
    coded.push_back(encode_compressed_text(block, 1));
  }
  std::vector<uint8_t> out;
  append_u32le(out, COLUMN_FILE_MAGIC);
  append_u32le(out, static_cast<uint32_t>(count));
  append_u32le(out, width);
  append_u32le(out, 0);
  append_u32le(out, records_per_block);
  uint32_t offset = static_cast<uint32_t>(20 + 4 * (blocks + 1));
  for (const auto& c : coded) {
    append_u32le(out, offset);
    offset += static_cast<uint32_t>(c.size());
  }
  append_u32le(out, offset);
  for (const auto& c : coded) out.insert(out.end(), c.begin(), c.end());
  return out;
}

bool write_data_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // With ec a failure here does not throw; the result returned is that of the write alone.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return platform::write_whole_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace datagen
