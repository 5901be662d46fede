#include "engine/drawing/labels.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/palette.h"
#include "engine/runtime/block_arena.h"
#include "platform/files/paths.h"

namespace {

// One kept label or obstacle.  Entries live in the arena, newest first.
struct LabelEntry {
  LabelEntry* next;  // the next older entry
  int16_t left, top, right, bottom;
  int16_t point_x, point_y;  // the point the label belongs to
  uint32_t colorref;
  int32_t kind;  // position 0..7, LABEL_KIND_NON_BLOCKING or LABEL_KIND_OBSTACLE
  int32_t real_font, transparent, phase, text_mode;
  char text[1];  // NUL-terminated; a first byte of 0: drawn or withdrawn
};

// Entries are placed one after another in arena blocks whose data start is
// aligned for pointers, so each entry's size is kept a multiple of that.
constexpr size_t kEntryAlign = alignof(LabelEntry);
static_assert(sizeof(StackBlock) % kEntryAlign == 0);

// The longest label text kept: an entry must fit in one arena block.
constexpr size_t kLabelTextLimit = LABEL_ARENA_BLOCK - offsetof(LabelEntry, text) - 1;

// Drawing phase bit value 2: labels placed then do not block later ones.
constexpr int32_t kPhaseNonBlocking = 2;

// The blocking entries by the cells of a uniform grid over the device, so
// that a box is tested only against the entries near it.  An entry sits in
// every cell its box touches (coordinates off the device count as its edge
// cells); a box looks in every cell that it, widened by the character width
// on both sides, touches.  That finds every entry the scan of the whole
// list would find.
constexpr int kCellShift = 6;  // cells of 64 x 64 pixels
// An entry's box as a cell holds it, so that a box is tested against the
// boxes near it without reaching into the entries themselves.
struct CellBox {
  int16_t left, top, right, bottom;
  bool until_drawn;  // a label that blocks others only until it is drawn
  const LabelEntry* entry;
};
struct OverlapGrid {
  int width = -1, height = -1;  // the device size the grid was made for
  int cols = 0, rows = 0;
  std::vector<std::vector<CellBox>> cells;
};

struct PlacedLabels {
  LabelEntry* head = nullptr;
  StackBlock* arena = nullptr;
  OverlapGrid grid;
};
PlacedLabels placed_label_list;
bool grid_in_use = true;

// The cell of a coordinate, rounded down (an arithmetic shift), the edge
// cells taking what lies beyond them.
int cell_of(int v, int count) { return std::clamp(v >> kCellShift, 0, count - 1); }

void add_to_grid(OverlapGrid& grid, const LabelEntry* e) {
  if (grid.cols == 0) return;
  const int c0 = cell_of(std::min(e->left, e->right), grid.cols), c1 = cell_of(std::max(e->left, e->right), grid.cols);
  const int r0 = cell_of(std::min(e->top, e->bottom), grid.rows), r1 = cell_of(std::max(e->top, e->bottom), grid.rows);
  const CellBox box{e->left, e->top, e->right, e->bottom, e->kind == LABEL_KIND_NON_BLOCKING, e};
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) grid.cells[size_t(r) * size_t(grid.cols) + size_t(c)].push_back(box);
}

// The grid made anew from the list for the device's size.
[[gnu::noinline]] OverlapGrid& remake_grid(const OutputDevice* dev) {
  OverlapGrid& grid = placed_label_list.grid;
  grid = {};
  grid.width = dev->width;
  grid.height = dev->height;
  grid.cols = (std::max(dev->width, 0) >> kCellShift) + 1;
  grid.rows = (std::max(dev->height, 0) >> kCellShift) + 1;
  grid.cells.resize(size_t(grid.cols) * size_t(grid.rows));
  std::vector<const LabelEntry*> entries;
  for (const LabelEntry* e = placed_label_list.head; e; e = e->next) entries.push_back(e);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) add_to_grid(grid, *it);
  return grid;
}

