/*
 * Draws, searches, extends and edits the user's overlay files, which hold element lines of text
 * with packed binary points after those that have a position. The append functions build an
 * element in memory and add it at the end of the file; draw_user_overlay walks the file from the
 * start and hands each line to the function for its letter, with an OverlayPass as the shared
 * state. An element function has to consume its own binary data even when the element is deleted,
 * because the next line is found only by where reading stopped. With the chart's identify pass on,
 * the same walk tests elements against the click and records a hit in chart->found with the byte
 * offset of its line. set_overlay_element_colour later goes to that offset and overwrites
 * characters one for one, so that the offsets of the other elements stay valid.
 */
#include "catalogues/user/user_overlays.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/sky_background.h"
#include "engine/drawing/star_discs.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/sky/chart_time.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"

namespace {

// Sizes the buffer in OverlayPass, so a polyline of any length is read with fixed memory.
constexpr int POINTS_PER_READ = 50;
constexpr uint32_t DRAWN_TRACK_BIT = 0x1000;
constexpr int FILLED_PALETTE_BASE = 77;
constexpr int STAR_COLOUR_CODE = 16;
constexpr int TICK_HALF_LENGTH = 5;
constexpr int TICK_HALF_LENGTH_PS = 30;
// Added to the time of a track label, whose text is cut and not rounded: a sum that falls a hair
// below a full hour would otherwise show the hour before.
constexpr double HUNDREDTH_SECOND = 1.1574074074074074e-7;  // days
constexpr int LABEL_STYLE_PLACED = 15;
constexpr int MODE_LINE = 7, MODE_TEXT = 8, MODE_CIRCLE = 9;

// A user overlay is a plain file name of the working folder: nothing that
// reaches another folder.
bool plain_file_name(const char* name) { return name && platform::is_bare_file_name(name); }

// Writes the low 24 bits, lowest byte first, so the file does not depend on the byte order of the
// machine; get_angle24 is the exact reverse.
void put_angle24(std::string& out, double angle) {
  const uint32_t v = static_cast<uint32_t>(pack_angle24(angle)) & 0xFFFFFFu;
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
  out.push_back(static_cast<char>((v >> 16) & 0xFF));
}

uint32_t get_angle24(const unsigned char* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }

// Adds a whole element with one write: 0, or -1 when the name is not a bare one, the file does not
// open or not all bytes were written.
int append_bytes(const char* file, const std::string& bytes) {
  if (!plain_file_name(file)) return -1;
  std::FILE* f = platform::open_file(file, "ab");
  if (!f) return -1;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write; its result counts because
  // buffered bytes may fail only when they are flushed.
  return std::fclose(f) == 0 && ok ? 0 : -1;
}

// An element line, kept to the length the reader takes.
std::string format_line(const char* format, auto... args) {
  // Twice the permitted length leaves room to format first and shorten afterwards. The line end is
  // taken off before the cut and put back after it, so a shortened line still ends in '\n' and the
  // reader can find the binary data behind it.
  char line[2 * USER_OVERLAY_LINE_CHARS];
  std::snprintf(line, sizeof line, format, args...);
  std::string s = line;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  if (s.size() > static_cast<size_t>(USER_OVERLAY_LINE_CHARS)) s.resize(USER_OVERLAY_LINE_CHARS);
  return s + '\n';
}

// Fills the found object of an element hit.
void set_found(ChartInfo* chart, const char* file, long line_start, int code, int kind, const char* text = nullptr) {
  // found.text receives two strings, the file name and, after its closing NUL, the element's text
  // if there is one and room is left. ids[0] is the line's byte offset, by which
  // set_overlay_element_colour finds the element again.
  FoundObject& found = chart->found;
  found.type = FOUND_USER_OVERLAY_ELEMENT;
  found.ids[0] = static_cast<int32_t>(line_start);
  found.aux[0] = code;
  found.kind = kind;
  std::memset(found.text, 0, sizeof found.text);
  copy_list_text(found.text, sizeof found.text, file);
  if (text) {
    const size_t used = std::strlen(found.text) + 1;
    if (used < sizeof found.text) copy_list_text(found.text + used, sizeof found.text - used, text);
  }
}

// The star of an 's' element or a "*" text: a disc and, with magnitude
// labels on, its magnitude; the disc's radius.
int draw_user_star(ChartInfo* chart, int x, int y, int hundredths, int label_dx, bool offset_by_radius) {
  OutputDevice* dev = chart->device;
  // The chart's limit is in tenths of a magnitude and the element's value in hundredths: with a
  // limit of 95, a star of 623 is 62 tenths and is drawn 33 tenths above the limit.
  const int radius = draw_star(dev, x, y, chart->star_mag_limit - hundredths / 10, STAR_COLOUR_CODE);
  if (chart->mag_text != 0 && hundredths / 10 < chart->mag_text && dev) {
    char label[16];
    std::snprintf(label, sizeof label, "%d", hundredths);
    // The device's alignment is shared by whatever draws next, so it is put back after the label.
    const int align = dev->text_align;
    dev->text_align = 32;
    place_label_colour(dev, label, x, y, chart->element_colours[ELEMENT_STAR_NUMBER],
                       offset_by_radius ? radius : label_dx, offset_by_radius ? 0 : 1);
    dev->text_align = align;
  }
  return radius;
}

bool inside_chart(const ChartInfo* chart, int x, int y) {
  return x >= 0 && x < chart->width && y >= 0 && y < chart->height;
}

// Label alignment of a label style: horizontal (s mod 3) plus vertical (s / 3).
int style_alignment(int s) {
  // Style 0 gives 1 + 16 = 17, style 5 gives 0 + 32 = 32 and style 7 gives 2 + 0 = 2. The style
  // must not be negative, or the table index would be; draw_overlay_text masks it.
  static constexpr int kHorizontal[3] = {1, 2, 0};
  const int v = s / 3;
  return kHorizontal[s % 3] + (v == 0 ? 16 : v == 1 ? 32 : 0);
}

// A file name of a list record or a found object: up to the first
// character at or below a blank.
std::string name_field(const char* text, size_t size) {
  // The size bounds the loop, so the field need not be closed by a NUL when the name fills it.
  std::string name;
  for (size_t i = 0; i < size && static_cast<unsigned char>(text[i]) > ' '; ++i) name.push_back(text[i]);
  return name;
}

}  // namespace

