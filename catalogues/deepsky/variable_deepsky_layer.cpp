/*
 * Draws, lists or identifies the variable stars, galaxies and other deep-sky objects held in sky
 * tiles. draw_lmp_objects picks the tiles that cover a field, loads them one at a time, cuts them
 * into their three parts and passes each record to the drawing function for its part. These
 * functions decode the name, ask ClassRule whether the chart's settings show the object, let
 * LmpProjector find its pixel, and then write a list line, test for a hit or draw. The decoders,
 * the variable type table and the symbol drawing are shared helpers, some with state kept between
 * calls.
 */
#include "catalogues/deepsky/variable_deepsky_layer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "catalogues/sky/region_loaders.h"
#include "catalogues/sky/sky_tiles.h"
#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/sky_background.h"
#include "engine/drawing/packed_positions.h"
#include "engine/drawing/star_discs.h"
#include "engine/drawing/symbols.h"
#include "engine/files/data_files.h"
#include "engine/text/name_lists.h"
#include "engine/files/settings.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/chart_record.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/bytes.h"

// The published Messier-NGC cross-reference; M25 is IC 4725, M40 and M45
// have no NGC number.
const int16_t MESSIER_NGC[110] = {
    1952, 7089, 5272, 6121, 5904, 6405, 6475, 6523, 6333, 6254, 6705, 6218, 6205, 6402, 7078, 6611, 6618, 6613, 6273,
    6514, 6531, 6656, 6494, 6603, 0,    6694, 6853, 6626, 6913, 7099, 224,  221,  598,  1039, 2168, 1960, 2099, 1912,
    7092, 0,    2287, 1976, 1982, 2632, 0,    2437, 2422, 2548, 4472, 2323, 5194, 7654, 5024, 6715, 6809, 6779, 6720,
    4579, 4621, 4649, 4303, 6266, 5055, 4826, 3623, 3627, 2682, 4590, 6637, 6681, 6838, 6981, 6994, 628,  6864, 650,
    1068, 2068, 1904, 6093, 3031, 3034, 5236, 4374, 4382, 4406, 4486, 4501, 4552, 4569, 4548, 6341, 2447, 4736, 3351,
    3368, 3587, 4192, 4254, 4321, 5457, 5866, 581,  4594, 3379, 4258, 6171, 3556, 3992, 205,
};

