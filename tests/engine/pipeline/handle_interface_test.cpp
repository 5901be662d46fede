/*
 * Exercises the chart handle entries: making and freeing charts in the slot table, the abort poll,
 * the wrapper that turns exceptions into failure values, and access to chart fields by numeric id.
 * A handle is an index into CHART_TABLE, and bad handles or ids must give a fixed failure value
 * without touching a chart. Leaks show as a difference between heap counters read before and after
 * a call. Much of the state is process-wide (heap hooks, abort_flag, DATA_DIR_LIST, the new
 * handler), so a change can reach later tests unless it is reset.
 */
#include "engine/pipeline/handle_interface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/parameter_table.h"
#include "engine/pipeline/entry_conventions.h"
#include "engine/drawing/palette.h"
#include "engine/services/moving_bodies.h"
#include "platform/system/keyboard.h"
#include "platform/system/startup.h"
#include "tests/engine/chart_fixture.h"

namespace {

// ---------------------------------------------------------------- life cycle

TEST_F(ChartTest, TableHoldsTwentyChartsAndReusesFreedSlots) {
  for (int i = 0; i < MAX_CHARTS; ++i) EXPECT_EQ(init_chart(), i);
  ChartInfo* before[MAX_CHARTS];
  std::memcpy(before, CHART_TABLE, sizeof before);
  const uint32_t blocks = heap_block_count;

  // A full table gives -2, which callers can tell from the -1 of a failed set-up. The slots and
  // the block count must also be as before, so nothing may be allocated and then forgotten on this
  // path.
  EXPECT_EQ(init_chart(), -2);
  EXPECT_EQ(std::memcmp(before, CHART_TABLE, sizeof before), 0);
  EXPECT_EQ(heap_block_count, blocks);

  EXPECT_EQ(free_chart(5), 0);
  EXPECT_EQ(CHART_TABLE[5], nullptr);
  EXPECT_EQ(check_chart_handle(5), -1);
  // Slot 5 is the only free one, so the next chart has to take it.
  EXPECT_EQ(init_chart(), 5);
  EXPECT_EQ(check_chart_handle(5), 0);
}

TEST_F(ChartTest, MissingStartUpDataFailsTheChart) {
  // Without data folders the start-up mark file must be read; the data
  // folder it names has no planetary theory file.
  work_.write("startup.mar", "18 drive    " + work_.path() + "\r\n");
  // An empty folder list is what makes init_chart turn to the start-up mark file written above.
  DATA_DIR_LIST[0] = '\0';
  EXPECT_EQ(init_chart(), -1);
  for (ChartInfo* slot : CHART_TABLE) EXPECT_EQ(slot, nullptr);
  // The start-up read made the body records.
  MEM_FREE(body_table);
  // The table is a global, so its pointer must not keep the address of the block just freed.
  body_table = nullptr;
}

TEST_F(ChartTest, AllocationFailureAnywhereInInitChartLeaksNothing) {
  // Refuse the n-th allocation (once) for every n until init_chart gets
  // through without meeting a refusal.
  bool refused = true;
  // Starting with refused set lets the first round run. Each round clears it, and only a refusal
  // sets it again, so the loop ends at the first n beyond the last allocation; 200 merely bounds
  // it.
  for (int n = 0; refused && n < 200; ++n) {
    int calls = 0;
    refused = false;
    set_heap_fault_injector([&](uint32_t) {
      // The counter goes up on every request, and the one numbered n alone is refused. With n = 2
      // the third allocation fails and later ones succeed, so the clean-up code runs with a
      // working heap.
      if (calls++ != n) return false;
      refused = true;
      return true;
    });
    const uint32_t blocks = heap_block_count, bytes = heap_byte_count;
    const int h = init_chart();
    set_heap_fault_injector(nullptr);
    if (h < 0) {
      EXPECT_EQ(h, -1) << "refusing allocation " << n;
      EXPECT_EQ(heap_block_count, blocks) << "refusing allocation " << n;
      EXPECT_EQ(heap_byte_count, bytes) << "refusing allocation " << n;
      // A failed chart must not stay in the table, or its handle would lead to a record that was
      // already released.
      for (ChartInfo* slot : CHART_TABLE) EXPECT_EQ(slot, nullptr);
    } else {
      // This branch also takes a round in which a refusal was survived. Freeing the chart must
      // then bring the block count back just as after an undisturbed start.
      EXPECT_EQ(h, 0);
      EXPECT_EQ(free_chart(h), 0);
      EXPECT_EQ(heap_block_count, blocks) << "refusing allocation " << n;
    }
  }
  // Still set here means that the loop ran into its bound of 200 instead of finishing.
  EXPECT_FALSE(refused) << "init_chart never got through";
}

TEST_F(ChartTest, RefusedRecordGivesMinusOne) {
  // Refusing by size hits the chart record itself, whatever its place among the allocations.
  set_heap_fault_injector([](uint32_t size) { return size == sizeof(ChartInfo); });
  EXPECT_EQ(init_chart(), -1);
}

TEST_F(ChartTest, FreeChartReportsADamagedRecord) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  // The damage below is deliberate, so the usual report is switched off until the heap is whole
  // again.
  set_heap_error_handler(nullptr);
  // The first byte after the record belongs to the heap's end mark. Inverting it is certain to
  // change it, whatever value it had.
  char* end = reinterpret_cast<char*>(c) + sizeof(ChartInfo);
  const char saved = *end;
  *end = static_cast<char>(~saved);  // the block's trailer
  // free_chart passes on the heap's own error code, yet empties the slot all the same, so the
  // handle is dead even though the block is still allocated.
  EXPECT_EQ(free_chart(h), static_cast<int>(HEAP_END_OVERWRITTEN));
  EXPECT_EQ(CHART_TABLE[h], nullptr);
  // The damaged block was left alone; mend and free it.
  *end = saved;
  EXPECT_EQ(MEM_FREE(c), 0u);
  set_heap_error_handler(report_memory_problem);
}

