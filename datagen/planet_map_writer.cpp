/*
 * Prepares RGB pictures for planet maps and serialises maps and ring profiles to bytes. Pictures
 * are rows of three-byte pixels from north to south. fill_dark_holes repairs one in place and
 * reads rows as equal steps of latitude, so it belongs before resample_equirectangular, whose rows
 * are equal steps in the sine of latitude. Pixels then become palette indices, either through
 * median_cut_palette and map_to_palette or through map_to_grey with grey_palette. Palette channels
 * count in quarters of the RGB scale.
 */
#include "datagen/planet_map_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "ephix/angles.h"
#include "solar/planets/body_drawing.h"

namespace {

void put_u16(std::string& out, int v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put_i32(std::string& out, int32_t v) {
  // The shift works on the unsigned value, so negative numbers give their two's complement bytes,
  // lowest first.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
}


struct Box {
  std::vector<std::array<uint8_t, 3>> colours;
};

}  // namespace

// Writes the level count, all sizes, one palette shared by the levels, then the pixels of each
// level in the same order. Without levels the result is just the two-byte zero count.
std::string planet_map_bytes(const std::vector<PlanetMapLevel>& levels, const std::vector<uint8_t>& palette) {
  std::string out;
  put_u16(out, static_cast<int>(levels.size()));
  if (levels.empty()) return out;
  for (const PlanetMapLevel& level : levels) {
    put_u16(out, level.width);
    put_u16(out, level.height);
  }
  // The palette block has a fixed length: missing bytes become 0, surplus ones are ignored and
  // values above 63 are held at 63.
  for (int i = 0; i < PLANET_MAP_PALETTE_BYTES; ++i)
    out.push_back(static_cast<char>(i < static_cast<int>(palette.size()) ? std::min<int>(palette[i], 63) : 0));
  for (const PlanetMapLevel& level : levels) out.append(level.pixels.begin(), level.pixels.end());
  return out;
}

// The count stands at the end, behind the samples and two zero words: 100 samples give 112 bytes.
std::string ring_profile_bytes(const std::vector<uint8_t>& profile) {
  std::string out(profile.begin(), profile.end());
  put_i32(out, 0);
  put_i32(out, 0);
  put_i32(out, static_cast<int32_t>(profile.size()));
  return out;
}

std::vector<uint8_t> roll_longitude(const std::vector<uint8_t>& rgb, int width, int height, double degrees) {
  if (width <= 0 || height <= 0) return rgb;
  // West is to the left: the feature at column x goes to x - shift.
  const long shift = ((std::lround(degrees / 360.0 * width) % width) + width) % width;
  std::vector<uint8_t> out(rgb.size());
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgb.data() + static_cast<size_t>(y) * width * 3;
    uint8_t* to = out.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const long from = (x + shift) % width;
      std::copy(row + from * 3, row + from * 3 + 3, to + static_cast<size_t>(x) * 3);
    }
  }
  return out;
}

// Averages the source pixels that each output pixel covers. Both source sizes must be at least 1
// and width at least 2, because the column step divides by width - 1.
std::vector<uint8_t> resample_equirectangular(const std::vector<uint8_t>& rgb, int source_width, int source_height,
                                              int width, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3, 0);
  for (int r = 0; r < height; ++r) {
    // The picture's rows between the row's two latitudes.
    const double lat0 = std::asin(std::clamp(1.0 - 2.0 * r / height, -1.0, 1.0));
    const double lat1 = std::asin(std::clamp(1.0 - 2.0 * (r + 1) / height, -1.0, 1.0));
    int y0 = static_cast<int>(std::floor((angles::HALF_PI - lat0) / angles::PI * source_height));
    int y1 = static_cast<int>(std::ceil((angles::HALF_PI - lat1) / angles::PI * source_height));
    y0 = std::clamp(y0, 0, source_height - 1);
    // Keeps at least one source row per output row, so the mean never divides by zero; the check
    // on x1 does the same for columns.
    y1 = std::clamp(y1, y0 + 1, source_height);
    for (int c = 0; c < width; ++c) {
      // Dividing by width - 1 puts the last column a full turn from the first, so both show the
      // same meridian and the map closes on itself.
      const double m0 = c * angles::TWO_PI / (width - 1), m1 = (c + 1) * angles::TWO_PI / (width - 1);
      const int x0 = static_cast<int>(std::floor(m0 / (angles::TWO_PI) * source_width));
      int x1 = static_cast<int>(std::ceil(m1 / (angles::TWO_PI) * source_width));
      if (x1 <= x0) x1 = x0 + 1;
      double sum[3] = {0.0, 0.0, 0.0};
      long n = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          // The last column reaches past the right edge of the source and wraps to its start.
          const int sx = ((x % source_width) + source_width) % source_width;
          const uint8_t* p = &rgb[(static_cast<size_t>(y) * source_width + sx) * 3];
          for (int k = 0; k < 3; ++k) sum[k] += p[k];
          ++n;
        }
      }
      for (int k = 0; k < 3; ++k)
        out[(static_cast<size_t>(r) * width + c) * 3 + k] = static_cast<uint8_t>(std::lround(sum[k] / n));
    }
  }
  return out;
}

