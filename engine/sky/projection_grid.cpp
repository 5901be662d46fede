// The fast projection grid and the integer pixel helpers of the layers.
//
// A tile's grid has 2^ex columns and 2^ey rows of cells, each at most a
// quarter of the base step (1 degree, or 3 degrees for tall tiles) on a
// side, so that a cell is small enough for the projection to be nearly
// linear in it.  A point inside a cell is interpolated on one of the two
// triangles that the diagonal from the low corner to the high corner cuts
// the cell into.
#include "engine/sky/projection_grid.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/chart/chart.h"
#include "engine/runtime/heap.h"
#include "engine/sky/projection.h"
#include "ephix/angles.h"

double hit_test_epsilon = 0.0;

namespace {

struct GridNode {
  int32_t x;
  int32_t y;  // upward from the bottom edge
};

constexpr double kOneDegree = angles::RADIANS_PER_DEGREE;
constexpr double kThreeDegrees = 3.0 * angles::PI / 180.0;
constexpr double kFiveDegrees = 5.0 * angles::RADIANS_PER_DEGREE;
// Beyond this a span is wider than any tile (a cell of a whole turn's grid
// is already well under a degree): it gets no finer grid, which keeps the
// block's size and the shifts of the interpolation in range.
constexpr int kMaxExponent = 12;

constexpr int32_t kPixelLimit = 32767;
constexpr int64_t kMaxDist2 = 1073676289;  // 32767^2

// The one grid of the process.  Its block is kept from tile to tile while
// it is large enough (a must-allocate call costs more than the nodes of a
// small tile) and freed at the end of a pass.
GridNode* grid_nodes = nullptr;
uint32_t grid_capacity = 0;  // nodes the block holds
int grid_ex = 0;
int grid_ey = 0;
uint32_t grid_stride = 0;  // nodes per row: 2^ex + 1

// Row tables of the orthographic shortcut and of the azimuthal laws, and
// column tables of the latter.
std::array<double, (1 << kMaxExponent) + 1> row_cos;
std::array<double, (1 << kMaxExponent) + 1> row_sin;
std::array<double, (1 << kMaxExponent) + 1> column_sin;
std::array<double, (1 << kMaxExponent) + 1> column_cos;

// A pixel truncated toward zero into -32767..32767; not-a-number goes to
// the low end.
int32_t clamp_pixel(double v) {
  if (v >= kPixelLimit) return kPixelLimit;
  if (v > -kPixelLimit) return static_cast<int32_t>(v);
  return -kPixelLimit;
}

// 2 + the smallest k >= 0 with base * 2^k >= span.
int grid_exponent(double span, double base) {
  int k = 0;
  double covered = base;
  while (covered < span && k + 2 < kMaxExponent) {
    covered *= 2.0;
    ++k;
  }
  return k + 2;
}

// A node's pixel rounded to the nearest: floor(v + 0.5), which also rounds
// the nodes left of and below the chart (negative pixels) the right way.
int32_t round_node(double v) { return clamp_pixel(std::floor(v + 0.5)); }

int64_t clamp_dist2(int64_t d2) { return d2 < 0 ? 0 : (d2 > kMaxDist2 ? kMaxDist2 : d2); }

void free_grid() {
  MEM_FREE(grid_nodes);
  grid_nodes = nullptr;
  grid_capacity = 0;
  grid_ex = grid_ey = 0;
  grid_stride = 0;
}

// The orthographic law without a turn or a frame, from tabulated row
// cosines: no trigonometry per node.
void fill_orthographic(const double* lo, double dra, double ddec, const ProjectionInfo* proj, uint32_t nx,
                       uint32_t ny) {
  for (uint32_t j = 0; j <= ny; ++j) {
    const double dec = lo[1] + j * ddec / ny;
    row_cos[j] = std::cos(dec);
    row_sin[j] = std::sin(dec);
  }
  const double a = proj->cos_dec0 * proj->scale;
  for (uint32_t i = 0; i <= nx; ++i) {
    const double delta = lo[0] + i * dra / nx - proj->centre_ra;
    const double b = std::cos(delta) * proj->sin_dec0 * proj->scale;
    double c = std::sin(delta) * proj->scale;
    if (proj->orientation < 0.0) c = -c;
    GridNode* node = grid_nodes + i;
    for (uint32_t j = 0; j <= ny; ++j, node += grid_stride) {
      node->x = round_node(c * row_cos[j] + proj->offset_x);
      node->y = round_node(row_sin[j] * a - b * row_cos[j] + proj->offset_y);
    }
  }
}

// The azimuthal laws without a frame: the nodes of a row share their dec
// and those of a column their RA, so the sines and cosines are taken once
// a row and once a column, from the very angles project_point would take
// them of.
void fill_azimuthal(const double* lo, double dra, double ddec, const ProjectionInfo* proj, uint32_t nx, uint32_t ny) {
  for (uint32_t j = 0; j <= ny; ++j) {
    const double dec = lo[1] + j * ddec / ny;
    row_cos[j] = std::cos(dec);
    row_sin[j] = std::sin(dec);
  }
  for (uint32_t i = 0; i <= nx; ++i) {
    const double delta = (lo[0] + i * dra / nx) - proj->centre_ra;
    column_sin[i] = std::sin(delta);
    column_cos[i] = std::cos(delta);
  }
  GridNode* node = grid_nodes;
  for (uint32_t j = 0; j <= ny; ++j) {
    for (uint32_t i = 0; i <= nx; ++i, ++node) {
      double xy[2];
      project_point_from_terms(proj, xy, row_cos[j], row_sin[j], column_sin[i], column_cos[i]);
      node->x = round_node(xy[0]);
      node->y = round_node(xy[1]);
    }
  }
}

void fill_projected(const double* lo, double dra, double ddec, const ProjectionInfo* proj, uint32_t nx, uint32_t ny) {
  GridNode* node = grid_nodes;
  for (uint32_t j = 0; j <= ny; ++j) {
    const double dec = lo[1] + j * ddec / ny;
    for (uint32_t i = 0; i <= nx; ++i, ++node) {
      const double sky[2] = {lo[0] + i * dra / nx, dec};
      double xy[2];
      project_point(proj, xy, sky);  // a node behind the limb still has its pixel
      node->x = round_node(xy[0]);
      node->y = round_node(xy[1]);
    }
  }
}

}  // namespace

