/*
 * Reads text records packed with a byte coding that shortens runs of characters and pairs of
 * digits. A handle keeps the caller's file, one cached block of the record index and a buffer for
 * coded bytes; reading a record takes its two offsets from that index, reads the bytes between
 * them and expands them in mode 0. Column records need no handle: the whole block is expanded in
 * mode 1 and one row is gathered from it. The handle's cached numbers describe the file position
 * too, so code that moves the file must keep them in step.
 */
#include "catalogues/search/compressed_text_records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "platform/files/bytes.h"

struct CompressedTextHandle {
  std::FILE* file;
  uint32_t max_length;    // L: the longest expanded record
  uint32_t record_count;  // N
  int index_base;         // first record whose index entries are cached, -1: none
  uint32_t* index;        // index_span + 1 cached entries (same allocation)
  // The file stands just behind this record's coded bytes, so the next record needs no seek.
  // Whatever moves the file elsewhere has to set this back to NO_RECORD.
  int last_record;        // record read last, -9999: none
  int index_span;         // records per cached index block
  long file_size;
  uint32_t scratch_size;
  uint8_t* scratch;  // coded bytes of a record (same allocation)
};

namespace {

constexpr uint32_t TEXT_FILE_MAGIC = 0x30C71A3E;
constexpr uint32_t COLUMN_FILE_MAGIC = 0x30C71A3F;
constexpr long TEXT_HEADER_BYTES = 12;
constexpr long COLUMN_HEADER_BYTES = 20;
// One more than this is still negative, so the test against last_record + 1 matches no record
// number and the next read seeks.
constexpr int NO_RECORD = -9999;
// Coded records up to this size are read into the handle's own buffer.
constexpr uint32_t SCRATCH_LIMIT = 65536;
// The most index entries cached at once.
constexpr int INDEX_SPAN_LIMIT = 1 << 16;
// No expanded column block is larger than this.
constexpr uint64_t COLUMN_BLOCK_LIMIT = 64u << 20;
// A coded byte never expands to more than this many bytes (a run byte and
// its count in mode 1: up to 255 from two bytes).
constexpr uint64_t MOST_BYTES_PER_CODED_BYTE = 128;

// The fill character that a mode-1 run repeats when it comes first in an
// output: the character of the last run of any earlier expansion.
char column_run_fill = ' ';

long size_of_file(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

bool read_at(std::FILE* file, long offset, uint8_t* out, size_t size) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, 1, size, file) == size;
}

// The column-record file of a path: the path up to its first '.', then
// ".rai".
std::string column_file_name(const char* path) {
  // Without a '.', find gives npos and min keeps the whole name. The first '.' counts even inside
  // a folder name: "a.b\\c.dat" gives "a.rai".
  std::string name(path);
  name.resize(std::min(name.size(), name.find('.')));
  return name + ".rai";
}

}  // namespace

CompressedTextHandle* open_compressed_text(std::FILE* file, int index_span, uint32_t header[2]) {
  if (!file) return nullptr;
  uint8_t head[TEXT_HEADER_BYTES];
  const long size = size_of_file(file);
  if (size < 0 || !read_at(file, 0, head, sizeof head)) return nullptr;
  if (get_u32le(head) != TEXT_FILE_MAGIC) return nullptr;
  const uint32_t count = get_u32le(head + 4), max_length = get_u32le(head + 8);
  if (index_span <= 0 || index_span > INDEX_SPAN_LIMIT) {
    debug_log("Compressed text: index span %d refused", index_span);
    return nullptr;
  }
  // The whole index (count + 1 entries) must lie in the file.
  if (count > static_cast<uint64_t>(INT32_MAX) - 1 ||
      TEXT_HEADER_BYTES + 4 * (static_cast<uint64_t>(count) + 1) > static_cast<uint64_t>(size)) {
    debug_log("Compressed text: %u records do not fit a file of %ld bytes", count, size);
    return nullptr;
  }
  if (header) {
    header[0] = count;
    header[1] = max_length;
  }
  // With a longest length of 200 the buffer has 200 bytes, with 100000 it has 65536; a coded
  // record that is longer gets a temporary block in read_compressed_record.
  const uint32_t scratch = std::min(max_length, SCRATCH_LIMIT);
  const size_t index_bytes = sizeof(uint32_t) * (static_cast<size_t>(index_span) + 1);
  // Handle, index and buffer lie in one allocation in this order, so one MEM_FREE releases them
  // all. The index precedes the buffer because its entries need alignment and bytes do not.
  auto* block = static_cast<uint8_t*>(MUST_CALLOC(sizeof(CompressedTextHandle) + index_bytes + scratch));
  auto* h = reinterpret_cast<CompressedTextHandle*>(block);
  h->file = file;
  h->max_length = max_length;
  h->record_count = count;
  h->index_base = -1;
  h->index = reinterpret_cast<uint32_t*>(block + sizeof(CompressedTextHandle));
  h->last_record = NO_RECORD;
  h->index_span = index_span;
  h->file_size = size;
  h->scratch_size = scratch;
  h->scratch = block + sizeof(CompressedTextHandle) + index_bytes;
  return h;
}

