/*
 * Offers the engine to callers that know a chart only as a small integer. An entry looks its
 * handle up in CHART_TABLE, checks its arguments and passes the record to an engine function,
 * often an overload of the same name. run_entry keeps exceptions inside the guarded entries, and
 * small scope objects lend the caller's drawing context, pen and clip and take them back on every
 * path. init_chart must come first, and after free_chart a handle may be given out again. All
 * charts share abort_flag, which drawings poll through abort_check.
 */
#include "engine/pipeline/handle_interface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/chart_record.h"
#include "engine/pipeline/parameter_table.h"
#include "engine/pipeline/entry_conventions.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_families.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/legend.h"
#include "engine/commands/command_executor.h"
#include "engine/commands/command_strings.h"
#include "engine/commands/menu_labels.h"
#include "engine/drawing/device.h"
#include "engine/drawing/fonts.h"
#include "engine/drawing/palette.h"
#include "engine/marks/mark_files.h"
#include "engine/drawing/chart_marks.h"
#include "engine/pipeline/redraw.h"
#include "engine/text/name_lists.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/telescope_services.h"
#include "engine/sky/projection.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/zoom.h"
#include "engine/text/help_topics.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "platform/drawing/draw_context.h"
#include "platform/system/keyboard.h"
#include "platform/system/startup.h"

// The index is the handle, and a null slot is free. The table owns its records from init_chart
// until free_chart.
ChartInfo* CHART_TABLE[MAX_CHARTS] = {};
// Once set by a key it stays set for later polls of any chart, until abort_check is called with
// null.
int abort_flag = 0;

