// Tabulated satellite files: the header check, the window of records around
// a date, and the Lagrange interpolation through it.
#include "solar/positions/planet_satellite_tables.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "platform/files/paths.h"

namespace {

// ---------------------------------------------------------------- the header

struct TableHeader {
  long header_size;
  long number;
  double first_date;
  double step;
  long count;  // N: the last record index
  long points;
  double scale;
  long bits;
  long spare;
};

// Reads blank-separated numbers from text the way "%d %d %lg %lg %ld %d
// %lg %d %d" does, field by field; a number that does not convert, or an
// integer out of the int range, ends the reading.  The number of fields
// converted.
int parse_header(const char* text, TableHeader* h) {
  long* integers[] = {&h->header_size, &h->number, nullptr,  nullptr,  &h->count,
                      &h->points,      nullptr,    &h->bits, &h->spare};
  double* reals[] = {nullptr, nullptr, &h->first_date, &h->step, nullptr, nullptr, &h->scale, nullptr, nullptr};
  const char* p = text;
  for (int field = 0; field < 9; ++field) {
    char* end = nullptr;
    errno = 0;
    if (integers[field]) {
      const long value = std::strtol(p, &end, 10);
      if (end == p || errno == ERANGE) return field;
      // Fields read with %d are ints; the record count is a long.
      if (field != 4 && (value < INT_MIN || value > INT_MAX)) return field;
      *integers[field] = value;
    } else {
      const double value = std::strtod(p, &end);
      if (end == p) return field;
      *reals[field] = value;
    }
    p = end;
  }
  return 9;
}

// The length of an open file, or -1.
long long file_length(std::FILE* file) {
  struct stat st;
  if (::fstat(fileno(file), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// 0 when the header fits the satellite, the width and the file's length,
// else the result code.
int check_header(const TableHeader& h, int fields, int number, int bits, long long length) {
  if (h.header_size != JSAT_HEADER_BYTES || fields < 8) return 7;
  if (h.bits != bits) return 8;
  if (h.number != number) return 10;
  if (h.points < 2 || h.points > JSAT_MAX_POINTS) return 9;
  if (h.points % 2 != 0) return 6;
  if (!std::isfinite(h.first_date) || !std::isfinite(h.scale) || !std::isfinite(h.step) || !(h.step > 0.0)) return 7;
  // The window of n records must fit between records 0 and N.
  if (h.count < h.points - 1) return 7;
  // Records 0..N must all be there.
  const long long record_bytes = 3LL * (bits / 8);
  if (length < JSAT_HEADER_BYTES || (length - JSAT_HEADER_BYTES) / record_bytes - 1 < static_cast<long long>(h.count))
    return 4;
  return 0;
}

int32_t little_endian_value(const uint8_t* p, int bytes) {
  if (bytes == 2) return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}

// ---------------------------------------------------------------- the interpolation state

struct LagrangeState {
  int n = 0;
  double denominators[JSAT_MAX_POINTS];
  double x = std::numeric_limits<double>::quiet_NaN();
  double weights[JSAT_MAX_POINTS];
};

LagrangeState lagrange;

}  // namespace

double lagrange_interpolate(double x, const double* values, int n, int stride, int* error) {
  if (error) *error = 0;
  if (n < 2 || n > JSAT_MAX_POINTS || n % 2 != 0 || !std::isfinite(x)) {
    if (error) *error = 1;
    return values[0];
  }
  const int h = n / 2;
  const int low = -(h - 1);
  if (x == std::floor(x) && x >= low && x <= h) return values[static_cast<int>(x) * stride];

  bool new_n = false;
  if (n != lagrange.n) {
    for (int k = low; k <= h; ++k) {
      double product = 1.0;
      for (int j = low; j <= h; ++j)
        if (j != k) product *= static_cast<double>(k - j);
      lagrange.denominators[k - low] = 1.0 / product;
    }
    lagrange.n = n;
    new_n = true;
  }
  if (new_n || x != lagrange.x) {
    // The product of (x - k) over all abscissae, paired about 0.
    double product = (x - h) * x;
    for (int j = 1; j <= h - 1; ++j) product *= x * x - static_cast<double>(j) * j;
    for (int k = low; k <= h; ++k) lagrange.weights[k - low] = lagrange.denominators[k - low] * product / (x - k);
    lagrange.x = x;
  }
  double sum = 0.0;
  for (int k = low; k <= h; ++k) sum += lagrange.weights[k - low] * values[k * stride];
  return sum;
}

int jsat_positions(int number, double jd, int bits, double out[3], const char* folder) {
  if (bits != 16 && bits != 32) return 1;
  char name[32];
  std::snprintf(name, sizeof(name), "%d.b%d", number, bits);
  const std::string path = std::string(folder ? folder : "") + name;
  std::FILE* file = platform::open_file(path, "rb");
  if (!file) return 2;
  auto close_with = [file](int code) {
    std::fclose(file);
    return code;
  };

  // The header is text without a terminator of its own.
  char text[JSAT_HEADER_BYTES + 1];
  if (std::fread(text, 1, JSAT_HEADER_BYTES, file) != static_cast<size_t>(JSAT_HEADER_BYTES)) return close_with(4);
  text[JSAT_HEADER_BYTES] = '\0';
  TableHeader h{};
  const int fields = parse_header(text, &h);
  if (const int code = check_header(h, fields, number, bits, file_length(file))) {
    debug_log("Satellite table %s refused (%d)", path.c_str(), code);
    return close_with(code);
  }

  // The record before the date, in floating point until it is known to lie
  // inside the usable windows.
  const int n = static_cast<int>(h.points);
  const int half = n / 2;
  const double steps = (jd - h.first_date) / h.step;
  if (std::isnan(steps)) return close_with(6);
  const double first_usable = half - 1;
  const double last_usable = static_cast<double>(h.count - half);
  double index = std::floor(steps);
  bool outside = false;
  if (index < first_usable) {
    index = first_usable;
    outside = true;
  }
  if (index > last_usable) {
    index = last_usable;
    outside = true;
  }
  const long i = static_cast<long>(index);

  int code = 0;
  const int bytes = bits / 8;
  const long long offset = JSAT_HEADER_BYTES + static_cast<long long>(i - half + 1) * 3 * bytes;
  if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) code = 3;
  const int value_count = n * 3;
  auto* buffer = static_cast<double*>(MEM_ALLOC(static_cast<uint32_t>(value_count * (sizeof(double) + 4))));
  if (!buffer) {
    code = -1;
  } else {
    uint8_t* raw = reinterpret_cast<uint8_t*>(buffer + value_count);
    if (std::fread(raw, static_cast<size_t>(bytes), static_cast<size_t>(value_count), file) !=
        static_cast<size_t>(value_count))
      code = 4;
    else
      for (int k = 0; k < value_count; ++k) buffer[k] = little_endian_value(raw + k * bytes, bytes);
  }
  if (code != 0) {
    if (buffer) MEM_FREE(buffer);
    return close_with(code);
  }

  // The date's place after record i in steps; a date beyond the windows is
  // drawn in softly so that the polynomial is not driven far outside.
  double x = (jd - (static_cast<double>(i) * h.step + h.first_date)) / h.step;
  if (x < 0.0) x = x / (1.0 - x);
  else if (x > 1.0) x = (2.0 * x - 1.0) / x;

  const double* window = buffer + (half - 1) * 3;
  for (int c = 0; c < 3 && code == 0; ++c) {
    int error = 0;
    out[c] = lagrange_interpolate(x, window + c, n, 3, &error) * h.scale;
    if (error != 0 || !std::isfinite(out[c])) code = 6;
  }
  MEM_FREE(buffer);
  if (std::fclose(file) != 0 && code == 0) code = 2;
  if (code == 0 && outside) code = 5;
  return code;
}
