/*
 * Draws two sorts of deep-sky data: single objects from a file of short records, and nebulae as
 * shaded outlines. For the objects, the file is read in blocks, records outside the chart's limits
 * are skipped, and the rest are either drawn or, in an identify pass, tested against the picked
 * point. For the nebulae, an index gives each one's box, offset and length; those that pass the
 * zoom and box tests go to OutlineDrawer, which projects, smooths, thins and closes each ring
 * before filling it. Sky boxes are compared in 24-bit angle units, shifted by whole turns where
 * needed.
 */
#include "catalogues/deepsky/ngc2000_nebula_layers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogues/deepsky/variable_deepsky_layer.h"
#include "catalogues/sky/packed_angles.h"
#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/palette.h"
#include "engine/drawing/sky_background.h"
#include "engine/files/data_files.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"

namespace {

// Records of 6 seconds of time per radian.
constexpr double kRaKeysPerRadian = 2291.831180523293;
// 24 hours of 600 steps each; divided by two pi this gives the factor above.
constexpr int kRaKeysPerTurn = 14400;
constexpr int kAbortEvery = 300;
// Whole turns of the 24-bit angles.
constexpr int64_t kTurn24 = int64_t(1) << 24;
// Two pi divided by 2^24.
constexpr double kAngle24Unit = 3.7450702829239286e-07;
// 2 degrees in radians: the Milky Way's break length.
constexpr double kBreakAngle = 0.03490658503988659;

// Leaves the file at its start, so a caller must seek again before reading from any other
// position.
long file_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  return std::fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

// The low two mode bits decide whether the class shows at all, bit 2 applies the magnitude limit
// (an object equal to the limit is already hidden) and bit 4 asks for a label. *labelled is set
// but not cleared, so the caller must start it at false.
bool class_shows(const ChartInfo* chart, int cls, int m, bool* labelled) {
  const int mode = chart->class_display.mode_words[cls];
  if ((mode & 3) == 0) return false;
  if ((mode & 2) && m >= chart->class_display.mag_limits[cls]) return false;
  if (sky_hides_faint(chart, m)) return false;
  if (mode & 4) *labelled = true;
  return true;
}

int rngc_messier(long number, char suffix) {
  // A letter suffix rules out a Messier number; a blank or NUL counts as no suffix.
  if (suffix != ' ' && suffix != 0) return 0;
  if (number > RNGC_IC_BASE) return ic_messier_number(int(number - RNGC_IC_BASE));
  return messier_number(int(number));
}

void draw_rngc_record(ChartInfo* chart, const uint8_t* r, long number, long index) {
  const int type_code = int8_t(r[5]);
  // The remainder of a negative code is negative in C++, so ten is added to bring it into 0..9:
  // -13 gives -3 and then 7, which is skipped below.
  const int t = ((type_code % 10) + 10) % 10;
  if (t == 0 || t == 7) return;
  const char suffix = char(r[6]);
  // A zero byte means no magnitude; 32767 makes such an object fail ordinary magnitude limits. The
  // identify pass stores the raw byte instead.
  const int m = r[7] ? r[7] : 32767;
  const int messier = rngc_messier(number, suffix);
  bool messier_label = false, ngc_label = false;
  // Both classes are asked because either one is enough to show the object, and each sets its own
  // label flag.
  const bool by_messier = messier && class_shows(chart, CLASS_MESSIER, m, &messier_label);
  const bool by_ngc = class_shows(chart, CLASS_NGC, m, &ngc_label);
  if (!by_messier && !by_ngc) return;

  const int16_t ra_word = get_i16le(r), dec_word = get_i16le(r + 2);
  // The record's RA steps are turned into the chart's reversed RA: 3600 steps, or 6 hours, become
  // three quarters of a turn. Declination is in arcminutes, so -300 becomes -5 degrees.
  const double radec[2] = {angles::TWO_PI - ra_word * angles::TWO_PI / kRaKeysPerTurn, dec_word * angles::PI / 10800.0};
  int x = 0, y = 0;
  if (project_to_pixel(chart, radec, &x, &y) != 0 || x <= 0 || y <= 0 || y >= chart->height) return;
  const int type = 2 * (t - 39);

  // An identify pass draws nothing. An accepted hit overwrites chart->found, including the
  // record's index and its raw position words.
  if (chart->identify_pass) {
    if (chart->list_file) return;
    if (hit_test_point(chart, x, y)) {
      FoundObject& f = chart->found;
      f.type = FOUND_NGC2000_OBJECT;
      f.ra = radec[0];
      f.dec = radec[1];
      f.messier = int8_t(messier);
      f.number = int32_t(number);
      f.suffix = suffix;
      f.kind = type_code;
      f.aux[0] = int32_t(index);
      f.aux[1] = ra_word;
      f.aux[2] = dec_word;
      f.hit_kind = deepsky_class_of_type(type);
      f.magnitude = r[7];
      rngc_designation(f.text, int(sizeof f.text), number, suffix);
    }
    return;
  }
  OutputDevice* dev = chart->device;
  if (!dev) return;
  chart->drawn_overlay_bits |= uint32_t(draw_deepsky_symbol(chart, type, x, y, 0));
  char label[24] = "";
  // An object with a Messier number is labelled through the Messier class alone; the NGC class's
  // label flag counts only for the others.
  if (messier && messier_label) std::snprintf(label, sizeof label, "M-%d", messier);
  else if (!messier && ngc_label) rngc_designation(label, int(sizeof label), number, suffix);
  if (label[0]) {
    // The alignment belongs to the shared device, so it is put back after the label.
    const int align = dev->text_align;
    dev->text_align = 0x10;
    place_label_colour(dev, label, x, y, deepsky_class_colour(chart, type), dev->cell_width, 0);
    dev->text_align = align;
  }
}

// Shifts a box [lo, hi] by whole turns so that hi is not below the
// window's low end (and, with `down`, lo not above its high end).
void shift_box(int64_t* lo, int64_t* hi, int64_t window_lo, int64_t window_hi, bool down) {
  // The division rounds up to the fewest whole turns that suffice: a high end just 1 unit below
  // the window moves by one full turn.
  if (*hi < window_lo) {
    const int64_t turns = (window_lo - *hi + kTurn24 - 1) / kTurn24;
    *lo += turns * kTurn24, *hi += turns * kTurn24;
  }
  if (down && *lo > window_hi) {
    const int64_t turns = (*lo - window_hi + kTurn24 - 1) / kTurn24;
    *lo -= turns * kTurn24, *hi -= turns * kTurn24;
  }
}

// Limits of the chart in 24-bit angle units, held in 64 bits so that whole turns can be added
// without overflow. The high RA may exceed one turn when the chart spans the zero point.
struct OutlineWindow {
  int64_t ra_lo, ra_hi, dec_lo, dec_hi;
  // The comparisons are strict, so boxes that merely share an edge do not overlap.
  bool overlaps(int64_t ra0, int64_t ra1, int64_t dec0, int64_t dec1) const {
    return ra0 < ra_hi && ra1 > ra_lo && dec0 < dec_hi && dec1 > dec_lo;
  }
};

// State kept over all nebulae of one drawing. The window and shades must be filled before
// draw_data runs; points carries the finished ring from draw_data to draw_ring, and both vectors
// are reused to save allocations.
struct OutlineDrawer {
  ChartInfo* chart;
  OutlineWindow window;
  uint32_t shades[OUTLINE_SHADES];
  std::vector<platform::Point> points;
  std::vector<uint8_t> bytes;