TEST_F(ChartTest, SetChartSizeResizesTheChart) {
  const int h = new_chart();
  EXPECT_EQ(set_chart_pixel_size(h, 800, 600), 0);
  EXPECT_EQ(chart_param_int(h, PARAM_WIDTH), 800);
  EXPECT_EQ(chart_param_int(h, PARAM_HEIGHT), 600);
  // The centre follows the new size: 800 / 2 = 400.
  EXPECT_EQ(CHART_TABLE[h]->projection.centre_x, 400.0);
}

TEST_F(ChartTest, BadHandlesGiveEachEntrysFailureValue) {
  const int h = new_chart();
  const ChartInfo before = *CHART_TABLE[h];
  // Handle 1 lies inside the table but has no chart, while -1 and MAX_CHARTS are just outside it.
  // The two extremes would show an index calculation done before the range check.
  for (int bad : {-1, 1, MAX_CHARTS, 19, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(check_chart_handle(bad), -1);
    EXPECT_EQ(free_chart(bad), -1);
    EXPECT_EQ(set_chart_pixel_size(bad, 100, 100), -1);
    EXPECT_EQ(chart_param_ptr(bad, PARAM_JD), nullptr);
    EXPECT_EQ(set_chart_param_int(bad, PARAM_WIDTH, 7), nullptr);
    EXPECT_EQ(toggle_chart_param_bits(bad, PARAM_DISPLAY_FLAGS, 1), -1);
    EXPECT_EQ(chart_param_int(bad, PARAM_WIDTH), -1);
    EXPECT_EQ(set_chart_param_double(bad, PARAM_JD, 1.0), nullptr);
    EXPECT_EQ(chart_param_double(bad, PARAM_JD), -1.0);
  }
  EXPECT_EQ(std::memcmp(&before, CHART_TABLE[h], sizeof before), 0) << "a bad handle changed a chart";
}

// At namespace scope because the handler below is a lambda without captures and can reach no local
// counter.
int held_block_reports = 0;

TEST_F(ChartTest, HeldMemoryIsReportedWithItsCounts) {
  void* left = MEM_ALLOC(37);
  const HeapErrorHandler saved = get_heap_error_handler();
  held_block_reports = 0;
  set_heap_error_handler([](const HeapReport*) { ++held_block_reports; });
  // Other blocks may be live besides the 37 bytes above, so the expected numbers come from the
  // heap's counters and are read before the report runs.
  const uint32_t blocks = heap_block_count, bytes = heap_byte_count;
  const char* text = report_held_memory();
  // The handler and the block are put back before ASSERT_NE, which leaves the test at once when it
  // fails.
  set_heap_error_handler(saved);
  MEM_FREE(left);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text),
            "\nNear memory: " + std::to_string(blocks) + " allocations " + std::to_string(bytes) + " bytes");
  EXPECT_EQ(held_block_reports, static_cast<int>(blocks)) << "every live block goes to the report callback";
}

