// zorva_chart_bench: the chart of `make run` (the shipped start-up file,
// zoom level 1 on the zenith, every layer of it on) drawn at 1920 x 1080
// into the raster context the window draws into, 50 times; then the same
// chart with one layer alone, 50 times each, so that every layer's cost is
// known.  It prints the median, fastest and slowest redraw of each, what a
// layer adds to the chart with no layer at all, and the peak memory of the
// process, in a few plain lines.
//
//   zorva_chart_bench [-n COUNT] [-t DATE] [-c FOLDER] [-o PICTURE.png] [-w] [-p MS] [-k]
//
// -t takes a date as the program's -t option does (default J2461394.45, a
// night of December 2026); -o writes the full chart to a PNG file, to be
// looked at; -c copies the files of FOLDER (a start-up file and an overlay
// list of a case) into the working folder first; -w times the full chart alone; -p waits MS milliseconds
// before each redraw, as a window waits for the next key, so that each
// redraw finds the caches as others have left them.  The full chart's
// redraws are also given in CPU time of the drawing thread (what a key
// press in the window is measured against, tools/side-by-side/key-press).
// -k times the key presses of the chart instead, as the window runs them:
// the key's command (Right and Left arrow in turn for a pan, Page Up and
// Page Down in turn for a zoom; none for F5), then a redraw through a
// drawing context made for it on the chart's image, as the window makes
// one for each redraw; each press's CPU time against the full chart's.
//
// zorva_every_layer_bench is the same program on the chart with every
// layer, grid, label and overlay on (bench/every-layer), each redraw an F5
// at an unchanged time.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <QImage>

#include "bench/bench_chart.h"
#include "engine/grids/grid_markings.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/services/moving_bodies.h"