  // Draws the outlines of one nebula's data (length bytes at the file's
  // position); false when the data is damaged.
  bool draw_data(std::FILE* file, uint32_t length, int break_length, const char* name) {
    int64_t left = length;
    while (left >= OUTLINE_HEADER_BYTES) {
      uint8_t h[OUTLINE_HEADER_BYTES];
      if (std::fread(h, 1, sizeof h, file) != sizeof h) return false;
      const int n = get_i16le(h);
      // A bad count ends this nebula, because the next header can be found only by stepping over
      // exactly n points.
      if (n <= 0 || int64_t(n) * OUTLINE_POINT_BYTES + OUTLINE_HEADER_BYTES > left) {
        debug_log("Nebula %s: outline of %d points in %lld bytes\n", name, n, static_cast<long long>(left));
        return false;
      }
      left -= int64_t(n) * OUTLINE_POINT_BYTES + OUTLINE_HEADER_BYTES;
      int level = get_i16le(h + 2);
      // The level indexes shades, so values outside the table are moved to its nearest end.
      if (level < 0) level = 0;
      if (level >= OUTLINE_SHADES) level = OUTLINE_SHADES - 1;
      int64_t ra0 = get_i32le(h + 4), dec0 = get_i32le(h + 8), ra1 = get_i32le(h + 12), dec1 = get_i32le(h + 16);
      shift_box(&ra0, &ra1, window.ra_lo, window.ra_hi, true);
      if (!window.overlaps(ra0, ra1, dec0, dec1)) {
        if (std::fseek(file, long(n) * OUTLINE_POINT_BYTES, SEEK_CUR) != 0) return false;
        continue;
      }
      const int used = n < OUTLINE_POINT_LIMIT ? n : OUTLINE_POINT_LIMIT;
      if (used < n) debug_log("Nebula %s: outline of %d points drawn with its first %d\n", name, n, used);
      // All n points are read even when fewer are drawn, which leaves the file at the next header.
      bytes.resize(size_t(n) * OUTLINE_POINT_BYTES);
      if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
      // One extra place holds the copy of the first point that closes the ring.
      points.resize(size_t(used) + 1);
      int failures = 0;
      for (int i = 0; i < used; ++i) {
        const uint8_t* p = bytes.data() + size_t(i) * OUTLINE_POINT_BYTES;
        // Stored angles run upwards from -pi: 0 is -pi and 2^23 is zero.
        const double radec[2] = {get_u24le(p) * kAngle24Unit - angles::PI,
                                 get_u24le(p + 3) * kAngle24Unit - angles::PI};
        if (project_to_pixel(chart, radec, &points[size_t(i)].x, &points[size_t(i)].y) != 0) ++failures;
      }
      // The ring is dropped only when none of its points could be projected.
      if (failures == used) continue;
      // Smoothing comes first because it needs the true neighbours, which thinning removes;
      // closing comes last because thinning changes the length.
      smooth_outline(used, points.data());
      const int m = simplify_outline(chart, used, points.data());
      points[size_t(m)] = points[0];
      draw_ring(m + 1, level, break_length);
    }
    return true;
  }

