/*
 * Turns an MPCORB text file into a packed element file and a fixed-width name file, and works out
 * where an asteroid stands on a date. Record n of either file belongs to asteroid n, so position
 * and name lookups seek straight to it. Without MPCORB elements, the element file comes from a
 * block of days near the date, copied into the working folder as "astdata.ast" or "astdata.lim". A
 * position request loads the record into the shared current_orbit, solves the orbit and corrects
 * for light time. Static caches remember the copied blocks and the loaded orbit, and must be reset
 * when the files are rebuilt.
 */
#include "solar/minor_bodies/asteroid_elements.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/atomic_file.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/comet_elements.h"
#include "solar/positions/body_positions.h"
#include "solar/positions/body_services.h"

// ---------------------------------------------------------------- MPCORB files

namespace {

// The hash is stored in the trailer of "astnames.dat", so another seed makes existing files look
// out of date and forces a rebuild.
constexpr int32_t kHeaderHashSeed = 15852;
// Four little-endian words: header hash, record count, numbered count and epoch day.
constexpr int kTrailerBytes = 16;
// Times a to the power 1.5 (a in AU), this gives the orbital period in days.
constexpr double kDaysPerYear = 365.256897;

// Writes the low byte first whatever the machine's byte order, to match get_i32le on reading.
void put_i32(std::string& s, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) s += static_cast<char>((u >> (8 * k)) & 0xFF);
}

// A packed date character: '1'..'9' 1..9, 'A'..'V' 10..31; -1 otherwise.
int packed_day_or_month(char c) {
  // '0' is refused too, since neither a day nor a month can be zero.
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'V') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The data set's asteroid file of that name ("astnames.dat"): "asteroid\"
// and the name in the working folder, else in each data folder; the bare
// name in the working folder when the chart uses MPCORB elements.
std::FILE* open_asteroid_data(const ChartInfo* chart, const char* name) {
  // The bare name goes first here because build_asteroid_files writes its name file straight into
  // the working folder.
  if (chart && chart->asteroid_epoch)
    if (std::FILE* f = platform::open_file(name, "rb")) return f;
  const std::string path = std::string("asteroid\\") + name;
  if (std::FILE* f = platform::open_file(path, "rb")) return f;
  std::string dir;
  for (int n = 0; get_data_dir(dir, n) == 0; ++n)
    if (std::FILE* f = platform::open_file(dir + path, "rb")) return f;
  return nullptr;
}

std::FILE* open_mpcorb() {
  if (std::FILE* f = platform::open_file("mpcorb.dat", "rb")) return f;
  return platform::open_file("mpcorbcr.dat", "rb");
}

// Hashes the header character by character, line ends included, so the 256-byte reads do not
// affect the result.
int32_t skip_mpcorb_header(std::FILE* fp) {
  uint32_t h = kHeaderHashSeed;
  char line[256];
  while (std::fgets(line, sizeof line, fp)) {
    if (std::strncmp(line, "---------", 9) == 0) {
      // A header line longer than the buffer leaves its rest for the next
      // read: the line of dashes ends the header only where a line starts.
      int c;
      while (line[std::strlen(line) - 1] != '\n' && (c = std::fgetc(fp)) != EOF && c != '\n') {}
      return static_cast<int32_t>(h);
    }
    for (const char* p = line; *p; ++p) {
      // The explicit signed char makes bytes above 0x7F hash alike on machines where plain char is
      // unsigned.
      const int32_t c = static_cast<signed char>(*p);
      // The signed shift copies the sign bit down, so the top two bits 00, 01, 10, 11 give 0, 1,
      // -2, -1; an unsigned shift would give other hashes. From the seed, a first character 'A'
      // (65) gives 31704 ^ 65 = 31641.
      const uint32_t shifted = static_cast<uint32_t>(static_cast<int32_t>(h) >> 30);
      h = (h << 1) ^ shifted ^ static_cast<uint32_t>(c);
    }
  }
  // Without a line of dashes the whole file has been hashed, and reading starts again at its first
  // line.
  std::rewind(fp);
  return static_cast<int32_t>(h);
}