// ---------------------------------------------------------------- the abort poll

class AbortTest : public ChartTest {
 protected:
  // Replaces the keyboard with states_. A key that was never set reads as 0, because operator[]
  // makes a zero entry, so all keys are up by default.
  void SetUp() override {
    ChartTest::SetUp();
    platform::set_key_state_reader([this](int key) {
      ++reads_[key];
      return states_[key];
    });
  }
  // The reader holds this fixture's address and has to go before the object does.
  void TearDown() override {
    platform::set_key_state_reader(nullptr);
    ChartTest::TearDown();
  }
  std::map<int, uint16_t> states_;
  // Counts the reads of each key, which shows whether a poll looked at the keyboard at all.
  std::map<int, int> reads_;
};

// A signal to end noted while a drawing runs stops it at its next look,
// also a drawing that takes no key (in a child, as the note stays).
TEST_F(AbortTest, AnEndingSignalStopsEveryDrawing) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  c->no_abort = 1;
  // With keys ignored and a first result of 0, a 1 in the child can come only from the noted
  // request.
  ASSERT_EQ(abort_check(c), 0);
  EXPECT_EXIT(
      {
        platform::note_termination_request();
        std::_Exit(abort_check(c) == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(abort_check(c), 0) << "only the child was told to end";
  c->no_abort = 0;
}

TEST_F(AbortTest, SpaceOrEscStopsUntilTheNextEntryClearsIt) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  EXPECT_EQ(c->abort_callback(c), 0);
  EXPECT_EQ(reads_[platform::KEY_SPACE], 1);
  EXPECT_EQ(reads_[platform::KEY_ESCAPE], 1);

  // Held down since an earlier poll: not a new press.
  states_[platform::KEY_ESCAPE] = platform::KEY_DOWN;
  // A press needs both bits in the same poll: down now, and pressed since the last look. Either
  // bit alone, here and in the next case, leaves the drawing running.
  EXPECT_EQ(abort_check(c), 0);
  // Pressed and released between polls: not down now.
  states_[platform::KEY_ESCAPE] = platform::KEY_PRESSED_SINCE_LAST;
  EXPECT_EQ(abort_check(c), 0);

  states_[platform::KEY_ESCAPE] = platform::KEY_DOWN | platform::KEY_PRESSED_SINCE_LAST;
  EXPECT_NE(abort_check(c), 0);
  states_.clear();
  // All keys are up again, so this result rests on abort_flag and not on the keyboard.
  EXPECT_NE(abort_check(c), 0) << "the request stays until cleared";
  // A null chart is the way to clear the request: it resets abort_flag and answers 0, after which
  // the chart can draw again.
  EXPECT_EQ(abort_check(nullptr), 0);
  EXPECT_EQ(abort_flag, 0);
  EXPECT_EQ(abort_check(c), 0);

  states_[platform::KEY_SPACE] = platform::KEY_DOWN | platform::KEY_PRESSED_SINCE_LAST;
  // Stopping at the Space press without reading Esc would leave this count unchanged.
  const int esc_reads = reads_[platform::KEY_ESCAPE];
  EXPECT_NE(abort_check(c), 0);
  EXPECT_EQ(reads_[platform::KEY_ESCAPE], esc_reads + 1) << "Esc is read after Space as well";
}

TEST_F(AbortTest, NoAbortChartNeverStops) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  c->no_abort = 1;
  states_[platform::KEY_SPACE] = platform::KEY_DOWN | platform::KEY_PRESSED_SINCE_LAST;
  EXPECT_EQ(abort_check(c), 0);
  // A chart with no_abort set does not even read the keys, so the press is not used up by it.
  EXPECT_EQ(reads_[platform::KEY_SPACE], 0);
}

// ---------------------------------------------------------------- entry conventions