namespace {

// Both bits must be set together: a key that is only held down since an earlier query, or one
// already let go, does not count as a hit.
bool key_hit(int key) {
  const uint16_t wanted = platform::KEY_DOWN | platform::KEY_PRESSED_SINCE_LAST;
  return (platform::async_key_state(key) & wanted) == wanted;
}

// The address of a parameter that a move of `bytes` may use, or null.
void* movable_param(int h, int id, uint32_t bytes) {
  if (check_chart_handle(h)) return nullptr;
  const ChartParam* param = find_chart_param(id);
  // A field may be wider than the move but not narrower, so an 8-byte double is refused for a
  // 4-byte field instead of running into its neighbour. A size of 0 passes for every known
  // parameter.
  if (!param || chart_param_width(param) < bytes) return nullptr;
  return chart_param_address(CHART_TABLE[h], param);
}

// Returns the address written to, or null when nothing was stored, so a caller can test for
// success. memcpy moves the bytes without asking for alignment or a matching field type.
template <typename T>
void* store_param(int h, int id, T value) {
  void* at = movable_param(h, id, sizeof value);
  if (at) std::memcpy(at, &value, sizeof value);
  return at;
}

// A refused read returns the caller's failure value, which looks the same as a field that happens
// to hold that value.
template <typename T>
T load_param(int h, int id, T failure) {
  const void* at = movable_param(h, id, sizeof(T));
  if (!at) return failure;
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

// One function with two uses: null resets the flag before a new drawing, and a chart polls whether
// its drawing must stop. init_chart installs it as the chart's abort_callback.
int abort_check(ChartInfo* chart) {
  if (!chart) {
    abort_flag = 0;
    return 0;
  }
  // The program is told to end: every drawing stops, even one that takes
  // no key.
  if (platform::termination_requested()) return 1;
  // Charts that take no abort leave before the keys are queried, so their polls do not use up a
  // key press.
  if (chart->no_abort) return 0;
  // Both keys are read on every poll, so that a press is not left over for
  // a later drawing.
  if (key_hit(platform::KEY_SPACE)) abort_flag = 1;
  if (key_hit(platform::KEY_ESCAPE)) abort_flag = 1;
  return abort_flag;
}

// Returns 0 for a good handle, so a plain if on the result catches the bad ones. The range is
// tested before the table is indexed.
int check_chart_handle(int h) {
  if (h >= 0 && h < MAX_CHARTS && CHART_TABLE[h]) return 0;
  if (trace_flag) debug_trace("%d is not a valid chart handle\n", h);
  return -1;
}

// Returns the new handle, -2 when every slot is taken, or -1 for any other failure. The record
// enters the table only after its defaults are complete, so no handle leads to a half-built chart.
int init_chart() {
  return run_entry(ENTRY_GUARDED, -1, [] {
    if (trace_flag) debug_trace("In init_chart\n");
    // Takes the lowest free slot: with 0 and 2 in use the new handle is 1.
    int slot = 0;
    while (slot < MAX_CHARTS && CHART_TABLE[slot]) ++slot;
    if (slot == MAX_CHARTS) return -2;

    set_heap_error_handler(report_memory_problem);
    auto* chart = static_cast<ChartInfo*>(MEM_CALLOC(sizeof(ChartInfo)));
    if (!chart) return -1;
    // Whatever happens from here on, a record that did not make it into the
    // table is released whole.
    struct Release {
      ChartInfo* chart;
      ~Release() {
        if (chart) {
          free_chart_record(chart);
          MEM_FREE(chart);
        }
      }
    } release{chart};
    if (init_chart_record(chart) != 0) return -1;

    CHART_TABLE[slot] = chart;
    // Ownership has passed to the table; clearing the pointer keeps the scope object from freeing
    // a live chart.
    release.chart = nullptr;
    // This stores through the handle, so it works only once the record is in the table.
    store_param<int32_t>(slot, PARAM_COLOURS, 16);
    if (!chart->earth_map_mode) chart->jd = get_current_jd();
    chart->abort_callback = abort_check;
    if (trace_flag) debug_trace("Returning handle %d; pointer %p\n", slot, static_cast<void*>(chart));
    return slot;
  });
}

// The contents go first, because their pointers lie in the record, and the slot is cleared last.
// The heap is checked before and after the contents are released, which tells damage done earlier
// from damage done by the release. The result is the code from freeing the record itself.
int free_chart(int h) {
  if (trace_flag) debug_trace("Freeing chart %d\n", h);
  if (check_chart_handle(h)) return -1;
  ChartInfo* chart = CHART_TABLE[h];
  check_and_report_heap();
  free_chart_record(chart);
  check_and_report_heap();
  const uint32_t code = MEM_FREE(chart);
  CHART_TABLE[h] = nullptr;
  return static_cast<int>(code);
}

const char* report_held_memory() {
  return run_entry<const char*>(ENTRY_GUARDED, nullptr, []() -> const char* {
    if (heap_block_count == 0 && heap_byte_count == 0) return nullptr;
    // The text lives in one static buffer, so the next call overwrites it and the caller must not
    // free it. It is cut to 63 characters.
    static char text[64];
    std::snprintf(text, sizeof text, "%s", near_memory_report().c_str());
    report_heap_blocks();
    return text;
  });
}

int set_chart_pixel_size(int h, int width, int height) {
  if (trace_flag) debug_trace("Setting chart %d,  size: %d x %d\n", h, width, height);
  if (check_chart_handle(h)) return -1;
  return set_chart_pixel_size(CHART_TABLE[h], width, height);
}

namespace {

int32_t toggle_param_bits(int h, int id, int32_t mask) {
  void* at = movable_param(h, id, sizeof mask);
  if (!at) return -1;
  int32_t value;
  std::memcpy(&value, at, sizeof value);
  // Flips the bits of the mask and leaves the others: 6 with mask 3 becomes 5. The new value is
  // returned, so a caller needs no second read.
  value ^= mask;
  std::memcpy(at, &value, sizeof value);
  return value;
}

}  // namespace

// The small functions fix the type, and with it the width that is checked. get_ptr asks for width
// 0, so its caller must itself know how large the field is.
const ChartParamAccess ENGINE_CHART_PARAMS = {
    .get_int = [](int h, int id) { return load_param<int32_t>(h, id, -1); },
    .get_double = [](int h, int id) { return load_param<double>(h, id, -1.0); },
    .get_ptr = [](int h, int id) { return movable_param(h, id, 0); },
    .set_int = [](int h, int id, int32_t value) { return store_param(h, id, value); },
    .set_double = [](int h, int id, double value) { return store_param(h, id, value); },
    .toggle_bits = toggle_param_bits,
};
// A changeable copy: its functions can be replaced at run time while ENGINE_CHART_PARAMS keeps the
// engine's own set.
ChartParamAccess CHART_PARAMS = ENGINE_CHART_PARAMS;

// ---------------------------------------------------------------- drawing, geometry and files

namespace {

// Positive follow values otherwise mean a body number plus 1, so this one has to be tested before
// the general positive case.
constexpr int32_t kFollowSatellite = 999;
constexpr int32_t kFollowMinorBody = -1;
constexpr int32_t kFollowHorizon = -2;

// The longest mark-file name the entries pass on, and the one buffer that
// write_mar_file passes name and description in.
constexpr size_t kMarkNameSize = 100;
constexpr size_t kMarkBufferSize = 152;
// The command text buffer that the executor may rewrite.
constexpr size_t kActionTextSize = 80;
// The overlay file name at the start of an overlay-list record.
constexpr size_t kOverlayNameField = 12;
// The longest text draw_chart_text draws.
constexpr size_t kChartTextSize = 256;

// The chart of a handle, or null (traced) for a bad one.
ChartInfo* chart_of(int h) { return check_chart_handle(h) == 0 ? CHART_TABLE[h] : nullptr; }

// Copies at most size - 1 characters of text into out; returns the length.
size_t copy_cut(char* out, size_t size, const char* text) {
  size_t n = 0;
  // The test leaves room for the terminator: size 4 turns "abcdef" into "abc" and returns 3. The
  // terminator is written in any case, so size must be at least 1.
  while (text[n] && n + 1 < size) {
    out[n] = text[n];
    ++n;
  }
  out[n] = '\0';
  return n;
}

// The drawing on the caller's context framed by the default pen and the
// context's own pen given back, whatever way the work ends.
class ColourFrame {
 public:
  explicit ColourFrame(OutputDevice* dev) : dev_(dev) { set_colour(dev_, PEN_DEFAULT); }
  ~ColourFrame() { set_colour(dev_, PEN_RESTORE); }
  ColourFrame(const ColourFrame&) = delete;
  ColourFrame& operator=(const ColourFrame&) = delete;

 private:
  OutputDevice* dev_;
};

// The caller's context lent to the chart's device for one entry and taken
// back when it returns, however it ends: the caller's context is gone by
// then (most are made on the stack for one drawing), and a later entry
// that draws nothing of its own (a command's list pass, an identify pass)
// must find no context rather than one that no longer exists.
class LentContext {
 public:
  LentContext(OutputDevice* dev, platform::DrawContext* dc) : dev_(dev) { dev_->dc = dc; }
  // Sets null instead of an earlier context, so after a nested loan the outer scope has no context
  // left either.
  ~LentContext() { dev_->dc = nullptr; }
  LentContext(const LentContext&) = delete;
  LentContext& operator=(const LentContext&) = delete;

 private:
  OutputDevice* dev_;
};

// The clip of a context limited to a rectangle for the life of the scope.
class ClipTo {
 public:
  // A null context or a null rectangle makes the whole scope do nothing, so callers need no test
  // of their own. The old clip is saved before the new one replaces it.
  ClipTo(platform::DrawContext* dc, const int32_t rect[4]) : dc_(rect ? dc : nullptr) {
    if (!dc_) return;
    saved_ = dc_->clip_box();
    dc_->set_clip_rect({rect[0], rect[1], rect[2], rect[3]});
  }
  ~ClipTo() {
    if (dc_) dc_->set_clip_rect(saved_);
  }
  ClipTo(const ClipTo&) = delete;
  ClipTo& operator=(const ClipTo&) = delete;

 private:
  platform::DrawContext* dc_;
  platform::Rect saved_{};
};

// Stores the coordinates only. The projection still works from the old centre until
// init_projection runs, so a caller that converts points before the next redraw must call that
// too.
void set_centre(ChartInfo* chart, const double radec[2]) {
  chart->projection.centre_ra = radec[0];
  chart->projection.centre_dec = radec[1];
}

// The record of a marking as the user interface numbers them (record 4 is
// not shown to it), or -1.
int marking_record(int k) {
  // Numbers 0 to 3 stay as they are and later ones move up by one: 3 gives record 3, 4 gives
  // record 5. The range is tested after the shift, so a number whose record would lie past the
  // table gives -1.
  const int record = k >= 4 ? k + 1 : k;
  return record >= 0 && record < MARKING_COUNT ? record : -1;
}

}  // namespace

int read_mar_file(int h, const char* name) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart || !name) return -1;
    char copy[kMarkNameSize];
    copy_cut(copy, sizeof copy, name);
    if (trace_flag) debug_trace("Getting mark file %s\n", copy);
    return read_mar_file(chart, copy);
  });
}