namespace {

// 2 pi / 2^24: the unit of the 24-bit angles.
constexpr double kAngle24Unit = 3.7450702829239286e-07;
// 0.6 arcsecond (a hundredth of an arcminute) in radians.
constexpr double kHundredthArcminute = 2.9088820866572157e-06;

// Class numbers of ClassDisplay used by this layer.
constexpr int kClassGalaxies = 2;
constexpr int kClassGcvs = 5;
constexpr int kClassNsv = 6;

// Variable type entry: the drawn magnitude of q = 10 (never drawn).
constexpr int kNeverDrawn = 10000;
// The object codes of the revised NGC/IC list.
constexpr int kFirstRevisedCode = 31;
// The range 31..118 holds 88 codes, 11 types for each of the 8 suffixes in kRevisedSuffixes.
// Changing either table means changing this range too, since the code is split by division and
// remainder with 11.
constexpr int kLastRevisedCode = 118;
// Entries between abort polls.
constexpr int kAbortEvery = 50;
// Galaxies above this PGC number are named from the LEDA list.
constexpr long kLastPgc = 73197;
// The found object keeps a deep-sky label of at most this many characters.
constexpr size_t kFoundTextChars = 29;
// Precision of the list pass's positions: 1 arcsecond.
constexpr double kListPrecision = angles::RADIANS_PER_ARCSECOND;

// Catalogue names of object code 245, by bits 4-7 of the magnitude byte.
constexpr const char* kNebulaCatalogues[] = {"NGC", "IC",   "vdB", "S",   "LBN", "LDN",  "DG", "Ced",
                                             "GN",  "BBWo", "HH",  "PGC", "RCW", "MESS", "PK"};
constexpr int kNebulaCatalogueCount = int(sizeof kNebulaCatalogues / sizeof kNebulaCatalogues[0]);

// Types of the codes 10..15 (and 31..118 by (code - 31) mod 11).
constexpr int kCodeTypes10[6] = {DEEPSKY_GALAXY,         DEEPSKY_OPEN_CLUSTER,     DEEPSKY_GLOBULAR_CLUSTER,
                                 DEEPSKY_DIFFUSE_NEBULA, DEEPSKY_PLANETARY_NEBULA, DEEPSKY_CLUSTER_WITH_NEBULA};
// Indexed by the remainder of (code - 31) divided by 11. A 0 marks a slot with no type, and
// lmp_object_name gives such an entry neither number nor suffix.
constexpr int kRevisedTypes[11] = {0,
                                   DEEPSKY_GALAXY,
                                   DEEPSKY_DIFFUSE_NEBULA,
                                   DEEPSKY_PLANETARY_NEBULA,
                                   DEEPSKY_OPEN_CLUSTER,
                                   DEEPSKY_GLOBULAR_CLUSTER,
                                   DEEPSKY_DIFFUSE_NEBULA,
                                   0,
                                   0,
                                   0,
                                   0};
// Indexed by the quotient (code - 31) / 11, which runs from 0 to 7. The blank in front stands for
// no suffix and is turned into 0 by lmp_object_name.
constexpr char kRevisedSuffixes[] = " ABCDEFS";

// Ties an object type to the display class that decides visibility and colour, the bit reported
// for the legend, the setting with the user's symbol text, and the PostScript procedure that draws
// it. Setting and ps_name may be null.
struct SymbolKind {
  int type;
  int cls;
  int legend_bit;
  const char* setting;
  const char* ps_name;
};

// The order of the rows is also the index into SymbolTexts. Several types may share a class, as
// both cluster kinds do with 7, but the legend bits of the drawable types are separate powers of
// two because callers OR them into drawn_overlay_bits.
constexpr SymbolKind kSymbolKinds[] = {
    {DEEPSKY_OPEN_CLUSTER, 7, 1, "OPEN_CLUS_SYM", "openclus"},
    {DEEPSKY_CLUSTER_WITH_NEBULA, 7, 32, "OPEN_CLUS_NEB_SYM", "openclusneb"},
    {DEEPSKY_GLOBULAR_CLUSTER, 11, 2, "GLOB_CLUS_SYM", "globclus"},
    {DEEPSKY_DIFFUSE_NEBULA, 3, 4, "DIFF_NEB_SYM", "diffneb"},
    {DEEPSKY_DARK_NEBULA, 13, 128, "DARK_NEB_SYM", "darkneb"},
    {DEEPSKY_PLANETARY_NEBULA, 12, 8, "PLANET_NEB_SYM", "planneb"},
    {DEEPSKY_GALAXY, 2, 16, "GALAXY_SYM", "galaxysym"},
    {DEEPSKY_GALAXY_CLUSTER, 9, 64, "GALAXY_CLUS_SYM", "galclus"},
    {DEEPSKY_UNKNOWN, 2, 0, nullptr, nullptr},
};

// Returns a pointer into the table itself and not a copy; look_up_symbol depends on this to
// recover the row index. A type without a row gives nullptr.
const SymbolKind* symbol_kind(int type) {
  for (const SymbolKind& k : kSymbolKinds)
    if (k.type == type) return &k;
  return nullptr;
}

constexpr int kSymbolKindCount = int(sizeof kSymbolKinds / sizeof kSymbolKinds[0]);

// The symbol texts of the settings, looked up once for a whole layer call
// rather than once for each object.
struct SymbolTexts {
  // While this is false the arrays are ignored and look_up_symbol reads the settings directly, so
  // draw_deepsky_symbol also works when called outside a layer.
  bool active = false;
  SymbolString text[kSymbolKindCount] = {};
  // True when the setting itself is non-empty, as opposed to a text that get_symbol_text returned
  // without one. draw_deepsky_symbol gives such a text priority over its built-in shapes.
  bool own[kSymbolKindCount] = {};
};
SymbolTexts symbol_texts;

// The row index comes from pointer subtraction, so kind must be an element of kSymbolKinds, and
// its setting must not be null.
void look_up_symbol(const SymbolKind& kind, SymbolString* text, bool* own) {
  const int i = int(&kind - kSymbolKinds);
  if (symbol_texts.active) {
    *text = symbol_texts.text[i];
    *own = symbol_texts.own[i];
    return;
  }
  *text = get_symbol_text(kind.setting);
  *own = *text && get_setting(kind.setting)[0] != '\0';
}

// Fills the shared symbol texts for its lifetime. It has to outlive the loop that draws the
// symbols, and a changed setting is not seen until the scope has ended. Copying is disabled
// because the destructor of a copy would switch the cache off too early.
class SymbolTextScope {
 public:
  SymbolTextScope() {
    for (int i = 0; i < kSymbolKindCount; ++i) {
      if (!kSymbolKinds[i].setting) continue;
      symbol_texts.text[i] = get_symbol_text(kSymbolKinds[i].setting);
      symbol_texts.own[i] = symbol_texts.text[i] && get_setting(kSymbolKinds[i].setting)[0] != '\0';
    }
    // Set last, after the arrays are complete, because look_up_symbol trusts them as soon as this
    // is true.
    symbol_texts.active = true;
  }
  ~SymbolTextScope() { symbol_texts.active = false; }
  SymbolTextScope(const SymbolTextScope&) = delete;
  SymbolTextScope& operator=(const SymbolTextScope&) = delete;
};

// Messier numbers by NGC number, made on first use.
const int8_t* messier_by_ngc() {
  // One slot for every NGC number from 0 to 7840; messier_number checks that range before it
  // indexes. The value 0 means no Messier number, which is why the zeros in MESSIER_NGC are
  // skipped. The largest value, 110, fits an int8_t.
  static int8_t table[7841] = {};
  static bool made = false;
  if (!made) {
    for (int m = 1; m <= 110; ++m)
      if (MESSIER_NGC[m - 1] > 0) table[MESSIER_NGC[m - 1]] = int8_t(m);
    made = true;
  }
  return table;
}

// Whether a class shows an object of magnitude m, and whether it labels it.
struct ClassRule {
  // Both flags accumulate: each call of add can switch them on but not off. An object that belongs
  // to several classes, such as a galaxy that is also an NGC and a Messier object, is therefore
  // shown if one of them shows it, and labelled if one that shows it also labels.
  bool shown = false;
  bool labelled = false;
  void add(const ChartInfo* chart, int cls, int m) {
    if (cls < 0 || cls >= CLASS_COUNT) return;
    // Mode bits: 1 or 2 makes the class visible, 2 also applies its magnitude limit, 4 asks for
    // labels. With mode 6 and limit 120, an object of 119 is shown and labelled while one of 120
    // is left out.
    const int mode = chart->class_display.mode_words[cls];
    if ((mode & 3) == 0) return;
    if ((mode & 2) && m >= chart->class_display.mag_limits[cls]) return;
    if (sky_hides_faint(chart, m)) return;
    shown = true;
    if (mode & 4) labelled = true;
  }
};

// The pixel of an entry's position, rows from the top, and its chart
// position; false when it is off the chart.
struct EntryPlace {
  int x = 0, y = 0;
  double radec[2] = {0.0, 0.0};
};

// Turns the six position bytes of a record into a pixel. Data editions below 7 store three 16-bit
// direction cosines, later ones two 24-bit angles. For the cosines the chart-wide values are
// worked out once in the constructor, so that most of the work per object is one integer rotation
// and two divisions. The chart must outlive the projector and keep its projection and size
// meanwhile.
class LmpProjector {
 public:
  explicit LmpProjector(const ChartInfo* chart) : chart_(chart), cosines_(data_edition < 7) {
    const double scale = chart->projection.scale;
    k_ = long(std::lround(std::fabs(scale)));
    const double s = scale != 0.0 ? std::fabs(scale) : 1.0;
    // Largest rotated component that can still fall on the chart, with 16384 as unit length. For
    // width 800 and scale 1000 this is 6553.6, and 6553.6 * 1000 / 16384 is 400 pixels, just half
    // the width. The stereographic divisor is at most about 16384, so that law only moves points
    // further out and the early test loses none that belong on the chart.
    x_limit_ = std::fabs(chart->width * 8192.0 / s);
    y_limit_ = std::fabs(chart->height * 8192.0 / s);
    orthographic_ = chart->projection.type == PROJECTION_ORTHOGRAPHIC;
    // The direction cosines are placed by the stereographic or the
    // orthographic law; the other projections place their positions.
    const int32_t type = chart->projection.type;
    // For these three projections the cosines are converted back to RA and Dec and go through
    // project_to_pixel, because the integer formula in place does not follow their law.
    own_law_ = type == PROJECTION_PLATE_CARREE || type == PROJECTION_GNOMONIC || type == PROJECTION_AZIMUTHAL_EQUIDISTANT;
  }
  bool cosines() const { return cosines_; }

  // Position bytes at p (6 bytes).
  bool place(const uint8_t* p, EntryPlace* out) const {
    if (!cosines_) {
      unpack_angles24(&out->radec[0], &out->radec[1], p);
      if (project_to_pixel(chart_, out->radec, &out->x, &out->y) != 0) return false;
      return out->x >= 0 && out->x <= chart_->width && out->y >= 0 && out->y <= chart_->height;
    }
    const int16_t v[3] = {get_i16le(p), get_i16le(p + 2), get_i16le(p + 4)};
    if (own_law_) {
      packed_vector_to_radec(&out->radec[0], &out->radec[1], v);
      if (project_to_pixel(chart_, out->radec, &out->x, &out->y) != 0) return false;
      return out->x >= 0 && out->x <= chart_->width && out->y >= 0 && out->y <= chart_->height;
    }
    int16_t r[3];
    // The rotated vector has the line of sight first, then the component to the right and the one
    // upwards, as the uses below show.
    rotate_fixed_vector(chart_->orientation_vectors.data(), r, v);
    const long z = r[0], x = r[1], y = r[2];
    // Dropping z <= 0 removes the half of the sky behind the viewer and keeps the divisor below
    // positive. The two limits also hold x * k_ to about width * 8192, so the product stays small
    // even at a very large scale.
    if (z <= 0 || std::fabs(double(x)) > x_limit_ || std::fabs(double(y)) > y_limit_) return false;
    // The stereographic divisor is half of (unit + z). At the chart's centre z is 16384 and both
    // laws divide by 16384; at z = 8192 the stereographic one divides by 12288, which pushes the
    // point outwards.
    const long d = orthographic_ ? 16384 : 8192 + z / 2;
    out->x = int(chart_->width / 2 + x * k_ / d);
    out->y = int(chart_->height / 2 - y * k_ / d);
    if (out->x < 0 || out->x > chart_->width || out->y < 0 || out->y > chart_->height) return false;
    // The position itself only for what is identified or listed.
    if (chart_->identify_pass || chart_->list_file) packed_vector_to_radec(&out->radec[0], &out->radec[1], v);
    return true;
  }