// Loads the index block of record i if another one is cached, checks the record's offsets, then
// reads and expands its bytes. Failures after the file may have moved reset last_record, so the
// next call seeks again. An empty record (equal offsets) gives 0 and an all-blank out.
int read_compressed_record(CompressedTextHandle* h, char* out, size_t out_size, int i) {
  if (!h || i < 0 || static_cast<uint32_t>(i) >= h->record_count) return -1;
  const int k = h->index_span;
  const int base = i / k * k;
  // With a span of 100 and 1030 records, record 1005 has base 1000; 30 records remain, so 31
  // entries are read and the record lies between index[5] and index[6]. The extra entry is the end
  // of the block's last record.
  if (base != h->index_base) {
    // The block's k + 1 entries, or as many as the index has from base on.
    const uint32_t wanted = std::min<uint32_t>(k, h->record_count - base) + 1;
    uint8_t bytes[4];
    // Both marks are cleared before the first entry is overwritten: a read that fails halfway must
    // not leave a half-filled block that looks cached, and the file now stands in the index.
    h->index_base = -1;
    h->last_record = NO_RECORD;
    if (std::fseek(h->file, TEXT_HEADER_BYTES + 4L * base, SEEK_SET) != 0) return -1;
    for (uint32_t e = 0; e < wanted; ++e) {
      if (std::fread(bytes, 1, 4, h->file) != 4) {
        debug_log("Compressed text: the index ends early at record %d", base + static_cast<int>(e));
        return -1;
      }
      h->index[e] = get_u32le(bytes);
    }
    h->index_base = base;
  }
  const uint32_t start = h->index[i - base], end = h->index[i - base + 1];
  if (end < start || end > static_cast<uint64_t>(h->file_size)) {
    debug_log("Compressed text: record %d has the offsets %u..%u in a file of %ld bytes", i, start, end, h->file_size);
    return -1;
  }
  // A record read right after its predecessor starts where that one ended.
  if (i != h->last_record + 1 && std::fseek(h->file, static_cast<long>(start), SEEK_SET) != 0) {
    h->last_record = NO_RECORD;
    return -1;
  }
  const uint32_t length = end - start;
  uint8_t* coded = h->scratch;
  if (length > h->scratch_size) {
    coded = static_cast<uint8_t*>(MUST_FMALLOC(length + 1));
    if (!coded) {
      h->last_record = NO_RECORD;
      return -1;
    }
  }
  const bool whole = std::fread(coded, 1, length, h->file) == length;
  size_t written = 0;
  if (whole) {
    // The smaller of the two limits keeps written within out_size, so the blank fill below cannot
    // get a wrapped length.
    written = expand_compressed_text(out, coded, length, std::min<size_t>(out_size, h->max_length), 0);
    std::memset(out + written, ' ', out_size - written);
    h->last_record = i;
  } else {
    debug_log("Compressed text: record %d is cut short by the end of the file", i);
    h->last_record = NO_RECORD;
  }
  if (coded != h->scratch) MEM_FREE(coded);
  return whole ? static_cast<int>(written) : -1;
}

// Bytes below 0x76 stand for themselves, 0x76 makes the next byte literal, 0x77..0xEF are digit
// pairs and 0xF0..0xF3 are 2 to 5 blanks. Higher bytes are longer blank runs in mode 0 (6 to 16,
// or 16 plus the next byte) and repeats of the preceding character in mode 1. Output stops at
// out_limit, and a code whose second byte is missing ends the expansion.
size_t expand_compressed_text(char* out, const uint8_t* in, size_t in_length, size_t out_limit, int mode) {
  size_t n = 0, p = 0;
  auto run = [&](char c, size_t count) {
    const size_t take = std::min(count, out_limit - n);
    std::memset(out + n, c, take);
    n += take;
    // Blank runs are remembered as well, so a later block that opens with a repeat depends on the
    // last run of whichever kind came before it.
    if (mode == 1) column_run_fill = c;
  };
  while (p < in_length && n < out_limit) {
    const uint8_t b = in[p++];
    if (b < 0x76) {
      out[n++] = static_cast<char>(b);
    } else if (b == 0x76) {
      if (p >= in_length) break;
      out[n++] = static_cast<char>(in[p++]);
    } else if (b <= 0xEF) {
      // The value is 11 times the first symbol plus the second, with symbol 10 meaning '.'. Byte
      // 0xA5 gives v = 46, so 4 and 2: "42"; v = 32 gives "2.".
      const int v = b - 0x77;
      out[n++] = v >= 110 ? '.' : static_cast<char>('0' + v / 11);
      if (n < out_limit) out[n++] = v % 11 == 10 ? '.' : static_cast<char>('0' + v % 11);
    } else if (b <= 0xF3) {
      run(' ', b - 0xEEu);
    } else if (mode != 1) {
      if (b <= 0xFE) {
        run(' ', b - 0xEEu);
      } else {
        if (p >= in_length) break;
        run(' ', in[p++] + 16u);
      }
    } else {
      const char c = n > 0 ? out[n - 1] : column_run_fill;
      if (b <= 0xFE) {
        run(c, b - 0xF2u);
      } else {
        if (p >= in_length) break;
        run(c, in[p++]);
      }
    }
  }
  return n;
}

