/*
 * Hands the image lists of a field's tiles to the image layer, and turns a survey plate's FITS
 * header into a line of such a list. The two halves share no state. On the plate side a
 * PlateSolution carries the data: read_plate_header passes cards one by one to take_plate_card,
 * which fills it, and plate_pixel_to_radec then evaluates the filled model.
 * add_plate_to_realsky_index runs these steps in that order and appends to the index only when the
 * header was complete.
 */
#include "catalogues/images/survey_plates.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "catalogues/images/fits_files.h"
#include "catalogues/images/image_layer.h"
#include "catalogues/sky/sky_tiles.h"
#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/paths.h"

namespace {

// The survey images are tiled in 10 bands: 128 tiles.
constexpr int kSurveyBands = 10;
constexpr int kSurveyTileRoom = 129;

}  // namespace

// The abort poll comes before each tile, so an abort keeps the tiles already drawn and still
// returns 0. The result of draw_image_list is not used: a tile whose list cannot be opened does
// not stop the ones after it.
int draw_image_tiles(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi) {
  int16_t numbers[kSurveyTileRoom];
  const int count = list_sky_tiles(lo, hi, kSurveyBands, numbers, nullptr);
  for (int i = 0; i < count && i < kSurveyTileRoom; ++i) {
    if (poll_abort(chart)) break;
    char name[32];
    std::snprintf(name, sizeof name, "images\\imgda%03d.idx", int(numbers[i]));
    copy_from_data_path(name);
    draw_image_list(chart, name, 1);
  }
  return 0;
}

// ---------------------------------------------------------------- survey plates

