#include "catalogues/catalogue_readers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogues/lookups.h"
#include "catalogues/textrec.h"
#include "engine/datafile.h"
#include "ephix/angles.h"

void ppm_position_at_date(double out[2], const uint8_t* /*record*/, double /*jd*/) {
  // TODO: not yet built
  out[0] = out[1] = 0.0;
}

namespace {

bool hd_fits_failed = false;

long field(const char* record, int from, int to) {
  char buf[16] = {};
  for (int i = from, k = 0; i <= to && k < 15; ++i, ++k) buf[k] = record[i];
  return std::strtol(buf, nullptr, 10);
}

double reversed_ra(double hours) {
  double ra = -hours * angles::PI / 12.0;
  while (ra < 0.0) ra += angles::TWO_PI;
  return ra;
}

// The HD record of n (1..272150): the FITS table, else the column-record or
// compressed form of "hd\hd_small.dat".
bool read_hd_text(long n, char record[47]) {
  std::memset(record, 0, 47);
  if (!hd_fits_failed) {
    // Only a missing table is given up on; a number past its end is simply
    // not in it.
    const int r = read_fixed_record("hd\\hd.fit", record, 47, 46, n - 1, 14400);
    if (r == 0) return true;
    if (r == -1) hd_fits_failed = true;
  }
  if (read_column_record("hd\\hd_small.dat", record, 46, static_cast<int>(n - 1)) == 0) return true;
  char text[64] = {};
  if (load_compressed_record("hd\\hd_small.dat", text, 46, static_cast<int>(n - 1)) > 0) {
    std::memcpy(record, text, 46);
    return true;
  }
  return false;
}

// Record i of "hd\hde.dat" (61 bytes) and its number.
bool read_hde_at(std::FILE* f, long i, char record[62], long* number) {
  std::memset(record, 0, 62);
  if (std::fseek(f, i * 61, SEEK_SET) != 0 || std::fread(record, 1, 61, f) != 61) return false;
  *number = field(record, 0, 9);
  return true;
}

}  // namespace

int read_hde_record(long n, char* out) {
  const bool direct = n >= 1000000 && n <= 1088242;
  if (!direct && (n < 272151 || n > 359083)) return -1;
  std::FILE* f = open_data_file("hd\\hde.dat", "rb");
  if (!f) return -2;
  struct stat st {};
  const long records = fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) / 61 : 0;
  const long last = std::min(88882L, records - 1);
  char record[62];
  long number = 0;
  int result = -1;
  if (direct) {
    if (n - 1000000 <= last && read_hde_at(f, n - 1000000, record, &number)) result = 0;
  } else if (last >= 0) {
    // Interpolation: each guess moves by the difference of the numbers, a
    // bounded number of times, so that a damaged file cannot loop.
    long g = (n - 272151) + (n - 272151) * 1950 / 86932;
    for (int tries = 0; tries < 64; ++tries) {
      g = std::clamp(g, 0L, last);
      if (!read_hde_at(f, g, record, &number)) break;
      if (number == n) {
        result = 0;
        break;
      }
      const long next = std::clamp(g + (n - number), 0L, last);
      if (next == g) break;
      g = next;
    }
  }
  std::fclose(f);
  if (result == 0 && out) std::memcpy(out, record, 62);
  return result == 0 ? 0 : -1;
}

int read_hd_record(char* out, long n, double* position) {
  if (n > 272150) {
    char record[62];
    if (read_hde_record(n, record) != 0) return -1;
    if (out) std::memcpy(out, record, 62);
    if (position) {
      const double h = field(record, 20, 21) + field(record, 23, 24) / 60.0 +
                       (field(record, 26, 27) + field(record, 29, 30) / 100.0) / 3600.0;
      double d = field(record, 33, 34) + field(record, 36, 37) / 60.0 +
                 (field(record, 39, 40) + field(record, 42, 42) / 10.0) / 3600.0;
      if (record[32] == '-') d = -d;
      position[0] = reversed_ra(h);
      position[1] = d * angles::PI / 180.0;
    }
    return 0;
  }
  if (n < 1) return -1;
  char record[47];
  if (!read_hd_text(n, record)) return -1;
  // A blank record is a number the catalogue file does not hold.
  if (record[18] == ' ' && record[19] == ' ') return -1;
  if (out) std::memcpy(out, record, 47);
  if (position) {
    const double h = field(record, 18, 19) + field(record, 20, 22) / 600.0;
    double d = field(record, 24, 25) + field(record, 26, 27) / 60.0;
    if (record[23] == '-') d = -d;
    position[0] = reversed_ra(h);
    position[1] = d * angles::PI / 180.0;
  }
  return 0;
}

int read_hip_record(long /*hip*/, char* /*out*/, double* /*position*/) {
  // TODO: not yet built
  return -1;
}

int find_gcvs_star(char* /*out*/, int /*constellation*/, long /*number*/, double* /*position*/) {
  // TODO: not yet built
  return -1;
}

int read_nsv_position(char* /*out*/, long /*n*/, double* /*position*/) {
  // TODO: not yet built
  return -2;
}

int read_pgc_record(long /*n*/, char* /*out*/, double* /*position*/) {
  // TODO: not yet built
  return -1;
}