int counting_handler_calls = 0;
// Throwing ends the allocation; a new handler that simply returned would make operator new try
// again without end.
void counting_handler() {
  ++counting_handler_calls;
  throw std::bad_alloc();
}

TEST(EntryConventions, GuardedWorkFailsWithTheEntrysValueAndRestoresTheHandler) {
  std::set_new_handler(counting_handler);
  // Starts as the caller's handler, so finding null later proves both that the work ran and that
  // the handler had been taken out by then.
  std::new_handler during = counting_handler;
  EXPECT_EQ(run_entry(ENTRY_GUARDED, -7,
                      [&]() -> int {
                        during = std::get_new_handler();
                        throw std::bad_alloc();
                      }),
            -7);
  EXPECT_EQ(during, nullptr) << "the caller's handler was in place during the work";
  // The handler must come back on the exception path too, not just after a normal return.
  EXPECT_EQ(std::get_new_handler(), &counting_handler);
  // Exceptions other than bad_alloc are turned into the failure value as well.
  EXPECT_EQ(run_entry(ENTRY_GUARDED, -1, []() -> int { throw std::runtime_error("x"); }), -1);
  EXPECT_EQ(run_entry(ENTRY_GUARDED, -1, [] { return 3; }), 3);
  EXPECT_EQ(std::get_new_handler(), &counting_handler);
  EXPECT_EQ(counting_handler_calls, 0);
  std::set_new_handler(nullptr);
}

TEST(EntryConventions, PollClearsAnEarlierAbort) {
  abort_flag = 1;
  // The plain entry leaves the flag alone, so the work sees 1. That also leaves it set for the
  // next line, where the polling entry must clear it before the work runs.
  EXPECT_EQ(run_entry(ENTRY_PLAIN, 0, [] { return abort_flag; }), 1);
  EXPECT_EQ(run_entry(ENTRY_POLL, 0, [] { return abort_flag; }), 0);
}

// ---------------------------------------------------------------- parameters

TEST(ChartParamTable, IdsAreTheSpecifiedOnes) {
  const std::set<int> unused = {13, 14, 15, 18, 21, 79, 143};
  int previous = 0;
  for (const ChartParam& p : CHART_PARAM_IDS) {
    // A strict comparison rejects duplicates as well as wrong order, and starting from 0 keeps
    // zero and negative ids out of the table.
    EXPECT_GT(p.id, previous) << "ids in ascending order, each once";
    previous = p.id;
  }
  for (int id = 1; id <= 150; ++id) {
    const ChartParam* p = find_chart_param(id);
    if (unused.count(id)) {
      EXPECT_EQ(p, nullptr) << id;
    } else {
      ASSERT_NE(p, nullptr) << id;
      EXPECT_EQ(p->id, id);
    }
  }
  // 0 and 151 sit just outside the range of ids, and the extremes guard any arithmetic done on the
  // id.
  for (int id : {0, -1, 151, INT_MAX, INT_MIN}) EXPECT_EQ(find_chart_param(id), nullptr) << id;
}

TEST(ChartParamTable, FieldsLieInsideTheirRecordAndNeverOverlap) {
  for (const ChartParam& a : CHART_PARAM_IDS) {
    // Added in 64 bits so that a large offset cannot wrap round and seem to fit.
    const uint64_t end = uint64_t{a.offset} + chart_param_width(&a);
    if (a.base == PARAM_RECORD) {
      EXPECT_LE(end, sizeof(ChartInfo)) << a.id;
    } else if (a.base == PARAM_DEVICE) {
      EXPECT_LE(end, sizeof(OutputDevice)) << a.id;
    }
    // Only these two bases have one enclosing struct, so the other entries take no part in the
    // pairwise check.
    if (a.base != PARAM_RECORD && a.base != PARAM_DEVICE) continue;
    for (const ChartParam& b : CHART_PARAM_IDS) {
      if (&a == &b || a.base != b.base) continue;
      // Ranges are half open: a 4-byte field at offset 8 ends at 12, and a neighbour starting at
      // 12 counts as apart.
      const bool apart = end <= b.offset || uint64_t{b.offset} + chart_param_width(&b) <= a.offset;
      EXPECT_TRUE(apart) << "ids " << a.id << " and " << b.id << " overlap";
    }
  }
}