  // RA 0 and Dec 0 (the position of an entry without one).
  bool empty_position(const uint8_t* p) const {
    // RA 0, Dec 0 lies on the first axis, so the second and third components are both zero there.
    if (cosines_) return get_i16le(p + 2) == 0 && get_i16le(p + 4) == 0;
    // Declination is stored with pi added, which makes Dec 0 the middle value 2^23 and not 0.
    return get_u24le(p) == 0 && get_u24le(p + 3) == (1u << 23);
  }

 private:
  const ChartInfo* chart_;
  bool cosines_;
  bool orthographic_ = false;
  bool own_law_ = false;
  long k_ = 0;
  double x_limit_ = 0.0, y_limit_ = 0.0;
};

// Writes one line to chart->list_file, which must be open, and counts it. Objects hidden by the
// ground are neither written nor counted. The magnitude is in tenths, so 57 is printed as 5.7.
void write_list_line(ChartInfo* chart, const char* name, const double radec[2], int magnitude) {
  if (hidden_by_ground(chart, radec)) return;
  std::FILE* out = chart->list_file;
  char ra[40], dec[40], text[40];
  if (chart->list_mag_limit == -2) {
    // The picker of the objects on the chart shows the name from column 23
    // and recentres on the two positions in degrees at its start.
    copy_list_text(text, sizeof text, name);
    std::fprintf(out, "%11.6lf %10.6lf %s\n", radec[0] * angles::DEGREES_PER_RADIAN, radec[1] * angles::DEGREES_PER_RADIAN,
                 text);
    count_list_line(chart);
    return;
  }
  format_ra(ra, sizeof ra, radec[0] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kListPrecision);
  format_angle(dec, sizeof dec, radec[1] * angles::DEGREES_PER_RADIAN, chart->format_flags_1, kListPrecision);
  copy_list_text(text, sizeof text, name);
  std::fprintf(out, "%-*s %-*s %-*s", LISTING_NAME_WIDTH, text, LISTING_POSITION_WIDTH, ra, LISTING_POSITION_WIDTH, dec);
  // A magnitude of 0 means none is known; such a line, or one with a value of 1000 or more, simply
  // ends after the declination.
  if (magnitude > 0 && magnitude < 1000) std::fprintf(out, " %2d.%d", magnitude / 10, magnitude % 10);
  std::fputs("\n", out);
  count_list_line(chart);
}

// What the three parts of a tile hold, checked against its byte count.
struct TileParts {
  const uint8_t* variables = nullptr;
  uint32_t variable_count = 0;
  const uint8_t* galaxies = nullptr;
  uint32_t galaxy_count = 0;
  size_t galaxy_bytes = LMP_GALAXY_BYTES;
  bool new_layout = false;
  const uint8_t* objects = nullptr;
  uint32_t object_count = 0;
};

// Walks the tile from front to back: variable records, a 16-bit galaxy count, galaxy records, a
// 16-bit object count, object records. When a count promises more than the tile's bytes hold, it
// is cut to the whole records present and the later parts stay empty, since their start can no
// longer be known. The pointers returned point into data and are valid only as long as the tile
// is.
TileParts split_tile(const uint8_t* data, uint32_t count, uint32_t bytes, int tile) {
  TileParts parts;
  size_t at = 0;
  auto damaged = [&](const char* what) { debug_log("Object tile %d: %s past its %u bytes\n", tile, what, bytes); };
  parts.variables = data;
  parts.variable_count = count;
  if (size_t(count) * LMP_VARIABLE_BYTES > bytes) {
    parts.variable_count = uint32_t(bytes / LMP_VARIABLE_BYTES);
    damaged("variable stars");
    return parts;
  }
  at = size_t(count) * LMP_VARIABLE_BYTES;
  // A tile may end right after its variable stars. That is accepted without a log message, and the
  // other two counts stay 0.
  if (at + 2 > bytes) return parts;
  uint16_t w = get_u16le(data + at);
  at += 2;
  // In the new layout this word is only a marker: the real galaxy count is in the next word and
  // the galaxy records have another length. In the old layout the word itself is the count.
  if (w & LMP_NEW_LAYOUT) {
    parts.new_layout = true;
    parts.galaxy_bytes = LMP_GALAXY_BYTES_NEW;
    if (at + 2 > bytes) {
      damaged("galaxy count");
      return parts;
    }
    w = get_u16le(data + at);
    at += 2;
  }
  parts.galaxies = data + at;
  if (at + size_t(w) * parts.galaxy_bytes > bytes) {
    parts.galaxy_count = uint32_t((bytes - at) / parts.galaxy_bytes);
    damaged("galaxies");
    return parts;
  }
  parts.galaxy_count = w;
  at += size_t(w) * parts.galaxy_bytes;
  if (at + 2 > bytes) return parts;
  const uint16_t k = get_u16le(data + at);
  at += 2;
  parts.objects = data + at;
  if (at + size_t(k) * LMP_OBJECT_BYTES > bytes) {
    parts.object_count = uint32_t((bytes - at) / LMP_OBJECT_BYTES);
    damaged("objects");
    return parts;
  }
  parts.object_count = k;
  return parts;
}

// Returns true when the layer is to stop.
bool poll_after(ChartInfo* chart, uint32_t index) { return index % kAbortEvery == 0 && poll_abort(chart) != 0; }

// Record layout: position in bytes 0-5, running number in 6-7, constellation number or 'Z' for an
// NSV star in 8, type index in 9, brightest and faintest magnitude in tenths in 10 and 11. The
// listing comes first, then identification, then drawing, so only the last one needs a device.
bool draw_variable_star(ChartInfo* chart, const LmpProjector& proj, const uint8_t* e, bool new_layout) {
  const bool nsv = e[8] == 'Z';
  const int cls = nsv ? kClassNsv : kClassGcvs;
  const int number = get_i16le(e + 6);
  const int max_mag = e[10], min_mag = e[11];
  int m = max_mag, ring = 15;
  if (!nsv) {
    const uint8_t* table = load_var_type_table(0);
    const int index = e[9];
    const int entry = table && index < VAR_TYPE_COUNT ? table[index] : 0;
    const int q = entry & 15;
    ring = entry >> 4;
    // The type's q, from 0 to 9, places the drawn magnitude between the brightest and the faintest
    // value. With 60, 90 and q = 3 it is 60 + 30 * 3 / 9 = 70; q = 9 gives 90. Lists and the found
    // object still report the brightest value.
    m = q == 10 ? kNeverDrawn : max_mag + (min_mag - max_mag) * q / 9;
  }
  if (m == kNeverDrawn) return false;
  ClassRule rule;
  rule.add(chart, cls, m);
  if (!rule.shown) return false;
  EntryPlace at;
  if (!proj.place(e, &at)) return false;

  char label[32] = "";
  if (nsv) {
    std::snprintf(label, sizeof label, "NSV%ld", nsv_number_of_listed(number));
  } else {
    variable_star_letters(label, sizeof label, number);
  }
  (void)new_layout;

  if (chart->list_file) {
    // The abbreviations form one string of three letters each, so constellation 2 starts at offset
    // 3. NSV stars and numbers outside the range are listed without a constellation.
    char name[48];
    if (!nsv && e[8] >= 1 && e[8] <= CONSTELLATION_COUNT)
      std::snprintf(name, sizeof name, "%s %.3s", label, CONSTELLATION_ABBREVS + 3 * (e[8] - 1));
    else std::snprintf(name, sizeof name, "%s", label);
    write_list_line(chart, name, at.radec, max_mag);
    return true;
  }
  if (chart->identify_pass) {
    if (hit_test_point(chart, at.x, at.y)) {
      FoundObject& f = chart->found;
      f.type = FOUND_VARIABLE_STAR;
      f.number = number;
      f.magnitude = max_mag;
      f.ra = at.radec[0];
      f.dec = at.radec[1];
      std::memset(f.catalogue_code, 0, sizeof f.catalogue_code);
      f.catalogue_code[0] = char(e[8]);
      f.kind = 0;
      f.hit_kind = nsv ? 6 : 5;
      f.aux[0] = min_mag;
      f.aux[1] = e[9];
      std::snprintf(f.text, sizeof f.text, "%s", label);
    }
    return true;
  }
  OutputDevice* dev = chart->device;
  if (!dev) return true;
  int radius = 0;
  // A magnitude of 0 draws no disc, and the label is then placed with radius 0. The ring value
  // from the type table is 0..15, which keeps the colour within 0xE0..0xEF.
  if (m != 0) radius = draw_star(dev, at.x, at.y, chart->star_mag_limit - m, 0xE0 + ring);
  if (rule.labelled && label[0]) {
    dev->text_align = 0x20;
    place_object_label(dev, label, at.x, at.y, 15, radius, 0);
  }
  return true;
}

// Record layout: name number in bytes 0-1, position in 2-7, low word of the PGC number in 8-9,
// magnitude in 10, axis codes in 11 and 12, position angle in 13, and in 14 a byte that packs high
// PGC bits with a suffix letter. The new layout adds byte 15 with still higher PGC bits.
void draw_galaxy_entry(ChartInfo* chart, const LmpProjector& proj, const uint8_t* e, bool new_layout) {
  const int name_number = get_i16le(e);
  int c = e[14];
  long pgc = get_u16le(e + 8);
  // Byte 14 holds three things. For 35, the 30 sets bit 17 and leaves 5; 5 % 3 = 2 sets bit 16; 5
  // / 3 = 1 gives the suffix A. With a low word of 1000 the PGC number becomes 1000 + 131072 +
  // 65536 = 197608.
  if (c >= 30) {
    pgc |= 1L << 17;
    c -= 30;
  }
  if (c % 3 == 2) pgc |= 1L << 16;
  if (new_layout) pgc += long(int8_t(e[15])) * (1L << 18);
  // Negative name numbers are IC objects and 10000 or more are UGC, so this test takes in both NGC
  // and IC but leaves UGC out.
  const bool ngc_or_ic = name_number != 0 && name_number < 10000;
  // Those of the new layout are drawn from the object entries.
  if (new_layout && ngc_or_ic) return;

  char name[40];
  if (name_number != 0) {
    galaxy_designation(name, sizeof name, name_number, pgc);
    if (c / 3 > 0 && c / 3 <= 26) {
      const size_t n = std::strlen(name);
      if (n + 1 < sizeof name) name[n] = char('A' + c / 3 - 1), name[n + 1] = '\0';
    }
  } else {
    std::snprintf(name, sizeof name, pgc <= kLastPgc ? "PGC %ld" : "LEDA %ld", pgc);
  }
  // An unknown magnitude counts as extremely faint, so a class with an ordinary magnitude limit
  // hides the galaxy while a class without one can still show it.
  const int m = e[10] ? e[10] : 32700;
  ClassRule rule;
  rule.add(chart, kClassGalaxies, m);
  if (ngc_or_ic) rule.add(chart, CLASS_NGC, m);
  // Of the names formed above only the Messier form begins with M, so the first letter is enough
  // to recognise it.
  if (name[0] == 'M') rule.add(chart, CLASS_MESSIER, m);
  if (!rule.shown) return;

  int major = e[11], minor = e[12];
  // These two galaxies are made round by giving both axes the same code, the first taking its
  // minor axis and the second its major one. It is done before the codes are expanded, so the
  // found object reports the same sizes as are drawn.
  if (pgc == 50063) major = minor;
  if (pgc == 5974) minor = major;
  EntryPlace at;
  if (!proj.place(e + 2, &at)) return;

  if (chart->list_file) {
    write_list_line(chart, name, at.radec, e[10]);
    return;
  }
  if (chart->identify_pass) {
    if (hit_test_point(chart, at.x, at.y)) {
      FoundObject& f = chart->found;
      // galaxy_designation returns a bare number for an NGC galaxy, which suits a chart label; the
      // found object gets the catalogue name in front.
      std::snprintf(f.text, sizeof f.text, "%s%s", name[0] >= '0' && name[0] <= '9' ? "NGC " : "", name);
      f.number = name_number;
      f.magnitude = e[10];
      f.ra = at.radec[0];
      f.dec = at.radec[1];
      f.kind = 0;
      f.type = FOUND_GALAXY;
      f.aux[0] = expand_galaxy_axis(major);
      f.aux[1] = expand_galaxy_axis(minor);
      f.ids[0] = int32_t(pgc);
      f.hit_kind = 2;
    }
    return;
  }
  OutputDevice* dev = chart->device;
  if (!dev) return;
  draw_galaxy_ellipse(chart, at.x, at.y, expand_galaxy_axis(major), expand_galaxy_axis(minor), e[13]);
  // draw_galaxy_ellipse returns nothing, so the galaxy's legend bit from kSymbolKinds is set here
  // by hand.
  chart->drawn_overlay_bits |= 16;
  if (rule.labelled) {
    dev->text_align = 0x20;
    place_label_colour(dev, name, at.x, at.y, chart->class_display.first_colours[kClassGalaxies], 0, 0);
  }
}

// Record layout: position in bytes 0-5, two words a and b in 6-9 whose meaning depends on the
// code, size code in 10, magnitude or flags in 11, object code in 12. lmp_object_name must run
// first, because the type and the catalogue numbers it finds decide the classes the object is
// tested against.
void draw_object_entry(ChartInfo* chart, const LmpProjector& proj, const uint8_t* e, bool new_layout) {
  const unsigned a = get_u16le(e + 6), b = get_u16le(e + 8);
  const int code = e[12];
  LmpObjectName obj;
  lmp_object_name(&obj, code, a, b, e[11]);
  // An entry with this flag gets neither symbol nor label when outline_value_1 has bit 1 set, but
  // it can still be listed and identified.
  const bool outline = code == 245 && (e[11] & 8) && (chart->outline_value_1 & 1);
  const int cls = deepsky_class_of_type(obj.type);
  // For code 2 byte 11 is not a magnitude; it is handed on as the kind of the found object. Such
  // entries, and those with 0, are treated as fainter than an ordinary limit.
  const int m = e[11] == 0 || code == 2 ? 32767 : e[11];
  const bool catalogued = obj.ngc != 0 || obj.ic != 0;
  // The counterpart of the test in draw_galaxy_entry: in the new layout NGC and IC objects come
  // from the revised codes alone, so one that is also present under an older code does not appear
  // twice.
  if (new_layout && catalogued && !(code >= kFirstRevisedCode && code <= kLastRevisedCode)) return;

  ClassRule rule;
  if (cls > 0) rule.add(chart, cls, m);
  if (catalogued) rule.add(chart, CLASS_NGC, m);
  // The substitute magnitude 32767 would make a class limit hide code 2 altogether. This branch
  // shows the object in spite of the limit, though the sky brightness test still applies.
  if (code == 2 && cls >= 0) {
    const int mode = chart->class_display.mode_words[cls];
    if ((mode & 2) && m >= chart->class_display.mag_limits[cls] && !sky_hides_faint(chart, m)) {
      rule.shown = true;
      if (mode & 4) rule.labelled = true;
    }
  }
  int messier = 0;
  // An entry with a suffix letter is a component or neighbour of the numbered object and does not
  // inherit its Messier number.
  if (!obj.suffix) messier = obj.ngc > 0 ? messier_number(obj.ngc) : ic_messier_number(obj.ic);
  if (messier) rule.add(chart, CLASS_MESSIER, m);
  if (cls >= 0) {
    const int mode = chart->class_display.mode_words[cls];
    // Galaxy clusters have extra mode bits for their catalogues: 8 for the Zw entries and 16 for
    // the A entries. Without the bit the object is dropped, whatever the rule above decided.
    if (code == 8 && !(mode & 8)) return;
    if ((code == 7 || code == 9) && !(mode & 16)) return;
  }
  if (!rule.shown) return;
  if (proj.empty_position(e)) return;
  EntryPlace at;
  if (!proj.place(e, &at)) return;

  char label[48] = "";
  // The text is built only when something will use it, which saves the formatting work for the
  // many unlabelled symbols.
  const bool named = rule.labelled || chart->identify_pass || chart->list_file;
  if (named && (obj.ic || obj.ngc || messier)) {
    std::optional<std::string> text;
    // Texts 494 and 493 come from the language file; when one is missing the plain IC or NGC form
    // below replaces it. A Messier number takes the place of either.
    if (obj.ic) text = format_text(494, "%d", obj.ic);
    if (messier) text = "M " + std::to_string(messier);
    else if (obj.ngc) text = format_text(493, "%d", obj.ngc);
    if (!text) text = obj.ic ? "IC " + std::to_string(obj.ic) : "NGC " + std::to_string(obj.ngc);
    if (!messier && obj.suffix) text->push_back(obj.suffix);
    std::snprintf(label, sizeof label, "%s", text->c_str());
  } else if (named) {
    std::snprintf(label, sizeof label, "%s", obj.name);
  }
  const int size = expand_size_code(e[10]);

  if (chart->list_file) {
    write_list_line(chart, label, at.radec, code == 2 ? 0 : e[11]);
    return;
  }
  if (chart->identify_pass) {
    if (hit_test_point(chart, at.x, at.y)) {
      // The raw a, b and code are stored next to the decoded numbers, and byte 11 goes to
      // magnitude or kind, so the inputs of lmp_object_name stay available to whoever describes
      // the object.
      FoundObject& f = chart->found;
      std::snprintf(f.text, sizeof f.text, "%.*s", int(kFoundTextChars), label);
      f.magnitude = code == 2 ? 0 : e[11];
      f.kind = code == 2 ? e[11] : 0;
      f.number = int32_t(a);
      f.ra = at.radec[0];
      f.dec = at.radec[1];
      f.aux[1] = code;
      f.aux[0] = int32_t(b);
      f.aux[2] = size;
      f.type = FOUND_DEEPSKY_OBJECT;
      f.aux[3] = obj.type;
      f.ids[0] = obj.ic;
      f.ids[1] = obj.ngc;
      f.hit_kind = cls;
    }
    return;
  }
  OutputDevice* dev = chart->device;
  if (!dev || outline) return;
  const double scale = std::fabs(chart->projection.scale);
  // Sizes are in tenths of an arcminute, so 10 * size is in hundredths, and the 0.5 turns a
  // diameter into a radius. Size 200, or 20 arcminutes, at a scale of 10000 pixels per radian
  // gives 29 pixels.
  int r = int(std::fabs(10.0 * size * (scale * kHundredthArcminute) * 0.5));
  if (r < chart->line_width_unit / 2) r = chart->line_width_unit / 2;
  // For the revised codes word a packs the shape: the high byte is the size code of the minor axis
  // and the low byte the position angle. With a = 0x2440 the minor axis is 16 tenths and the angle
  // 64/128 of 180 degrees, that is 90. A zero word means no shape, and the plain symbol is used.
  if (code >= kFirstRevisedCode && code <= kLastRevisedCode && a != 0) {
    draw_galaxy_ellipse(chart, at.x, at.y, 10 * size, 10 * expand_size_code(int(a / 256)), int(a % 256));
    chart->drawn_overlay_bits |= 16;
  } else {
    chart->drawn_overlay_bits |= uint32_t(draw_deepsky_symbol(chart, obj.type, at.x, at.y, r));
  }
  if (rule.labelled) place_label_colour(dev, label, at.x, at.y, deepsky_class_colour(chart, obj.type), 1, 1);
}

}  // namespace