  void draw_ring(int count, int level, int break_length) {
    OutputDevice* dev = chart->device;
    int32_t colour;
    if (dev->ps_file) {
      // PostScript output takes a palette code instead of a blended shade: level 3 gives 88 or 79,
      // depending on the low bit of colour_mode.
      set_colour(dev, (dev->colour_mode & 1) ? 91 - level : level ? level + 76 : 0);
      colour = -1;
    } else {
      colour = int32_t(shades[level]);
    }
    const int outline = (chart->outline_value_1 & 2) ? 1 : 0;
    if (!break_length) {
      draw_polygon(dev, colour, count, points.data(), outline);
      return;
    }
    // The ring is cut wherever two neighbours lie at least break_length pixels apart, so no line
    // is drawn across the gap. With six points and a long step from point 2 to point 3, points 0
    // to 2 and 3 to 5 are drawn separately. The extra pass at i == count draws the last run
    // without reading past it, and a run of one point is dropped.
    int start = 0;
    for (int i = 1; i <= count; ++i) {
      const bool end = i == count;
      const bool long_segment = !end && int_hypot(points[size_t(i)].x - points[size_t(i - 1)].x,
                                                  points[size_t(i)].y - points[size_t(i - 1)].y) >= break_length;
      if (end || long_segment) {
        if (i - start >= 2) draw_polygon(dev, colour, i - start, points.data() + start, 1);
        start = i;
      }
    }
  }
};

}  // namespace

void rngc_designation(char* out, int size, long number, char suffix) {
  // A blank suffix becomes an empty string. Number 224 with suffix A gives "224A", while 434 above
  // RNGC_IC_BASE with a blank gives "IC434".
  const char tail[2] = {suffix != ' ' ? suffix : '\0', '\0'};
  if (number > RNGC_IC_BASE) std::snprintf(out, size_t(size), "IC%ld%s", number - RNGC_IC_BASE, tail);
  else std::snprintf(out, size_t(size), "%ld%s", number, tail);
}

