#include "catalogues/stars/gsc_layer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "catalogues/sky/region_loaders.h"
#include "catalogues/sky/sky_tiles.h"
#include "catalogues/stars/tycho_layer.h"
#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/labels.h"
#include "engine/drawing/packed_positions.h"
#include "engine/drawing/star_discs.h"
#include "engine/runtime/heap.h"
#include "engine/sky/projection_grid.h"
#include "ephix/angles.h"
#include "platform/files/bytes.h"

// ---------------------------------------------------------------- star order

void sort_gsc_records_by_mag(GscStar* a, int n, int16_t* idx) {
  int h = 1;
  while (h < n / 3) h = 3 * h + 1;
  for (; h >= 1; h /= 3) {
    for (int i = h; i < n; ++i) {
      for (int j = i; j >= h && a[j].magnitude < a[j - h].magnitude; j -= h) {
        std::swap(a[j], a[j - h]);
        if (idx) std::swap(idx[j], idx[j - h]);
      }
    }
  }
}

// ---------------------------------------------------------------- the layer

namespace {

// Fast projection is too coarse beyond 13333.33 pixels per degree.
constexpr double kFastProjectionScaleLimit = 40000.0 / 3.0 * angles::DEGREES_PER_RADIAN;
constexpr int kMaxRegions = 32500;
constexpr int kAbortEvery = 50;

bool mask_bit(const std::array<uint8_t, GSC_MASK_BYTES>& mask, uint32_t s) {
  return s / 8 < GSC_MASK_BYTES && (mask[s / 8] >> (s % 8)) & 1;
}

GscStar* star_record(const GscRegionDesc& d, uint32_t s) {
  return s < uint32_t(GSC_BLOCK1_STARS) ? d.block1 + (s - 1) : d.block2 + (s - GSC_BLOCK1_STARS);
}

// A sorted copy of n records (and their labels), or null when no memory
// can be had: the block is then drawn unsorted.
GscStar* sorted_copy(const GscStar* block, int n, int16_t* labels) {
  if (n <= 0) return nullptr;
  auto* copy = static_cast<GscStar*>(MUST_FMALLOC(uint32_t(6 * n)));
  if (!copy) return nullptr;
  std::memcpy(copy, block, size_t(6) * size_t(n));
  sort_gsc_records_by_mag(copy, n, labels);
  return copy;
}

struct RegionDraw {
  ChartInfo* chart;
  OutputDevice* dev;
  int region;
  double a[2];     // corner A: RA high, Dec low (the chart's lowest reversed RA)
  double step[2];  // radians per unit of u and v
  bool fast;
  int upper_label;
  int16_t* labels;  // star-number labels, or null
  int visited = 0;  // records that passed the magnitude tests
  bool stopped = false;

  // One record; star is its star number (identify), label_at its index in
  // the label array.
  void visit(const GscStar& r, uint32_t star, int label_at) {
    const int m = gsc_star_magnitude(r);
    if (!(m < chart->star_mag_limit && m != 0 && m > 70)) return;
    if ((r.star_class >> 4) == 0 && !(chart->mark2_flags & MARK2_NON_STELLAR)) return;
    int x, y;
    if (fast) {
      int32_t xy[2];
      project_fastproj_point(xy, r.u, r.v);
      x = xy[0];
      y = xy[1];
    } else {
      const double radec[2] = {a[0] + r.u * step[0], a[1] + r.v * step[1]};
      int row = 0;
      if (project_to_pixel(chart, radec, &x, &row) != 0) x = -1;
      y = chart->height - row;
    }
    if (0 <= x && x < chart->width && 0 < y && y < chart->height) {
      const int row = chart->height - y;
      if (chart->identify_pass) {
        if (hit_test_point(chart, x, row)) {
          FoundObject& f = chart->found;
          f.type = FOUND_GSC_STAR;
          f.magnitude = m;
          f.kind = r.star_class;
          f.ra = a[0] + r.u * step[0];
          f.dec = a[1] + r.v * step[1];
          f.number = int32_t(star);
          f.aux[0] = region;
        }
      } else if (dev) {
        const int radius = draw_star(dev, x, row, chart->star_mag_limit - m, r.star_class);
        char text[16];
        text[0] = '\0';
        if (labels) {
          int number = uint16_t(labels[label_at]);
          if (number > GSC_BLOCK1_STARS) --number;
          std::snprintf(text, sizeof text, "%d", number);
        } else if (chart->mag_text != 0 && m < chart->mag_text && m > upper_label) {
          std::snprintf(text, sizeof text, "%d", m);
        }
        if (text[0]) place_label_colour(dev, text, x, row, chart->element_colours[ELEMENT_STAR_NUMBER], radius, 1);
      }
    }
    if (visited++ % kAbortEvery == 0 && poll_abort(chart)) stopped = true;
  }
};

}  // namespace