// Turns a running number into the letters of a variable star: 1..9 are R..Z, 10..54 RR..ZZ,
// 55..334 AA..QZ, and from 335 on V335 and so forth. Numbers below 1 give an empty string, which
// the caller takes as no label.
void variable_star_letters(char* out, size_t size, int n) {
  if (size == 0) return;
  out[0] = '\0';
  if (n < 1) return;
  if (n <= 9) {
    std::snprintf(out, size, "%c", char('R' + n - 1));
    return;
  }
  if (n <= 54) {
    // RR..RZ, SS..SZ, ..., ZZ: 9 + 8 + ... + 1 pairs.
    int k = n - 10;
    // Each row is one shorter than the last, as the second letter never comes before the first.
    // For n = 19, k is 9; the R row takes 9 away and leaves 0 in the S row, which gives SS.
    for (int first = 0; first < 9; ++first) {
      const int row = 9 - first;
      if (k < row) {
        std::snprintf(out, size, "%c%c", char('R' + first), char('R' + first + k));
        return;
      }
      k -= row;
    }
  }
  if (n <= 334) {
    // AA..AZ, BB..BZ, ..., QQ..QZ without the letter J.
    static constexpr char kLetters[] = "ABCDEFGHIKLMNOPQRSTUVWXYZ";  // 25 letters
    int k = n - 55;
    // Sixteen rows of 25 down to 10 letters make 280 names, which ends the range at 334. For n =
    // 80, k is 25, the A row uses it up and the result is BB.
    for (int first = 0; first < 16; ++first) {
      const int row = 25 - first;
      if (k < row) {
        std::snprintf(out, size, "%c%c", kLetters[first], kLetters[first + k]);
        return;
      }
      k -= row;
    }
  }
  std::snprintf(out, size, "V%d", n);
}