int32_t unpack_mpc_epoch(const char* t) {
  if (!t || std::strlen(t) < 5) return 0;
  if (t[0] < 'A' || t[0] > 'Z' || t[1] < '0' || t[1] > '9' || t[2] < '0' || t[2] > '9') return 0;
  // The letter holds the century: 'K' is 75, and 75 - 55 = 20 gives the 2000s.
  const long year = 100L * (t[0] - 55) + 10 * (t[1] - '0') + (t[2] - '0');
  const int month = packed_day_or_month(t[3]);
  const int day = packed_day_or_month(t[4]);
  if (month < 1 || month > 12 || day < 1) return 0;
  return static_cast<int32_t>(ephix::date_to_day_number(day, month, year, 0) - 1);
}

int32_t parse_digits_field(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  // 64 bits hold the next step without overflow, since the value is at most 2^31 - 1 before it is
  // multiplied by 10.
  int64_t value = 0;
  for (; *p && *p != ' ' && *p != '\r' && *p != '\n'; ++p) {
    // The point is dropped, not counted, so the scale is right only for a fixed number of
    // decimals: "12.5" gives 125 but "12.50" gives 1250.
    if (*p == '.') continue;
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    if (value > std::numeric_limits<int32_t>::max()) return -1;
  }
  return static_cast<int32_t>(value);
}

int parse_mpcorb_line(uint32_t out[6], const char* line) {
  // The output stays zero until every field has passed, so a refused line leaves an all-zero
  // record and not a partly filled one.
  for (int k = 0; k < 6; ++k) out[k] = 0;
  const size_t length = std::strlen(line);
  // A line cut inside the axis field is no element line.
  if (length < MPCORB_A_COLUMN + 11) return -1;
  // Field, scale: the unit of the packed value in the field's last digit.
  uint32_t v[5];
  const int columns[5] = {MPCORB_M_COLUMN, MPCORB_NODE_COLUMN, MPCORB_PERI_COLUMN, MPCORB_INCL_COLUMN, MPCORB_E_COLUMN};
  // Angles with five decimals end up in units of 1e-7 degree: 123.45678 is read as 12345678 and
  // stored as 1234567800. An eccentricity of 0.1234567 is stored as 12345670, in units of 1e-8.
  const uint32_t scales[5] = {100, 100, 100, 100, 10};
  for (int k = 0; k < 5; ++k) {
    const int32_t digits = parse_digits_field(line + columns[k]);
    // The limit is that of an unsigned word: 360 degrees is 3600000000, which fits there but not
    // in a signed one.
    if (digits < 0 || static_cast<uint64_t>(digits) * scales[k] > std::numeric_limits<uint32_t>::max()) return -1;
    v[k] = static_cast<uint32_t>(digits) * scales[k];
  }
  char* end = nullptr;
  const double a = std::strtod(line + MPCORB_A_COLUMN, &end);
  if (end == line + MPCORB_A_COLUMN || !std::isfinite(a) || a <= 0.0) return -1;
  const uint32_t packed_a = ephix::pack_semimajor_axis(a);
  if (packed_a == 0) return -1;
  // The record's order is not that of the columns: v holds M, node, perihelion, inclination, e,
  // while the record wants M, a, e, node, perihelion, inclination.
  out[0] = v[0];
  out[1] = packed_a;
  out[2] = v[4];
  out[3] = v[1];
  out[4] = v[2];
  out[5] = v[3];
  return 0;
}

long mpcorb_line_number(const char* line) {
  if (std::strlen(line) <= MPCORB_NUMBER_CLOSE_COLUMN || line[MPCORB_NUMBER_CLOSE_COLUMN] != ')') return 0;
  int k = MPCORB_NUMBER_CLOSE_COLUMN - 1;
  long number = 0, scale = 1;
  // Reads the digits backwards from the ')': "(433)" adds 3, then 30, then 400.
  while (k >= 0 && line[k] >= '0' && line[k] <= '9' && scale <= 1000000000L) {
    number += (line[k] - '0') * scale;
    scale *= 10;
    --k;
  }
  // The digits must follow a '(' directly, and there must be at least one; "()" or a number with
  // blanks inside the parentheses gives 0.
  if (k < 0 || line[k] != '(' || k == MPCORB_NUMBER_CLOSE_COLUMN - 1) return 0;
  return number;
}