int draw_gsc_stars(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi) {
  const int upper_label = upper_mag_text_limit(chart);
  const int n = list_gsc_regions(lo, hi, nullptr, kMaxRegions, GSC_LIST_SMALL);
  auto* list = static_cast<int16_t*>(MUST_FMALLOC(uint32_t(2 * (n > 0 ? n : 1))));
  if (!list) return -1;
  const int listed = list_gsc_regions(lo, hi, list, n, GSC_LIST_SMALL);
  const bool fast = std::fabs(chart->projection.scale) <= kFastProjectionScaleLimit;
  OutputDevice* dev = chart->device;
  const TychoFilePass tycho_pass;

  int result = 0;
  for (int i = 0; i < listed && result == 0; ++i) {
    if (poll_abort(chart)) break;
    const int region = list[i];
    GscRegionDesc desc = gsc_region_desc(region);
    const PackedRaDec corner_a{desc.ra_high, desc.dec_low}, corner_b{desc.ra_low, desc.dec_high};
    double a[2], b[2];
    unpack_ra_dec(a, &corner_a);
    unpack_ra_dec(b, &corner_b);
    if (build_fastproj_grid(a, b, &chart->projection) != 0) continue;

    if (chart->list_file) {
      if (chart->list_mag_limit > 0) {
        draw_tycho_tile(chart, 0, region, nullptr);
        find_gsc_entries(chart, region, GSC_LIST_ALL, nullptr, 0);
      }
      continue;
    }

    // The Tycho/Hipparcos stars of the region; the mask gets their GSC
    // numbers, so that they are not drawn a second time.  It lives on the
    // stack, so it cannot fail to be had.
    std::array<uint8_t, GSC_MASK_BYTES> mask{};
    if (dev) dev->spectral_colours = chart->colour_by_spectrum && dev->colour_count != 2 ? 1 : 0;
    draw_tycho_tile(chart, 0, region, mask.data());
    if (dev) dev->spectral_colours = 0;

    result = load_gsc_region(chart, &desc);
    if (result != 0) break;
    // Slot 0 holds this region's records until they are drawn: nothing
    // allocated meanwhile (sorted copies, labels) may drop it.
    region_cache_release_floor = 1;
    const uint32_t count = desc.star_count;
    for (uint32_t s = 1; s <= count; ++s) {
      if (mask_bit(mask, s)) star_record(desc, s)->magnitude = 0;
    }

    RegionDraw draw{chart, dev,         region, {a[0], a[1]}, {(b[0] - a[0]) / 65536.0, (b[1] - a[1]) / 65536.0},
                    fast,  upper_label, nullptr};
    if ((chart->active_label_flags & LABEL_STAR_NUMBER) && count > 0) {
      // One label per record of both blocks: index 10000 + k is block 2's
      // record k (star 10000 + k).
      draw.labels = static_cast<int16_t*>(MUST_FMALLOC(2 * (count + 1)));
      if (draw.labels) {
        for (uint32_t k = 0; k <= count; ++k) draw.labels[k] = int16_t(uint16_t(k + 1));
      }
    }
    // Block 1 holds stars 1..9999 and a spare record; block 2 star 10000 on.
    const int n1 = count >= uint32_t(GSC_BLOCK1_STARS) ? GSC_BLOCK1_STARS : int(count);
    const int n2 = count >= uint32_t(GSC_BLOCK1_STARS) ? int(count) - (GSC_BLOCK1_STARS - 1) : 0;
    GscStar* sorted1 = nullptr;
    GscStar* sorted2 = nullptr;
    if (count > 0 && dev && dev->outline_mode != 0 && !chart->identify_pass) {
      sorted2 = sorted_copy(desc.block2, n2, draw.labels ? draw.labels + GSC_BLOCK1_STARS : nullptr);
      sorted1 = sorted_copy(desc.block1, n1, draw.labels);
    }
    const GscStar* first = sorted1 ? sorted1 : desc.block1;
    const GscStar* second = sorted2 ? sorted2 : desc.block2;
    for (int k = 0; k < n1 && !draw.stopped; ++k) draw.visit(first[k], uint32_t(k + 1), k);
    for (int k = 0; k < n2 && !draw.stopped; ++k)
      draw.visit(second[k], uint32_t(GSC_BLOCK1_STARS + k), GSC_BLOCK1_STARS + k);
    region_cache_release_floor = 0;
    if (sorted1) MEM_FREE(sorted1);
    if (sorted2) MEM_FREE(sorted2);
    if (draw.labels) MEM_FREE(draw.labels);
    if (draw.stopped) break;
  }
  region_cache_release_floor = 0;
  MEM_FREE(list);
  return result;
}