// A small floating format: the low four bits are the value and the high four the number of
// doublings. 0x35 gives 5 * 8 = 40, which is 4 arcminutes in the tenths used by the object
// entries.
int expand_size_code(int v) {
  v &= 0xFF;
  return (v % 16) << (v / 16);
}

// Expands a byte to hundredths of an arcminute in steps that widen from 10 to 2000, so that small
// galaxies keep their precision and large ones still fit. 100 gives 1000 (10 arcminutes), 240
// gives 15000 and 255 gives 40000.
int expand_galaxy_axis(int v) {
  v &= 0xFF;
  if (v < 175) return 10 * v;
  if (v < 195) return 40 * v - 5250;
  if (v < 215) return 130 * v - 22850;
  if (v < 235) return 250 * v - 48750;
  if (v < 245) return 1000 * v - 225000;
  return 2000 * v - 470000;
}

// Both angles are unsigned 24-bit fractions of a full turn, and the declination has pi added
// before storage. A declination word of 0xA00000 is 225 degrees of turn and so gives +45 degrees.
void unpack_angles24(double* ra, double* dec, const uint8_t bytes[6]) {
  *ra = get_u24le(bytes) * kAngle24Unit;
  *dec = get_u24le(bytes + 3) * kAngle24Unit - angles::PI;
}