// Builds both files in memory first and writes them at the end, so a file without element lines
// leaves the existing files untouched.
double build_asteroid_files(long* record_count, long* numbered_count) {
  std::FILE* mpc = open_mpcorb();
  if (!mpc) return -1;
  const int32_t hash = skip_mpcorb_header(mpc);

  if (std::FILE* names = platform::open_file("astnames.dat", "rb")) {
    uint8_t trailer[kTrailerBytes];
    const bool read = std::fseek(names, -kTrailerBytes, SEEK_END) == 0 &&
                      std::fread(trailer, 1, kTrailerBytes, names) == static_cast<size_t>(kTrailerBytes);
    std::fclose(names);
    const int32_t epoch = get_i32le(trailer + 12);
    char element_name[32];
    std::snprintf(element_name, sizeof element_name, "%7ld.ast", static_cast<long>(epoch));
    // The earlier build is reused only when its trailer carries the same header hash and the
    // element file it names still exists.
    if (read && get_i32le(trailer) == hash && platform::path_exists(element_name)) {
      std::fclose(mpc);
      *record_count = get_i32le(trailer + 4);
      *numbered_count = get_i32le(trailer + 8);
      return epoch;
    }
  }

  // Room for the six-byte header, filled in once the count is known. Record n therefore starts at
  // byte 6 + 24 * (n - 1), the offset get_asteroid_loc seeks to.
  std::string records(6, '\0');
  std::string names;
  char line[300];
  int32_t file_epoch = 0;
  long count = 0, numbered = 0, refused = 0;
  bool numbering = true;
  while (std::fgets(line, sizeof line, mpc)) {
    size_t length = std::strlen(line);
    // The rest of an overlong line is read away; otherwise it would come back as a line of its own
    // and shift the records after it.
    if (length > 0 && line[length - 1] != '\n') {
      int c;
      while ((c = std::fgetc(mpc)) != EOF && c != '\n') {}
    }
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
    // Blank and very short lines get no record and do not count.
    if (length <= 10) continue;
    int32_t ep = unpack_mpc_epoch(line + MPCORB_EPOCH_COLUMN);
    // The first line with an epoch sets the epoch of the whole file. Lines before it are dropped
    // without a record, as there is no day yet to refer them to.
    if (count == 0) {
      if (ep == 0) {
        ++refused;
        debug_log("MPCORB line without an epoch skipped: %.7s\n", line);
        continue;
      }
      file_epoch = ep;
    }
    uint32_t packed[6];
    // A damaged line still gets its zero record and its name below, so the records after it keep
    // their numbers.
    if (parse_mpcorb_line(packed, line) != 0) {
      ++refused;
      debug_log("MPCORB line %ld has a damaged element field: %.7s\n", count + 1, line);
    } else if (ep != file_epoch) {
      if (ep == 0) {
        debug_log("MPCORB line %ld has no epoch; taken as the file's\n", count + 1);
      } else {
        const double m0 = std::strtod(line + MPCORB_M_COLUMN, nullptr);
        const double a = std::strtod(line + MPCORB_A_COLUMN, nullptr);
        // Moves the mean anomaly back to the file's epoch at 360 / period degrees a day; the other
        // elements stay as given. With a = 4 the period is 8 * 365.256897 = 2922.06 days, so an
        // epoch 200 days later than the file's takes off 24.64 degrees.
        double m = m0 - (ep - file_epoch) * 360.0 / (std::pow(a, 1.5) * kDaysPerYear);
        m = std::fmod(m, 360.0);
        // fmod keeps the sign of its argument, and a negative angle would not fit the unsigned
        // word.
        if (m < 0.0) m += 360.0;
        packed[0] = static_cast<uint32_t>(m * 1e7);
      }
    }
    for (uint32_t v : packed) put_i32(records, static_cast<int32_t>(v));

    char name[ASTEROID_NAME_RECORD_BYTES + 1];
    // Thirty columns: 12 copied from the magnitude column on, then 18 of the name. Starting from
    // blanks keeps the width when the line ends early.
    std::memset(name, ' ', 30);
    for (int k = 0; k < 12 && MPCORB_H_COLUMN + k < static_cast<int>(length); ++k) name[k] = line[MPCORB_H_COLUMN + k];
    for (int k = 0; k < MPCORB_NAME_LENGTH && MPCORB_NAME_COLUMN + k < static_cast<int>(length); ++k)
      name[12 + k] = line[MPCORB_NAME_COLUMN + k];
    for (int k = 0; k < 30; ++k) {
      const auto c = static_cast<unsigned char>(name[k]);
      // Everything from the first control or non-ASCII byte on is blanked. A stray line end inside
      // a record would mislead get_asteroid_name, which takes the record length from the first
      // line.
      if (c < 0x20 || c > 0x7F) {
        std::memset(name + k, ' ', 30 - k);
        break;
      }
    }
    name[30] = '\r';
    name[31] = '\n';
    names.append(name, ASTEROID_NAME_RECORD_BYTES);

    // Counts the unbroken run 1, 2, 3... at the start of the file. The first line out of step ends
    // it for good: numbers 1, 2, 3, 5 give 3.
    if (numbering && mpcorb_line_number(line) == count + 1) numbered = count + 1;
    else numbering = false;
    ++count;
  }
  std::fclose(mpc);
  if (refused) debug_log("MPCORB: %ld of %ld element lines without usable elements\n", refused, count + refused);
  if (count == 0) {
    debug_log("MPCORB file without element lines\n");
    return -1;
  }
  // The trailer goes after the last name in the order in which it is read back above: hash, count,
  // numbered count, epoch.
  put_i32(names, hash);
  put_i32(names, static_cast<int32_t>(count));
  put_i32(names, static_cast<int32_t>(numbered));
  put_i32(names, file_epoch);
  uint8_t header[6];
  put_u32le(header, static_cast<uint32_t>(file_epoch));
  // Only the low 16 bits of the count fit the header, so 70000 is stored as 4464; record_count_of
  // works from the file size instead.
  header[4] = static_cast<uint8_t>(count & 0xFF);
  header[5] = static_cast<uint8_t>((count >> 8) & 0xFF);
  std::memcpy(records.data(), header, sizeof header);

  char element_name[32];
  std::snprintf(element_name, sizeof element_name, "%7ld.ast", static_cast<long>(file_epoch));
  std::string error;
  // The element file first: a name file with a matching trailer stands for
  // a finished build.
  if (!platform::write_whole_file(element_name, records, &error) ||
      !platform::write_whole_file("astnames.dat", names, &error)) {
    debug_log("Asteroid files not written: %s\n", error.c_str());
    return -2;
  }
  // The zone index is known by its day alone, so one made from an earlier file of the same epoch
  // would pass for current.
  platform::remove_file("mpcorb.lim");
  // Block days and the loaded orbit may refer to the old files.
  reset_asteroid_file_cache();
  *record_count = count;
  *numbered_count = numbered;
  return file_epoch;
}