// Chooses a label style from the quadrant of the direction a to b and from the side to which the
// path turns at b. With a = (0, 0), b = (10, 5) and c = (15, 20) the cross product is 10 * 15 - 5
// * 5 = 125, so the turn counts as left and the style is 5. A straight path, or c equal to a,
// gives 0 and takes the other side's style.
int label_side_code(const double a[2], const double b[2], const double c[2]) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double cross = dx * (c[1] - b[1]) - (c[0] - b[0]) * dy;
  const bool left = cross > 0.0;
  if (dx >= 0 && dy >= 0) return left ? 5 : 7;
  if (dx < 0 && dy >= 0) return left ? 8 : 4;
  if (dx < 0 && dy < 0) return left ? 7 : 5;
  return left ? 4 : 8;
}

// Draws a text at a sky position: 0, or -1 when the position does not project. Two forms are not
// drawn as text: "~tel" in either case draws the finder rings, and "*" with a number draws a star
// of that many hundredths of a magnitude.
int draw_overlay_text(ChartInfo* chart, int code, const char* text, const double point[2]) {
  int x = 0, y = 0;
  if (project_to_pixel(chart, point, &x, &y) != 0) return -1;
  OutputDevice* dev = chart->device;
  if (!text) text = "";
  if (strncasecmp(text, "~tel", 4) == 0 && text[4] == '\0') {
    draw_finder_rings(chart, x, y, 1);
    return 0;
  }
  if (text[0] == '*') {
    // strtol gives 0 when no number follows the asterisk, so a text such as "*" or "*abc" goes on
    // to be drawn as it stands.
    const long n = std::strtol(text + 1, nullptr, 10);
    if (n != 0 && n < 10L * chart->star_mag_limit) {
      if (inside_chart(chart, x, y)) draw_user_star(chart, x, y, static_cast<int>(n), 0, true);
      return 0;
    }
  }
  // The low four bits of the code are the colour and the bits above them the label style: 87 = 5 *
  // 16 + 7 is style 5 in colour 7.
  const int s = (code >> 4) & 0xFFFF;
  if (s == LABEL_STYLE_PLACED) {
    place_label_colour(dev, text, x, y, code & 15, 0, 0);
  } else if (dev) {
    const int align = dev->text_align;
    dev->text_align = style_alignment(s);
    draw_text_colour(dev, text, x, y, code & 15);
    dev->text_align = align;
  }
  return 0;
}

// Labels a track point with only as much of its date or time as the label spacing (step, in days)
// calls for, then passes it to draw_overlay_text with side and colour packed into one code.
void draw_tick_label(ChartInfo* chart, const double point[2], int colour, int side, double jd, double step) {
  const int calendar = chart->julian_flag & 1;
  char text[40] = {};
  const double shown = jd_to_display_time(chart->time_zone, chart->site_longitude, jd);
  size_t keep;
  // The limits here and below lie one per cent under a day, an hour, a minute and a second, so a
  // spacing that rounding has left slightly short still counts as the full unit.
  if (step > 0.99) {
    ephix::format_date_time(text, sizeof text, shown, 0x20 | calendar);
    char before[40] = {};
    ephix::format_date_time(before, sizeof before,
                     jd_to_display_time(chart->time_zone, chart->site_longitude, jd - step), 0x20 | calendar);
    // Compares with the date one step earlier: when everything after the first two characters is
    // unchanged, those two are enough; otherwise six are kept. The length tests keep text + 2 and
    // before + 2 inside the strings.
    const bool same_rest = std::strlen(text) > 2 && std::strlen(before) > 2 && std::strcmp(text + 2, before + 2) == 0;
    keep = same_rest ? 2 : 6;
  } else {
    ephix::format_date_time(text, sizeof text, shown, 0x40 | calendar);
    // Hourly labels (1/24 = 0.0417) keep 2 characters, ten-minute ones (0.0069) keep 5 and
    // ten-second ones (0.000116) keep 8; below a second the text is left whole.
    keep = step > 0.04125 ? 2 : step > 0.0006875 ? 5 : step > 1.1458333333333333e-5 ? 8 : sizeof text;
  }
  if (keep < std::strlen(text)) text[keep] = '\0';
  draw_overlay_text(chart, side * 16 + colour, text, point);
}