// Returns -1 only when the file cannot be opened; a drawing stopped by the user also returns 0.
int draw_rngc_objects(ChartInfo* chart) {
  std::FILE* file = open_local_copy("ngc2000\\rngc.gaz", "rb");
  if (!file) return -1;
  uint32_t size = 0;
  auto* buffer = static_cast<uint8_t*>(alloc_largest(&size, __LINE__, __FILE_NAME__));
  const uint32_t per_read = size / RNGC_RECORD_BYTES;
  if (!buffer || per_read == 0) {
    if (buffer) MEM_FREE(buffer);
    std::fclose(file);
    return 0;
  }
  const ProjectionInfo& p = chart->projection;
  // RA is reversed between chart and file, so the chart's maximum gives the lower key: limits of
  // 2.0 and 3.0 radians become keys 7525 to 9817.
  const long ra_lo = kRaKeysPerTurn - long(std::trunc(p.ra_max * kRaKeysPerRadian));
  const long ra_hi = kRaKeysPerTurn - long(std::trunc(p.ra_min * kRaKeysPerRadian));
  const long dec_lo = long(std::trunc(p.dec_min * angles::ARCMINUTES_PER_RADIAN));
  const long dec_hi = long(std::trunc(p.dec_max * angles::ARCMINUTES_PER_RADIAN));

  long number = 0, index = 0;
  bool stopped = false;
  for (size_t got; !stopped && (got = std::fread(buffer, RNGC_RECORD_BYTES, per_read, file)) > 0;) {
    for (size_t i = 0; i < got; ++i, ++index) {
      // The index runs on across blocks, so polling keeps its spacing whatever the buffer size.
      if (index % kAbortEvery == 0 && poll_abort(chart)) {
        stopped = true;
        break;
      }
      const uint8_t* r = buffer + i * RNGC_RECORD_BYTES;
      // Numbers are stored as signed differences from the previous record, so this sum must be
      // updated before any record is skipped; steps of 5, 0 and -2 give 5, 5 and 3.
      number += int8_t(r[4]);
      const long ra = get_i16le(r), dec = get_i16le(r + 2);
      if (ra < ra_lo || ra > ra_hi || dec < dec_lo || dec > dec_hi) continue;
      draw_rngc_record(chart, r, number, index);
    }
  }
  MEM_FREE(buffer);
  std::fclose(file);
  return 0;
}

// One bit for each side of the chart that the point lies beyond, two at a corner: (-5, -3) gives
// 5. A point exactly on the width or height still counts as inside.
int outline_outcode(const ChartInfo* chart, platform::Point p) {
  int code = 0;
  if (p.x < 0) code |= 1;
  else if (p.x > chart->width) code |= 2;
  if (p.y < 0) code |= 4;
  else if (p.y > chart->height) code |= 8;
  return code;
}

int simplify_outline(const ChartInfo* chart, int n, platform::Point* p) {
  if (n < 2) return 1;
  int kept = 1;
  int last_code = outline_outcode(chart, p[0]);
  for (int i = 1; i < n; ++i) {
    const int code = outline_outcode(chart, p[i]);
    // An outside point is dropped only if it, the last kept point and the next point all lie
    // beyond one common side, where the lines between them cannot touch the chart. Codes 1, 1, 1
    // drop the middle point; 1, 5, 4 keep it. Testing for the last point first prevents a read
    // beyond n.
    const bool keep = i == n - 1 || code == 0 || (code & last_code & outline_outcode(chart, p[i + 1])) == 0;
    if (!keep) continue;
    // Thinning in place works because kept never passes i, so points still to be read are intact.
    p[kept++] = p[i];
    last_code = code;
  }
  return kept;
}

void smooth_outline(int n, platform::Point* p) {
  if (n < 1) return;
  // The loop overwrites p[0], which the last point still needs as its neighbour: x values 0, 10,
  // 20 become 5, 15, 10.
  const platform::Point first = p[0];
  for (int i = 0; i + 1 < n; ++i) p[i] = {(p[i].x + p[i + 1].x) / 2, (p[i].y + p[i + 1].y) / 2};
  p[n - 1] = {(p[n - 1].x + first.x) / 2, (p[n - 1].y + first.y) / 2};
}