// Besides filling buf, sets the magnitude and slope of current_orbit and, with a chart, its found
// text. A return of 0 says only that the file opened: a number outside it leaves an empty name and
// zero magnitudes.
int get_asteroid_name(ChartInfo* chart, long number, char* buf) {
  std::FILE* f = open_asteroid_data(chart, "astnames.dat");
  if (!f) {
    std::strcpy(buf, " 0.00  0.15 ");
    current_orbit.abs_magnitude = 0.0;
    current_orbit.slope = 0.15;
    return -1;
  }
  char first[50] = "";
  // The length of the first line, line end included, serves as the record length, so files with
  // records of another width can be read too.
  size_t len = std::fgets(first, sizeof first, f) ? std::strlen(first) : 0;
  buf[0] = '\0';
  if (len > 0 && number >= 1 &&
      std::fseek(f, static_cast<long>((number - 1) * static_cast<long>(len)), SEEK_SET) == 0) {
    const size_t got = std::fread(buf, 1, len, f);
    buf[got] = '\0';
  }
  std::fclose(f);
  if (std::strlen(buf) > 32) buf[32] = '\0';
  size_t n = std::strlen(buf);
  while (n > 0 && static_cast<unsigned char>(buf[n - 1]) <= ' ') buf[--n] = '\0';
  const char* name = n > 12 ? buf + 12 : "";
  if (chart) {
    char text[sizeof chart->found.text];
    // Beyond the numbered run, the record's position is not an asteroid number, so the name is
    // shown alone.
    if (number <= numbered_asteroid_count) std::snprintf(text, sizeof text, "(%ld) %s", number, name);
    else std::snprintf(text, sizeof text, "%s", name);
    std::memcpy(chart->found.text, text, sizeof text);
  }
  // Magnitude and slope share the first 12 columns; atof stops at the blank after the magnitude,
  // and the slope is looked for from column 5.
  current_orbit.abs_magnitude = n > 0 ? std::atof(buf) : 0.0;
  current_orbit.slope = n > 5 ? std::atof(buf + 5) : 0.0;
  return 0;
}

