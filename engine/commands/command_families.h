// The command families that the command executor hands on: the observer,
// event and Earth-map commands, the display, language, overlay and mark
// commands, and the catalogue, image and outside-program commands.  Each
// takes the ids that the executor's id map gives it, with the command text
// (a writable buffer of at least 80 characters that some commands rewrite),
// and answers with the executor's result: 0 done, 1 done and redraw, above
// 1 a language text number to show, -1 a list command that did not apply.
// An id that a family does not handle gives 0 and changes nothing.
#pragma once

#include <cstdint>
#include <string>

struct ChartInfo;

// Site, height, observer body, atmosphere, conjunctions, eclipses and the
// Earth map.
int run_observer_command(ChartInfo* chart, int id, char* text);
// Flag words, colour modes, magnitude limits, grid markings, planet maps,
// user overlays, saved mark files and stored settings.
int run_display_command(ChartInfo* chart, int id, char* text);
// The language commands.  letter is the language letter for id 2162 (the
// commands 2162-2178 arrive as 2162 with their letter), 0 for the others,
// whose letters the family knows.
int run_language_command(ChartInfo* chart, int id, int letter);
// Object search and lists, sky-survey images, USNO-A fields, user
// catalogues, comet elements, astrometry and the outside programs.
int run_catalogue_command(ChartInfo* chart, int id, char* text);

// The redraw's passes that the list and PostScript commands of the
// catalogue family run.  Each slot keeps the contract of the pipeline
// function of the same name (engine/pipeline/redraw.h); the pipeline fills
// the table when it makes a chart.
struct ChartPassTable {
  // 0, or -1 when the list file cannot be created.
  int (*list_chart_objects)(ChartInfo* chart, int mag_limit, int with_count);
  // 0, or -1 when the page cannot be created.
  int (*write_postscript_page)(ChartInfo* chart, const char* path, int landscape);
};
// With nothing registered no list and no page can be written (-1).
extern const ChartPassTable EMPTY_CHART_PASSES;
// The table in use; it starts as EMPTY_CHART_PASSES.
extern ChartPassTable CHART_PASSES;

// Appends the found object's designation, position and the text to
// "errata.dat".  1 when the found object is of a kind it writes, else 0.
int write_errata_line(ChartInfo* chart, const char* text);

// Puts the observer at the place named text (the place file's names): on
// the Earth, off any object ridden, not geocentric, with the site's
// longitude and latitude the place's.  1; 1392, the language text that
// says so, when no place has that name (nothing changed).
int move_site_to_place(ChartInfo* chart, const char* text);

// The mark file in the working folder that holds a chart while it shows
// the Earth map: "geoback.tmk" for the first chart of the chart table (and
// a chart outside it), "geoback<handle>.tmk" for the others.
std::string earth_map_save_file(const ChartInfo* chart);

// ---------------------------------------------------------------- catalogue helpers

// Steps a display range (low, high) by command 2401-2404: down or up by a
// quarter of its width, narrower by a seventh or wider by a fifth on each
// side; each value is kept within 0..65535 and the two never end equal.  1;
// 0 with nothing changed for any other id.
int adjust_display_range(int32_t* low, int32_t* high, int id);
// The chart's field in arcminutes; either pointer may be null.
void get_field_size_arcmin(const ChartInfo* chart, double* width, double* height);
// Copies the USNO-A index files of the edition in use (USNO_A2_FLAG) from
// the data folders into the working folder.
void copy_usno_a_indexes();
// Appends the USNO-A stars of a box of width x height arcminutes around the
// chart centre to "a10.dat": from the zone folders of the setting A1_PATH
// (A2_PATH for edition A2.0), then from the discs of the chart's drive,
// asking for each one still needed.  0; the language text that says the
// catalogue is not installed when neither a folder nor a drive is set.
int extract_usno_a_field(ChartInfo* chart, double width, double height);