// Replaces dark pixels, and a border of halo pixels around them, by means of their surroundings,
// growing inwards one ring per pass. Returns the number of pixels filled, or 0 without touching
// anything when the buffer is too small for the given size.
long fill_dark_holes(std::vector<uint8_t>& rgb, int width, int height, int dark, double latitude_limit, int halo) {
  if (width < 1 || height < 1 || rgb.size() < static_cast<size_t>(width) * height * 3) return 0;
  const auto at = [width](int x, int y) { return static_cast<size_t>(y) * width + static_cast<size_t>(x); };
  const auto wrap = [width](int x) { return ((x % width) + width) % width; };
  std::vector<uint8_t> hole(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    // Latitude of the row's middle: with 180 rows the first is at 89.5 degrees. The limit applies
    // to the dark pixels alone; their halo may spread beyond it.
    const double latitude = 90.0 - (y + 0.5) * 180.0 / height;
    if (std::fabs(latitude) > latitude_limit) continue;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgb[at(x, y) * 3];
      if (p[0] > dark || p[1] > dark || p[2] > dark) continue;
      // The halo wraps round in longitude but stops at the top and bottom rows. Its pixels count
      // as holes too, so they are neither kept nor used as a source for the means.
      for (int dy = -halo; dy <= halo; ++dy)
        for (int dx = -halo; dx <= halo; ++dx)
          if (y + dy >= 0 && y + dy < height) hole[at(wrap(x + dx), y + dy)] = 1;
    }
  }
  std::vector<size_t> open;
  for (size_t i = 0; i < hole.size(); ++i)
    if (hole[i]) open.push_back(i);
  const long filled = static_cast<long>(open.size());
  // Each pass fills the hole pixels that touch sound or filled ones; a hole
  // is at most the picture wide, so the passes end.
  for (int pass = 0; !open.empty() && pass < width + height; ++pass) {
    // Results wait here until the pass is over. Writing them at once would let later pixels
    // average fresh values and make the outcome depend on the scan order.
    std::vector<std::pair<size_t, std::array<uint8_t, 3>>> done;
    std::vector<size_t> still;
    for (const size_t i : open) {
      const int x = static_cast<int>(i % static_cast<size_t>(width)), y = static_cast<int>(i / static_cast<size_t>(width));
      int sum[3] = {0, 0, 0}, n = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        if (y + dy < 0 || y + dy >= height) continue;
        for (int dx = -1; dx <= 1; ++dx) {
          const size_t j = at(wrap(x + dx), y + dy);
          if (hole[j]) continue;
          for (int k = 0; k < 3; ++k) sum[k] += rgb[j * 3 + k];
          ++n;
        }
      }
      if (n == 0) {
        still.push_back(i);
        continue;
      }
      std::array<uint8_t, 3> mean{};
      // Adding n / 2 rounds the integer mean to nearest: a sum of 11 over 4 pixels gives 13 / 4 =
      // 3, not 2.
      for (int k = 0; k < 3; ++k) mean[static_cast<size_t>(k)] = static_cast<uint8_t>((sum[k] + n / 2) / n);
      done.emplace_back(i, mean);
    }
    if (done.empty()) break;  // a hole with no sound pixel anywhere
    for (const auto& [i, mean] : done) {
      std::copy(mean.begin(), mean.end(), rgb.begin() + static_cast<long>(i * 3));
      hole[i] = 0;
    }
    open = std::move(still);
  }
  // Pixels that no pass could reach are left as they were and not counted.
  return filled - static_cast<long>(open.size());
}