int write_mar_file(int h, const char* name, const char* description) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart || !name) return -1;
    char buffer[kMarkBufferSize];
    const size_t name_length = copy_cut(buffer, kMarkNameSize, name);
    char* copied_description = nullptr;
    if (description) {
      // The description follows the name's terminator in the same buffer and gets what is left. A
      // name of 99 characters leaves 152 - 99 - 1 = 52 bytes, room for 51 characters and the end;
      // a null description stays null.
      copied_description = buffer + name_length + 1;
      copy_cut(copied_description, sizeof buffer - name_length - 1, description);
    }
    if (trace_flag) debug_trace("Writing mark file %s\n", buffer);
    return write_mar_file(chart, buffer, copied_description);
  });
}

int redraw_chart(int h, platform::DrawContext* dc) {
  trace_text("Redrawing sky...\n");
  const int result = run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    OutputDevice* dev = chart->device;
    if (trace_flag) debug_trace("%d colors\n", dev->colour_count);
    const LentContext lent(dev, dc);
    // This entry does not run under ENTRY_POLL, so it clears the flag itself; otherwise a key that
    // stopped the last drawing would stop this one at its first poll.
    abort_check(nullptr);
    draw_text_colour(dev, "", 0, 0, -2);
    // Size -1 lets the device's average character width choose the font. The inner entry puts back
    // the handler state it found, which is still the removed one.
    load_chart_font(h, -1);
    const int redrawn = redraw_chart(chart);
    trace_text("Sky redrawn;");
    return redrawn;
  });
  trace_text("'new' handlers restored\n");
  return result;
}

int load_chart_font(int h, int size) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    OutputDevice* dev = chart->device;
    // Any size outside 0 to 2 is derived from the character width: 11 gives 0, 12 to 23 give 1,
    // and 24 or more gives 2.
    if (size < 0 || size > 2) size = dev->char_avg_width < 12 ? 0 : dev->char_avg_width < 24 ? 1 : 2;
    // Sizes 0, 1 and 2 become indexes 0, 2 and 3; index 1 does not arise here.
    const int index = size == 0 ? 0 : size + 1;
    if (index != dev->font_index) {
      if (trace_flag) debug_trace("Reloading font: %d\n", index);
      if (dev->font_bitmap) MEM_FREE(dev->font_bitmap);
      // The pointer is cleared before the load, so that a load that throws does not leave the
      // device with a freed bitmap.
      dev->font_bitmap = nullptr;
      dev->font_bitmap = load_bitmap_font(index == 0 ? "bitfont" : "bigfont");
      // Index 0 gives cells of 8 x 16, index 2 gives 16 x 32 and index 3 gives 32 x 64. Indexes 2
      // and 3 load the same font file and differ in cell size.
      const int shift = index == 0 ? 0 : index - 1;
      dev->cell_height = 16 << shift;
      dev->cell_width = 8 << shift;
      dev->font_index = index;
      trace_text("Loaded new,");
    }
    trace_text("Done in font loading\n");
    return 0;
  });
}