namespace {

// What of the chart is drawn: the layer tables, the grid records, the
// ground and the legend.
struct DrawnLayers {
  ChartLayerTable layers;
  MovingBodyTable bodies;
  std::array<MarkingInfo, MARKING_COUNT> markings;
  int32_t horizon_flags;
  uint32_t display_flags;
};

DrawnLayers drawn_layers(const ChartInfo* chart) {
  return {CHART_LAYERS, MOVING_BODIES, chart->markings, chart->horizon_flags, chart->display_flags};
}

void apply(ChartInfo* chart, const DrawnLayers& drawn) {
  CHART_LAYERS = drawn.layers;
  MOVING_BODIES = drawn.bodies;
  chart->markings = drawn.markings;
  chart->horizon_flags = drawn.horizon_flags;
  chart->display_flags = drawn.display_flags;
}

// The chart with no layer: every catalogue layer and moving body left
// out (the body positions are still computed, as every redraw does), no
// grid, no ground, no legend.  What is left is the fixed cost of a redraw:
// the palette, the frame cleared, the projection set up.
DrawnLayers no_layers(const DrawnLayers& full) {
  DrawnLayers none = full;
  const ChartLayerTable& empty = EMPTY_CHART_LAYERS;
  none.layers.draw_nebula_outlines = empty.draw_nebula_outlines;
  none.layers.draw_image_tiles = empty.draw_image_tiles;
  none.layers.draw_image_list = empty.draw_image_list;
  none.layers.draw_tdf_catalogues = empty.draw_tdf_catalogues;
  none.layers.draw_gsc_stars = empty.draw_gsc_stars;
  none.layers.draw_tycho_level = empty.draw_tycho_level;
  none.layers.draw_usno_catalogues = empty.draw_usno_catalogues;
  none.layers.draw_lmp_objects = empty.draw_lmp_objects;
  none.layers.draw_rngc_objects = empty.draw_rngc_objects;
  none.layers.draw_overlay = empty.draw_overlay;
  none.bodies.draw_planets = EMPTY_MOVING_BODIES.draw_planets;
  none.bodies.draw_asteroids = EMPTY_MOVING_BODIES.draw_asteroids;
  none.bodies.draw_comets = EMPTY_MOVING_BODIES.draw_comets;
  none.bodies.draw_satellites = EMPTY_MOVING_BODIES.draw_satellites;
  for (MarkingInfo& m : none.markings) m.style = MARKING_STYLE_NONE;
  none.horizon_flags = 0;
  none.display_flags &= ~MARKING_LEGEND;
  return none;
}

struct Layer {
  const char* name;
  // Puts the layer of the full chart back into the chart with no layer.
  void (*put_back)(DrawnLayers& drawn, const DrawnLayers& full);
};

const Layer kLayers[] = {
    {"stars and their names",
     [](DrawnLayers& d, const DrawnLayers& f) {
       d.layers.draw_gsc_stars = f.layers.draw_gsc_stars;
       d.layers.draw_tycho_level = f.layers.draw_tycho_level;
       d.layers.draw_usno_catalogues = f.layers.draw_usno_catalogues;
     }},
    {"deep-sky objects",
     [](DrawnLayers& d, const DrawnLayers& f) {
       d.layers.draw_nebula_outlines = f.layers.draw_nebula_outlines;
       d.layers.draw_lmp_objects = f.layers.draw_lmp_objects;
       d.layers.draw_rngc_objects = f.layers.draw_rngc_objects;
     }},
    {"user catalogues (*.tdf)",
     [](DrawnLayers& d, const DrawnLayers& f) { d.layers.draw_tdf_catalogues = f.layers.draw_tdf_catalogues; }},
    {"overlays (constellation lines)",
     [](DrawnLayers& d, const DrawnLayers& f) { d.layers.draw_overlay = f.layers.draw_overlay; }},
    {"grids",
     [](DrawnLayers& d, const DrawnLayers& f) {
       for (int i = 0; i < MARKING_COUNT; ++i)
         if (i != HORIZON_MARKING) d.markings[i] = f.markings[i];
     }},
    {"horizon, ground and landscape",
     [](DrawnLayers& d, const DrawnLayers& f) {
       d.markings[HORIZON_MARKING] = f.markings[HORIZON_MARKING];
       d.horizon_flags = f.horizon_flags;
     }},
    {"Sun, Moon and planets",
     [](DrawnLayers& d, const DrawnLayers& f) { d.bodies.draw_planets = f.bodies.draw_planets; }},
    {"asteroids and comets",
     [](DrawnLayers& d, const DrawnLayers& f) {
       d.bodies.draw_asteroids = f.bodies.draw_asteroids;
       d.bodies.draw_comets = f.bodies.draw_comets;
     }},
    {"satellites", [](DrawnLayers& d, const DrawnLayers& f) { d.bodies.draw_satellites = f.bodies.draw_satellites; }},
    {"legend", [](DrawnLayers& d, const DrawnLayers& f) { d.display_flags |= f.display_flags & MARKING_LEGEND; }},
};

#ifdef ZORVA_BENCH_CASE
const char* const kProgram = "zorva_every_layer_bench";
const char* const kCaseFolder = ZORVA_BENCH_CASE;
const char* const kChartName = "chart with every layer";
#else
const char* const kProgram = "zorva_chart_bench";
const char* const kCaseFolder = "";
const char* const kChartName = "chart of make run";
#endif

void usage() {
  std::fprintf(stderr, "usage: %s [-n COUNT] [-t DATE] [-c FOLDER] [-o PICTURE.png] [-w] [-p MS] [-k]\n", kProgram);
}

// The keys of the chart timed by -k: the commands of hotkey.dat they run,
// pressed in turn so that the chart comes back to where it was.
struct Key {
  const char* name;
  int commands[2];  // 0: the key only draws the chart again
};
const Key kKeys[] = {
    {"pan (Right, Left)", {2188, 2186}},
    {"zoom (Page Up, Page Down)", {CMD_ZOOM_IN, CMD_ZOOM_OUT}},
    {"F5 (draw again)", {0, 0}},
};

// The median CPU time of `count` presses of the key, milliseconds.
double time_key(bench::DefaultChart& chart, const Key& key, int count, int pause_ms) {
  std::vector<double> cpu;
  for (int i = -1; i < count; ++i) {
    if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    const double start = bench::thread_cpu_ms();
    const int command = key.commands[(i + 2) % 2];
    if (command != 0) execute_action(chart.handle(), command, "");
    platform::RasterContext dc(chart.dc().image());
    redraw_chart(chart.handle(), &dc);
    if (i >= 0) cpu.push_back(bench::thread_cpu_ms() - start);
  }
  return bench::median_of(cpu);
}

}  // namespace

