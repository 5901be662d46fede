#include "catalogues/stars/tycho_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogues/sky/region_loaders.h"
#include "catalogues/sky/sky_tiles.h"
#include "catalogues/stars/gsc_layer.h"
#include "catalogues/stars/variable_designations.h"
#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/packed_positions.h"
#include "engine/drawing/star_discs.h"
#include "engine/files/data_files.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/bytes.h"

double TYCHO_PARALLAX_VECTOR[3] = {0.0, 0.0, 0.0};

namespace {

// 1e-7 degree in radians: the unit of the stored positions.
constexpr double kPositionUnit = angles::RADIANS_PER_DEGREE * 1e-7;
// 8.75 years of motion in units of stored proper motion: J1991.25 to J2000.0.
constexpr double kOldEpochShift = 8.75e-5 * angles::RADIANS_PER_ARCSECOND;
// 0.01 mas in radians: the motion line's factor per year.
constexpr double kMotionPerYear = angles::RADIANS_PER_ARCSECOND * 1e-5;
// Five times the decimal logarithm, as a factor of the natural one, with
// ln 10 to seven figures (the magnitudes it gives are kept to 0.01).
constexpr double kFiveLog10 = 5.0 / 2.302585;
// Precision of the list pass's positions: 0.1 arcsecond.
constexpr double kListPrecision = angles::RADIANS_PER_ARCSECOND / 10.0;

// Stars nearer than 20 pc always move rigorously, with their parallax.
constexpr int kNearParallax = 50;

// At most this many pieces are listed.
constexpr int kMaxPieces = 32500;

// A magnitude in hundredths kept to its 16-bit field.
int16_t clamp_magnitude(long m) { return static_cast<int16_t>(m < -32768 ? -32768 : m > 32767 ? 32767 : m); }

void write_list_line(ChartInfo* chart, const TychoStar& s, const double pos[2], int magnitude) {
  if (hidden_by_ground(chart, pos)) return;
  std::FILE* out = chart->list_file;
  if (chart->list_pass_count == 0) {
    if (const char* heading = get_text_ptr(TEXT_STAR_LIST_HEADING)) {
      std::fprintf(out, "%s\n", heading);
      count_list_line(chart);
    }
  }
  char ra[40], dec[40];
  format_ra(ra, sizeof ra, pos[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kListPrecision);
  format_angle(dec, sizeof dec, pos[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kListPrecision);
  std::fprintf(out, "%4d %5d ", s.region, s.number);
  std::fprintf(out, "%-14s %-14s %2d.%02d %2s", ra, dec, magnitude / 100, std::abs(magnitude % 100), s.spectral);
  for (uint32_t id : {s.ppm, s.hip, s.hd, s.sao}) {
    if (id) std::fprintf(out, " %6ld", static_cast<long>(id));
    else std::fputs("       ", out);
  }
  std::fputs("\n", out);
  count_list_line(chart);
}

void fill_found_object(ChartInfo* chart, const TychoStar& s, const double pos[2], int magnitude) {
  FoundObject& f = chart->found;
  f.ra = pos[0];
  f.dec = pos[1];
  f.type = FOUND_TYCHO_STAR;
  f.magnitude = magnitude;
  f.ids[0] = static_cast<int32_t>(s.sao);
  f.ids[1] = static_cast<int32_t>(s.ppm);
  f.ids[2] = static_cast<int32_t>(s.hd);
  f.ids[3] = static_cast<int32_t>(s.hip);
  f.number = s.bright_star;
  f.aux[0] = s.region;
  f.aux[1] = s.number;
  f.aux[2] = 0;
  f.aux[3] = 0;
  std::memset(f.text, 0, sizeof f.text);
  static_assert(sizeof f.text >= TYCHO_STAR_BYTES, "the found object holds the whole star");
  write_tycho_star_bytes(s, reinterpret_cast<uint8_t*>(f.text));
  if (std::strncmp(s.name, "NSV", 3) == 0) {
    const int n = std::atoi(s.name + 3);
    // The name holds the catalogue number; the found object the listed one.
    f.aux[2] = -static_cast<int32_t>(nsv_listed_number(n));
  } else if (s.name[0]) {
    int constellation = 0, sequence = 0;
    if (parse_variable_designation(s.name, &constellation, &sequence) == 0) {
      f.aux[2] = constellation + 1;
      f.aux[3] = sequence;
    }
  }
  f.flamsteed = s.flamsteed;
  f.messier = static_cast<int8_t>(s.bayer);
  f.suffix = static_cast<char>(s.superscript);
  std::memset(f.catalogue_code, 0, sizeof f.catalogue_code);
  if (s.constellation >= 1 && s.constellation <= CONSTELLATION_COUNT)
    std::memcpy(f.catalogue_code, CONSTELLATION_ABBREVS + 3 * (s.constellation - 1), 3);
}

// A record name that is a variable-star designation: an NSV number, or
// the letters of the GCVS scheme and a constellation.
bool is_variable_designation(const char* name) {
  char text[TYCHO_NAME_CHARS + 1];
  std::snprintf(text, sizeof text, "%s", name);
  return std::strncmp(text, "NSV", 3) == 0 || parse_variable_designation(text, nullptr, nullptr) == 0;
}

// is_variable_designation of the star's name, asked once when the caller
// keeps the answer in *kept (-1 until asked).
bool name_is_designation(const TychoStar& s, signed char* kept) {
  if (kept && *kept >= 0) return *kept != 0;
  const bool is = is_variable_designation(s.name);
  if (kept) *kept = is ? 1 : 0;
  return is;
}

// The common-name block: a header, the index of the lines by HIP number,
// the filter of their numbers, then the text of the list, NUL-terminated.
// The index holds only the lines a walk from the start of the text can end
// at, those whose number is greater than every number before them, so that
// a binary search over it finds what that walk finds, also in a list out
// of order or with repeats.  Most stars of a chart have no common name: the
// filter has the bit (number mod 2^16) of every indexed line's number set,
// so that a clear bit answers "no name" without the search.
struct CommonNameHeader {
  uint32_t count;      // lines in the index
  uint32_t filter_at;  // bytes from the start of the block to the filter
  uint32_t text_at;    // bytes from the start of the block to the text
};
constexpr uint32_t kNameFilterBits = 1u << 16;
constexpr uint32_t kNameFilterBytes = kNameFilterBits / 8;

uint32_t name_filter_bit(int64_t number) { return uint32_t(uint64_t(number) % kNameFilterBits); }
struct CommonNameLine {
  int32_t number;   // the number of its first 7 characters
  uint32_t at;      // bytes from the start of the text
  uint32_t length;  // without its line end
};

// The number a line starts with: its first 7 characters as a decimal.
int32_t common_name_number(const char* line, size_t length) {
  char field[8] = {};
  std::memcpy(field, line, length < 7 ? length : 7);
  return static_cast<int32_t>(std::strtol(field, nullptr, 10));
}

// The name of a line of the list (after its 7-character number, blanks
// and control characters trimmed) into out, cut to size - 1 characters.
bool copy_common_name(const char* line, size_t length, char* out, size_t size) {
  if (length <= 7) return false;
  size_t from = 7, to = length;
  while (from < to && line[from] == ' ') ++from;
  while (to > from && static_cast<unsigned char>(line[to - 1]) <= ' ') --to;
  const size_t n = to - from < size - 1 ? to - from : size - 1;
  std::memcpy(out, line + from, n);
  out[n] = '\0';
  return n > 0;
}

const CommonNameLine* common_name_lines(const void* block) {
  return reinterpret_cast<const CommonNameLine*>(static_cast<const char*>(block) + sizeof(CommonNameHeader));
}

// The whole of "comm_lab.nam" as a common-name block, or null when it
// cannot be had.
void* load_common_names() {
  std::FILE* file = open_text_file("comm_lab.nam");
  if (!file) return nullptr;
  std::string text;
  const bool read = read_rest_of_file(file, text);
  std::fclose(file);
  if (!read) return nullptr;
  return make_common_name_block(text);
}

}  // namespace

void* make_common_name_block(std::string_view text) {
  // The text ends at its first NUL, as a walk over it would.
  const size_t size = std::min(text.size(), text.find('\0'));
  if (size >= 0x7FFFFFFF) return nullptr;
  std::vector<CommonNameLine> lines;
  bool any = false;
  int32_t highest = 0;
  for (size_t at = 0; at < size;) {
    const size_t end = std::min(size, text.find('\n', at));
    const int32_t number = common_name_number(text.data() + at, end - at);
    if (!any || number > highest) {
      lines.push_back({number, static_cast<uint32_t>(at), static_cast<uint32_t>(end - at)});
      highest = number;
      any = true;
    }
    at = end + 1;
  }
  const uint64_t filter_at = sizeof(CommonNameHeader) + sizeof(CommonNameLine) * uint64_t(lines.size());
  const uint64_t text_at = filter_at + kNameFilterBytes;
  if (text_at + size + 1 >= 0x7FFFFFFF) return nullptr;
  // The block comes cleared: the filter starts with no bit set.
  char* block = static_cast<char*>(MUST_FMALLOC(uint32_t(text_at + size + 1)));
  if (!block) return nullptr;
  const CommonNameHeader header{static_cast<uint32_t>(lines.size()), static_cast<uint32_t>(filter_at),
                                static_cast<uint32_t>(text_at)};
  std::memcpy(block, &header, sizeof header);
  if (!lines.empty()) std::memcpy(block + sizeof header, lines.data(), sizeof(CommonNameLine) * lines.size());
  auto* filter = reinterpret_cast<uint8_t*>(block + filter_at);
  for (const CommonNameLine& line : lines) {
    const uint32_t bit = name_filter_bit(line.number);
    filter[bit / 8] = uint8_t(filter[bit / 8] | (1u << (bit % 8)));
  }
  std::memcpy(block + text_at, text.data(), size);
  block[text_at + size] = '\0';
  return block;
}

bool find_common_name(const void* block, uint32_t hip, char* out, size_t size) {
  if (!block || size == 0) return false;
  CommonNameHeader header;
  std::memcpy(&header, block, sizeof header);
  const uint32_t bit = name_filter_bit(hip);
  const auto* filter = static_cast<const uint8_t*>(block) + header.filter_at;
  if (!(filter[bit / 8] & (1u << (bit % 8)))) return false;
  const CommonNameLine* lines = common_name_lines(block);
  const CommonNameLine* line =
      std::lower_bound(lines, lines + header.count, static_cast<int64_t>(hip),
                       [](const CommonNameLine& l, int64_t number) { return l.number < number; });
  if (line == lines + header.count || line->number != static_cast<int64_t>(hip)) return false;
  const char* text = static_cast<const char*>(block) + header.text_at;
  return copy_common_name(text + line->at, line->length, out, size);
}

bool tycho_star_label(const ChartInfo* chart, const TychoStar& s, int magnitude, char* text, size_t size, int* cls,
                      bool* greek, signed char* designation) {
  const uint32_t flags = chart->active_label_flags;
  *greek = false;
  text[0] = '\0';
  long number = 0;
  if ((flags & LABEL_BAYER) && s.bayer) {
    // Codes 1..24 become the chart fonts' Greek letters 0xE0..0xF7, a
    // superscript digit d the superscript character 214 + d.
    size_t n = 0;
    text[n++] = static_cast<char>(s.bayer - 33);
    if (s.superscript >= 1 && s.superscript <= 9) text[n++] = static_cast<char>('0' + s.superscript - 90);
    text[n] = '\0';
    *greek = true;
    *cls = ELEMENT_STAR_NAME;
  } else if ((flags & LABEL_FLAMSTEED) && s.flamsteed) {
    std::snprintf(text, size, "%ld", static_cast<long>(s.flamsteed));
    *cls = ELEMENT_FLAMSTEED;
  } else if (((flags & LABEL_BRIGHT_STAR) && (number = s.bright_star)) || ((flags & LABEL_HIP) && (number = s.hip)) ||
             ((flags & LABEL_SAO) && (number = s.sao)) || ((flags & LABEL_HD) && (number = s.hd)) ||
             ((flags & LABEL_PPM) && (number = s.ppm)) || ((flags & LABEL_STAR_NUMBER) && (number = s.number))) {
    std::snprintf(text, size, "%ld", number);
    *cls = ELEMENT_STAR_NUMBER;
  } else if (chart->mag_text != 0 && magnitude / 10 < chart->mag_text && magnitude / 10 > upper_mag_text_limit(chart)) {
    std::snprintf(text, size, "%ld", static_cast<long>(magnitude));
    *cls = ELEMENT_STAR_NUMBER;
  }

  if ((flags & LABEL_COMMON_NAME) && s.ident[0] < 50) {
    char name[64];
    bool named = s.hip && chart->tycho_block && find_common_name(chart->tycho_block, s.hip, name, sizeof name);
    // A star the list does not name shows the proper name its record
    // carries, where it has one (the stars of data without HIP numbers
    // carry their names there).  A variable-star designation in that field
    // ("R Lyr", "NSV 1234") is no name to label the star with.
    if (!named && s.name[0] && !name_is_designation(s, designation)) {
      std::snprintf(name, sizeof name, "%.*s", int(sizeof s.name), s.name);
      named = true;
    }
    if (named) {
      std::snprintf(text, size, "%s", name);
      *greek = false;
      *cls = ELEMENT_STAR_NAME;
    }
  }
  return text[0] != '\0';
}

namespace {

// The short line from the star's disc in the direction of its motion, as
// long as the motion over the chart's years of motion lines.
void draw_motion_line(ChartInfo* chart, const TychoStar& s, const double pos[2], int radius) {
  OutputDevice* dev = chart->device;
  const double f = chart->outline_value_5 * kMotionPerYear;
  const double moved[2] = {pos[0] - s.pm_ra * f / std::cos(pos[1]), pos[1] + s.pm_dec * f};
  double a[2], b[2];
  project_point(&chart->projection, a, pos);
  project_point(&chart->projection, b, moved);
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double d2 = dx * dx + dy * dy;
  if (!(d2 > 1.0)) return;
  const double k = (radius + 2) / std::sqrt(d2);
  draw_line(dev, 15, int(a[0] + k * dx), int(dev->height - (a[1] + k * dy)), int(b[0] + k * dx),
            int(dev->height - (b[1] + k * dy)));
}

}  // namespace

int compute_parallax_vector(ChartInfo* chart) {
  double p[3] = {0.0, 0.0, 0.0};
  MOVING_BODIES.get_observer_loc(chart, chart->jd, p);
  if (body_table && chart->home_body >= 0 && chart->home_body < BODY_COUNT) {
    const BodyRecord& home = body_table[chart->home_body];
    for (int i = 0; i < 3; ++i) p[i] += home.position[i];
  }
  if (chart->view_time_origin > 1.0) {
    const double k = chart->view_time_origin - 1.0;
    for (int i = 0; i < 3; ++i) p[i] += k * (p[i] - chart->view_offset[i]);
  }
  for (int i = 0; i < 3; ++i) TYCHO_PARALLAX_VECTOR[i] = p[i] * TYCHO_MAS;
  return 0;
}

void tycho_motion_offsets(double factor, const TychoStar& s, double out[2]) {
  out[0] = -s.pm_ra * factor;
  out[1] = s.pm_dec * factor;
  if (data_edition == 8 && s.ra_epoch == 0 && s.dec_epoch == 0) {
    // An edition-8 star whose codes say it still holds its J1991.25 place.
    out[0] -= s.pm_ra * kOldEpochShift;
    out[1] += s.pm_dec * kOldEpochShift;
  }
}

int tycho_star_position(const ChartInfo* chart, const TychoStar& s, double out[2]) {
  double ra = -static_cast<double>(s.ra) * kPositionUnit;
  double dec = static_cast<double>(s.dec) * kPositionUnit - angles::HALF_PI;
  double shift[2];
  tycho_motion_offsets(chart->tycho_motion_factor, s, shift);
  long magnitude = s.magnitude;
  const double cos_dec = std::cos(dec);
  if (std::fabs(shift[0]) < angles::RADIANS_PER_ARCMINUTE && std::fabs(shift[1]) < angles::RADIANS_PER_ARCMINUTE &&
      s.parallax <= kNearParallax && cos_dec > 1e-9) {
    ra += shift[0] / cos_dec;
    dec += shift[1];
  } else {
    // Straight-line space motion across the sky, then the parallax seen
    // from the observer; y is mirrored with the chart's reversed RA.
    const double sa = std::sin(ra), ca = std::cos(ra), sd = std::sin(dec);
    double x = ca * cos_dec - sa * shift[0] - ca * sd * shift[1];
    double y = sa * cos_dec + ca * shift[0] - sa * sd * shift[1];
    double z = sd + cos_dec * shift[1];
    if (s.parallax > kNearParallax) {
      x -= TYCHO_PARALLAX_VECTOR[0] * s.parallax;
      y += TYCHO_PARALLAX_VECTOR[1] * s.parallax;
      z -= TYCHO_PARALLAX_VECTOR[2] * s.parallax;
    }
    ra = std::atan2(y, x);
    const double r = std::sqrt(x * x + y * y + z * z);
    dec = ephix::arc_sine(z / r);
    if (r > 1.01 || r < 0.99) magnitude += static_cast<long>(std::log(r) * kFiveLog10 * 100.0);
  }
  out[0] = angles::wrap_two_pi(ra);
  out[1] = dec;
  return clamp_magnitude(magnitude);
}

namespace {

// A star's label waiting for the end of its level: the labels of a level
// are offered brightest first, so that where two labels would overlap the
// brighter star keeps its name (Capella before its fainter neighbours),
// whatever order the tiles of the sky come in.
struct PendingStarLabel {
  int magnitude;  // tenths
  int x, y, colour, radius;
  bool greek;
  char text[64];
};
std::vector<PendingStarLabel>* pending_star_labels = nullptr;

void offer_star_label(OutputDevice* dev, const PendingStarLabel& label) {
  if (label.greek) dev->symbol_glyphs = 0;
  dev->text_align = 0x20;
  place_object_label(dev, label.text, label.x, label.y, label.colour, label.radius, 0);
  dev->text_align = 0;
  dev->symbol_glyphs = 1;
}

}  // namespace

namespace {

// What is worked out for a decoded star once and kept with it: its place
// and magnitude of the moment with the cosine and sine of its declination
// (which every projection of it takes), and whether its record's name is a
// variable-star designation (-1 until asked).
struct StarPlace {
  bool known = false;
  int magnitude = 0;
  double pos[2] = {0.0, 0.0};
  double cos_dec = 1.0, sin_dec = 0.0;
  signed char designation = -1;
};

// Draws, lists or identifies one decoded star; its place is taken from
// `place` when that holds one, and kept there when it is worked out.
void draw_decoded_tycho_star(ChartInfo* chart, const TychoStar& s, StarPlace* place) {
  if (s.magnitude == 0) return;
  const bool listing = chart->list_file != nullptr;
  if (s.magnitude > 10 * chart->star_mag_limit || (listing && s.magnitude > 10 * chart->list_mag_limit)) return;

  StarPlace worked;
  StarPlace& at = place ? *place : worked;
  if (!at.known) {
    at.magnitude = tycho_star_position(chart, s, at.pos);
    at.cos_dec = std::cos(at.pos[1]);
    at.sin_dec = std::sin(at.pos[1]);
    at.known = true;
  }
  const double* pos = at.pos;
  const int magnitude = at.magnitude;
  int x = 0, y = 0;
  if (project_to_pixel_with_dec_terms(chart, pos, at.cos_dec, at.sin_dec, &x, &y) != 0 || x < 0 || x > chart->width ||
      y < 0 || y > chart->height)
    return;

  if (listing && chart->list_mag_limit > 0) {
    write_list_line(chart, s, pos, magnitude);
    return;
  }
  if (chart->identify_pass) {
    if (hit_test_point(chart, x, y)) fill_found_object(chart, s, pos, magnitude);
    return;
  }

  OutputDevice* dev = chart->device;
  if (!dev) return;
  const int colour = dev->spectral_colours ? tycho_colour_code(s) : STAR_WHITE;
  const int radius = draw_star(dev, x, y, chart->star_mag_limit - (magnitude + 5) / 10, colour);

  PendingStarLabel label{};
  int cls = ELEMENT_STAR_NUMBER;
  if (tycho_star_label(chart, s, magnitude, label.text, sizeof label.text, &cls, &label.greek, &at.designation)) {
    label.magnitude = magnitude;
    label.x = x, label.y = y, label.radius = radius;
    label.colour = chart->element_colours[cls];
    if (pending_star_labels) pending_star_labels->push_back(label);
    else offer_star_label(dev, label);
  }
  if (chart->outline_value_5 != 0) draw_motion_line(chart, s, pos, radius);
}

// The stars of a piece as last decoded, with the places worked out for
// them.  A redraw of the same field at the same moment reads the same
// pieces again: an entry serves while the piece's bytes, the data
// edition, the motion factor and the parallax vector are those it was made
// from (the bytes are compared whole, so a piece read anew from a changed
// file is decoded anew).
struct DecodedPiece {
  std::vector<uint8_t> bytes;
  int edition = 0;
  double motion_factor = 0.0;
  double parallax[3] = {0.0, 0.0, 0.0};
  struct Star {
    TychoStar star;
    uint32_t at;  // its first byte in the piece
    StarPlace place;
  };
  std::vector<Star> stars;
  bool damaged = false;  // a record that does not decode ends the stars
  uint32_t damaged_at = 0;
};

// The decoded pieces by level and number, and how many stars they hold; a
// bound on what is kept (some 8 MB): the pieces of a few fields.
constexpr size_t kKeptDecodedStars = 60000;
std::map<std::pair<int, int>, DecodedPiece> decoded_pieces;
size_t decoded_stars_kept = 0;

// The entry of the piece, made anew unless it was made from the same bytes
// at the same moment.
DecodedPiece& decoded_piece(const ChartInfo* chart, int level, int number, const uint8_t* piece, uint32_t bytes) {
  const auto key = std::make_pair(level, number);
  const auto found = decoded_pieces.find(key);
  if (found != decoded_pieces.end()) {
    const DecodedPiece& d = found->second;
    if (d.bytes.size() == bytes && std::equal(d.bytes.begin(), d.bytes.end(), piece) && d.edition == data_edition &&
        d.motion_factor == chart->tycho_motion_factor &&
        std::equal(d.parallax, d.parallax + 3, TYCHO_PARALLAX_VECTOR))
      return found->second;
    decoded_stars_kept -= d.stars.size();
    decoded_pieces.erase(found);
  }
  DecodedPiece made;
  made.bytes.assign(piece, piece + bytes);
  made.edition = data_edition;
  made.motion_factor = chart->tycho_motion_factor;
  std::copy(TYCHO_PARALLAX_VECTOR, TYCHO_PARALLAX_VECTOR + 3, made.parallax);
  for (uint32_t at = 0; at < bytes;) {
    DecodedPiece::Star star{};
    const int length = decode_tycho_record_within(piece + at, bytes - at, &star.star, data_edition);
    if (length == 0) {
      made.damaged = true;
      made.damaged_at = at;
      break;
    }
    star.at = at;
    made.stars.push_back(star);
    at += uint32_t(length);
  }
  if (decoded_stars_kept + made.stars.size() > kKeptDecodedStars) {
    decoded_pieces.clear();
    decoded_stars_kept = 0;
  }
  decoded_stars_kept += made.stars.size();
  return decoded_pieces.emplace(key, std::move(made)).first->second;
}

}  // namespace

int draw_tycho_star(ChartInfo* chart, const uint8_t* p, size_t size) {
  TychoStar s;
  const int length = decode_tycho_record_within(p, size, &s, data_edition);
  if (length == 0) return 0;
  draw_decoded_tycho_star(chart, s, nullptr);
  return length;
}

int tile_on_chart(const int32_t rect[4], const ProjectionInfo* projection) {
  const int32_t ra_low = rect[0], ra_high = rect[1], dec_low = rect[2], dec_high = rect[3];
  const int32_t step_ra = (ra_high - ra_low) >> 2;
  const int32_t step_dec = (dec_high - dec_low) >> 2;
  unsigned marks = 0;
  for (int i = 0; i < 16 && marks != 15; ++i) {
    const int32_t q = i / 4;
    PackedRaDec point;
    switch (i % 4) {
      case 0: point = {ra_low + q * step_ra, dec_low}; break;
      case 1: point = {ra_high - q * step_ra, dec_high}; break;
      case 2: point = {ra_low, dec_high - q * step_dec}; break;
      default: point = {ra_high, dec_low + q * step_dec}; break;
    }
    double radec[2], xy[2];
    unpack_ra_dec(radec, &point);
    project_point(projection, xy, radec);
    if (xy[0] > projection->left) marks |= 1;
    if (xy[1] > projection->bottom) marks |= 2;
    if (xy[0] < projection->right) marks |= 4;
    if (xy[1] < projection->top) marks |= 8;
  }
  return marks == 15 ? 1 : 0;
}

int draw_tycho_level(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int level) {
  if (level < 0 || level > 4) return -1;
  // The pieces as {number, RA low, RA high, Dec low, Dec high}.
  int count = 0;
  int32_t* pieces = nullptr;
  if (level <= 2) {
    const int mode = level == 0 ? GSC_LIST_SMALL : GSC_LIST_LARGE;
    const int n = list_gsc_regions(lo, hi, nullptr, kMaxPieces, mode);
    auto* regions = static_cast<int16_t*>(MUST_FMALLOC(uint32_t(2 * (n > 0 ? n : 1))));
    pieces = static_cast<int32_t*>(MUST_FMALLOC(uint32_t(20 * (n > 0 ? n : 1))));
    if (!regions || !pieces) {
      if (regions) MEM_FREE(regions);
      if (pieces) MEM_FREE(pieces);
      return -1;
    }
    const int listed = list_gsc_regions(lo, hi, regions, n, mode);
    for (int i = 0; i < listed; ++i) {
      int32_t box[4];  // RA low, Dec low, RA high, Dec high
      if (gsc_region_bounds(box, regions[i]) < 0) continue;
      int32_t* piece = pieces + 5 * count++;
      piece[0] = std::abs(regions[i]);
      piece[1] = box[0], piece[2] = box[2], piece[3] = box[1], piece[4] = box[3];
    }
    MEM_FREE(regions);
  } else {
    const int bands = level == 3 ? 6 : 4;
    const int n = list_sky_tiles(lo, hi, bands, nullptr, nullptr);
    auto* tiles = static_cast<SkyTileRect*>(MUST_FMALLOC(uint32_t(sizeof(SkyTileRect) * (n > 0 ? n : 1))));
    pieces = static_cast<int32_t*>(MUST_FMALLOC(uint32_t(20 * (n > 0 ? n : 1))));
    if (!tiles || !pieces) {
      if (tiles) MEM_FREE(tiles);
      if (pieces) MEM_FREE(pieces);
      return -1;
    }
    count = list_sky_tiles(lo, hi, bands, nullptr, tiles);
    for (int i = 0; i < count; ++i) {
      int32_t* piece = pieces + 5 * i;
      piece[0] = tiles[i].number_plus_one;
      piece[1] = tiles[i].ra_low, piece[2] = tiles[i].ra_high, piece[3] = tiles[i].dec_low,
      piece[4] = tiles[i].dec_high;
    }
    MEM_FREE(tiles);
  }

  const TychoFilePass tycho_pass;
  std::vector<PendingStarLabel> labels;
  pending_star_labels = chart->device ? &labels : nullptr;
  int result = 0;
  for (int i = 0; i < count && result == 0; ++i) {
    if (poll_abort(chart)) break;
    const int32_t* piece = pieces + 5 * i;
    if (tile_on_chart(piece + 1, &chart->projection)) result = draw_tycho_tile(chart, level, piece[0], nullptr);
  }
  pending_star_labels = nullptr;
  MEM_FREE(pieces);
  std::stable_sort(labels.begin(), labels.end(),
                   [](const PendingStarLabel& a, const PendingStarLabel& b) { return a.magnitude < b.magnitude; });
  for (const PendingStarLabel& label : labels) offer_star_label(chart->device, label);
  return result;
}

int draw_tycho_tile(ChartInfo* chart, int level, int number, uint8_t* mask) {
  const double epoch = data_edition < 8 ? TYCHO_OLD_EPOCH_JD : TYCHO_J2000_JD;
  if (!chart->tycho_block && (chart->active_label_flags & LABEL_COMMON_NAME)) chart->tycho_block = load_common_names();

  uint32_t bytes = 0;
  const uint8_t* piece = load_tycho_region(level, number, &bytes);
  if (!piece) return -1;
  chart->tycho_motion_factor = (chart->jd - epoch) * TYCHO_MOTION_PER_DAY;

  // The piece lives in slot 0 of the region cache: nothing allocated while
  // its stars are drawn (labels) may drop it.
  const int floor = region_cache_release_floor;
  if (region_cache_release_floor < 1) region_cache_release_floor = 1;
  DecodedPiece& decoded = decoded_piece(chart, level, number, piece, bytes);
  for (DecodedPiece::Star& star : decoded.stars) {
    if (mask && bytes - star.at >= 4) {
      const int n = get_i16le(piece + star.at + 2);
      if (n >= 0 && n < 8 * GSC_MASK_BYTES) mask[n / 8] |= uint8_t(1u << (n % 8));
    }
    draw_decoded_tycho_star(chart, star.star, &star.place);
  }
  if (decoded.damaged) {
    // The record that does not decode still marks its star, as the stars
    // before it did.
    if (mask && bytes - decoded.damaged_at >= 4) {
      const int n = get_i16le(piece + decoded.damaged_at + 2);
      if (n >= 0 && n < 8 * GSC_MASK_BYTES) mask[n / 8] |= uint8_t(1u << (n % 8));
    }
    debug_log("Tycho piece %d of level %d: damaged record at byte %u\n", number, level, decoded.damaged_at);
  }
  region_cache_release_floor = floor;
  return 0;
}

int find_tycho_star(int region, int number, int component, TychoStar* out) {
  uint32_t bytes = 0;
  const uint8_t* piece = load_tycho_region(0, region, &bytes);
  if (!piece) return -2;
  for (uint32_t at = 0; at < bytes;) {
    const int length = decode_tycho_record_within(piece + at, bytes - at, out, data_edition);
    if (length == 0) break;
    if (out->number == number && (component == 0 || out->ident[2] - '0' == component)) return 0;
    at += uint32_t(length);
  }
  std::memset(out, 0, sizeof *out);
  return -1;
}