int sky_to_screen(int h, double screen[2], const double radec[2]) {
  const ChartInfo* chart = chart_of(h);
  if (!chart) return -1;
  double xy[2];
  const int result = project_point(&chart->projection, xy, radec);
  screen[0] = xy[0];
  // The projection counts y up from the bottom and the screen counts it down from the top: in a
  // chart 600 high, y 150 becomes 450. screen_to_sky turns it back the same way.
  screen[1] = chart->height - xy[1];
  return result;
}

int screen_to_sky(int h, double radec[2], const double screen[2]) {
  const ChartInfo* chart = chart_of(h);
  if (!chart) return -1;
  const double xy[2] = {screen[0], chart->height - screen[1]};
  return unproject_point(&chart->projection, radec, xy);
}

// Frame 0 means that position is a point on the screen; the other accepted frames give sky
// coordinates. When convert_frame fails, its code is returned and the centre stays where it was.
int set_chart_centre(int h, const double position[2], int frame) {
  ChartInfo* chart = chart_of(h);
  if (!chart) return -1;
  double radec[2];
  if (frame == 0) {
    screen_to_sky(h, radec, position);
  } else if (frame >= FRAME_EQUATORIAL && frame <= FRAME_GALACTIC) {
    // The minus sign asks for the conversion from the given frame to the chart's own coordinates;
    // get_chart_centre goes the other way with a plus sign.
    const int converted = convert_frame(chart, radec, position, -frame);
    if (converted != 0) return converted;
  } else {
    return -1;
  }
  set_centre(chart, radec);
  // Screen and sky conversions before the next redraw see the new centre.
  init_projection(&chart->projection);
  return 0;
}

int get_chart_centre(int h, double position[2], int frame) {
  const ChartInfo* chart = chart_of(h);
  if (!chart || frame < 0 || frame > FRAME_GALACTIC) return -1;
  const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  // Frame 0 returns the stored right ascension and declination here, not a screen position as in
  // set_chart_centre, so the two calls do not mirror each other for that frame.
  if (frame == 0) {
    position[0] = centre[0];
    position[1] = centre[1];
    return 0;
  }
  return convert_frame(chart, position, centre, frame);
}

int set_zoom(int h, double level, int relative) {
  ChartInfo* chart = chart_of(h);
  // Infinity and NaN are turned away before they can reach the scale, from which later projections
  // would be computed.
  if (!chart || !std::isfinite(level)) return -1;
  return set_zoom(chart, level, relative);
}

// Zooms so that the sky under a screen point stays under it. The sky position is taken at the old
// zoom, the level is set, and the centre is then corrected step by step until the position lands
// within 0.1 pixel of the point, or eight steps are done.
int zoom_about_point(int h, double level, const double screen[2]) {
  ChartInfo* chart = chart_of(h);
  if (!chart || !std::isfinite(level) || !screen) return -1;
  ProjectionInfo& proj = chart->projection;
  init_projection(&proj);
  const double xy[2] = {screen[0], chart->height - screen[1]};
  double sky[2];
  // This must come before set_zoom, since afterwards the same screen point shows another part of
  // the sky.
  const bool on_sky = unproject_point(&proj, sky, xy) == 0;
  const int changed = set_zoom(chart, level, 0);
  // A failed zoom, a point off the sky or an earth map ends here without moving the centre; the
  // projection is only brought up to date.
  if (changed != 0 || !on_sky || chart->earth_map_mode) {
    init_projection(&proj);
    return changed;
  }
  // The centre moves until the point of the sky lies under the screen point
  // again; the chart turns with its centre as a drawing pass turns it.
  for (int step = 0; step < 8; ++step) {
    orient_to_centre(chart);
    init_projection(&proj);
    double at[2];
    if (project_point(&proj, at, sky) != 0) break;
    const double dx = at[0] - xy[0], dy = at[1] - xy[1];
    if (std::hypot(dx, dy) < 0.1) break;
    // If the point should be at x 100 but lands at 130, dx is 30. The sky 30 pixels right of the
    // present centre becomes the new centre, which shifts the picture 30 pixels left. The
    // projection is not linear, so one step may leave a rest for the next.
    const double moved[2] = {proj.centre_x + dx, proj.centre_y + dy};
    double centre[2];
    if (unproject_point(&proj, centre, moved) != 0) break;
    set_centre(chart, centre);
  }
  // The loop can end just after a new centre was stored, so orientation and projection are derived
  // once more, whichever way it ended.
  orient_to_centre(chart);
  init_projection(&proj);
  return 0;
}

int draw_chart_legend(int h, platform::DrawContext* dc, const int32_t rect[4], const double* position, double level) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    // A chart whose legend marking is switched off is refused like a bad handle.
    if (!chart || !(chart->display_flags & MARKING_LEGEND)) return -1;
    OutputDevice* dev = chart->device;
    const LentContext lent(dev, dc);
    if (dc) dc->set_background_colour(dev->background_colour);
    struct KeepTransparency {
      OutputDevice* dev;
      int32_t saved;
      ~KeepTransparency() { dev->transparent_text = saved; }
    } keep{dev, dev->transparent_text};
    dev->transparent_text = 0;
    // Declared last, so it ends first: the old clip returns while the context is still lent, then
    // the transparency, and then the loan ends.
    ClipTo clip(dc, rect);
    draw_chart_legend(chart, position, level);
    draw_text_colour(dev, nullptr, 0, 0, -1);
    return 0;
  });
}