// ---------------------------------------------------------------- element files for a date

int32_t ASTEROID_FINE_EPOCH_RANGE[2] = {2449000, 2452000};

namespace {

// The block day of each working copy (.ast, .lim); 0 unknown.
int32_t copy_block[2] = {0, 0};
bool copy_block_known[2] = {false, false};

// The asteroid and epoch whose elements current_orbit holds.
long cached_number = 0;
int32_t cached_epoch = 0;
// A snapshot to compare with current_orbit, which other code may overwrite while the number and
// epoch here stay the same.
OrbitElements cached_orbit{};

const char* const kExtensions[2] = {".ast", ".lim"};

// Tries "local\", then each data folder, then the ASTDATA setting. Block 2451600 is sought in a
// data folder as "asteroid\asteroid\2451\2451600.ast". The caller closes the file.
std::FILE* open_block_source(int32_t block, const char* ext) {
  char name[64];
  std::snprintf(name, sizeof name, "local\\%ld%s", static_cast<long>(block), ext);
  if (std::FILE* f = platform::open_file(name, "rb")) return f;
  std::snprintf(name, sizeof name, "asteroid\\asteroid\\%ld\\%ld%s", static_cast<long>(block / 1000),
                static_cast<long>(block), ext);
  std::string dir;
  for (int n = 0; get_data_dir(dir, n) == 0; ++n)
    if (std::FILE* f = platform::open_file(dir + name, "rb")) return f;
  // The setting is joined to the name as it stands, so it must end with its own separator.
  if (const char* astdata = get_setting("ASTDATA"); astdata && *astdata) {
    std::snprintf(name, sizeof name, "%ld%s", static_cast<long>(block), ext);
    if (std::FILE* f = platform::open_file(std::string(astdata) + name, "rb")) return f;
  }
  return nullptr;
}

// The working copy for the block: its block day, then the source from byte
// 4 (elements) or whole (index).
bool write_block_copy(std::FILE* source, int32_t block, int want_index, std::FILE* out) {
  // An element file's first four bytes give way to the block day, whereas an index gets the day
  // put in front. Either copy then starts with its day.
  if (std::fseek(source, want_index ? 0 : 4, SEEK_SET) != 0) return false;
  uint8_t day[4];
  put_u32le(day, static_cast<uint32_t>(block));
  if (std::fwrite(day, 1, 4, out) != 4) return false;
  std::vector<char> chunk(1 << 16);
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), source)) > 0)
    if (std::fwrite(chunk.data(), 1, n, out) != n) return false;
  // fread returns 0 at the end of the file and on an error alike; only ferror tells a complete
  // copy from a broken one.
  return !std::ferror(source);
}