int main(int argc, char** argv) {
  int count = 50;
  std::string date = bench::NIGHT_DATE;
  std::string picture;
  std::string case_folder = kCaseFolder;
  bool whole_only = false, keys = false;
  int pause_ms = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-w" || option == "-k") {
      (option == "-w" ? whole_only : keys) = true;
      continue;
    }
    if (i + 1 >= argc || (option != "-n" && option != "-t" && option != "-o" && option != "-p" && option != "-c")) {
      usage();
      return 2;
    }
    const char* value = argv[++i];
    if (option == "-n") count = std::atoi(value);
    else if (option == "-p") pause_ms = std::atoi(value);
    else if (option == "-t") date = value;
    else if (option == "-c") case_folder = value;
    else picture = value;
  }
  if (count < 1) {
    usage();
    return 2;
  }

  std::unique_ptr<bench::DefaultChart> made;
  try {
    made = std::make_unique<bench::DefaultChart>(date.c_str(), case_folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
  bench::DefaultChart& chart = *made;
  ChartInfo* c = chart.chart();
  const DrawnLayers full = drawn_layers(c);
  const DrawnLayers none = no_layers(full);

  const bench::Times whole = bench::time_redraws(chart, count, pause_ms);
  if (!picture.empty() && !chart.dc().image()->save(QString::fromStdString(picture), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", kProgram, picture.c_str());
    return 1;
  }
  if (keys) {
    std::printf("%s, %d x %d, %d presses of each key (ms of CPU time of the drawing thread: median; and over one "
                "redraw)\n",
                kChartName, c->width, c->height, count);
    std::printf("  %-32s %7.2f\n", "full chart, CPU time", whole.cpu_median);
    for (const Key& key : kKeys) {
      const double press = time_key(chart, key, count, pause_ms);
      std::printf("  %-32s %7.2f  %5.2fx\n", key.name, press, press / whole.cpu_median);
    }
    return 0;
  }
  if (whole_only) {
    std::printf("%s, %d x %d, %d redraws (ms: median, fastest, slowest)\n", kChartName, c->width, c->height, count);
    std::printf("  %-32s %7.2f %7.2f %7.2f\n", "full chart", whole.median, whole.fastest, whole.slowest);
    std::printf("  %-32s %7.2f\n", "full chart, CPU time", whole.cpu_median);
    return 0;
  }
  apply(c, none);
  const bench::Times bare = bench::time_redraws(chart, count, pause_ms);

  std::printf(
      "%s, %d x %d, %d redraws each (ms: median, fastest, slowest; added: median over no layer; "
      "then the same in CPU time of the drawing thread, for a loaded machine)\n",
      kChartName, c->width, c->height, count);
  std::printf("  %-32s %7.2f %7.2f %7.2f\n", "full chart", whole.median, whole.fastest, whole.slowest);
  std::printf("  %-32s %7.2f\n", "full chart, CPU time", whole.cpu_median);
  std::printf("  %-32s %7.2f %7.2f %7.2f  CPU %6.2f\n", "no layer (fixed cost)", bare.median, bare.fastest,
              bare.slowest, bare.cpu_median);
  double added_sum = 0.0;
  for (const Layer& layer : kLayers) {
    DrawnLayers alone = none;
    layer.put_back(alone, full);
    apply(c, alone);
    const bench::Times t = bench::time_redraws(chart, count, pause_ms);
    const double added = t.median - bare.median;
    added_sum += added;
    std::printf("  %-32s %7.2f %7.2f %7.2f  added %6.2f  CPU %6.2f added %6.2f\n", layer.name, t.median, t.fastest,
                t.slowest, added, t.cpu_median, t.cpu_median - bare.cpu_median);
  }
  apply(c, full);
  std::printf("  %-32s %7.2f  (fixed cost + every layer's added cost)\n", "sum of the parts", bare.median + added_sum);
  // Once more at the end: how far the machine's load moved the figures.
  const bench::Times again = bench::time_redraws(chart, count, pause_ms);
  std::printf("  %-32s %7.2f %7.2f %7.2f\n", "full chart again", again.median, again.fastest, again.slowest);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory of the benchmark: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