int get_legend_item_at(int h, int x, int y, int32_t rect[4]) {
  const ChartInfo* chart = chart_of(h);
  if (!chart) return -1;
  int32_t box[4];
  const int item = get_legend_item_at(chart, x, y, box);
  if (rect) std::copy(box, box + 4, rect);
  return item;
}

double zoom_to_box(int h, const int32_t box[4], int32_t rect[4]) {
  const ChartInfo* chart = chart_of(h);
  if (!chart || !box) return -1.0;
  // The result goes through a local array, so rect may be null or the same array as box.
  int32_t shown[4];
  const double level = zoom_to_box(chart, box, shown);
  if (rect) std::copy(shown, shown + 4, rect);
  return level;
}

int draw_chart_text(int h, platform::DrawContext* dc, const char* text, int x, int y, int colour, int background_mode) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    OutputDevice* dev = chart->device;
    const LentContext lent(dev, dc);
    struct KeepOutputKind {
      OutputDevice* dev;
      int32_t saved;
      ~KeepOutputKind() {
        // The background is reset while the output kind still says caller text, and only then is
        // the old kind put back; the destructor must keep this order.
        set_text_background(dev, 0);
        dev->output_kind = saved;
      }
    } keep{dev, dev->output_kind};
    dev->output_kind = OUTPUT_CALLER_TEXT;
    set_text_background(dev, background_mode);
    char copy[kChartTextSize];
    copy_cut(copy, sizeof copy, text ? text : "");
    draw_text_colour(dev, copy, x, y, colour);
    draw_text_colour(dev, nullptr, 0, 0, -1);
    return 0;
  });
}

// A guarded, polled drawing on the caller's context: the chart's device is
// lent dc and its colours are framed.  0; -1 for a bad handle.
template <typename Draw>
int framed_drawing(int h, platform::DrawContext* dc, Draw draw) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    const LentContext lent(chart->device, dc);
    // Declared after the loan so that it ends before it: giving the pen back needs the context
    // that the loan is about to take away.
    ColourFrame colours(chart->device);
    draw(chart);
    return 0;
  });
}

int animation_step(int h, platform::DrawContext* dc) {
  return framed_drawing(h, dc, [](ChartInfo* chart) {
    animation_step(chart);
    draw_text_colour(chart->device, nullptr, 0, 0, -1);
  });
}

// Returns 0 in every case, so the result does not tell a bad handle from a finished drawing.
int draw_cursor_symbols(int h, platform::DrawContext* dc, int erase) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, 0, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return 0;
    OutputDevice* dev = chart->device;
    const LentContext lent(dev, dc);
    // A call without erase flips the cross hair's flag before it draws, so two such calls leave
    // the flag as it was. An erasing call leaves the flag alone.
    if (!erase) chart->display_flags ^= MARKING_CROSS_HAIR;
    ColourFrame colours(dev);
    draw_cursor_symbol(chart, -1, erase ? -2 : -1);
    return 0;
  });
}

int draw_pick_mark(int h, platform::DrawContext* dc, const double radec[2]) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart || !radec) return -1;
    double xy[2];
    if (project_point(&chart->projection, xy, radec) != 0) return -1;
    const double x = xy[0], y = chart->height - xy[1];
    // Written as a negated range so that NaN fails it too. The far edges are outside: with a width
    // of 800, x 799.9 passes and 800 does not. The casts to int below depend on this test.
    if (!(x >= 0.0 && x < chart->width && y >= 0.0 && y < chart->height)) return -1;
    OutputDevice* dev = chart->device;
    const LentContext lent(dev, dc);
    ColourFrame colours(dev);
    draw_pick_mark(chart, static_cast<int>(x), static_cast<int>(y));
    return 0;
  });
}

int write_postscript_page(int h, const char* file, int landscape) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, -1, [&] {
    ChartInfo* chart = chart_of(h);
    // A bad handle gives 0 here, while a missing file name gives -1.
    if (!chart) return 0;
    if (!file) return -1;
    // The page is written to a file, so the device must not hold a screen context meanwhile.
    chart->device->dc = nullptr;
    return write_postscript_page(chart, file, landscape);
  });
}

// k is the user interface's number, but out[0] receives the record number, which is what
// set_marking expects in in[0]. The array can therefore be edited and handed back without
// translation. For a bad handle or number the result is 0.0 and out is untouched.
double get_marking(int h, int k, int32_t out[8]) {
  const ChartInfo* chart = chart_of(h);
  const int record = marking_record(k);
  if (!chart || record < 0) return 0.0;
  const MarkingInfo& marking = chart->markings[record];
  out[0] = record;
  out[1] = marking.epoch_kind;
  out[2] = marking.frame;
  out[3] = marking.style;
  out[4] = marking.auto_step;
  out[5] = marking.colour;
  int i = 0, j = 0;
  nearest_grid_spacing(&marking, marking.frame, &i, &j);
  out[6] = i;
  out[7] = j;
  return marking.epoch;
}