// Numbers outside 1..7840 return 0 before the table is touched, so callers may pass an object's
// number without checking it.
int messier_number(int ngc) {
  if (ngc <= 0 || ngc > 7840) return 0;
  return messier_by_ngc()[ngc];
}

// The one Messier object with an IC number is handled here, since the table is indexed by NGC
// number.
int ic_messier_number(int ic) { return ic == 4725 ? 25 : 0; }

// Returns -1 for a type without a table row; callers have to test for it before they index the
// class arrays.
int deepsky_class_of_type(int type) {
  const SymbolKind* k = symbol_kind(type);
  return k ? k->cls : -1;
}

// Types without a class take the galaxies' colour, which keeps the index valid.
int deepsky_class_colour(const ChartInfo* chart, int type) {
  int cls = deepsky_class_of_type(type);
  if (cls < 0) cls = kClassGalaxies;
  return chart->class_display.first_colours[cls];
}

// The sign and size of n choose the catalogue: -434 is IC 434, 10050 is UGC 50, and 1..9999 is an
// NGC number or its Messier name.
void galaxy_designation(char* out, size_t size, int n, long pgc) {
  if (n < 0) {
    std::snprintf(out, size, "IC %d", -n);
    return;
  }
  if (n >= 10000) {
    std::snprintf(out, size, "UGC %d", n - 10000);
    return;
  }
  int m = messier_number(n);
  // For these three the Messier name is given only to the galaxy with the matching PGC number.
  // Another entry under NGC 4486, for example, is named 4486 and not M87.
  if ((m == 87 && pgc != 41361) || (m == 102 && pgc != 53933) || (m == 61 && pgc != 40001)) m = 0;
  if (m) std::snprintf(out, size, "M%d", m);
  else std::snprintf(out, size, "%d", n);
}

// Decodes one object entry into type, catalogue numbers, suffix and name. The output is cleared
// first, so a code without a rule leaves type, numbers and name empty. Where an NGC or IC number
// is set, draw_object_entry forms the label from it and does not use the name.
void lmp_object_name(LmpObjectName* out, int code, unsigned a, unsigned b, int flags) {
  *out = LmpObjectName{};
  char* name = out->name;
  const size_t size = sizeof out->name;
  // One word covers both catalogues here: below 10000 it is an NGC number, from 10000 on an IC
  // number with 10000 added. The revised codes use 7840 as their offset instead.
  auto set_ngc_ic = [&](unsigned v) {
    if (v < 10000) out->ngc = int(v);
    else out->ic = int(v - 10000);
  };
  switch (code) {
    case 1: std::snprintf(name, size, "S %u", a), out->type = DEEPSKY_DIFFUSE_NEBULA; break;
    case 2: std::snprintf(name, size, "LDN %u (%u)", a, b), out->type = DEEPSKY_DARK_NEBULA; break;
    // Word b holds a second designation chosen by its range: 1..9999 is an S number, 10001..20000
    // NGC, 20001..30000 IC and above 30000 DG. So 11976 means NGC 1976 and 30123 means DG 123.
    case 3:
      out->type = DEEPSKY_DIFFUSE_NEBULA;
      if (b >= 1 && b <= 9999) std::snprintf(name, size, "LBN %u (S %u)", a, b);
      else if (b > 30000) std::snprintf(name, size, "LBN %u (DG %u)", a, b - 30000);
      else std::snprintf(name, size, "LBN %u", a);
      if (b > 20000 && b <= 30000) out->ic = int(b - 20000);
      else if (b > 10000 && b <= 20000) out->ngc = int(b - 10000);
      break;
    case 4:
      // The name packs longitude and latitude in b and the sign and last digit in a. With b =
      // 21503 and a = 4000 it reads PK 215+ 3.2.
      std::snprintf(name, size, "PK %03u%c%2u.%1u", b / 100, a > 20000 ? '-' : '+', b % 100, (a / 2000) % 10);
      out->type = DEEPSKY_PLANETARY_NEBULA;
      break;
    case 5: std::snprintf(name, size, "SNR %u", a), out->type = DEEPSKY_PLANETARY_NEBULA; break;
    case 6: std::snprintf(name, size, "REF %u", a), out->type = DEEPSKY_DIFFUSE_NEBULA; break;
    case 7:
    case 9: std::snprintf(name, size, "A %u", a), out->type = DEEPSKY_GALAXY_CLUSTER; break;
    case 8: std::snprintf(name, size, "Zw %u", a), out->type = DEEPSKY_GALAXY_CLUSTER; break;
    case 30:
      // Below 20000 the object has an NGC or IC number. Above that it has only a name: 20005 is
      // Palomar 5, and from 30000 on the same scheme gives Terzan.
      out->type = DEEPSKY_GLOBULAR_CLUSTER;
      if (b >= 1 && b <= 9999) out->ngc = int(b);
      else if (b >= 10000 && b < 20000) out->ic = int(b - 10000);
      else if (b >= 20000) std::snprintf(name, size, "%s %u", b < 30000 ? "Palomar" : "Terzan", b % 10000);
      break;
    case 181: out->ngc = int(b), out->type = DEEPSKY_OPEN_CLUSTER; break;
    case 182: out->ic = int(b), out->type = DEEPSKY_OPEN_CLUSTER; break;
    case 244:
      out->type = DEEPSKY_PLANETARY_NEBULA;
      // A zero b means that the nebula has an NGC or IC number in a. That is why the longitude, in
      // tenths of a degree, is stored with 1 added: b = 2153 and a = 20035 give PK 215.2-03.5.
      if (b == 0) set_ngc_ic(a);
      else
        std::snprintf(name, size, "PK %03u.%u%c%02u.%u", (b - 1) / 10, (b - 1) % 10, a < 20000 ? '+' : '-',
                      (a / 10) % 100, a % 10);
      break;
    case 245: {
      out->type = DEEPSKY_DIFFUSE_NEBULA;
      // For code 245 the magnitude byte carries flags: the upper four bits are the index into
      // kNebulaCatalogues.
      const int cat = (flags >> 4) & 15;
      // A catalogue index past the name table names the object by number.
      const char* cat_name = cat < kNebulaCatalogueCount ? kNebulaCatalogues[cat] : "Neb";
      if (cat == 0) out->ngc = int(a);
      else if (cat == 1) out->ic = int(a);
      // Thousands are a letter suffix, so 2055 becomes Ced 55b.
      if (cat == 7 && a > 1000) {
        std::snprintf(name, size, "%s %u%c", cat_name, a % 1000, char(0x60 + a / 1000));
      } else if (cat == 8) {
        // The number encodes a position in tenths of a minute of RA, 14400 to the full circle,
        // with a running number in the quotient. 17825 gives GN 05.42.5.01.
        std::snprintf(name, size, "%s %02u.%02u.%1u.%02u", cat_name, (a / 600) % 24, (a / 10) % 60, a % 10, a / 14400);
        // The first ten characters are the name without its running number, which is cut off when
        // it is 0: 3425 gives GN 05.42.5.
        if (a < 14400) name[10] = '\0';
      } else if (cat == 14) {
        // Longitude and latitude are one number, 360 to each degree of latitude, with negative
        // latitudes from 90 * 360 = 32400 on. 1295 is PK215+3, and low flag bits of 2 make it
        // PK215+3.2.
        std::snprintf(name, size, "PK%u%c%u", a % 360, a < 32400 ? '+' : '-', (a / 360) % 90);
        if (flags & 15) {
          const size_t n = std::strlen(name);
          std::snprintf(name + n, size - n, ".%u", unsigned(flags & 15));
        }
      } else {
        std::snprintf(name, size, "%s %u", cat_name, a);
      }
      break;
    }
    default:
      if ((code >= 10 && code <= 29) || (code >= 119 && code <= 179)) {
        set_ngc_ic(b);
        out->type = code <= 15 ? kCodeTypes10[code - 10] : DEEPSKY_UNKNOWN;
      } else if (code >= kFirstRevisedCode && code <= kLastRevisedCode) {
        // Splits the code into type and suffix. Code 43 is 12 above the base: remainder 1 is a
        // galaxy, quotient 1 is suffix A. In these entries IC numbers start after 7840, so b =
        // 8274 is IC 434.
        const int t = (code - kFirstRevisedCode) % 11;
        out->type = kRevisedTypes[t];
        if (out->type != 0) {
          if (b <= 7840) out->ngc = int(b);
          else out->ic = int(b - 7840);
          out->suffix = kRevisedSuffixes[(code - kFirstRevisedCode) / 11];
          if (out->suffix == ' ') out->suffix = 0;
        }
      } else if (code == 180 || (code >= 183 && code <= 243)) {
        // Open clusters of the smaller catalogues, named by number.
        std::snprintf(name, size, "Cl %u", b);
        out->type = DEEPSKY_OPEN_CLUSTER;
      }
      break;
  }
}