// The grid for the device's size, made anew when the size differs from the
// one it was made for.
inline OverlapGrid& grid_for(const OutputDevice* dev) {
  OverlapGrid& grid = placed_label_list.grid;
  if (grid.width == dev->width && grid.height == dev->height) return grid;
  return remake_grid(dev);
}

// A label placed while the moving bodies are drawn blocks the others only
// until it is drawn: the labels of one drawing never overlap, and a later
// animation step may put its own where they stood.
bool blocks(const LabelEntry* e, int left, int top, int right, int bottom, int cw) {
  return (e->kind != LABEL_KIND_NON_BLOCKING || e->text[0]) && left < e->right + cw && top < e->bottom &&
         right > e->left - cw && bottom > e->top;
}

// The same test on a cell's copy of the box: the entry is looked at only
// when the boxes meet.
bool blocks(const CellBox& b, int left, int top, int right, int bottom, int cw) {
  return left < b.right + cw && top < b.bottom && right > b.left - cw && bottom > b.top &&
         (!b.until_drawn || b.entry->text[0]);
}

LabelEntry* new_entry(size_t text_length) {
  if (!placed_label_list.arena) placed_label_list.arena = stack_block_new(LABEL_ARENA_BLOCK);
  size_t bytes = offsetof(LabelEntry, text) + text_length + 1;
  bytes = (bytes + kEntryAlign - 1) / kEntryAlign * kEntryAlign;
  auto* entry = static_cast<LabelEntry*>(stack_alloc(placed_label_list.arena, uint32_t(bytes)));
  std::memset(entry, 0, bytes);
  entry->next = placed_label_list.head;
  placed_label_list.head = entry;
  return entry;
}

// Puts a filled-in entry into the grid, when there is one.
void index_entry(const LabelEntry* entry) {
  OverlapGrid& grid = placed_label_list.grid;
  if (grid.cols) add_to_grid(grid, entry);
}

void reset_labels() {
  stack_free_all(placed_label_list.arena);
  placed_label_list = {};
}

int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

void flush_labels(OutputDevice* dev) {
  const int32_t align = dev->text_align;
  const int32_t phase = dev->drawing_phase;
  const int32_t text_mode = dev->text_mode;
  const int32_t transparent = dev->transparent_text;
  const int32_t real_font = dev->real_font;
  dev->text_align = 0x20;
  for (LabelEntry* e = placed_label_list.head; e; e = e->next) {
    if (e->kind == LABEL_KIND_OBSTACLE || !e->text[0]) continue;
    dev->real_font = e->real_font;
    dev->transparent_text = e->transparent;
    dev->drawing_phase = e->phase;
    set_text_background(dev, e->text_mode);
    draw_text(dev, e->text, e->left, e->bottom, int32_t(e->colorref));
    e->text[0] = '\0';
  }
  dev->text_align = align;
  dev->drawing_phase = phase;
  dev->transparent_text = transparent;
  dev->real_font = real_font;
  set_text_background(dev, text_mode);
}

}  // namespace

void use_label_grid(bool on) { grid_in_use = on; }

int label_box_free(const OutputDevice* dev) {
  const int left = dev->label_box[0], top = dev->label_box[1];
  const int right = dev->label_box[2], bottom = dev->label_box[3];
  if (left < 0 || right > dev->width || top < 0 || bottom > dev->height) return 1;
  const int cw = dev->char_avg_width;
  if (!grid_in_use) {
    for (const LabelEntry* e = placed_label_list.head; e; e = e->next)
      if (blocks(e, left, top, right, bottom, cw)) return 1;
    return 0;
  }
  const OverlapGrid& grid = grid_for(dev);
  const int c0 = cell_of(std::min(left - cw, right + cw), grid.cols);
  const int c1 = cell_of(std::max(left - cw, right + cw), grid.cols);
  const int r0 = cell_of(std::min(top, bottom), grid.rows), r1 = cell_of(std::max(top, bottom), grid.rows);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (const CellBox& b : grid.cells[size_t(r) * size_t(grid.cols) + size_t(c)])
        if (blocks(b, left, top, right, bottom, cw)) return 1;
  return 0;
}