int set_marking(int h, const int32_t in[8], double epoch) {
  ChartInfo* chart = chart_of(h);
  if (!chart) return -1;
  const int record = in[0];
  if (record < 0 || record >= MARKING_COUNT) return -2;
  MarkingInfo& marking = chart->markings[record];
  marking.epoch_kind = in[1];
  marking.frame = in[2];
  marking.style = in[3];
  marking.auto_step = in[4];
  marking.colour = in[5];
  // The spacing is set for the frame just stored, so this has to follow the assignment of frame.
  set_marking_spacing(&marking, marking.frame, in[6], in[7]);
  marking.epoch = epoch;
  return 0;
}

int set_marking_spacing(int h, int k, int i, int j) {
  ChartInfo* chart = chart_of(h);
  // k is a record number here, without the shift that get_marking applies to the user interface's
  // numbers.
  if (!chart || k < 0 || k >= MARKING_COUNT) return -1;
  set_marking_spacing(&chart->markings[k], chart->markings[k].frame, i, j);
  return 0;
}

int auto_grid_spacing(int h, int k, int32_t out[2]) {
  ChartInfo* chart = chart_of(h);
  if (!chart || k < 0 || k >= MARKING_COUNT) return -1;
  int i = 0, j = 0;
  auto_grid_spacing(chart, k, &i, &j);
  out[0] = i;
  out[1] = j;
  return 0;
}

void marking_pixel_spacing(int h, int k) {
  ChartInfo* chart = chart_of(h);
  if (chart && k >= 0 && k < MARKING_COUNT) marking_pixel_spacing(chart, k);
}

int get_marking_state(int h, int item, int32_t** colour_field) {
  ChartInfo* chart = chart_of(h);
  if (!chart || !colour_field) return -1;
  return get_marking_state(chart, item, colour_field);
}

int find_planet_on_chart(int h) {
  ChartInfo* chart = chart_of(h);
  return chart ? MOVING_BODIES.find_planet_on_chart(chart) : -1;
}

// Moves the chart's time on and then its centre to the followed object. Returns 0 when there is no
// chart or nothing is followed, and 1 when the time was moved, even if the object's place could
// not be found and the centre stayed.
int step_chart_time(int h) {
  return run_entry(ENTRY_GUARDED, 0, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart || chart->follow_object == 0) return 0;
    const int32_t follow = chart->follow_object;
    const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
    double horizon[2] = {0.0, 0.0};
    // The horizon position of the centre must be taken before the time changes. Converted back at
    // the new time, it keeps the chart aimed at the same spot above the horizon while the sky
    // turns past.
    if (follow == kFollowHorizon) convert_frame(chart, horizon, centre, FRAME_HORIZON);

    // Real-time mode takes the clock and ignores time_step; otherwise the step is added to the
    // chart's own time, so a negative step runs backwards.
    chart->jd = (chart->anim_flags & ANIMATION_REAL_TIME) ? get_current_jd() : chart->jd + chart->time_step;
    const double jd = chart->jd;
    double position[2];
    if (follow == kFollowSatellite) {
      MOVING_BODIES.get_satellite_loc(chart, jd, position);
      set_centre(chart, position);
    } else if (follow > 0) {
      // Follow values are body numbers + 1; one past the bodies follows nothing.
      if (follow <= BODY_COUNT && MOVING_BODIES.get_planet_loc(chart, follow - 1, jd, position) == 0)
        set_centre(chart, position);
    } else if (follow == kFollowMinorBody) {
      // The bodies are computed for the new time before the place is asked for.
      MOVING_BODIES.compute_all_bodies(chart, jd);
      if (MOVING_BODIES.get_asteroid_loc(chart, -1, jd, position) == 0) set_centre(chart, position);
    } else if (follow == kFollowHorizon) {
      if (convert_frame(chart, position, horizon, -FRAME_HORIZON) == 0) set_centre(chart, position);
    }
    return 1;
  });
}

// Runs unguarded, so an exception leaves this entry, although the pen and the context are still
// given back on the way. The handle is tested directly, so a bad one returns 0 and writes no trace
// line.
int update_scope_marker(int h, platform::DrawContext* dc, int on) {
  return run_entry(ENTRY_POLL, 0, [&] {
    ChartInfo* chart = h >= 0 && h < MAX_CHARTS ? CHART_TABLE[h] : nullptr;
    if (!chart) return 0;
    OutputDevice* dev = chart->device;
    const LentContext lent(dev, dc);
    ColourFrame colours(dev);
    return SCOPE_SERVICES.update_scope_marker(chart, on);
  });
}

int rebuild_palette(int h) { return rebuild_palette(h >= 0 && h < MAX_CHARTS ? CHART_TABLE[h] : nullptr); }

// ---------------------------------------------------------------- time, texts and commands

namespace {
// A bad handle counts as longitude 0, so the two time conversions below still return a value; they
// have no failure result.
double site_longitude_of(int h) {
  const ChartInfo* chart = h >= 0 && h < MAX_CHARTS ? CHART_TABLE[h] : nullptr;
  return chart ? chart->site_longitude : 0.0;
}
}  // namespace

double jd_to_zone_time(int h, double jd, double zone) { return jd_to_display_time(zone, site_longitude_of(h), jd); }