// Returns the shared table of variable star types, loading it on first use; a nonzero argument
// frees it and returns null. The table belongs to this function, and callers must not free it or
// keep the pointer across a freeing call. It stays as loaded until freed, even if LANGUAGE_LETTER
// changes.
uint8_t* load_var_type_table(int free_it) {
  if (free_it) {
    if (var_type_table) MEM_FREE(var_type_table);
    var_type_table = nullptr;
    return nullptr;
  }
  if (var_type_table) return var_type_table;
  auto* table = static_cast<uint8_t*>(MUST_FMALLOC(VAR_TYPE_COUNT));
  if (!table) return nullptr;
  // Entry 0, and entries for which the file has no line, stay 0. Without the file the whole table
  // is 0, so stars are drawn at their brightest magnitude, and the file is not tried again until
  // the table is freed.
  std::memset(table, 0, VAR_TYPE_COUNT);
  if (std::FILE* file = open_var_type_file(LANGUAGE_LETTER)) {
    char line[100];
    for (int i = 1; i < VAR_TYPE_COUNT && std::fgets(line, sizeof line, file); ++i) {
      const size_t n = std::strlen(line);
      // A longer line is read to its end and counts once.
      if (n == sizeof line - 1 && line[n - 1] != '\n') {
        int ch;
        while ((ch = std::fgetc(file)) != EOF && ch != '\n') {}
      }
      auto column = [&](size_t c) { return c < n && line[c] != '\r' && line[c] != '\n' ? line[c] : ' '; };
      const char low = column(8), high = column(9);
      // Column 8 is the digit q used by draw_variable_star, with x for a type that is not drawn.
      // Anything else counts as 0.
      const int q = low >= '0' && low <= '9' ? low - '0' : low == 'x' ? 10 : 0;
      // The upper half is the low four bits of the character in column 9, less one and wrapped
      // around: '5' gives 4 and a blank gives 15. A line with 3 and 5 in the two columns is
      // therefore stored as 0x43.
      table[i] = uint8_t(q | (((uint8_t(high) + 15) % 16) << 4));
    }
    std::fclose(file);
  }
  var_type_table = table;
  return table;
}

// Draws the symbol of a type with radius r in pixels and returns its legend bit for the caller to
// collect. The order of choice is the question mark for the unknown type, the PostScript
// procedure, the symbol text, and last the built-in shape. The bit is returned even without a
// device.
int draw_deepsky_symbol(ChartInfo* chart, int type, int x, int y, int r) {
  OutputDevice* dev = chart->device;
  const SymbolKind* kind = symbol_kind(type);
  const int legend_bit = kind ? kind->legend_bit : 0;
  if (!dev) return legend_bit;
  if (dev->ps_file && r < dev->cell_height / 3) r = dev->cell_height / 3;
  if (r < chart->line_width_unit / 2) r = chart->line_width_unit / 2;
  const int colour = deepsky_class_colour(chart, type);
  set_colour(dev, colour);
  if (type == DEEPSKY_UNKNOWN) {
    const int align = dev->text_align;
    dev->text_align = 0x10;
    draw_text_colour(dev, "?", x - dev->cell_width / 2, y, colour);
    dev->text_align = align;
    return 0;
  }
  if (dev->ps_file) {
    // PostScript counts y from the bottom of the page, while the chart's rows count from the top.
    if (kind && kind->ps_name) std::fprintf(dev->ps_file, "%d %d %d %s\n", x, dev->height - y, r, kind->ps_name);
    else std::fprintf(dev->ps_file, "%d %d %d circle\n", x, dev->height - y, r);
    return legend_bit;
  }
  if (kind && kind->setting) {
    SymbolString text = nullptr;
    bool own = false;
    look_up_symbol(*kind, &text, &own);
    const double scale = std::fabs(chart->projection.scale);
    // draw_symbol is given an angular size, so the pixel radius is divided by the scale; a scale
    // of 0 gives size 0 in place of a division by zero.
    const double size = scale > 0.0 ? r / scale : 0.0;
    // The cross marks the nebula around the cluster and goes under the default symbol. A user's
    // own text replaces the whole symbol, cross included.
    if (type == DEEPSKY_CLUSTER_WITH_NEBULA && !own) {
      move_to(dev, x, y - r);
      line_to(dev, x, y + r);
      move_to(dev, x - r, y);
      line_to(dev, x + r, y);
    }
    // The user's own text wins for every type with a setting. A default text is passed over for
    // planetary nebulae, galaxies and galaxy clusters, which have built-in shapes in the switch
    // below.
    if (own || (text && type != DEEPSKY_PLANETARY_NEBULA && type != DEEPSKY_GALAXY && type != DEEPSKY_GALAXY_CLUSTER)) {
      draw_symbol(chart, text, x, y, size, 0.0);
      return legend_bit;
    }
  }
  switch (type) {
    case DEEPSKY_PLANETARY_NEBULA: {
      draw_circle(dev, x, y, r);
      // Outer end of the four ticks, which start at the circle. The added 4 keeps them visible on
      // small symbols: for r = 10 they run from 10 to 19.
      const int s = 3 * r / 2 + 4;
      move_to(dev, x - r, y), line_to(dev, x - s, y);
      move_to(dev, x + r, y), line_to(dev, x + s, y);
      move_to(dev, x, y - r), line_to(dev, x, y - s);
      move_to(dev, x, y + r), line_to(dev, x, y + s);
      break;
    }
    case DEEPSKY_GALAXY: {
      // The axis ratio of the chart's galaxy size values; round without
      // them.
      const uint32_t first = chart->galaxy_size_values_2[0], second = chart->galaxy_size_values_2[1];
      // The ratio of the axes in 255ths: values of 100 and 50 give 127. It is capped at 255 so
      // that the symbol is not taller than it is wide.
      int k = first ? int(255.0 * second / first) : 255;
      if (k > 255) k = 255;
      draw_ellipse(dev, x, y, r, 0, k);
      draw_ellipse(dev, x, y, -r, 0, k);
      break;
    }
    case DEEPSKY_GALAXY_CLUSTER: {
      // Five corners 72 degrees apart starting at the top; the sixth step returns to 360 degrees
      // and closes the pentagon.
      for (int i = 0; i <= 5; ++i) {
        const double t = i * 72.0 * angles::RADIANS_PER_DEGREE;
        const int px = int(std::lround(x + r * std::sin(t))), py = int(std::lround(y - r * std::cos(t)));
        if (i == 0) move_to(dev, px, py);
        else line_to(dev, px, py);
      }
      break;
    }
    default: draw_circle(dev, x, y, r); break;
  }
  return legend_bit;
}