namespace {

// Index of each expected keyword in the found-set of read_plate_header.
enum PlateKeyword {
  KEY_RA_HOURS,
  KEY_RA_MINUTES,
  KEY_RA_SECONDS,
  KEY_DEC_SIGN,
  KEY_DEC_DEGREES,
  KEY_DEC_MINUTES,
  KEY_DEC_SECONDS,
  KEY_X_PIXEL_SIZE,
  KEY_Y_PIXEL_SIZE,
  KEY_PPO,                 // 6 of them
  KEY_AMDX = KEY_PPO + 6,  // 20
  KEY_AMDY = KEY_AMDX + 20,
  KEY_NAXIS = KEY_AMDY + 20,  // 2
  KEY_CNPIX = KEY_NAXIS + 2,  // 2
  KEY_COUNT = KEY_CNPIX + 2,
};
static_assert(KEY_COUNT == PLATE_KEYWORD_COUNT);

// The coefficient number written after a keyword stem: 1..limit, else 0.
int coefficient_number(const char* card, int column, int limit) {
  // Digits must run from column to the end of the 8-character keyword or be followed by blanks
  // only: "AMDX13  " from column 4 gives 13, "AMDX1A  " gives 0, and "PPO7    " gives 0 as it
  // exceeds its limit of 6.
  int n = 0, digits = 0;
  for (int i = column; i < 8 && card[i] >= '0' && card[i] <= '9'; ++i, ++digits) n = n * 10 + (card[i] - '0');
  for (int i = column + digits; i < 8; ++i)
    if (card[i] != ' ') return 0;
  return digits > 0 && n >= 1 && n <= limit ? n : 0;
}

// Takes one card into the solution; the index of the keyword it holds, or
// -1.
int take_plate_card(PlateSolution* s, const char* card) {
  // The centre is summed from separate cards, so both angles must start at 0. The sign card has to
  // precede the other declination cards, because each part is multiplied by dec_sign as it is
  // read: '-', 30 and 15 give -30 - 0.25 = -30.25 degrees.
  const double value = fits_card_number(card);
  if (std::strncmp(card, "PLTRA", 5) == 0) {
    if (card[5] == 'M') {
      s->centre_ra += value / 60.0 * angles::RADIANS_PER_HOUR;
      return KEY_RA_MINUTES;
    }
    if (card[5] == 'S') {
      s->centre_ra += value / 3600.0 * angles::RADIANS_PER_HOUR;
      return KEY_RA_SECONDS;
    }
    s->centre_ra += value * angles::RADIANS_PER_HOUR;
    return KEY_RA_HOURS;
  }
  if (std::strncmp(card, "PLTDEC", 6) == 0) {
    if (card[6] == 'S' && card[7] == 'N') {
      // Column 10 holds the opening quote of a FITS string value, so the sign itself is in column
      // 11.
      if (card[11] == '-') s->dec_sign = -1;
      return KEY_DEC_SIGN;
    }
    if (card[6] == 'M') {
      s->centre_dec += s->dec_sign * value / 60.0 * angles::RADIANS_PER_DEGREE;
      return KEY_DEC_MINUTES;
    }
    if (card[6] == 'S') {
      s->centre_dec += s->dec_sign * value / 3600.0 * angles::RADIANS_PER_DEGREE;
      return KEY_DEC_SECONDS;
    }
    s->centre_dec += s->dec_sign * value * angles::RADIANS_PER_DEGREE;
    return KEY_DEC_DEGREES;
  }
  if (std::strncmp(card + 1, "PIXELSZ", 7) == 0) {
    if (card[0] == 'X') {
      s->x_pixel_size = value;
      return KEY_X_PIXEL_SIZE;
    }
    s->y_pixel_size = value;
    return KEY_Y_PIXEL_SIZE;
  }
  if (std::strncmp(card, "PPO", 3) == 0) {
    const int n = coefficient_number(card, 3, 6);
    if (n == 0) return -1;
    s->ppo[n - 1] = value;
    return KEY_PPO + n - 1;
  }
  if (std::strncmp(card, "AMDX", 4) == 0 || std::strncmp(card, "AMDY", 4) == 0) {
    const int n = coefficient_number(card, 4, 20);
    if (n == 0) return -1;
    if (card[3] == 'X') {
      s->amdx[n - 1] = value;
      return KEY_AMDX + n - 1;
    }
    s->amdy[n - 1] = value;
    return KEY_AMDY + n - 1;
  }
  if (std::strncmp(card, "NAXIS", 5) == 0 && (card[5] == '1' || card[5] == '2') && card[6] == ' ') {
    (card[5] == '1' ? s->naxis1 : s->naxis2) = int32_t(std::strtol(card + 9, nullptr, 10));
    return KEY_NAXIS + (card[5] - '1');
  }
  if (std::strncmp(card, "CNPIX", 5) == 0 && (card[5] == '1' || card[5] == '2') && card[6] == ' ') {
    (card[5] == '1' ? s->cnpix1 : s->cnpix2) = int32_t(std::strtol(card + 9, nullptr, 10));
    return KEY_CNPIX + (card[5] - '1');
  }
  return -1;
}

// P(x, y, a) of the survey's plate model, a[0] being coefficient 1.
double plate_polynomial(double x, double y, const double* a) {
  const double r2 = x * x + y * y;
  // The terms are not symmetric in x and y: the fifth-degree one, for instance, has x alone as its
  // factor. The order of the arguments therefore matters.
  return a[0] * x + a[1] * y + a[2] + a[3] * x * x + a[4] * x * y + a[5] * y * y + a[6] * r2 + a[7] * x * x * x +
         a[8] * x * x * y + a[9] * x * y * y + a[10] * y * y * y + a[11] * x * r2 + a[12] * x * r2 * r2;
}

}  // namespace

int read_plate_header(PlateSolution* solution, const char* fits_name) {
  *solution = PlateSolution{};
  // These defaults make the sizes usable, yet a header without the two cards still counts them as
  // missing.
  solution->x_pixel_size = solution->y_pixel_size = PLATE_DEFAULT_PIXEL_SIZE;
  solution->dec_sign = 1;
  std::FILE* f = fits_name ? platform::open_file(fits_name, "rb") : nullptr;
  if (!f) return -1;
  bool found[KEY_COUNT] = {};
  bool ended = false;
  char card[FITS_CARD_SIZE + 1] = {};
  for (int n = 1; n <= PLATE_HEADER_CARDS; ++n) {
    // A short read leaves ended false, so a truncated header gives -3 rather than a count of
    // missing keywords.
    if (std::fread(card, 1, FITS_CARD_SIZE, f) != size_t(FITS_CARD_SIZE)) break;
    if (fits_keyword_is(card, "END")) {
      solution->card_count = n;
      ended = true;
      break;
    }
    const int key = take_plate_card(solution, card);
    if (key >= 0) found[key] = true;
  }
  std::fclose(f);
  if (!ended) return -3;
  int missing = 0;
  for (bool f_ : found) missing += f_ ? 0 : 1;
  return missing;
}