// A span of 1 loads just the two offsets of the wanted record. The handle does not own the file,
// so both are released here.
int load_compressed_record(const char* path, char* out, size_t record_length, int i) {
  std::FILE* file = path ? open_data_file(path, "rb") : nullptr;
  if (!file) return -1;
  int result = -1;
  if (CompressedTextHandle* h = open_compressed_text(file, 1, nullptr)) {
    result = read_compressed_record(h, out, record_length, i);
    MEM_FREE(h);
  }
  std::fclose(file);
  return result;
}

int read_column_record(const char* path, char* out, size_t width, int i) {
  if (!path || i < 0) return -1;
  const std::string name = column_file_name(path);
  std::FILE* file = open_data_file(name, "rb");
  if (!file) return -1;
  uint8_t head[COLUMN_HEADER_BYTES];
  const long size = size_of_file(file);
  if (size < 0 || !read_at(file, 0, head, sizeof head) || get_u32le(head) != COLUMN_FILE_MAGIC ||
      static_cast<uint32_t>(i) >= get_u32le(head + 4)) {
    std::fclose(file);
    return -1;
  }
  const uint32_t count = get_u32le(head + 4), file_width = get_u32le(head + 8), per_block = get_u32le(head + 16);
  if (file_width == 0 || per_block == 0) {
    debug_log("Column records %s: a record width of %u or %u records a block refused", name.c_str(), file_width,
              per_block);
    std::fclose(file);
    return -1;
  }
  if (width == 0) width = file_width;
  const uint32_t b = static_cast<uint32_t>(i) / per_block;
  // The last block may be short: with 250 records in blocks of 100, record 230 is in block 2,
  // which has 50 rows, and its row is 30.
  const uint32_t rows = std::min(per_block, count - b * per_block);
  uint8_t pair[8];
  if (!read_at(file, COLUMN_HEADER_BYTES + 4L * b, pair, sizeof pair)) {
    debug_log("Column records %s: no index entry for block %u", name.c_str(), b);
    std::fclose(file);
    return -1;
  }
  const uint32_t start = get_u32le(pair), end = get_u32le(pair + 4);
  const uint64_t expanded = static_cast<uint64_t>(rows) * file_width;
  // The subtraction may wrap when end is below start; the first test of the condition below
  // rejects that case before length is used. The later tests bound the allocation and keep length
  // + expanded within 32 bits.
  const uint32_t length = end - start;
  if (end < start || end > static_cast<uint64_t>(size) || expanded > COLUMN_BLOCK_LIMIT ||
      expanded > MOST_BYTES_PER_CODED_BYTE * length || length > UINT32_MAX - expanded) {
    debug_log("Column records %s: block %u has the offsets %u..%u for %u records of %u bytes", name.c_str(), b, start,
              end, rows, file_width);
    std::fclose(file);
    return -1;
  }
  // One block holds the coded bytes and, behind them, the expanded ones.
  auto* buffer = static_cast<uint8_t*>(MUST_FMALLOC(static_cast<uint32_t>(length + expanded)));
  if (!buffer) {
    std::fclose(file);
    return -1;
  }
  const bool whole = read_at(file, static_cast<long>(start), buffer, length);
  std::fclose(file);
  char* text = reinterpret_cast<char*>(buffer + length);
  if (!whole || expand_compressed_text(text, buffer, length, expanded, 1) != expanded) {
    debug_log("Column records %s: block %u is damaged", name.c_str(), b);
    MEM_FREE(buffer);
    return -1;
  }
  const size_t row = static_cast<uint32_t>(i) % per_block;
  // The block holds column 0 of all rows, then column 1, and so on, hence the step of rows. With 3
  // rows of width 2 and the text "ABCxyz", row 1 is "By".
  for (size_t c = 0; c < width; ++c) out[c] = c < file_width ? text[row + c * rows] : ' ';
  MEM_FREE(buffer);
  return 0;
}