namespace {

// A kept label of that text whose box comes within reach pixels of (x, y).
bool same_label_near(const OutputDevice* dev, const char* text, int x, int y, int reach) {
  auto same = [&](const LabelEntry* e) {
    if (e->kind == LABEL_KIND_OBSTACLE || !e->text[0] || std::strcmp(e->text, text) != 0) return false;
    const int ex = std::max(int(e->left) - x, std::max(0, x - int(e->right)));
    const int ey = std::max(int(e->top) - y, std::max(0, y - int(e->bottom)));
    return ex <= reach && ey <= reach;
  };
  if (!grid_in_use) {
    for (const LabelEntry* e = placed_label_list.head; e; e = e->next)
      if (same(e)) return true;
    return false;
  }
  const OverlapGrid& grid = grid_for(dev);
  const int c0 = cell_of(x - reach, grid.cols), c1 = cell_of(x + reach, grid.cols);
  const int r0 = cell_of(y - reach, grid.rows), r1 = cell_of(y + reach, grid.rows);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (const CellBox& b : grid.cells[size_t(r) * size_t(grid.cols) + size_t(c)])
        if (same(b.entry)) return true;
  return false;
}

// The box of a label w x h at position k around its point (x, y), the
// gaps dx and dy away from it, into the device's label box.
[[gnu::always_inline]] inline void set_label_box(OutputDevice* dev, int k, int x, int y, int w, int h, int dx, int dy) {
  int x1 = 0, y2 = 0;
  switch (k) {
    case 0: x1 = x + dx, y2 = y - dy; break;
    case 1: x1 = x + dx, y2 = y + h / 2; break;
    case 2: x1 = x + dx, y2 = y + dy + h; break;
    case 3: x1 = x - w / 2, y2 = y - dy; break;
    case 4: x1 = x - w / 2, y2 = y + dy + h; break;
    case 5: x1 = x - w - dx, y2 = y - dy; break;
    case 6: x1 = x - w - dx, y2 = y + h / 2; break;
    default: x1 = x - w - dx, y2 = y + dy + h; break;
  }
  dev->label_box = {clamp16(x1), clamp16(y2 - h), clamp16(x1 + w), clamp16(y2)};
}

// The height a label's text measures (draw_text with bottom-left
// alignment: from -char_text_height to 0), whatever the text.
int measured_height(const OutputDevice* dev) { return -int(int16_t(-dev->char_text_height)); }

// The first position around (x, y) where a label h high could stand,
// whatever its width; 8 for none.  The box at each position, however wide,
// holds the box of no width on its edge nearest the point, and a box that
// is off the device or blocked stays so however it grows: the positions
// before the one found are taken by no label, and when there is none the
// text need not be measured.
int first_open_position(OutputDevice* dev, int x, int y, int dx, int dy, int h) {
  int k = 0;
  for (; k < 8; ++k) {
    set_label_box(dev, k, x, y, 0, h, dx, dy);
    if (label_box_free(dev) == 0) break;
  }
  return k;
}

}  // namespace