void plate_pixel_to_radec(const PlateSolution* s, double x, double y, double* ra, double* dec) {
  // x_mm falls as x grows, while y_mm rises with y. With a pixel size of 25, both PPO terms 177000
  // and x = y = 7000, x_mm is 2 and y_mm is -2.
  const double x_mm = (s->ppo[2] - s->x_pixel_size * x) / 1000.0;
  const double y_mm = (s->y_pixel_size * y - s->ppo[5]) / 1000.0;
  const double xi = plate_polynomial(x_mm, y_mm, s->amdx) * angles::RADIANS_PER_ARCSECOND;
  // The coordinates are swapped here because the AMDY coefficients take y as their leading
  // variable.
  const double eta = plate_polynomial(y_mm, x_mm, s->amdy) * angles::RADIANS_PER_ARCSECOND;
  // The tangent-plane inverse in the form that holds for a centre at a
  // pole too: for any other centre it is the quotient form divided through
  // by cos(dec0).
  const double sin_d0 = std::sin(s->centre_dec), cos_d0 = std::cos(s->centre_dec);
  const double denominator = cos_d0 - eta * sin_d0;
  double a = s->centre_ra + std::atan2(xi, denominator);
  a = std::fmod(a, angles::TWO_PI);
  // fmod keeps the sign of its argument, so a right ascension just below 0 needs one full turn
  // added.
  if (a < 0.0) a += angles::TWO_PI;
  *ra = a;
  *dec = std::atan2(sin_d0 + eta * cos_d0, std::hypot(xi, denominator));
}

int add_plate_to_realsky_index(const char* fits_name, int flag, double* centre) {
  PlateSolution s;
  const int header = read_plate_header(&s, fits_name);
  if (header != 0) return header;
  char line[IMAGE_LINE_SIZE * 2];
  // This blank and the 19 characters of each corner put the last corner's flag at 1 + 3 * 19 + 17
  // = 75, which is IMAGE_FLAG_COLUMN.
  int at = std::snprintf(line, sizeof line, " ");
  for (int k = 0; k < 4; ++k) {
    double ra = 0.0, dec = 0.0;
    // For a 300 x 200 image at CNPIX (1000, 2000) the corners are (1000, 2200), (1300, 2200),
    // (1000, 2000) and (1300, 2000).
    plate_pixel_to_radec(&s, s.cnpix1 + ((k & 1) ? s.naxis1 : 0), s.cnpix2 + (k < 2 ? s.naxis2 : 0), &ra, &dec);
    at += std::snprintf(line + at, sizeof line - size_t(at), "%8.4lf %8.4lf%c ", ra * angles::DEGREES_PER_RADIAN,
                        dec * angles::DEGREES_PER_RADIAN, (k == 3 && flag) ? 'd' : ' ');
  }
  // Header blocks are padded to full length, so the count is rounded up: 100 cards of 36 to a
  // block fill 3 blocks, and the pixels start at 8640.
  const long offset = long((s.card_count + FITS_CARDS_PER_BLOCK - 1) / FITS_CARDS_PER_BLOCK) * FITS_BLOCK_SIZE;
  // The corners end at column 77 and the numbers take 37 more, so the name starts at
  // REALSKY_NAME_COLUMN, 114. Changing a field width here moves it.
  std::snprintf(line + at, sizeof line - size_t(at), "%5u %5u  %5d %5d %9ld 1 %s\n", 1000u, 11000u, int(s.naxis1),
                int(s.naxis2), offset, fits_name);
  std::FILE* f = platform::open_file(REALSKY_LIST, "ab");
  if (!f) return -2;
  const bool written = std::fputs(line, f) >= 0;
  // Buffered output may fail only at closing, so fclose is tested too; standing first, it also
  // runs after a failed write.
  if (std::fclose(f) != 0 || !written) return -2;
  if (centre) plate_pixel_to_radec(&s, s.cnpix1 + s.naxis1 / 2, s.cnpix2 + s.naxis2 / 2, &centre[0], &centre[1]);
  return 0;
}