bool make_working_copy(std::FILE* source, int32_t block, int want_index, const std::string& copy) {
  return platform::rewrite_file(copy, [&](std::FILE* out) { return write_block_copy(source, block, want_index, out); });
}

// The block's file as its working copy would hold it, in a temporary file
// of the system's that goes when it is closed: for a working folder where
// the copy cannot be made.  Null when that fails too.
std::FILE* unkept_block_copy(std::FILE* source, int32_t block, int want_index) {
  std::FILE* out = std::tmpfile();
  // The flush brings out a write that fails late, such as on a full disk, before the copy is
  // handed over.
  if (out && write_block_copy(source, block, want_index, out) && std::fflush(out) == 0) {
    std::rewind(out);
    return out;
  }
  if (out) std::fclose(out);
  return nullptr;
}

// True when the open working copy holds its block day and then the block's
// source file as make_working_copy writes it.
bool copy_matches_block(std::FILE* copy, int32_t block, int want_index) {
  // A block day of zero or less, or a source that cannot be found, counts as no match.
  std::FILE* source = block > 0 ? open_block_source(block, kExtensions[want_index ? 1 : 0]) : nullptr;
  if (!source) return false;
  std::string copied, original;
  const bool read = std::fseek(copy, 4, SEEK_SET) == 0 && read_rest_of_file(copy, copied) &&
                    (want_index || std::fseek(source, 4, SEEK_SET) == 0) && read_rest_of_file(source, original);
  std::fclose(source);
  return read && copied == original;
}

}  // namespace

void reset_asteroid_file_cache() {
  // The next open_ast_file reads the day from the copy again and compares the copy with its
  // source.
  copy_block_known[0] = copy_block_known[1] = false;
  copy_block[0] = copy_block[1] = 0;
  // Zero matches no request, as asteroid numbers start at 1.
  cached_number = 0;
  cached_epoch = 0;
}

// Call it after current_orbit is filled: the snapshot is taken here, and a later change to the
// elements makes get_asteroid_loc load them again.
void set_current_asteroid(long number, int32_t epoch) {
  cached_number = number;
  cached_epoch = epoch;
  cached_orbit = current_orbit;
}

int32_t epoch_block(double jd, int floor) {
  // Refuses NaN and keeps the result within 32 bits; 0 tells callers there is no block.
  if (!std::isfinite(jd) || std::fabs(jd) > 1e9) return 0;
  const int64_t j = static_cast<int64_t>(jd);
  int64_t step = 200;
  // Both ends are exclusive: day 2449000 itself still uses the 200-day step.
  if (j > ASTEROID_FINE_EPOCH_RANGE[0] && j < ASTEROID_FINE_EPOCH_RANGE[1]) step = 50;
  // Adding half a step before cutting down gives the nearest block. Day 2451545 with step 50
  // becomes 2451570 and then 2451550; with floor set it gives 2451500.
  const int64_t k = floor ? j : j + step / 2;
  return static_cast<int32_t>(k - k % step);
}

// The records of an open element file (left at its start); the count in
// hand when its size cannot be had.
long record_count_of(std::FILE* f) {
  long count = asteroid_record_count;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    // The division drops the few header bytes: 78 bytes are a 6-byte header and 3 records of 24.
    if (size >= 0) count = size / 24 < MAX_ASTEROID_RECORDS ? size / 24 : MAX_ASTEROID_RECORDS;
  }
  std::rewind(f);
  return count;
}

