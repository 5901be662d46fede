/*
 * Encodes overlay records as little-endian 16-bit words and derives the constellation boundary
 * records from closed outlines. boundary_overlay_records walks the edges of each outline, asks
 * holder which constellations lie on both sides, splits edges at 0 h, drops repeats and joins the
 * rest into chains. Its result fits encode_overlay with wide points, where the sides travel in the
 * extra word. Joining and dropping compare the same rounded words that the encoder writes, so both
 * must keep using ra_word and dec_word.
 */
#include "datagen/overlay_writer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "catalogues/sky/overlay_files.h"
#include "datagen/compressed_text_writer.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "platform/files/bytes.h"

namespace datagen {
namespace {

int16_t ra_word(double ra_degrees) { return static_cast<int16_t>(std::lround(ra_degrees / 360.0 * OVERLAY_RA_UNITS)); }
int16_t dec_word(double dec_degrees) { return static_cast<int16_t>(std::lround(dec_degrees * 60.0)); }

// A component of exactly 1 would give 32768 and not fit the signed word, hence the clamp to 32767.
int16_t vector_word(double v) { return static_cast<int16_t>(std::clamp(std::lround(v * 32768.0), -32767L, 32767L)); }

// An outline in degrees, with its bounding box.
struct Outline {
  int constellation;
  std::vector<std::pair<double, double>> points;  // RA degrees, Dec degrees
  double min_x, max_x, min_y, max_y;
};

// Even-odd test: counts the edges crossed by a ray towards larger x. The half-open comparison in y
// counts a shared vertex once and skips level edges, so the division by yj - yi never meets zero.
bool inside(const Outline& o, double x, double y) {
  if (y < o.min_y || y > o.max_y || x < o.min_x || x > o.max_x) return false;
  bool in = false;
  const size_t n = o.points.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto [xi, yi] = o.points[i];
    const auto [xj, yj] = o.points[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// The constellation whose outline holds the point, -1 when none does.
int holder(const std::vector<Outline>& outlines, double x, double y) {
  // Outlines may run outside 0..360, so the point is tried a turn away as well: an outline from
  // -10 to 20 holds RA 355 as -5. The first outline that matches wins.
  for (const Outline& o : outlines)
    for (double shift : {0.0, 360.0, -360.0})
      if (inside(o, x + shift, y)) return o.constellation;
  return -1;
}

bool at_pole(double dec) { return std::fabs(dec) >= 90.0 - 1e-9; }

using Key = std::tuple<int, int, int, int>;

}  // namespace

std::vector<uint8_t> encode_overlay(const std::vector<OverlayRecord>& records, bool wide) {
  std::vector<uint8_t> out;
  for (const OverlayRecord& r : records) {
    append_u16le(out, static_cast<uint16_t>(r.points.size()));
    append_u16le(out, static_cast<uint16_t>(r.colour));
    for (const OverlayPoint& p : r.points) {
      double v[3];
      // The vector uses the reversed RA while the RA word below keeps the true one.
      ephix::unit_vector(angles::TWO_PI - p.ra * angles::RADIANS_PER_DEGREE, p.dec * angles::RADIANS_PER_DEGREE, v);
      append_u16le(out, static_cast<uint16_t>(ra_word(p.ra)));
      append_u16le(out, static_cast<uint16_t>(dec_word(p.dec)));
      for (double c : v) append_u16le(out, static_cast<uint16_t>(vector_word(c)));
      if (wide) append_u16le(out, p.extra);
    }
    // Only a one-point record carries a label, its length word counting the closing zero. A narrow
    // point labelled "Ab" takes 4 + 10 + 2 + 3 = 19 bytes.
    if (r.points.size() == 1) {
      append_u16le(out, static_cast<uint16_t>(r.label.size() + 1));
      out.insert(out.end(), r.label.begin(), r.label.end());
      out.push_back(0);
    }
  }
  return out;
}

std::vector<int16_t> line_overlay_point_words(const MovingPoint& p) {
  const double ra = angles::TWO_PI - p.ra * angles::RADIANS_PER_DEGREE;
  const double dec = p.dec * angles::RADIANS_PER_DEGREE;
  double now[3], later[3];
  ephix::unit_vector(ra, dec, now);
  // The place one motion unit later; the reversed RA runs the other way.
  const double mas = angles::RADIANS_PER_ARCSECOND / 1000.0;
  const double cos_dec = std::cos(dec);
  // pm_ra already contains cos dec, so dividing by it gives the change of the RA coordinate. At
  // the pole that quotient has no meaning and the RA motion is dropped.
  const double dra = cos_dec > 1e-9 ? p.pm_ra * mas * MOTION_FACTOR_YEARS / cos_dec : 0.0;
  ephix::unit_vector(ra - dra, dec + p.pm_dec * mas * MOTION_FACTOR_YEARS, later);
  std::vector<int16_t> words;
  for (double c : now) words.push_back(vector_word(c));
  // The extra factor 1000 keeps small motions visible: one unit is about 25.18 years, so 1
  // arc-second a year gives a vector about 4000 long. Each component is clamped by itself.
  for (int k = 0; k < 3; ++k)
    words.push_back(static_cast<int16_t>(std::clamp(std::lround((later[k] - now[k]) * 32768.0 * 1000.0), -32767L,
                                                    32767L)));
  return words;
}

std::vector<uint8_t> encode_line_overlay(int16_t colour, const std::vector<std::vector<MovingPoint>>& lines) {
  std::vector<uint8_t> out;
  for (const auto& line : lines) {
    append_u16le(out, static_cast<uint16_t>(line.size()));
    append_u16le(out, static_cast<uint16_t>(colour));
    for (const MovingPoint& p : line)
      for (int16_t w : line_overlay_point_words(p)) append_u16le(out, static_cast<uint16_t>(w));
  }
  return out;
}

bool write_overlay(const std::filesystem::path& root, const std::string& name,
                   const std::vector<OverlayRecord>& records, bool wide) {
  return write_data_file((root / "text" / (name + ".ove")).string(), encode_overlay(records, wide));
}

std::vector<OverlayRecord> boundary_overlay_records(const std::vector<ConstellationOutline>& given, int* unresolved) {
  std::vector<Outline> outlines;
  for (const ConstellationOutline& g : given) {
    if (g.points.size() < 3) continue;
    Outline o{g.constellation, {}, 1e9, -1e9, 1e9, -1e9};
    for (auto [ra, dec] : g.points) {
      o.points.emplace_back(ra * 15.0, dec);
      o.min_x = std::min(o.min_x, ra * 15.0);
      o.max_x = std::max(o.max_x, ra * 15.0);
      o.min_y = std::min(o.min_y, dec);
      o.max_y = std::max(o.max_y, dec);
    }
    outlines.push_back(std::move(o));
  }

  int missing = 0;
  std::set<Key> written;
  std::vector<OverlayRecord> records;
  constexpr double side_step = 0.002;  // degrees beside the segment's middle

  for (const Outline& o : outlines) {
    OverlayRecord chain;
    // A chain needs two points to hold a segment; shorter ones are discarded. The reset gives the
    // moved-from record a known empty state.
    auto close_chain = [&] {
      if (chain.points.size() >= 2) records.push_back(std::move(chain));
      chain = OverlayRecord{};
    };
    const size_t n = o.points.size();
    for (size_t i = 0; i < n; ++i) {
      auto [ax, ay] = o.points[i];
      auto [bx, by] = o.points[(i + 1) % n];
      if (at_pole(ay) || at_pole(by) || (ax == bx && ay == by)) {
        close_chain();
        continue;
      }
      // Moves b by a turn so that the edge runs the short way: from 359 to 1 it becomes 359 to
      // 361.
      if (bx - ax > 180.0) bx -= 360.0;
      if (ax - bx > 180.0) bx += 360.0;

      // The sides, from points just left and right of the middle.
      const double mx = (ax + bx) / 2, my = (ay + by) / 2;
      const double c = std::cos(my * angles::RADIANS_PER_DEGREE);
      const double dx = (bx - ax) * c, dy = by - ay, length = std::hypot(dx, dy);
      // Edges shorter than the RA and declination units vanish.
      if (length == 0.0 || (ra_word(ax) == ra_word(bx) && dec_word(ay) == dec_word(by))) {
        close_chain();
        continue;
      }
      // The quarter-length limit keeps the test points close to a short edge, where a fixed step
      // could jump over a narrow neighbour.
      const double step = std::min(side_step, length / 4);
      // The normal points left of the direction of travel, with RA growing to the right: for an
      // edge along growing RA, left is north. Dividing by c turns true degrees back into RA
      // degrees.
      const double nx = -dy / length * step / c, ny = dx / length * step;
      int left = holder(outlines, mx + nx, my + ny), right = holder(outlines, mx - nx, my - ny);
      // Also counts an edge where neither side is the outline's own constellation. Counting comes
      // before repeats are dropped, so an edge shared by two outlines can count twice.
      if (left < 0 || right < 0 || (left != o.constellation && right != o.constellation)) ++missing;
      if (left < 0) left = o.constellation;
      if (right < 0) right = o.constellation;
      const auto sides = static_cast<uint16_t>(right | left << 8);

      // Pieces within 0..360 degrees of RA, split at 0 h.
      const double k = std::floor(std::min(ax, bx) / 360.0) * 360.0;
      std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> pieces;
      const double m = k + 360.0;
      if (std::max(ax, bx) > m) {
        const double ym = ay + (by - ay) * (m - ax) / (bx - ax);
        if (ax < bx) {
          pieces.push_back({{ax - k, ay}, {360.0, ym}});
          pieces.push_back({{0.0, ym}, {bx - m, by}});
        } else {
          pieces.push_back({{ax - m, ay}, {0.0, ym}});
          pieces.push_back({{360.0, ym}, {bx - k, by}});
        }
      } else {
        pieces.push_back({{ax - k, ay}, {bx - k, by}});
      }

      for (const auto& [p, q] : pieces) {
        const int pr = ra_word(p.first), pd = dec_word(p.second), qr = ra_word(q.first), qd = dec_word(q.second);
        if (pr == qr && pd == qd) continue;
        // Ordering the two ends makes the key independent of direction, so a neighbour tracing the
        // same border backwards finds it already written.
        const Key key = std::min(Key{pr, pd, qr, qd}, Key{qr, qd, pr, pd});
        if (!written.insert(key).second) {
          close_chain();
          continue;
        }
        // After a split the words are 14400 and 0, which differ, so the piece beyond 0 h starts a
        // new chain.
        const bool joins =
            !chain.points.empty() && ra_word(chain.points.back().ra) == pr && dec_word(chain.points.back().dec) == pd;
        if (!joins) {
          close_chain();
          chain.colour = BOUNDARY_COLOUR_CODE;
          // The first point has no segment ending at it and takes the sides of the one it starts.
          chain.points.push_back({p.first, p.second, sides});
        }
        chain.points.push_back({q.first, q.second, sides});
      }
    }
    close_chain();
  }
  if (unresolved) *unresolved = missing;
  return records;
}

}  // namespace datagen