// Starts with one box holding every pixel and splits until there are enough boxes; each box then
// gives the mean of its pixels as one entry. Repeated colours stay in the boxes, so frequent ones
// weigh more.
std::vector<uint8_t> median_cut_palette(const std::vector<uint8_t>& rgb, int colours) {
  std::vector<Box> boxes(1);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) boxes[0].colours.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  while (static_cast<int>(boxes.size()) < colours) {
    // Split the box with the widest channel range at its median.
    int best = -1, best_channel = 0, best_range = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].colours.size() < 2) continue;
      for (int k = 0; k < 3; ++k) {
        const auto [lo, hi] = std::minmax_element(boxes[b].colours.begin(), boxes[b].colours.end(),
                                                  [k](const auto& a, const auto& c) { return a[k] < c[k]; });
        const int range = (*hi)[k] - (*lo)[k];
        if (range > best_range) {
          best_range = range;
          best = static_cast<int>(b);
          best_channel = k;
        }
      }
    }
    // No box has two different colours left, so the palette ends up with fewer entries than asked
    // for.
    if (best < 0) break;
    auto& cs = boxes[static_cast<size_t>(best)].colours;
    const size_t half = cs.size() / 2;
    // A full sort is not needed: nth_element only has to bring the lower half in front of the
    // median. The box has at least two pixels, so neither half is empty.
    std::nth_element(cs.begin(), cs.begin() + static_cast<long>(half), cs.end(),
                     [best_channel](const auto& a, const auto& c) { return a[best_channel] < c[best_channel]; });
    Box upper;
    upper.colours.assign(cs.begin() + static_cast<long>(half), cs.end());
    cs.resize(half);
    boxes.push_back(std::move(upper));
  }
  std::vector<uint8_t> palette;
  for (const Box& box : boxes) {
    double sum[3] = {0.0, 0.0, 0.0};
    for (const auto& c : box.colours)
      for (int k = 0; k < 3; ++k) sum[k] += c[k];
    for (int k = 0; k < 3; ++k)
      palette.push_back(static_cast<uint8_t>(box.colours.empty() ? 0 : std::lround(sum[k] / box.colours.size() / 4.0) & 63));
  }
  // Brings the palette to its fixed length; unused entries are black, and map_to_palette considers
  // them like the others.
  palette.resize(PLANET_MAP_PALETTE_BYTES, 0);
  return palette;
}

std::vector<uint8_t> map_to_palette(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& palette) {
  const int entries = static_cast<int>(palette.size() / 3);
  // Nearest entries cached by 5-bit channels.
  std::vector<int> cache(32 * 32 * 32, -1);
  std::vector<uint8_t> out(rgb.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) {
    const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    // Pixels that share the top five bits of each channel share a cache slot: (200, 100, 50) gives
    // 25, 12 and 6, key 25990. The first such pixel decides the entry for the rest, so the result
    // can depend on pixel order.
    const int key = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    if (cache[key] < 0) {
      int best = 0;
      long best_d = -1;
      for (int e = 0; e < entries; ++e) {
        const long dr = r - 4 * palette[3 * e], dg = g - 4 * palette[3 * e + 1], db = b - 4 * palette[3 * e + 2];
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when two entries are equally near.
        if (best_d < 0 || d < best_d) {
          best_d = d;
          best = e;
        }
      }
      cache[key] = best;
    }
    out[i] = static_cast<uint8_t>(cache[key]);
  }
  return out;
}

std::vector<uint8_t> grey_palette() {
  std::vector<uint8_t> palette(PLANET_MAP_PALETTE_BYTES);
  // Four neighbouring indices share a level: 100 to 103 all give 25.
  for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i / 4);
  return palette;
}

// The grey value itself serves as the index into grey_palette: (200, 100, 50) gives 124.2, so
// index 124 and level 31. The weights add up to 1, so white stays at 255.
std::vector<uint8_t> map_to_grey(const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> out(rgb.size() / 3);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(std::lround(0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2]));
  return out;
}