double zone_time_to_jd(int h, double time, double zone) { return display_time_to_jd(zone, site_longitude_of(h), time); }

int set_home_body(int h, int body) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    // The name is emptied first and stays empty even when the new body is refused.
    chart->home_object_name[0] = '\0';
    return MOVING_BODIES.set_observer_body(chart, body);
  });
}

int move_site_to_place(int h, const char* name) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart || !name) return -1;
    return move_site_to_place(chart, name);
  });
}

const char* guarded_get_text_ptr(int n) {
  return run_entry<const char*>(ENTRY_GUARDED, nullptr, [&] { return get_text_ptr(n); });
}

int menu_item_label(int h, char* out, int id) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart || !out) return -1;
    return menu_item_label(chart, out, id);
  });
}

int observer_setting_text(int h, char* out, int setting) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart || !out) return -1;
    // The text is cut to fit, and the caller's buffer must hold MENU_LABEL_SIZE bytes.
    std::snprintf(out, MENU_LABEL_SIZE, "%s", observer_setting_text(chart, setting).c_str());
    return 0;
  });
}

int execute_action(int h, int id, const char* text) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    char buffer[kActionTextSize];
    // A null text arrives as an empty one, and a longer text is cut to 79 characters.
    copy_cut(buffer, sizeof buffer, text ? text : "");
    return execute_action(chart, id, buffer);
  });
}

// ---------------------------------------------------------------- identification and texts

int get_object_info_at_point(int h, const double point[2], int point_is_sky, char* text, int next, size_t size) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    double screen[2] = {point[0], point[1]};
    if (point_is_sky) sky_to_screen(h, screen, point);
    chart->device->dc = nullptr;
    // A first call stores the clicked point and searches from distance 0. A call with next set
    // ignores point, keeps the stored click and starts from the distance of the last find, so it
    // must follow a first call on the same chart.
    if (!next) {
      // The coordinates are brought into 16-bit range before the cast, so a far-off point cannot
      // wrap round to a place on the chart. The click's y counts from the bottom: in a chart 600
      // high, screen y 450 is stored as 150.
      chart->found.click_x = static_cast<int16_t>(clamp_to_short(screen[0]));
      chart->found.click_y = static_cast<int16_t>(clamp_to_short(chart->height - screen[1]));
      chart->lower_bound = 0.0;
    } else {
      chart->lower_bound = chart->best_distance;
    }
    chart->identify_pass = 1;
    chart->found.hit_kind = -1;
    // Ends the identify pass on every way out; if the mark stayed set, the next ordinary redraw
    // would run as an identify pass. It lasts until the entry returns, so the description is still
    // made inside the pass.
    struct EndPass {
      ChartInfo* chart;
      ~EndPass() { chart->identify_pass = 0; }
    } end_pass{chart};
    abort_check(nullptr);
    redraw_chart(chart);
    if (!text || size == 0) return 0;
    // The description is built in a block of its own and then copied, cut to size. Without the
    // block the caller gets an empty text, and the result is still 0.
    char* block = static_cast<char*>(MUST_CALLOC(static_cast<uint32_t>(size)));
    if (!block) {
      text[0] = '\0';
      return 0;
    }
    describe_picked_object(chart, block, size);
    copy_cut(text, size, block);
    MEM_FREE(block);
    return 0;
  });
}

int get_object_info_at_point(int h, const double point[2], int point_is_sky, char* text, int next) {
  // The caller of this form must provide a buffer of OBJECT_INFO_SIZE bytes.
  return get_object_info_at_point(h, point, point_is_sky, text, next, OBJECT_INFO_SIZE);
}

int show_remarks(int h) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, -1, [&] {
    ChartInfo* chart = chart_of(h);
    return chart ? show_remarks(chart) : -1;
  });
}

// A text goes into the first free slot as a copy that the chart owns; a null text removes the
// captions, or returns 679 when there are none.
int add_chart_caption(int h, const char* text) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    auto& captions = chart->captions;
    if (text) {
      for (char*& slot : captions) {
        if (slot) continue;
        const size_t length = std::strlen(text);
        slot = static_cast<char*>(MUST_CALLOC(static_cast<uint32_t>(length + 1)));
        if (slot) std::memcpy(slot, text, length + 1);
        break;
      }
      return 0;
    }
    if (!captions[0]) return 679;
    for (char*& slot : captions) {
      // Slots fill from the front and are emptied together, so the first empty one marks the end
      // of the captions.
      if (!slot) break;
      MEM_FREE(slot);
      slot = nullptr;
    }
    return 0;
  });
}

int distance_text(int h, const double a[2], const double b[2], char* text, size_t size) {
  return distance_text(CHART_TABLE[h], a, b, text, size);
}

int run_command_string(int h, const char* text) {
  ChartInfo* chart = chart_of(h);
  if (!chart) return -1;
  return run_command_string(chart, text ? text : "");
}

int guarded_extract_help_topic(const char* topic) {
  return run_entry(ENTRY_GUARDED, 0, [&] { return extract_help_topic(topic); });
}

