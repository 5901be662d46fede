/*
 * Maps small integer handles to chart records and moves single parameter values in and out of them
 * by id. A handle is an index into CHART_TABLE: InitChart puts a record into the first empty slot,
 * the entries here that take a handle test it against the table, and FreeChart empties the slot
 * for reuse. The parameter entries share one path of handle check, id lookup and width test before
 * they touch the value. AbortCheck is installed in each new chart as its abort callback and works
 * on the one shared abort_flag.
 */
#include "engine/interfac.h"

#include <cstring>

#include "engine/chart.h"
#include "engine/chartparam.h"
#include "engine/entry.h"
#include "engine/heap.h"
#include "engine/time_scales.h"
#include "engine/trace.h"
#include "platform/keyboard.h"

CHART_INFO* CHART_TABLE[MAX_CHARTS] = {};
int abort_flag = 0;

namespace {

// Comparing with wanted, instead of testing for non-zero, demands both bits: a key that was
// pressed but is up again does not count.
bool key_hit(int key) {
  const uint16_t wanted = platform::KEY_DOWN | platform::KEY_PRESSED_SINCE_LAST;
  return (platform::async_key_state(key) & wanted) == wanted;
}

// Checks the heap and reports the live blocks when it is damaged.
void check_and_report_heap() {
  if (check_heap() != 0) report_heap_blocks();
  if (trace_flag) {
    debug_trace("\nNear memory: %lu allocations %lu bytes", static_cast<unsigned long>(heap_block_count),
                static_cast<unsigned long>(heap_byte_count));
  }
}

// The address of a parameter that a move of `bytes` may use, or null.
void* movable_param(int h, int id, uint32_t bytes) {
  // With bytes 0, as GetChartParamPtr passes, no width is too small, so only the handle and the id
  // can fail.
  if (CheckChartHandle(h)) return nullptr;
  const CHART_PARAM* param = find_chart_param(id);
  if (!param || chart_param_width(param) < bytes) return nullptr;
  return chart_param_address(CHART_TABLE[h], param);
}

// The value is copied as bytes because the address is untyped: the field there may have another
// type than T.
template <typename T>
void* store_param(int h, int id, T value) {
  void* at = movable_param(h, id, sizeof value);
  if (at) std::memcpy(at, &value, sizeof value);
  return at;
}

// A parameter that really holds the failure value looks the same to the caller as a refused call.
template <typename T>
T load_param(int h, int id, T failure) {
  const void* at = movable_param(h, id, sizeof(T));
  if (!at) return failure;
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

// The flag latches: after a key press each later poll of a chart without no_abort returns 1, also
// when the key is up, until the flag is cleared, here by a null call.
int AbortCheck(CHART_INFO* chart) {
  if (!chart) {
    abort_flag = 0;
    return 0;
  }
  if (chart->no_abort) return 0;
  // Both keys are read on every poll, so that a press is not left over for
  // a later drawing.
  if (key_hit(platform::KEY_SPACE)) abort_flag = 1;
  if (key_hit(platform::KEY_ESCAPE)) abort_flag = 1;
  return abort_flag;
}

int CheckChartHandle(int h) {
  if (h >= 0 && h < MAX_CHARTS && CHART_TABLE[h]) return 0;
  if (trace_flag) debug_trace("%d is not a valid chart handle\n", h);
  return -1;
}

int InitChart() {
  return run_entry(ENTRY_GUARDED, -1, [] {
    if (trace_flag) debug_trace("In InitChart\n");
    int slot = 0;
    while (slot < MAX_CHARTS && CHART_TABLE[slot]) ++slot;
    if (slot == MAX_CHARTS) return -2;

    // Installed before the first allocation below, so that a failure there already finds the
    // handler in place.
    set_heap_error_handler(report_memory_problem);
    auto* chart = static_cast<CHART_INFO*>(MEM_CALLOC(sizeof(CHART_INFO)));
    if (!chart) return -1;
    // Whatever happens from here on, a record that did not make it into the
    // table is released whole.
    struct Release {
      CHART_INFO* chart;
      ~Release() {
        if (chart) {
          free_chart_record(chart);
          MEM_FREE(chart);
        }
      }
    } release{chart};
    if (init_chart_record(chart) != 0) return -1;

    // The record must be in the table before SetChartParam, which finds it through the handle.
    CHART_TABLE[slot] = chart;
    // The table owns the record now; without this line the guard would free it on return and leave
    // the slot pointing at released memory.
    release.chart = nullptr;
    SetChartParam(slot, 1, 16);
    if (!chart->earth_map_mode) chart->jd = get_current_jd();
    chart->abort_callback = AbortCheck;
    if (trace_flag) debug_trace("Returning handle %d; pointer %p\n", slot, static_cast<void*>(chart));
    return slot;
  });
}

int FreeChart(int h) {
  if (trace_flag) debug_trace("Freeing chart %d\n", h);
  if (CheckChartHandle(h)) return -1;
  CHART_INFO* chart = CHART_TABLE[h];
  // Checking before and after the release shows whether damage was there already or came with it.
  check_and_report_heap();
  free_chart_record(chart);
  check_and_report_heap();
  // The slot is emptied whatever the code says, so the handle is invalid from here on.
  const uint32_t code = MEM_FREE(chart);
  CHART_TABLE[h] = nullptr;
  return static_cast<int>(code);
}

void ShutdownCharts() { shutdown_engine(nullptr); }

int SetChartSize(int h, int width, int height) {
  if (trace_flag) debug_trace("Setting chart %d,  size: %d x %d\n", h, width, height);
  if (CheckChartHandle(h)) return -1;
  return set_chart_pixel_size(CHART_TABLE[h], width, height);
}

void* GetChartParamPtr(int h, int id) { return movable_param(h, id, 0); }

void* SetChartParam(int h, int id, int32_t value) { return store_param(h, id, value); }

int32_t XorChartParam(int h, int id, int32_t mask) {
  void* at = movable_param(h, id, sizeof mask);
  if (!at) return -1;
  int32_t value;
  std::memcpy(&value, at, sizeof value);
  value ^= mask;
  std::memcpy(at, &value, sizeof value);
  return value;
}

int32_t GetChartParam(int h, int id) { return load_param<int32_t>(h, id, -1); }

void* SetChartParamDouble(int h, int id, double value) { return store_param(h, id, value); }

double GetChartParamDouble(int h, int id) { return load_param<double>(h, id, -1.0); }