int build_fastproj_grid(const double* lo, const double* hi, const ProjectionInfo* proj) {
  if (!lo) {
    free_grid();
    return 0;
  }

  const int32_t width = static_cast<int32_t>(proj->right);
  const int32_t height = static_cast<int32_t>(proj->top);
  const double dra = hi[0] - lo[0];
  const double ddec = hi[1] - lo[1];
  const double base = std::fabs(ddec) > kFiveDegrees ? kThreeDegrees : kOneDegree;
  const int ex = grid_exponent(std::fabs(dra), base);
  const int ey = grid_exponent(std::fabs(ddec), base);
  const uint32_t nx = 1u << ex;
  const uint32_t ny = 1u << ey;

  const uint32_t count = (nx + 1) * (ny + 1);
  if (count > grid_capacity) {
    free_grid();
    grid_nodes = static_cast<GridNode*>(MUST_FMALLOC(count * sizeof(GridNode)));
    if (!grid_nodes) return 15;  // nothing can be placed: the tile is skipped
    grid_capacity = count;
  }
  grid_ex = ex;
  grid_ey = ey;
  grid_stride = nx + 1;

  if (proj->type == PROJECTION_ORTHOGRAPHIC && proj->rotation == 0.0 && !proj->frame_matrix &&
      proj->linear_scale == 0.0)
    fill_orthographic(lo, dra, ddec, proj, nx, ny);
  else if (proj->linear_scale == 0.0 && proj->type != PROJECTION_PLATE_CARREE && !proj->frame_matrix)
    fill_azimuthal(lo, dra, ddec, proj, nx, ny);
  else fill_projected(lo, dra, ddec, proj, nx, ny);

  // The sides on which no node lies inside.
  int met = 0;
  const GridNode* end = grid_nodes + grid_stride * (ny + 1);
  for (const GridNode* node = grid_nodes; node != end && met != 15; ++node) {
    if (node->x > 0) met |= 1;
    if (node->y > 0) met |= 2;
    if (node->x < width) met |= 4;
    if (node->y < height) met |= 8;
  }
  return 15 & ~met;
}