// Draws a galaxy to scale. a and b are the full axes in hundredths of an arcminute, and pa is the
// position angle with 128 for 180 degrees. When an axis is missing or the major axis comes to 5
// pixels or less, or to less than the line width unit, it falls back to the small galaxy symbol.
void draw_galaxy_ellipse(ChartInfo* chart, int x, int y, int a, int b, int pa) {
  const double scale = std::fabs(chart->projection.scale);
  const double A = scale * kHundredthArcminute * a;
  const bool ellipse =
      a != 0 && b != 0 && (a >= b - 1 || pa != 0) && std::fabs(A) > 5.0 && !(std::fabs(A) < chart->line_width_unit);
  if (!ellipse) {
    draw_deepsky_symbol(chart, DEEPSKY_GALAXY, x, y, chart->line_width_unit / 2);
    return;
  }
  OutputDevice* dev = chart->device;
  if (!dev) return;
  // The chart's rotation is taken out first; the sign is turned afterwards because a mirrored
  // chart reverses the sense of the whole angle on the page.
  double theta = pa * angles::PI / 128.0 - chart->projection.rotation;
  if (chart->inversion & 2) theta = -theta;
  set_colour(dev, chart->class_display.first_colours[kClassGalaxies]);
  if (dev->ps_file) {
    // The offset 630 is 270 plus one full turn, so an angle of 0 comes out as 270. The second
    // remainder brings negative results into 0..359.
    const int degrees = (int(630.0 + theta * angles::DEGREES_PER_RADIAN) % 360 + 360) % 360;
    std::fprintf(dev->ps_file, "%d %d %d %d %d galaxy\n", x, dev->height - y, int(A / 2), int(A * b / (2.0 * a)),
                 degrees);
    return;
  }
  // Ratio of the axes in 255ths: 1000 by 500 gives 127. With a position angle set, b may be larger
  // than a, so the ratio can exceed 255 and is capped to fit 16 bits.
  long k = long(255.0 * b / a);
  if (k > 32767) k = 32767;
  const int sa = int(std::sin(theta) * A / 2), ca = int(std::cos(theta) * A / 2);
  draw_ellipse(dev, x, y, sa, ca, int(k));
  draw_ellipse(dev, x, y, sa, ca, -int(k));
}

// Runs the layer over the tiles between the two corners, with the finer or coarser tile set chosen
// by large. Returns 0 when done or stopped by the user, -1 when there are no tiles or no memory
// for their list, and -3 when a tile cannot be loaded; objects drawn before that stay on the
// chart.
int draw_lmp_objects(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi, int large) {
  const int bands = large ? 18 : 10;
  // Without a buffer the call just counts the tiles; the second call, with the same corners and
  // bands, fills the list allocated from that count.
  const int n = list_sky_tiles(lo, hi, bands, nullptr, nullptr);
  if (n <= 0) return -1;
  auto* tiles = static_cast<int16_t*>(MUST_FMALLOC(uint32_t(sizeof(int16_t) * size_t(n))));
  if (!tiles) return -1;
  const int count = list_sky_tiles(lo, hi, bands, tiles, nullptr);
  const LmpProjector proj(chart);
  const SymbolTextScope symbols;
  const int kind = large ? LMP_VARIABLE : LMP_SM_VAR;
  int result = 0;
  bool stopped = false;

  // The tile lives in slot 0 of the region cache: nothing allocated while
  // its objects are drawn (labels, the type table) may drop it.
  const int floor = region_cache_release_floor;
  // Raised only if it is lower, so a stricter floor set by a caller stays in force. The old value
  // is put back after the loop.
  if (region_cache_release_floor < 1) region_cache_release_floor = 1;
  for (int i = 0; i < count && !stopped; ++i) {
    uint32_t objects = 0, bytes = 0;
    const uint8_t* data = load_lmp_region(kind, tiles[i], &objects, &bytes);
    if (!data) {
      result = -3;
      // Leaves the loop and does not return, so that the floor, the text alignment and the tile
      // list are still restored or freed below.
      break;
    }
    const TileParts parts = split_tile(data, objects, bytes, tiles[i]);
    for (uint32_t j = 0; j < parts.variable_count && !stopped; ++j) {
      draw_variable_star(chart, proj, parts.variables + j * LMP_VARIABLE_BYTES, parts.new_layout);
      // Index 0 polls too, so even a part with a single record gives the user a chance to stop.
      stopped = poll_after(chart, j);
    }
    for (uint32_t j = 0; j < parts.galaxy_count && !stopped; ++j) {
      draw_galaxy_entry(chart, proj, parts.galaxies + j * parts.galaxy_bytes, parts.new_layout);
      stopped = poll_after(chart, j);
    }
    for (uint32_t j = 0; j < parts.object_count && !stopped; ++j) {
      draw_object_entry(chart, proj, parts.objects + j * LMP_OBJECT_BYTES, parts.new_layout);
      stopped = poll_after(chart, j);
    }
  }
  region_cache_release_floor = floor;
  // The drawing functions leave the alignment at the value their labels needed, so it is reset
  // here for the next layer.
  if (chart->device) chart->device->text_align = 0;
  MEM_FREE(tiles);
  return stopped ? 0 : result;
}