// The code selects the kind of element: negative writes a star of magnitude -code in hundredths,
// TRACK_TICK_MARKS a track with its spacing and times, anything else a plain line. Points are
// pairs of RA and dec in radians. Returns 0, or -1 for a negative count, missing points or a
// failed write.
int append_overlay_polyline(const char* file, int code, int n, const double* points, int k, double first_jd,
                            double step, int m) {
  if (n < 0 || (n > 0 && !points)) return -1;
  std::string out;
  if (code < 0) {
    // The magnitude starts at column 3, where the reader takes the number: -623 becomes "s 0623".
    // A star has a single position, so further points are dropped.
    out = format_line("s 0%d\n", -code);
    n = std::min(n, 1);
  } else if (code & TRACK_TICK_MARKS) {
    // Three places for the code put the point count at column 7, where overlay_polyline starts to
    // scan. The mask keeps the code within those places.
    out = format_line("x 0%3d %d %d %.7lf %.9lf %d\n", code & 0xFF, n, k, first_jd, step, m);
  } else {
    out = format_line("l 0%3d %d\n", code, n);
  }
  for (int i = 0; i < n; ++i) {
    put_angle24(out, points[2 * i]);
    put_angle24(out, points[2 * i + 1]);
  }
  return append_bytes(file, out);
}

// Without ticks the spacings and times are all 0, which the reader takes as no ticks, no labels
// and no times. They are written only when the colour carries TRACK_TICK_MARKS.
int append_track_polyline(const char* file, int colour, int count, const double* points, const OverlayTicks* ticks) {
  const OverlayTicks none = {};
  const OverlayTicks& t = ticks ? *ticks : none;
  return append_overlay_polyline(file, colour, count, points, t.values[0], t.first_jd, t.step, t.values[1]);
}

// A code below 0 says that text_or_radius points to a double, the radius of a circle in radians (0
// when null); otherwise it points to a text, and null stands for an empty one. Returns 0, or -1
// when the element cannot be written.
int append_overlay_element(const char* file, int code, const void* text_or_radius, const double point[2]) {
  std::string out;
  double radius = 0.0;
  const bool circle = code < 0;
  if (circle) {
    if (text_or_radius) std::memcpy(&radius, text_or_radius, sizeof radius);
    out = format_line("e 0%3d\n", -code);
  } else {
    char text[USER_OVERLAY_LINE_CHARS];
    // A line end or '^' in the text would break the file or, later, the
    // information text.
    copy_list_text(text, sizeof text - 8, text_or_radius ? static_cast<const char*>(text_or_radius) : "");
    for (char* c = text; *c; ++c)
      if (*c == '\n' || *c == '\r') *c = ' ';
    // "~" followed by a digit is stored as a star: "~623" becomes "s 0623". Other texts beginning
    // with "~", such as "~tel", stay texts and are interpreted when drawn.
    if (text[0] == '~' && std::isdigit(static_cast<unsigned char>(text[1]))) out = format_line("s 0%s\n", text + 1);
    else out = format_line("t 0%3d %s\n", code, text);
  }
  // RA, dec and then the radius is the order in which the reader takes them: the point in
  // draw_user_overlay, the radius in overlay_circle.
  put_angle24(out, point[0]);
  put_angle24(out, point[1]);
  if (circle) put_angle24(out, radius);
  return append_bytes(file, out);
}