void project_fastproj_point(int32_t out[2], uint16_t u, uint16_t v) {
  const uint32_t i = static_cast<uint32_t>(u) >> (16 - grid_ex);
  const uint32_t j = static_cast<uint32_t>(v) >> (16 - grid_ey);
  const int64_t fu = (static_cast<uint32_t>(u) << grid_ex) & 0xFFFF;
  const int64_t fv = (static_cast<uint32_t>(v) << grid_ey) & 0xFFFF;
  const GridNode p00 = grid_nodes[j * grid_stride + i];
  const GridNode p11 = grid_nodes[(j + 1) * grid_stride + i + 1];
  // Node differences reach 65534 and fractions 65535: the products need
  // 64 bits.
  if (fv < fu) {
    const GridNode p10 = grid_nodes[j * grid_stride + i + 1];
    out[0] = p00.x + static_cast<int32_t>(((p10.x - p00.x) * fu + (p11.x - p10.x) * fv) >> 16);
    out[1] = p00.y + static_cast<int32_t>(((p10.y - p00.y) * fu + (p11.y - p10.y) * fv) >> 16);
  } else {
    const GridNode p01 = grid_nodes[(j + 1) * grid_stride + i];
    out[0] = p00.x + static_cast<int32_t>(((p01.x - p00.x) * fv + (p11.x - p01.x) * fu) >> 16);
    out[1] = p00.y + static_cast<int32_t>(((p01.y - p00.y) * fv + (p11.y - p01.y) * fu) >> 16);
  }
}

void get_fastproj_grid_size(int* columns, int* rows) {
  *columns = grid_nodes ? 1 << grid_ex : 0;
  *rows = grid_nodes ? 1 << grid_ey : 0;
}

int project_to_pixel(const ChartInfo* chart, const double point[2], int* x, int* y) {
  double xy[2];
  const int result = project_point(&chart->projection, xy, point);
  *x = clamp_pixel(xy[0]);
  *y = clamp_pixel(chart->height - xy[1]);
  return result;
}

int project_to_pixel_with_dec_terms(const ChartInfo* chart, const double point[2], double cos_dec, double sin_dec,
                                    int* x, int* y) {
  const ProjectionInfo& proj = chart->projection;
  if (proj.linear_scale != 0.0 || proj.type == PROJECTION_PLATE_CARREE || proj.frame_matrix)
    return project_to_pixel(chart, point, x, y);
  // project_point's own steps for such a projection, but for the
  // trigonometry of the declination.
  const double delta = point[0] - proj.centre_ra;
  double xy[2];
  const int result = project_point_from_terms(&proj, xy, cos_dec, sin_dec, std::sin(delta), std::cos(delta));
  *x = clamp_pixel(xy[0]);
  *y = clamp_pixel(chart->height - xy[1]);
  return result;
}

int int_hypot(int dx, int dy) {
  const int64_t ax = std::llabs(dx);
  const int64_t ay = std::llabs(dy);
  if (ax > 32700 || ay > 32700) return 32700;
  const int64_t d2 = ax * ax + ay * ay;
  int64_t root = 0;
  for (int64_t bit = 16384; bit; bit >>= 1) {
    const int64_t trial = root + bit;
    if (trial * trial <= d2) root = trial;
  }
  return static_cast<int>(root);
}