int place_label(OutputDevice* dev, const char* text, int x, int y, int32_t colorref, int dx, int dy) {
  if (!text) {
    if (colorref == -1) {
      if (dev) flush_labels(dev);
    } else if (colorref > 0) {
      if (dev && dev->ps_file) return 1;
      LabelEntry* e = new_entry(0);
      e->left = clamp16(x);
      e->top = clamp16(y);
      e->right = clamp16(dx);
      e->bottom = clamp16(dy);
      e->kind = LABEL_KIND_OBSTACLE;
      index_entry(e);
    } else {
      reset_labels();
    }
    return 0;
  }
  if (!dev) return 0;
  if (dev->ps_file) {
    if (colorref != 0) ps_show_text(dev, text, x, y, colorref);
    return 1;
  }
  // Without a context the label cannot be measured, nor drawn.
  if (!dev->dc) return 0;
  if (!placed_label_list.arena) placed_label_list.arena = stack_block_new(LABEL_ARENA_BLOCK);

  // A text longer than an entry's room in an arena block is cut; the cut
  // text is what is measured and drawn.
  const size_t length = std::min(strnlen(text, kLabelTextLimit + 1), kLabelTextLimit);
  char cut[kLabelTextLimit + 1];
  std::memcpy(cut, text, length);
  cut[length] = '\0';

  if (dev->xor_mode) {
    // The moving bodies of an animation are drawn in XOR, so that drawing
    // them again erases them.  Their labels too: written at once, in XOR
    // text, in the first place, the one a placement among the labels
    // already drawn could not promise to find again.
    const int32_t align = dev->text_align, mode = dev->text_mode;
    dev->text_align = 0x20;
    set_text_background(dev, mode | 1);
    draw_text(dev, cut, x + dx, y - dy, colorref);
    set_text_background(dev, mode);
    dev->text_align = align;
    return 1;
  }

  const bool first_only = dx == -1;
  // Without the grid (the scan of the whole list, kept to check the grid
  // against) every label is measured and tried at each position in turn.
  const int first = !grid_in_use || first_only || colorref == TEXT_MEASURE_FONT || colorref == TEXT_RELEASE
                        ? 0
                        : first_open_position(dev, x, y, dx, dy, measured_height(dev));
  if (first == 8) {
    // Not measured, and so not drawn, but the context takes the text's
    // colour as a measure would have set it.
    take_text_colour(dev, colorref);
    return 0;
  }

  // The label's size, measured with bottom-left alignment.
  const int32_t align = dev->text_align;
  dev->text_align = 0x20;
  dev->measuring = 1;
  draw_text(dev, cut, 0, 0, colorref);
  const int w = dev->label_box[2];
  const int h = dev->label_box[3] - dev->label_box[1];

  bool kept = false;
  for (int k = first; k < 8 && !kept; ++k) {
    set_label_box(dev, k, x, y, w, h, dx, dy);
    if (label_box_free(dev) == 0) {
      LabelEntry* e = new_entry(length);
      e->left = dev->label_box[0];
      e->top = dev->label_box[1];
      e->right = dev->label_box[2];
      e->bottom = dev->label_box[3];
      e->point_x = clamp16(x);
      e->point_y = clamp16(y);
      e->colorref = uint32_t(colorref);
      e->kind = (dev->drawing_phase & kPhaseNonBlocking) ? LABEL_KIND_NON_BLOCKING : k;
      e->real_font = dev->real_font;
      e->transparent = dev->transparent_text;
      e->phase = dev->drawing_phase;
      e->text_mode = dev->text_mode;
      std::memcpy(e->text, cut, length);
      e->text[length] = '\0';
      index_entry(e);
      kept = true;
    }
    if (first_only) break;
  }
  dev->text_align = align;
  dev->measuring = 0;
  return kept || first_only ? 1 : 0;
}

int place_label_colour(OutputDevice* dev, const char* text, int x, int y, int colour, int dx, int dy) {
  const int32_t colorref = colour < 0 ? colour : int32_t(DISPLAY_PALETTE[std::min(colour, PALETTE_SIZE - 1)]);
  return place_label(dev, text, x, y, colorref, dx, dy);
}

int place_object_label(OutputDevice* dev, const char* text, int x, int y, int colour, int dx, int dy) {
  if (text && *text) {
    // A label beside its point touches it within the gaps and a line.
    const int reach = std::abs(dx) + std::abs(dy) + std::max(dev->cell_height, 1) + 2;
    if (same_label_near(dev, text, x, y, reach)) return 1;
  }
  return place_label_colour(dev, text, x, y, colour, dx, dy);
}