std::FILE* open_ast_file(double jd, int want_index, int32_t mpcorb_epoch) {
  const int x = want_index ? 1 : 0;
  const char* ext = kExtensions[x];
  std::string name;
  if (mpcorb_epoch) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld.ast", static_cast<long>(mpcorb_epoch));
    name = text;
  } else {
    name = std::string("astdata") + ext;
    // The full comparison with the source is done once for each kind of file, until the cache is
    // reset.
    if (!copy_block_known[x]) {
      if (std::FILE* copy = platform::open_file(name, "rb")) {
        uint8_t day[4];
        if (std::fread(day, 1, 4, copy) == 4) copy_block[x] = get_i32le(day);
        // A copy that is not its block's file (cut, or damaged) is taken
        // again, and the user told.
        if (!copy_matches_block(copy, copy_block[x], want_index)) {
          debug_log("The working copy %s is not the file of its block %ld\n", name.c_str(),
                    static_cast<long>(copy_block[x]));
          // Zero differs from any usable block, so the copy is made anew below.
          copy_block[x] = 0;
          report_damaged_working_copy(name, epoch_block(jd, want_index) != 0);
        }
        std::fclose(copy);
      }
      copy_block_known[x] = true;
    }
    // want_index doubles as the rounding mode: elements come from the nearest block, the index
    // from the block that holds the date.
    const int32_t block = epoch_block(jd, want_index);
    if (block == 0) return nullptr;
    if (block != copy_block[x]) {
      std::FILE* source = open_block_source(block, ext);
      if (!source) return nullptr;
      const bool copied = make_working_copy(source, block, want_index, name);
      std::FILE* unkept = nullptr;
      if (!copied) {
        // A folder where the copy goes, or a full working folder: the
        // block's file is read from a copy that is not kept.
        debug_log("Asteroid block %ld could not be copied to %s\n", static_cast<long>(block), name.c_str());
        report_unreplaced_working_copy(name, platform::path_exists(name) && !platform::is_plain_file(name));
        unkept = unkept_block_copy(source, block, want_index);
      }
      std::fclose(source);
      if (!copied) {
        if (unkept && !want_index) asteroid_record_count = record_count_of(unkept);
        // copy_block stays as it was, so the next call tries to make the working copy again.
        return unkept;
      }
      // Set only once the copy is complete, since this value decides whether later calls reuse the
      // file.
      copy_block[x] = block;
    }
  }
  // Read from memory while the working copy is unchanged: every redraw
  // reads the index and the elements.
  std::FILE* f = platform::open_held_file(name);
  if (!f) return nullptr;
  if (!want_index) asteroid_record_count = record_count_of(f);
  return f;
}

// ---------------------------------------------------------------- positions

void add_central_body_vector(double vec[3], int body) {
  // Body 0 is the Sun, the origin of these vectors, so nothing needs adding.
  if (body <= 0 || body >= BODY_COUNT || !body_table) return;
  for (int k = 0; k < 3; ++k) vec[k] += body_table[body].position[k];
}

int compute_minor_body_position(const OrbitElements* orbit, double t, BodyRecord* position) {
  double ecl[3];
  double r = ephix::orbit_position(orbit, t, ecl, nullptr);
  // A negative radius means the orbit could not be solved; the zeroed record keeps an earlier
  // object's place from showing through.
  if (r < 0.0) {
    for (int k = 0; k < 3; ++k) position->position[k] = 0.0;
    position->r = position->ecliptic_lon = position->ecliptic_lat = 0.0;
    return -1;
  }
  double eq[3] = {ecl[0], ecl[1], ecl[2]};
  ephix::rotate_vector_about_x(eq, OBLIQUITY_J2000);
  // An orbit about a planet needs that planet's heliocentric position added. This comes after the
  // rotation because the table's vectors are equatorial, and the distance must then be taken
  // afresh.
  if (orbit->central_body != 0) {
    add_central_body_vector(eq, orbit->central_body);
    r = std::sqrt(eq[0] * eq[0] + eq[1] * eq[1] + eq[2] * eq[2]);
  }
  for (int k = 0; k < 3; ++k) position->position[k] = eq[k];
  position->r = r;
  // Ecliptic longitude and latitude come from the vector before the shift, so for a satellite they
  // are as seen from its central body.
  const double own = std::sqrt(ecl[0] * ecl[0] + ecl[1] * ecl[1] + ecl[2] * ecl[2]);
  position->ecliptic_lon = std::atan2(ecl[1], ecl[0]);
  position->ecliptic_lat = own > 0.0 ? ephix::arc_sine(ecl[2] / own) : 0.0;
  return 0;
}