int add_drawn_overlay_element(int h, const int16_t points[4], const char* text, platform::DrawContext* dc) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    // The file of the selected overlay: the first 12 characters of its
    // record in the overlay list.
    char name[80] = "";
    CATALOGUE_SERVICES.edit_overlay_list_field(name, chart->overlay_selected, 0);
    name[kOverlayNameField] = '\0';
    copy_cut(chart->current_overlay_file, sizeof chart->current_overlay_file, name);
    OutputDevice* dev = chart->device;
    const LentContext lent(dev, dc);
    load_chart_font(h, -1);
    draw_text_colour(dev, "", 0, 0, -2);
    {
      ColourFrame colours(dev);
      // The copy turns a null text into an empty one before c_str is passed on.
      std::string copy = text ? text : "";
      CATALOGUE_SERVICES.add_drawn_overlay_element(chart, points, copy.c_str());
    }
    draw_text_colour(dev, nullptr, 0, 0, -1);
    return 0;
  });
}

int set_overlay_element_colour(int h, int code) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    return chart ? CATALOGUE_SERVICES.set_overlay_element_colour(chart, code) : -1;
  });
}

// ---------------------------------------------------------------- telescope

int run_scope_program(int h, const double position[2], int a, int b, double out[2]) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    return chart ? SCOPE_SERVICES.run_scope_program(chart, position, a, b, out) : -1;
  });
}

int add_alignment_star(int h, double encoder_1, double encoder_2) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    return chart ? SCOPE_SERVICES.add_alignment_star(chart, encoder_1, encoder_2) : -1;
  });
}

int encoders_to_sky(int h, double encoder_1, double encoder_2, double radec[2]) {
  return run_entry(ENTRY_GUARDED, -1, [&] {
    ChartInfo* chart = chart_of(h);
    return chart ? SCOPE_SERVICES.encoders_to_sky(chart, encoder_1, encoder_2, radec) : -1;
  });
}

int write_slew_dat(int h, const double radec[2], int flag) {
  ChartInfo* chart = chart_of(h);
  return chart ? SCOPE_SERVICES.write_slew_dat(chart, radec, flag) : -1;
}

// ---------------------------------------------------------------- objects and lists

int get_object_position(int h, int code, const char* text, double position[2]) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    if (trace_flag) debug_trace("In get_object_position: ");
    // The search may change its text; the caller's stays as it is.
    std::string name = text ? text : "";
    // The search writes into a local pair, so the caller's position changes only when the result
    // is 0.
    double found[2] = {0.0, 0.0};
    // Code -1 searches by name.
    const int result = code == -1 ? CATALOGUE_SERVICES.find_object_by_name(chart, name.data(), found)
                                  : CATALOGUE_SERVICES.find_object(chart, code, name.data(), found);
    if (result == 0) {
      position[0] = found[0];
      position[1] = found[1];
      if (trace_flag) debug_trace("point copied\n");
    }
    return result;
  });
}

int list_comets(int h) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart) return -1;
    // The comets of the field brighter than the comets' limit; when there
    // are none, every comet that the search by name would find, so that the
    // list never comes up empty while the element file holds comets.
    const int count = MOVING_BODIES.list_comets(chart, 999, 1);
    return count > 0 ? count : MOVING_BODIES.list_element_file_comets(chart);
  });
}

int make_position_sentence(int h, char* out, double seconds) {
  // Emptied before the handle is tested, so even a bad handle leaves a readable text. out itself
  // must not be null.
  out[0] = '\0';
  ChartInfo* chart = h >= 0 && h < MAX_CHARTS ? CHART_TABLE[h] : nullptr;
  if (!chart) return -1;
  return MOVING_BODIES.make_position_sentence(chart, out, seconds);
}

char** guarded_load_name_list(const char* file, int column, int width, int* count, bool* indexed) {
  return run_entry<char**>(ENTRY_GUARDED | ENTRY_POLL, nullptr,
                           [&] { return load_name_list(file, column, width, count, indexed); });
}

// ---------------------------------------------------------------- solar-system runs

int make_ephemeris(int h, int as_text, int steps) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, -1, [&] {
    ChartInfo* chart = chart_of(h);
    // The service pointer may be unset, and the entry then fails like a bad handle instead of
    // calling through null. search_satellite_passes does the same with its own service.
    if (!chart || !MENU_LABEL_SERVICES.make_ephemeris) return -1;
    return MENU_LABEL_SERVICES.make_ephemeris(chart, as_text, steps);
  });
}

int search_satellite_passes(int h, const char* pattern, double days, double min_altitude, double max_sun_altitude,
                            double max_magnitude, int sunlit_only) {
  return run_entry(ENTRY_GUARDED | ENTRY_POLL, -1, [&] {
    ChartInfo* chart = chart_of(h);
    if (!chart || !pattern || !INFO_TEXT_SERVICES.search_satellite_passes) return -1;
    return INFO_TEXT_SERVICES.search_satellite_passes(chart, pattern, days, min_altitude, max_sun_altitude,
                                                      max_magnitude, sunlit_only);
  });
}

// ---------------------------------------------------------------- display settings and menus

int draw_test_flags = 0;

// ---------------------------------------------------------------- overlays, marks and CCD frames

int draw_ccd_frames(int h, platform::DrawContext* dc) {
  // A result of 0 means that the call came back without an exception; it does not tell whether a
  // key cut the drawing short.
  return framed_drawing(h, dc, [](ChartInfo* chart) { draw_ccd_frames(chart); });
}