namespace {

// Withdraws every label still to be drawn that `covered` says is covered.
template <typename Covered>
void withdraw_labels_if(const Covered& covered) {
  for (LabelEntry* e = placed_label_list.head; e; e = e->next) {
    if (e->kind == LABEL_KIND_OBSTACLE || !e->text[0]) continue;
    if (covered(*e)) e->text[0] = '\0';
  }
}

}  // namespace

int drop_labels_near(int x, int y, int r) {
  const int64_t r2 = int64_t(r) * r;
  auto near = [&](int cx, int cy) {
    const int64_t ddx = int64_t(x) - cx, ddy = int64_t(y) - cy;
    return std::llabs(ddx) < r && std::llabs(ddy) < r && ddx * ddx + ddy * ddy < r2;
  };
  withdraw_labels_if([&](const LabelEntry& e) { return near(e.left, e.top) || near(e.right, e.bottom); });
  return 0;
}

int drop_labels_over(OutputDevice* device, int x, int y, int r) {
  const int64_t r2 = int64_t(r) * r;
  withdraw_labels_if([&](const LabelEntry& e) {
    // The point of the box nearest the centre.
    const int64_t nx = std::clamp<int64_t>(x, std::min(e.left, e.right), std::max(e.left, e.right));
    const int64_t ny = std::clamp<int64_t>(y, std::min(e.top, e.bottom), std::max(e.top, e.bottom));
    return (nx - x) * (nx - x) + (ny - y) * (ny - y) < r2;
  });
  // An animation's bodies move on: their squares would block nothing but
  // the labels of later steps, which are written at once anyway.
  if (device && !device->xor_mode && r > 1) place_label(device, nullptr, x - r + 1, y - r + 1, 1, x + r - 1, y + r - 1);
  return 0;
}

int drop_labels_where(const std::function<bool(int x, int y)>& hidden) {
  withdraw_labels_if([&](const LabelEntry& e) {
    if (hidden(e.point_x, e.point_y) || hidden((e.left + e.right) / 2, (e.top + e.bottom) / 2)) return true;
    // Two hidden corners of four: the corners are asked only until that
    // is settled.
    const int corners[4][2] = {{e.left, e.top}, {e.right, e.top}, {e.left, e.bottom}, {e.right, e.bottom}};
    int seen = 0, count = 0;
    for (const auto& c : corners) {
      seen += int(hidden(c[0], c[1]));
      ++count;
      if (seen >= 2) return true;
      if (seen + (4 - count) < 2) return false;
    }
    return false;
  });
  return 0;
}

void bump_file_number(char* name) {
  if (!name) return;
  char* base = name;
  for (char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  static constexpr const char* kDevices[] = {"com", "lpt", "prn"};
  for (const char* device : kDevices) {
    bool same = true;
    for (int i = 0; i < 3 && same; ++i) same = std::tolower((unsigned char)name[i]) == device[i];
    if (same) return;
  }
  char* end = nullptr;
  for (char* p = base; *p; ++p)
    if (std::isdigit((unsigned char)*p)) end = p;
  if (!end) return;
  for (char* p = end; p >= base && std::isdigit((unsigned char)*p); --p) {
    if (*p != '9') {
      ++*p;
      return;
    }
    *p = '0';
  }
}

int bump_to_free_file_number(char* name) {
  if (!name) return 0;
  const std::string first = name;
  // A run of k digits turns after 10^k names; a long run is tried only as
  // far as a folder could hold.
  constexpr long kMostTries = 100000;
  for (long tries = 0; tries < kMostTries; ++tries) {
    bump_file_number(name);
    if (first == name) return tries == 0 ? 0 : -1;
    if (!platform::path_exists(name)) return 0;
  }
  std::memcpy(name, first.c_str(), first.size() + 1);
  return -1;
}
