// The redraw pipeline: one chart record turned into a picture on its
// output device (or, without a device, an identify or list pass), the
// animation step that moves the bodies alone, the PostScript page and the
// moving viewpoint.
#pragma once

#include <cstdint>

struct ChartInfo;
struct OutputDevice;

// Bits of the chart's animation flags (anim_flags).
constexpr uint32_t ANIMATION_ON = 1;
constexpr uint32_t ANIMATION_REAL_TIME = 2;  // the chart follows the clock

// Prepares the device, centres and turns the projection, computes the
// solar-system bodies, runs the chart layers, draws the moving bodies, the
// centre marks and the legend, and cleans up.  With identify_pass set it
// draws nothing: the layers hit-test (identify pass) or write list lines
// (list file open).  0.
int redraw_chart(ChartInfo* chart);

// Allocates and fills the device's star-size table: star_size_count + 1
// disc areas growing geometrically from the first size-law value to the
// second.  The table is null when no memory can be had.
void build_star_size_table(OutputDevice* dev);

// The chart's rotation as a drawing pass sets it for the chart's centre:
// the position angle of the pole of the frame that the zenith mode puts up,
// plus the user's rotation.
double chart_rotation(const ChartInfo* chart);
// Sets the projection's rotation and aspect for its centre, as a drawing
// pass does before it draws.
void orient_to_centre(ChartInfo* chart);

// Moves the moving viewpoint (offset, velocity, acceleration) to jd.  0.
int advance_observer_offset(ChartInfo* chart, double jd);

// One animation step: the chart's time moves on (by its time step, or to
// the clock in real time) and the moving bodies are redrawn in XOR.  0.
int animation_step(ChartInfo* chart);

// Lists every object of the field brighter than mag_limit (tenths) into
// "remarks.txt" in the working folder, one line per object; with with_count
// the first line is the number of lines.  0, or -1 when the file cannot be
// created.
int list_chart_objects(ChartInfo* chart, int mag_limit, int with_count);

// Writes the chart as one PostScript page to path, turned to landscape when
// asked.  0, or -1 when the file cannot be created.
int write_postscript_page(ChartInfo* chart, const char* path, int landscape);

// Puts the list and PostScript passes into the catalogue commands' table
// (CHART_PASSES of engine/commands/command_families.h).
void register_chart_passes();