TEST_F(ChartTest, ParametersNameTheirFields) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  OutputDevice* d = c->device;
  // Each name stands for its fixed number, and that id hands out its field.
  struct Case {
    int id;
    // Written as a literal, so renumbering a constant fails here even if the table was changed
    // along with it.
    int number;
    const void* field;
  };
  const Case cases[] = {
      {PARAM_COLOURS, 1, &d->colour_count},
      {PARAM_JD, 2, &c->jd},
      {PARAM_WIDTH, 3, &c->width},
      {PARAM_HEIGHT, 4, &c->height},
      {PARAM_ZOOM_LEVEL, 5, &c->zoom_level},
      {PARAM_PROJECTION_SCALE, 9, &c->projection.scale},
      {PARAM_OUTLINE_MODE, 17, &d->outline_mode},
      {PARAM_DISPLAY_FLAGS, 22, &c->display_flags},
      {PARAM_STAR_SIZE_LAW_1, 26, &d->size_law[0]},
      {PARAM_STAR_SIZE_LAW_2, 27, &d->size_law[1]},
      {PARAM_ASTEROID_LIMIT_2, 29, &c->asteroid_limits[1]},
      {PARAM_SITE_LONGITUDE, 32, &c->site_longitude},
      {PARAM_CLASS_MODE_WORDS, 51, &c->class_display.mode_words[0]},
      {PARAM_CLASS_MAG_LIMITS, 52, &c->class_display.mag_limits[0]},
      {PARAM_ZENITH_MODE, 59, &c->zenith_mode},
      {PARAM_ZOOM_WIDTHS, 60, &c->zoom_widths[0]},
      {PARAM_DATA_DIR_LIST, 61, DATA_DIR_LIST},
      {PARAM_OUTPUT_DEVICE, 62, d},
      {PARAM_COLOUR_MODE, 63, &d->colour_mode},
      {PARAM_DISPLAY_PALETTE, 65, DISPLAY_PALETTE},
      {PARAM_ELEMENT_COLOURS, 66, &c->element_colours[0]},
      {PARAM_FOUND_TEXT, 67, c->found.text},
      {PARAM_FRAME_VALUE_3, 69, &c->frame_values[2]},
      {PARAM_FRAME_VALUE_1, 70, &c->frame_values[0]},
      {PARAM_PROJECTION_LINEAR_SCALE, 71, &c->projection.linear_scale},
      {PARAM_OUTPUT_KIND, 72, &d->output_kind},
      {PARAM_PRINT_MARGINS, 73, &c->print_margins[0]},
      {PARAM_CLASS_FIRST_COLOURS, 74, &c->class_display.first_colours[0]},
      {PARAM_CLASS_SECOND_COLOURS, 75, &c->class_display.second_colours[0]},
      {PARAM_TRUE_COLOUR, 76, &d->true_colour},
      {PARAM_PRINTER_DPI_X, 77, &c->printer_values[1]},
      {PARAM_PRINTER_DPI_Y, 78, &c->printer_values[2]},
      {PARAM_FOUND_AUX_1, 80, &c->found.aux[0]},
      {PARAM_PROJECTION_TYPE, 82, &c->projection.type},
      {PARAM_FOUND_RA_DEC, 87, &c->found.ra},
      {PARAM_FOUND_NUMBER, 90, &c->found.number},
      {PARAM_BACKGROUND_COLOUR, 95, &d->background_colour},
      {PARAM_EARTH_MAP, 98, &c->earth_map_mode},
      {PARAM_BACKGROUND_COLOURS_3, 107, &c->background_colours[2]},
      {PARAM_TLE_FILE_NAME, 110, c->tle_file_name},
      {PARAM_FOUND_ID_2, 125, &c->found.ids[1]},
      {PARAM_FOUND_HIT_KIND, 126, &c->found.hit_kind},
      {PARAM_CCD2_INT_3, 130, &c->ccd2_ints[2]},
      {PARAM_DISPLAY_LIMITS, 132, &c->display_limits[0][0]},
      {PARAM_ZONE_NAME, 133, c->zone_name},
      {PARAM_HOME_OBJECT_NAME, 136, c->home_object_name},
      {PARAM_CLASS_HIGH_BOUNDS, 138, &c->class_display.high_bounds[0]},
      {PARAM_CLASS_LOW_BOUNDS, 139, &c->class_display.low_bounds[0]},
      {PARAM_GALAXY_SIZE_VALUE_1, 144, &c->galaxy_size_values[0]},
      {PARAM_TRACK_FREQUENCY_2, 145, &c->track_frequency[1]},
      {PARAM_PLANET_MAP_VALUE, 150, &c->planet_map_value},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.id, k.number);
    // Addresses are compared, not values, so a different field that happens to hold the same
    // number cannot pass.
    EXPECT_EQ(chart_param_ptr(h, k.id), k.field) << "id " << k.number;
  }
  // The width covers the whole array behind an id: 21 four-byte zoom widths make 84 bytes, six
  // doubles 48.
  EXPECT_EQ(chart_param_width(find_chart_param(PARAM_ZOOM_WIDTHS)), 21u * 4);
  EXPECT_EQ(chart_param_width(find_chart_param(PARAM_DISPLAY_LIMITS)), 6u * 8);
  EXPECT_EQ(chart_param_width(find_chart_param(PARAM_CLASS_HIGH_BOUNDS)), 15u * 2);
  EXPECT_EQ(chart_param_width(find_chart_param(PARAM_HOME_OBJECT_NAME)), 50u);
}