namespace {

// What the elements of one overlay file share while it is drawn, or
// searched for the element under the click.
struct OverlayPass {
  ChartInfo* chart;
  OutputDevice* dev;
  const ProjectionInfo& proj;
  const char* file;
  std::FILE* f;
  // Bounds the point count that a polyline's line may claim.
  long file_size;
  bool identify;
  // The chart's declination limits in packed form, compared directly with a point's packed
  // declination before any projection is done.
  int32_t dec_low, dec_high;
  // The click with its y turned over to match the pixels of project_to_pixel.
  int click_x, click_y;
  int tick_half;
  // Byte offset of the current element's line; moved on only after the element's binary data has
  // been read.
  long line_start = 0;
  unsigned char data[POINTS_PER_READ * USER_OVERLAY_POINT_BYTES] = {};
  // Pixels of the polygon being collected; kept here so that its memory is reused from one polygon
  // to the next.
  std::vector<DevicePoint> fill = {};
};

// One element line: its letter, whether it is shown (not deleted), its
// code and the whole line.
struct OverlayLine {
  char kind;
  // Column 1 holds a blank for a shown element; set_overlay_element_colour writes '!' there to
  // delete one.
  bool shown;
  // Colour and style, but for a star its magnitude in hundredths.
  int code;
  const char* text;
  // Counts the line end that has been cut from the text, so when it is above 7, text + 7 is at
  // worst the closing NUL.
  size_t length;
};

// Reads RA and dec, three bytes each; false when the file ends first. The packed dec is handed out
// too, for the comparison with the limits in the pass.
bool read_overlay_point(OverlayPass& pass, double out[2], uint32_t* packed_dec) {
  unsigned char p[USER_OVERLAY_POINT_BYTES];
  if (std::fread(p, 1, sizeof p, pass.f) != sizeof p) return false;
  out[0] = unpack_angle24(get_angle24(p));
  *packed_dec = get_angle24(p + 3);
  out[1] = unpack_angle24(*packed_dec);
  return true;
}

void overlay_star(OverlayPass& pass, const OverlayLine& e, const double p[2], uint32_t packed_dec) {
  ChartInfo* chart = pass.chart;
  const int hundredths = e.code;
  // The cheap tests come before the projection. The point has been read by then, so leaving early
  // does not lose the place in the file.
  if (!e.shown || static_cast<int32_t>(packed_dec) < pass.dec_low || static_cast<int32_t>(packed_dec) > pass.dec_high ||
      hundredths >= 10 * chart->star_mag_limit)
    return;
  int x = 0, y = 0;
  if (project_to_pixel(chart, p, &x, &y) != 0 || !inside_chart(chart, x, y)) return;
  if (pass.identify) {
    if (hit_test_point(chart, x, y)) {
      set_found(chart, pass.file, pass.line_start, e.code, USER_ELEMENT_STAR);
      chart->found.ra = p[0];
      chart->found.dec = p[1];
      // Rounds hundredths to tenths: 623 gives 62 and 627 gives 63.
      chart->found.magnitude = (hundredths + 5) / 10;
    }
  } else {
    draw_user_star(chart, x, y, hundredths, 1, false);
  }
}

void overlay_text(OverlayPass& pass, const OverlayLine& e, const double p[2], uint32_t packed_dec) {
  ChartInfo* chart = pass.chart;
  std::string text = e.length > 7 ? e.text + 7 : "";
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  if (!e.shown || static_cast<int32_t>(packed_dec) <= pass.dec_low || static_cast<int32_t>(packed_dec) >= pass.dec_high)
    return;
  int x = 0, y = 0;
  if (project_to_pixel(chart, p, &x, &y) != 0) return;
  if (pass.identify) {
    if (hit_test_point(chart, x, y))
      set_found(chart, pass.file, pass.line_start, e.code, USER_ELEMENT_TEXT, text.c_str());
  } else {
    draw_overlay_text(chart, e.code, text.c_str(), p);
  }
}

// False when the file ends before the circle's radius.
bool overlay_circle(OverlayPass& pass, const OverlayLine& e, const double p[2]) {
  ChartInfo* chart = pass.chart;
  OutputDevice* dev = pass.dev;
  unsigned char r[3];
  // The radius has to be read before any test that may skip the circle; otherwise its three bytes
  // would be taken for the start of the next line.
  if (std::fread(r, 1, 3, pass.f) != 3) return false;
  const double radius = unpack_angle24(get_angle24(r));
  const double scale = std::fabs(pass.proj.scale);
  // Limited before the conversion, since turning a double outside the range of int into an int is
  // undefined.
  const int pixels = static_cast<int>(std::clamp(std::trunc(scale * radius), -1e6, 1e6));
  int x = 0, y = 0;
  if (!e.shown || p[1] + radius < pass.proj.dec_min || p[1] - radius > pass.proj.dec_max ||
      project_to_pixel(chart, p, &x, &y) != 0)
    return true;
  if (pass.identify) {
    // Distance of the click from the circumference, not from the centre: a click 103 pixels from
    // the centre of a circle of 100 pixels is 3 away, and one in the middle of a large circle does
    // not hit it.
    const double d = std::fabs(std::hypot(double(pass.click_x - x), double(pass.click_y - y)) - pixels);
    if (d > chart->lower_bound && d < chart->best_distance) {
      chart->best_distance = d;
      set_found(chart, pass.file, pass.line_start, e.code, USER_ELEMENT_CIRCLE);
      chart->found.hit_kind = -1;
      chart->found.found_x = static_cast<int16_t>(x);
      chart->found.found_y = static_cast<int16_t>(chart->height - y);
    }
  } else {
    set_line_style(dev, e.code >> 4);
    set_colour(dev, e.code & 15);
    draw_circle(dev, x, y, pixels);
    set_line_style(dev, 0);
  }
  return true;
}

// The numbers after a polyline's code: its point count, and for a track
// the tick and label spacing (in points) and the time of its first point
// and from one point to the next.
struct PolylineHeader {
  int n;
  // Ticks are drawn only when this is at least 1; label_every follows the same rule.
  int tick_every;
  // 0 here or in step means that the line carries no times.
  double first_jd;
  double step;
  int label_every;
};

// The points of a polyline are read POINTS_PER_READ at a time; point n of a
// closed line is its first again.
struct PolylineReader {
  int n;
  // Points in the buffer and points already handed out; when they are equal the next read is due.
  int buffered = 0, used = 0;
  double first[2] = {0, 0};
};

// Point i into p; false when the file ends first.
bool polyline_point(OverlayPass& pass, PolylineReader& r, int i, double p[2]) {
  // Points must be asked for in order from 0, because i only sizes the reads and does not move in
  // the file. The closing point comes from memory and consumes nothing.
  if (i >= r.n) {
    p[0] = r.first[0];
    p[1] = r.first[1];
    return true;
  }
  if (r.used == r.buffered) {
    // The last read takes just what is left: 120 points are read as 50, 50 and 20. Reading more
    // would swallow the start of the next element line.
    const int want = std::min(POINTS_PER_READ, r.n - i);
    if (std::fread(pass.data, USER_OVERLAY_POINT_BYTES, size_t(want), pass.f) != size_t(want)) return false;
    r.buffered = want;
    r.used = 0;
  }
  const unsigned char* q = pass.data + r.used * USER_OVERLAY_POINT_BYTES;
  ++r.used;
  p[0] = unpack_angle24(get_angle24(q));
  p[1] = unpack_angle24(get_angle24(q + 3));
  if (i == 0) {
    r.first[0] = p[0];
    r.first[1] = p[1];
  }
  return true;
}

// The last points of the polyline walked so far.
struct PolylineWalk {
  double prev[2] = {0, 0}, before_prev[2] = {0, 0};  // pixels of points i - 1 and i - 2
  double prev_sky[2] = {0, 0};
  // Pixel of the previous point in the integers that drawing takes, and its outcode, tested
  // against the next point's.
  int px = 0, py = 0, pcode = 0;
  bool prev_visible = false;
};

// A filled polygon with code 16 or more takes its colour from the palette, so 35 gives 3 + 77 = 80
// with a solid line. Otherwise the low four bits are the colour and the rest the line style.
void set_polyline_pen(OutputDevice* dev, bool filled, int code) {
  if (filled && code >= 16) {
    set_colour(dev, (code & 15) + FILLED_PALETTE_BASE);
    set_line_style(dev, 0);
  } else {
    set_colour(dev, code & 15);
    set_line_style(dev, code >> 4);
  }
}

// The time of a track at the point nearest the click on the segment from
// point i - 1 (px, py) to point i (x, y); 0 when the line carries no times.
double clicked_track_jd(const OverlayPass& pass, const PolylineHeader& h, int i, int px, int py, int x, int y) {
  if (h.first_jd == 0.0 || h.step == 0.0) return 0.0;
  int nx = 0, ny = 0;
  point_segment_dist2(pass.click_x, pass.click_y, px, py, x, y, &nx, &ny);
  // The two distances give the share of the segment up to the nearest point. With i = 4 and a
  // point a quarter of the way along, the time is first_jd + 3.25 * step.
  const double to_prev = std::hypot(double(nx - px), double(ny - py));
  const double to_here = std::hypot(double(nx - x), double(ny - y));
  // A segment of no length gives its start.
  const double frac = to_prev + to_here > 0.0 ? to_prev / (to_here + to_prev) : 0.0;
  return (frac + i - 1) * h.step + h.first_jd;
}

// The tick across the segment's start and the time labels of a track, at
// the segment ending at point i (pixel here, sky position p).
void draw_track_marks(OverlayPass& pass, const PolylineHeader& h, int code, int i, const PolylineWalk& w, int x,
                      int y, const double p[2], const double here[2]) {
  OutputDevice* dev = pass.dev;
  const int px = w.px, py = w.py;
  // The tick belongs to point i - 1, so a spacing of 5 marks points 0, 5, 10 and so on; the
  // track's last point starts no segment and gets no tick.
  if (h.tick_every >= 1 && (i - 1) % h.tick_every == 0) {
    // (py - y, x - px) is the segment turned by a right angle, and the 1 keeps the divisor above 0
    // for a segment without length. From (100, 100) to (130, 140) with a half length of 5, e is
    // 51, ox is -200 / 51 = -3 and oy is 150 / 51 = 2: the tick runs from (103, 98) to (97, 102).
    const int e = int_hypot(py - y, x - px) + 1;
    const int ox = pass.tick_half * (py - y) / e, oy = pass.tick_half * (x - px) / e;
    draw_line(dev, -1, px - ox, py - oy, px + ox, py + oy);
  }
  if (h.label_every >= 1) {
    // The time between labels, not between points: points a quarter of a day apart with a label at
    // every fourth are one day apart, so the labels show dates.
    const double step = std::fabs(h.step) * h.label_every;
    // The first point has no segment before it, so it is labelled along with the first segment.
    // Passing the same point twice makes the cross product 0, which settles the side by direction
    // alone.
    if (i == 1)
      draw_tick_label(pass.chart, w.prev_sky, code & 15, label_side_code(here, w.prev, here), h.first_jd, step);
    if (i % h.label_every == 0)
      draw_tick_label(pass.chart, p, code & 15, label_side_code(here, w.prev, w.before_prev),
                      i * h.step + h.first_jd + HUNDREDTH_SECOND, step);
    // The segments are drawn in the colour set once before the walk, so it is set again after the
    // labels.
    set_colour(dev, code & 15);
  }
}

// A filled polygon's area, grey by its code when that is 16 or more.
void fill_overlay_polygon(OutputDevice* dev, int code, std::vector<DevicePoint>& fill) {
  int32_t colour = -1;
  if (code >= 16) {
    // Code 16 gives 288 - 257 = 31 and code 20 gives 103; results past 255 start again from 0. The
    // grey is inverted when bit 0 of the device's colour mode is set, and the multiplication
    // copies it into all three colour bytes: 31 becomes 0x1F1F1F.
    int g = ((code * 18 - 257) % 256 + 256) % 256;
    if (dev && (dev->colour_mode & 1)) g ^= 255;
    colour = static_cast<int32_t>(uint32_t(g) * 0x010101u);
  }
  draw_polygon(dev, colour, static_cast<int>(fill.size()), fill.data(), 0);
}

// A line ('l'), closed line ('c'), filled polygon ('f') or track ('x'):
// false when its points are not all in the file.
bool overlay_polyline(OverlayPass& pass, const OverlayLine& e) {
  ChartInfo* chart = pass.chart;
  OutputDevice* dev = pass.dev;
  const ProjectionInfo& proj = pass.proj;
  const int code = e.code;
  // A count of -1 stays in place when the line holds no number, and the element is then rejected
  // below as damaged.
  PolylineHeader h = {-1, chart->track_frequency[0], 0.0, 0.0, 0};
  if (e.length > 7)
    std::sscanf(e.text + 7, "%d %d %lf %lf %d", &h.n, &h.tick_every, &h.first_jd, &h.step, &h.label_every);
  const long remaining = pass.file_size - std::ftell(pass.f);
  // Checked before any point is read, so a damaged count cannot send the walk into data that the
  // file does not have.
  if (h.n < 0 || static_cast<long>(h.n) * USER_OVERLAY_POINT_BYTES > remaining) return false;
  if (e.kind == 'x') chart->drawn_overlay_bits |= DRAWN_TRACK_BIT;
  const bool filled = e.kind == 'f';
  if (!pass.identify) set_polyline_pen(dev, filled, code);
  const bool collect = filled && !pass.identify && e.shown;
  pass.fill.clear();
  // A closed line of 4 points takes 5 steps and so gets 4 sides. An empty one gets no extra step,
  // as there is no first point to return to.
  const int total = h.n + ((e.kind == 'c' || filled) && h.n > 0 ? 1 : 0);
  PolylineReader reader = {.n = h.n};
  PolylineWalk w;
  int all_codes = 15, visible_count = 0;
  bool damaged = false;
  for (int i = 0; i < total; ++i) {
    double p[2];
    if (!polyline_point(pass, reader, i, p)) {
      damaged = true;
      break;
    }
    // The points of a deleted polyline are still read, which brings the file to the next element
    // line.
    if (!e.shown) continue;
    // Brings the RA within reach of the chart's centre, so that the comparisons with ra_min and
    // ra_max also hold where RA passes through 0.
    p[0] = angles::wrap_near(p[0], proj.centre_ra);
    // One bit for each side of the chart that the point lies beyond. Two points that share a bit
    // lie beyond the same side, and their segment is skipped: 2 and 2 for two points above
    // dec_max. Points with 2 and 4 share none, so their segment is drawn, since it may cross a
    // corner.
    const int outcode = (p[1] < proj.dec_min ? 1 : 0) | (p[1] > proj.dec_max ? 2 : 0) | (p[0] < proj.ra_min ? 4 : 0) |
                        (p[0] > proj.ra_max ? 8 : 0);
    int x = 0, y = 0;
    const bool visible = project_to_pixel(chart, p, &x, &y) == 0;
    if (visible) {
      ++visible_count;
      // Stays above 0 only while all the projected points lie beyond one common side; such a
      // polygon is not filled.
      all_codes &= outcode;
      if (collect) pass.fill.push_back(DevicePoint{x, y});
    }
    const double here[2] = {double(x), double(y)};
    if (i > 0 && visible && w.prev_visible && (outcode & w.pcode) == 0) {
      if (pass.identify) {
        if (hit_test_segment(chart, w.px, w.py, x, y)) {
          set_found(chart, pass.file, pass.line_start, code, USER_ELEMENT_POLYLINE);
          const double jd = clicked_track_jd(pass, h, i, w.px, w.py, x, y);
          // The bytes of the double are copied from ids[2] on, so the time has to be read back in
          // the same way; 0 means that the line has no times.
          std::memcpy(&chart->found.ids[2], &jd, sizeof jd);
        }
      } else if (!filled) {
        draw_line(dev, -1, w.px, w.py, x, y);
      }
      // Has to come before the walk moves on below, because the marks need the two points before
      // this one.
      if (!pass.identify && e.kind == 'x') draw_track_marks(pass, h, code, i, w, x, y, p, here);
    }
    w.before_prev[0] = w.prev[0];
    w.before_prev[1] = w.prev[1];
    w.prev[0] = here[0];
    w.prev[1] = here[1];
    w.prev_sky[0] = p[0];
    w.prev_sky[1] = p[1];
    w.px = x;
    w.py = y;
    w.pcode = outcode;
    w.prev_visible = visible;
  }
  // Filled only after all points have been read, so a polygon cut off by the end of the file
  // leaves no partial area.
  if (!damaged && collect && visible_count > 0 && all_codes == 0 && pass.fill.size() >= 3)
    fill_overlay_polygon(dev, code, pass.fill);
  if (!pass.identify) set_line_style(dev, 0);
  return !damaged;
}

// Draws, or searches, the element of the line: 0, or -1 for a letter that
// names no element; *damaged when the file ends inside it.
int overlay_element(OverlayPass& pass, const OverlayLine& e, const double p[2], uint32_t packed_dec, bool* damaged) {
  // 'n' and 'r' lines draw nothing and have no binary data, so they are simply passed. An unknown
  // letter has to end the walk, because the amount of data after it cannot be known.
  switch (e.kind) {
    case 'n':
    case 'r': return 0;
    case 's': overlay_star(pass, e, p, packed_dec); return 0;
    case 't': overlay_text(pass, e, p, packed_dec); return 0;
    case 'e': *damaged = !overlay_circle(pass, e, p); return 0;
    case 'l':
    case 'c':
    case 'f':
    case 'x': *damaged = !overlay_polyline(pass, e); return 0;
    default: return -1;
  }
}

}  // namespace