int draw_nebula_outlines(ChartInfo* chart) {
  std::FILE* index_file = open_local_copy(NEBULA_OUTLINE_INDEX, "rb");
  if (!index_file) return -1;
  OutputDevice* dev = chart->device;
  const long size = file_size(index_file);
  uint8_t count_bytes[4];
  if (!dev || size < 4 || std::fread(count_bytes, 1, 4, index_file) != 4) {
    std::fclose(index_file);
    return 0;
  }
  uint32_t count = get_u32le(count_bytes);
  const uint32_t room = uint32_t((size - 4) / NEBULA_INDEX_BYTES);
  // The count in the file is limited to the entries its size can hold, before memory is reserved
  // for them.
  if (count > room) {
    debug_log("nebulae.dat: %u entries, room for %u\n", count, room);
    count = room;
  }
  std::vector<uint8_t> index(size_t(count) * NEBULA_INDEX_BYTES);
  if (count && std::fread(index.data(), 1, index.size(), index_file) != index.size()) count = 0;
  // From edition 7 each nebula has a file of its own; before that the outlines lie in the index
  // file, which must then stay open through the loop.
  const bool own_files = data_edition >= 7;
  if (own_files) {
    std::fclose(index_file);
    index_file = nullptr;
  }

  const ProjectionInfo& p = chart->projection;
  OutlineDrawer drawer{chart, {}, {}, {}, {}};
  OutlineWindow& w = drawer.window;
  w.dec_hi = pack_angle24(p.dec_max);
  w.dec_lo = pack_angle24(p.dec_min);
  w.ra_hi = pack_angle24(p.ra_max);
  w.ra_lo = pack_angle24(p.ra_min);
  // Brings the low end to zero or above and the high end beyond it. Limits of -100 and 200 become
  // 16777116 and 16777416; equal limits become a full turn.
  if (w.ra_lo < 0) w.ra_lo += ((-w.ra_lo + kTurn24 - 1) / kTurn24) * kTurn24;
  if (w.ra_hi <= w.ra_lo) w.ra_hi += ((w.ra_lo - w.ra_hi) / kTurn24 + 1) * kTurn24;
  // Shades move from the third outline value towards the fourth in twelfths: with 20 and 80, shade
  // 3 is blended at 35.
  for (int i = 0; i < OUTLINE_SHADES; ++i)
    drawer.shades[i] =
        blend_colour(dev->background_colour, dev->foreground_colour,
                     chart->outline_value_3 + (chart->outline_value_4 - chart->outline_value_3) * i / 12);

  for (uint32_t e = 0; e < count; ++e) {
    const uint8_t* entry = index.data() + size_t(e) * NEBULA_INDEX_BYTES;
    char name[NEBULA_NAME_BYTES];
    std::memcpy(name, entry + 24, NEBULA_NAME_BYTES);
    // The name is used as a C string from here on, so it needs its NUL within the field.
    if (!std::memchr(name, '\0', NEBULA_NAME_BYTES)) {
      debug_log("nebulae.dat: entry %u has a name of 32 characters\n", e);
      continue;
    }
    if (std::strpbrk(name, "\\/:")) {
      debug_log("nebulae.dat: entry %u names a path\n", e);
      continue;
    }
    int64_t ra0 = get_i32le(entry), dec0 = get_i32le(entry + 4), ra1 = get_i32le(entry + 8),
            dec1 = get_i32le(entry + 12);
    shift_box(&ra0, &ra1, w.ra_lo, w.ra_hi, false);
    const bool milky = std::strncmp(name, "Milky", 5) == 0;
    int break_length = 0;
    if (milky) {
      // Milky Way entries are drawn only below zoom level 5 and without a box test; other nebulae
      // need level 5 or more and a box that overlaps the window.
      if (!(chart->zoom_level < 5.0)) continue;
      // Two degrees in pixels, cut to a whole number: a scale of 1000 gives 34. Without the
      // outline bit the length stays 0 and rings are drawn whole.
      if (chart->outline_value_1 & 2) break_length = std::abs(int(std::trunc(p.scale * kBreakAngle)));
    } else if (!w.overlaps(ra0, ra1, dec0, dec1) || chart->zoom_level < 5.0) {
      continue;
    }
    const uint32_t offset = get_u32le(entry + 16), length = get_u32le(entry + 20);
    std::FILE* file = index_file;
    if (own_files) {
      const std::string path = std::string("nebulae\\") + name + ".neb";
      file = open_cached(path, "rb");
      if (!file) continue;
    }
    const long data_size = file_size(file);
    // The sum is formed in 64 bits, as two large 32-bit values could wrap and pass the test.
    if (data_size < 0 || int64_t(offset) + length > data_size) {
      debug_log("Nebula %s: %u bytes at %u past the end of its file\n", name, length, offset);
    } else if (std::fseek(file, long(offset), SEEK_SET) == 0) {
      // The result is not used: damaged data ends this nebula, and the loop goes on to the next.
      drawer.draw_data(file, length, break_length, name);
    }
    if (own_files) std::fclose(file);
  }
  if (index_file) std::fclose(index_file);
  return 0;
}