TEST_F(ChartTest, EveryParameterReadsBackWhatWasSet) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  // Without this block the id for the eclipse elements would hand out null and stop the loop at
  // its ASSERT_NE.
  c->eclipse_elements = static_cast<BesselianElements*>(MEM_CALLOC(sizeof(BesselianElements)));
  int32_t held[4] = {};
  c->held_block = held;
  // The folder list is itself a parameter and is overwritten in the loop, so it is kept here and
  // copied back afterwards.
  char saved_dirs[DATA_DIR_LIST_SIZE];
  std::memcpy(saved_dirs, DATA_DIR_LIST, sizeof saved_dirs);
  // The device's pointers must survive the writes into the device block.
  const OutputDevice saved_device = *c->device;

  // Runs over both ends of the id range and through its gaps, so unknown ids and real ones meet
  // the same chart.
  for (int id = -2; id <= 152; ++id) {
    SCOPED_TRACE(id);
    const ChartParam* p = find_chart_param(id);
    if (!p) {
      EXPECT_EQ(chart_param_ptr(h, id), nullptr);
      EXPECT_EQ(set_chart_param_int(h, id, 5), nullptr);
      EXPECT_EQ(toggle_chart_param_bits(h, id, 5), -1);
      EXPECT_EQ(chart_param_int(h, id), -1);
      EXPECT_EQ(set_chart_param_double(h, id, 5.0), nullptr);
      EXPECT_EQ(chart_param_double(h, id), -1.0);
      continue;
    }
    char* at = static_cast<char*>(chart_param_ptr(h, id));
    ASSERT_NE(at, nullptr);
    const uint32_t width = chart_param_width(p);
    switch (p->base) {
      case PARAM_RECORD:
        EXPECT_GE(at, reinterpret_cast<char*>(c));
        EXPECT_LE(at + width, reinterpret_cast<char*>(c + 1));
        break;
      case PARAM_DEVICE:
        EXPECT_GE(at, reinterpret_cast<char*>(c->device));
        EXPECT_LE(at + width, reinterpret_cast<char*>(c->device + 1));
        break;
      default: break;
    }
    if (width >= 4) {
      // The value differs for each id, so a stale number from another field cannot pass. Id 22 is
      // written as 0x5A000016, and the toggle turns it into 0x5AFF0016.
      const int32_t value = 0x5A000000 | id;
      EXPECT_EQ(set_chart_param_int(h, id, value), at);
      EXPECT_EQ(chart_param_int(h, id), value);
      EXPECT_EQ(toggle_chart_param_bits(h, id, 0x00FF0000), value ^ 0x00FF0000);
      EXPECT_EQ(chart_param_int(h, id), value ^ 0x00FF0000);
    } else {
      // A field narrower than four bytes is refused instead of being written past its end.
      EXPECT_EQ(set_chart_param_int(h, id, 5), nullptr);
      EXPECT_EQ(chart_param_int(h, id), -1);
    }
    if (width >= 8) {
      // A quarter and a small whole number are exact in binary, so comparing for equality is
      // sound; id 2 gives 1002.25.
      const double value = 1000.25 + id;
      EXPECT_EQ(set_chart_param_double(h, id, value), at);
      EXPECT_EQ(chart_param_double(h, id), value);
    } else {
      EXPECT_EQ(set_chart_param_double(h, id, 5.0), nullptr);
      EXPECT_EQ(chart_param_double(h, id), -1.0);
    }
    // Put back at once, since later rounds go through pointers kept in the device block. The
    // output device id needs naming separately because it hands out the block itself under another
    // base.
    if (p->base == PARAM_DEVICE || p->id == PARAM_OUTPUT_DEVICE) {
      *c->device = saved_device;
    }
  }
  std::memcpy(DATA_DIR_LIST, saved_dirs, sizeof saved_dirs);
  // The array is local to this test, so the chart must let go of it before the test returns.
  c->held_block = nullptr;
  EXPECT_STREQ(c->tle_file_name, "bright.tle") << "a name held by pointer is never written by the value entries";
}