int point_segment_dist2(int px, int py, int ax, int ay, int bx, int by, int* fx, int* fy) {
  const int64_t abx = static_cast<int64_t>(bx) - ax;
  const int64_t aby = static_cast<int64_t>(by) - ay;
  int64_t nx, ny;
  if ((static_cast<int64_t>(ax) - px) * abx + (static_cast<int64_t>(ay) - py) * aby >= 0) {
    nx = ax;
    ny = ay;
  } else {
    const int64_t s = (static_cast<int64_t>(bx) - px) * abx + (static_cast<int64_t>(by) - py) * aby;
    nx = bx;
    ny = by;
    if (s > 0) {
      // |AB| is not 0 here: a point segment took the first branch.
      const int64_t len2 = abx * abx + aby * aby;
      nx -= abx * s / len2;
      ny -= aby * s / len2;
    }
  }
  if (fx) *fx = static_cast<int>(nx);
  if (fy) *fy = static_cast<int>(ny);
  const int64_t ex = nx - px, ey = ny - py;
  return static_cast<int>(clamp_dist2(ex * ex + ey * ey));
}

int segment_dist2_from_origin(int x1, int y1, int x2, int y2) {
  const int64_t dx = static_cast<int64_t>(x2) - x1;
  const int64_t dy = static_cast<int64_t>(y2) - y1;
  if (dx * x1 + dy * y1 >= 0) return static_cast<int>(clamp_dist2(int64_t{x1} * x1 + int64_t{y1} * y1));
  if (dx * x2 + dy * y2 <= 0) return static_cast<int>(clamp_dist2(int64_t{x2} * x2 + int64_t{y2} * y2));
  // The cross product squared can pass 2^63: in doubles.
  const double cross = static_cast<double>(dy * x1 - dx * y1);
  double len2 = static_cast<double>(dx * dx + dy * dy);
  if (len2 == 0.0) len2 = 1.0;
  const double d2 = cross * cross / len2;
  if (d2 <= 0.0) return 0;
  if (d2 >= static_cast<double>(kMaxDist2)) return static_cast<int>(kMaxDist2);
  return static_cast<int>(d2);
}

int hit_test_point(ChartInfo* chart, int x, int y) {
  hit_test_epsilon += HIT_TEST_EPSILON_STEP;
  FoundObject& found = chart->found;
  const double d = int_hypot(x - found.click_x, (chart->height - found.click_y) - y) + hit_test_epsilon;
  if (!(chart->lower_bound < d && d < chart->best_distance)) return 0;
  chart->best_distance = d;
  found.found_x = static_cast<int16_t>(x);
  found.found_y = static_cast<int16_t>(chart->height - y);
  found.hit_kind = -1;
  return 1;
}

double line_hit_score(double d2) { return std::sqrt(1.0 + 1.1 * d2) + LINE_HIT_RANK; }

int hit_test_segment(ChartInfo* chart, int x1, int y1, int x2, int y2) {
  FoundObject& found = chart->found;
  const int click_row = chart->height - found.click_y;
  x1 -= found.click_x;
  y1 -= click_row;
  x2 -= found.click_x;
  y2 -= click_row;
  const int d2 = segment_dist2_from_origin(x1, y1, x2, y2);
  hit_test_epsilon += HIT_TEST_EPSILON_STEP;
  const double d = std::sqrt(1.0 + 1.1 * d2) + hit_test_epsilon;
  if (!(chart->lower_bound < d && d < chart->best_distance)) return 0;
  chart->best_distance = d;
  found.found_x = static_cast<int16_t>(x1);
  found.found_y = static_cast<int16_t>(y1);
  found.aux[0] = x2;
  found.aux[1] = y2;
  found.hit_kind = -1;
  return 1;
}