// Returns 0 when the overlay was walked to its end, and also when the name is not a bare one or
// the file does not open; -1 when a line is too long, cut off or of an unknown kind. Elements
// before the damage have been drawn by then.
int draw_user_overlay(ChartInfo* chart, const char* file) {
  if (!plain_file_name(file)) return 0;
  // Binary mode, because packed points may contain any byte and the line offsets must be true byte
  // positions.
  std::FILE* f = platform::open_file(file, "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long file_size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);

  OutputDevice* dev = chart->device;
  const ProjectionInfo& proj = chart->projection;
  OverlayPass pass = {
      .chart = chart,
      .dev = dev,
      .proj = proj,
      .file = file,
      .f = f,
      .file_size = file_size,
      .identify = chart->identify_pass != 0,
      .dec_low = pack_angle24(proj.dec_min),
      .dec_high = pack_angle24(proj.dec_max),
      .click_x = chart->found.click_x,
      .click_y = chart->height - chart->found.click_y,
      .tick_half = dev && dev->ps_file ? TICK_HALF_LENGTH_PS : TICK_HALF_LENGTH,
  };

  int result = 0;
  // Room for the longest line, its '\n' and the closing NUL; a line that fills the buffer without
  // a '\n' is therefore too long.
  char line[USER_OVERLAY_LINE_CHARS + 2];
  while (std::fgets(line, sizeof line, f)) {
    const size_t length = std::strlen(line);
    if (length == 0 || line[length - 1] != '\n') {
      if (!std::feof(f)) debug_log("%s: an element line of more than %d characters\n", file, USER_OVERLAY_LINE_CHARS);
      result = -1;  // a line too long, or cut off by the end of the file
      break;
    }
    line[length - 1] = '\0';
    if (length >= 2 && line[length - 2] == '\r') line[length - 2] = '\0';
    const OverlayLine element = {line[0], length > 1 && line[1] == ' ', length > 3 ? std::atoi(line + 3) : 0, line,
                                 length};
    bool damaged = false;
    // Stars, texts and circles: one point after the line.
    double p[2] = {0.0, 0.0};
    uint32_t packed_dec = 0;
    // strchr also finds the closing NUL of its string, so an empty line has to be excluded
    // separately.
    if (std::strchr("ste", element.kind) && element.kind != '\0') {
      if (!read_overlay_point(pass, p, &packed_dec)) {
        debug_log("%s: the element at byte %ld is cut off\n", file, pass.line_start);
        result = -1;
        break;
      }
    }
    result = overlay_element(pass, element, p, packed_dec, &damaged);
    if (damaged) {
      debug_log("%s: the element at byte %ld is cut off\n", file, pass.line_start);
      result = -1;
    }
    if (result != 0) break;
    // Reading now stands behind the element's binary data, which is where the next line starts.
    pass.line_start = std::ftell(f);
  }
  std::fclose(f);
  set_line_style(dev, 0);
  if (dev) dev->text_align = 0;
  // Drawing never removes the file: one without a shown element (a new
  // overlay, one of a name and remarks, one whose elements were all
  // deleted) is still the user's overlay, which only Delete removes.
  return result;
}

// Adds the element drawn with the mouse to the current overlay file and draws it at once, without
// a full redraw. The points are two pixel positions, start and end; a text uses only the first.
// Returns 0 in every case, also when nothing was added.
int add_drawn_overlay_element(ChartInfo* chart, const int16_t points[4], const char* text) {
  const std::string name = name_field(chart->current_overlay_file, sizeof chart->current_overlay_file);
  const char* file = name.c_str();
  if (!points || !plain_file_name(file)) return 0;
  const ProjectionInfo& proj = chart->projection;
  double a[2], b[2];
  // Turns y over, as the mouse position and the projection count it from opposite edges.
  const double pa[2] = {double(points[0]), double(chart->height - points[1])};
  const double pb[2] = {double(points[2]), double(chart->height - points[3])};
  unproject_point(&proj, a, pa);
  unproject_point(&proj, b, pb);
  OutputDevice* dev = chart->device;
  const int code = chart->overlay_colour;
  switch (chart->overlay_mode) {
    case MODE_LINE: {
      const double line[4] = {a[0], a[1], b[0], b[1]};
      append_overlay_polyline(file, code & 0xFF, 2, line, chart->track_frequency[0], 0.0, 0.0, 0);
      int x1, y1, x2, y2;
      if (project_to_pixel(chart, a, &x1, &y1) == 0 && project_to_pixel(chart, b, &x2, &y2) == 0) {
        set_line_style(dev, (code & 0xFF) >> 4);
        draw_line(dev, code & 15, x1, y1, x2, y2);
        set_line_style(dev, 0);
      }
      break;
    }
    case MODE_TEXT: {
      // Packs style and colour as draw_overlay_text takes them apart: style 5 and colour 7 give
      // 87.
      const int text_code = (chart->overlay_value << 4) + (code & 15);
      append_overlay_element(file, text_code, text ? text : "", a);
      draw_overlay_text(chart, text_code, text ? text : "", a);
      break;
    }
    case MODE_CIRCLE: {
      double radius = 0.0, pa_unused = 0.0;
      // A preset radius in arcminutes takes precedence; without one, the distance between the two
      // points is the radius.
      if (chart->overlay_value_2 != 0) radius = chart->overlay_value_2 * angles::RADIANS_PER_ARCMINUTE;
      else angles::get_separation(a, b, &radius, &pa_unused);
      append_overlay_element(file, -(code & 0xFF), &radius, a);
      int x, y;
      if (project_to_pixel(chart, a, &x, &y) == 0) {
        set_colour(dev, code & 15);
        draw_circle(dev, x, y, static_cast<int>(std::trunc(std::fabs(proj.scale) * radius)));
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// Recolours the found element, or deletes it when code is negative, by rewriting the file. Returns
// 1 only when the file was written; 0 when no overlay element is found, the file cannot be read or
// written, or the offset does not lead to an element line.
int set_overlay_element_colour(ChartInfo* chart, int code) {
  FoundObject& found = chart->found;
  if (found.type != FOUND_USER_OVERLAY_ELEMENT) return 0;
  // The file name ends at the first character at or below a blank.
  const std::string file = name_field(found.text, sizeof found.text);
  if (!plain_file_name(file.c_str())) return 0;
  std::string contents;
  {
    std::FILE* f = platform::open_file(file, "rb");
    if (!f) return 0;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.append(buffer, got);
    std::fclose(f);
  }
  // The position must be the start of an element line of this file.
  const long at = found.ids[0];
  const size_t start = static_cast<size_t>(at);
  // The offset was noted during an earlier walk and the file may have changed since, so the letter
  // and the '0' at column 2 are checked before anything is overwritten.
  if (at < 0 || start + 3 > contents.size() || contents[start + 2] != '0' ||
      !std::strchr("lcfxste", contents[start]) || (start > 0 && contents[start - 1] == '\0')) {
    debug_log("%s: no element line at byte %ld\n", file.c_str(), at);
    return 0;
  }
  if (file == TRACK_OVERLAY_FILE && code >= 0) chart->element_colours[ELEMENT_TRACK] = code;
  // Only the low byte is replaced, and the bits above it stay: 0x157 with code 0x23 becomes 0x123.
  // A deletion leaves the code as it is.
  if (code >= 0) found.aux[0] = (found.aux[0] & ~0xFF) | (code & 0xFF);
  char field[8];
  // The mark, '0' and the code in three places, as the append functions write them: code 87 gives
  // " 0 87", or "!0 87" when deleted.
  std::snprintf(field, sizeof field, "%c0%3d", code < 0 ? '!' : ' ', found.aux[0] & 0xFFF);
  const size_t line_end = contents.find('\n', start);
  // A star's line holds its magnitude where the code stands, and a short
  // line ends within the five characters: only the mark is written there.
  size_t count = 5;
  if (contents[start] == 's' || line_end == std::string::npos || line_end < start + 1 + count) count = 1;
  // Replaces as many characters as it removes, so the binary points behind the line and all later
  // elements keep their offsets.
  contents.replace(start + 1, count, field, count);
  std::string error;
  if (!platform::write_whole_file(file, contents, &error)) {
    debug_log("%s cannot be rewritten: %s\n", file.c_str(), error.c_str());
    return 0;
  }
  return 1;
}