int get_asteroid_loc(ChartInfo* chart, long number, double jd, double* out) {
  double offset[3] = {0.0, 0.0, 0.0};
  const int home = chart->home_body >= 0 && chart->home_body < BODY_COUNT ? chart->home_body : 3;
  if (out) {
    get_observer_loc(chart, jd, offset);
    double ignored[2];
    // Its result is not used; the home body's position is read from body_table further down.
    get_planet_loc(chart, home, jd, ignored);
  }
  if (number != -1) {
    const int32_t epoch = chart->asteroid_epoch ? chart->asteroid_epoch : epoch_block(jd, 0);
    if (epoch == 0 || number < 1) return -1;
    // The comparison stops short of abs_magnitude because get_asteroid_name changes the magnitude
    // and slope without touching the orbit.
    const bool held = cached_number == number && cached_epoch == epoch &&
                      std::memcmp(&cached_orbit, &current_orbit, offsetof(OrbitElements, abs_magnitude)) == 0;
    if (!held) {
      std::FILE* f = open_ast_file(jd, 0, chart->asteroid_epoch);
      if (!f) return -1;
      uint8_t record[ephix::PACKED_ASTEROID_BYTES];
      const bool read =
          std::fseek(f, 24L * number - 18, SEEK_SET) == 0 && std::fread(record, 1, sizeof record, f) == sizeof record;
      std::fclose(f);
      if (!read) return -1;
      // Epoch days are stored half a day low: 2001 October 10, 0 h, is JD 2452192.5 and is kept as
      // 2452192.
      if (ephix::unpack_asteroid_record(record, epoch + 0.5, &current_orbit) != 0) {
        // current_orbit may be partly overwritten by now, so the cache must not vouch for it.
        cached_number = 0;
        return -1;
      }
      current_orbit.kind = 1;
      set_current_asteroid(number, epoch);
    }
  }
  // With out null the call only loads the orbit into current_orbit.
  if (!out) return 0;
  // Written this way round, the test also refuses a NaN.
  if (!(current_orbit.gm > 0.0)) return -1;

  const double t = jd + ephix::delta_t(jd) / epochs::SECONDS_PER_DAY;
  const double* home_position = body_table ? body_table[home].position : offset;
  static const double kZero[3] = {0.0, 0.0, 0.0};
  if (!body_table) home_position = kZero;
  double time = t;
  // The first pass places the body at t and gives its distance; the second places it where it was
  // when the light left. At 2 AU that is about 0.0116 day, or 17 minutes, earlier.
  for (int pass = 0; pass < 2; ++pass) {
    if (compute_minor_body_position(&current_orbit, time, &CURRENT_MINOR_BODY) != 0) return -1;
    make_observer_relative(&CURRENT_MINOR_BODY, home_position, offset);
    time = t - CURRENT_MINOR_BODY.distance * LIGHT_DAYS_PER_AU;
  }
  // Records the UT date asked for, not the dynamical or light-corrected time.
  CURRENT_MINOR_BODY.computed_jd = jd;
  out[0] = CURRENT_MINOR_BODY.ra;
  out[1] = CURRENT_MINOR_BODY.dec;
  return 0;
}

int32_t class_magnitude_limit(const ChartInfo* chart, int class_index) {
  if (class_index < 0 || class_index >= CLASS_COUNT) return -999;
  // Only the low two bits choose: 0 is off, 1 is shown in full, and 2 and 3 use the class's own
  // limit. An index out of range counts as off.
  switch (chart->class_display.mode_words[class_index] & 3) {
    case 1: return 999;
    case 0: return -999;
    default: return chart->class_display.mag_limits[class_index];
  }
}