TEST_F(ChartTest, SpecifiedParameterCases) {
  const int h = new_chart();
  ChartInfo* c = CHART_TABLE[h];
  EXPECT_EQ(chart_param_int(h, 13), -1);
  EXPECT_EQ(chart_param_ptr(h, 151), nullptr);
  EXPECT_EQ(chart_param_double(h, PARAM_JD), c->jd);

  c->display_flags = 0x1234;
  // Bit 0x4000 is clear in 0x1234, so the first toggle gives 0x5234 and the second restores the
  // start value. The entry returns the new value, not the old one.
  EXPECT_EQ(toggle_chart_param_bits(h, PARAM_DISPLAY_FLAGS, 0x4000), 0x5234);
  EXPECT_EQ(toggle_chart_param_bits(h, PARAM_DISPLAY_FLAGS, 0x4000), 0x1234);
  EXPECT_EQ(c->display_flags, 0x1234u);

  // A double never lands on a 32-bit parameter and its neighbour.
  const int32_t width = c->width, height = c->height;
  // Eight bytes written at the width would run on into the height, so the call must fail and leave
  // both as they were.
  EXPECT_EQ(set_chart_param_double(h, PARAM_WIDTH, 1e300), nullptr);
  EXPECT_EQ(c->width, width);
  EXPECT_EQ(c->height, height);

  // The eclipse elements are handed out only while the chart has them.
  EXPECT_EQ(chart_param_ptr(h, PARAM_ECLIPSE_ELEMENTS), nullptr);
  EXPECT_EQ(chart_param_double(h, PARAM_ECLIPSE_ELEMENTS), -1.0);
  c->eclipse_elements = static_cast<BesselianElements*>(MEM_CALLOC(sizeof(BesselianElements)));
  EXPECT_EQ(chart_param_ptr(h, PARAM_ECLIPSE_ELEMENTS), c->eclipse_elements);
  EXPECT_NE(set_chart_param_double(h, PARAM_ECLIPSE_ELEMENTS, 2451545.0), nullptr);
  // Writing through the id lands on the first double of the block.
  EXPECT_EQ(c->eclipse_elements->poly[0][0], 2451545.0);

  // The held block has no known size: only its address.
  EXPECT_EQ(chart_param_ptr(h, PARAM_HELD_BLOCK), nullptr);
  int32_t block[4] = {1, 2, 3, 4};
  c->held_block = block;
  EXPECT_EQ(chart_param_ptr(h, PARAM_HELD_BLOCK), block);
  // Without a size there is nothing to check the value against, so the write is refused although
  // the address is handed out.
  EXPECT_EQ(set_chart_param_int(h, PARAM_HELD_BLOCK, 9), nullptr);
  EXPECT_EQ(block[0], 1);
  c->held_block = nullptr;

  EXPECT_EQ(chart_param_int(h, PARAM_COLOURS), 16);
  // Read as an integer, this id gives the first four bytes of the device block, which hold
  // star_size_count.
  EXPECT_EQ(chart_param_int(h, PARAM_OUTPUT_DEVICE), c->device->star_size_count);
}

}  // namespace
