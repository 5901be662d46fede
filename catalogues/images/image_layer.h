// The image layer: digitised sky images under the chart, warped onto its
// projection through the sky positions of their four corners; the cache of
// expanded survey plates; and the survey plate support (the plate lists,
// the requests to the survey extractor and the purge of what it made).
//
// An image list holds one image per line (lines beginning with '#' are
// comments).  Columns 19k .. 19k + 18 hold corner k (k = 0..3): a blank,
// RA in degrees "%8.4lf", a blank, dec "%8.4lf" and a flag character (the
// last corner's, column 75, is 'd' for a plate of the user's).  From
// column 76: "%u %u %d %d %ld %d" (low and high display value, width,
// height, data offset, pixel type) and then the image file's name.
// Corner 2 is the first pixel of the first stored row, corner 3 its last,
// corner 0 the first pixel of the last row and corner 1 its last.
//
// A name beginning with '!' lies in the first data folder (its first three
// characters give way to that folder); "#lump:offset,length" is a plate
// compressed in the lump file "images\imgda%03ld.lmp", expanded on first
// use into "%02x%06x.fit" (lump, offset / 1024) of the working folder; any
// other name is a file of the working folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct ChartInfo;

constexpr int IMAGE_LINE_SIZE = 200;  // lines of at most 199 characters
constexpr int IMAGE_FLAG_COLUMN = 75;
constexpr int IMAGE_RANGE_COLUMN = 76;
constexpr int IMAGE_CORNER_WIDTH = 19;
// Where the survey writer puts the file name.
constexpr int REALSKY_NAME_COLUMN = 114;
// Pixels are converted in blocks of about this many output bytes; an image
// wider than this is refused.
constexpr int IMAGE_BLOCK_BYTES = 120000;

constexpr const char* IMAGE_LIST = "images.dat";
constexpr const char* REALSKY_LIST = "realsky.dat";
constexpr const char* IMAGE_CACHE_FILE = "imgcache.dat";

// Pixel types: 16-bit little-endian, 16-bit big-endian (FITS), delta-coded
// rows.
constexpr int IMAGE_PIXELS_LE = 0;
constexpr int IMAGE_PIXELS_BE = 1;
constexpr int IMAGE_PIXELS_DELTA = 3;

// One parsed line of an image list.
struct ImageListLine {
  double sky[4][2];    // corners: the chart's reversed RA, dec (radians)
  double pixel[4][2];  // corners on the chart: x, y counted from the top
  long data_offset;
  uint32_t low, high;  // display range
  int32_t width, height;
  int32_t pixel_type;
  const char* name;  // into the parsed line
  // A number after the corners lies outside what its field can hold (a
  // negative display value, a width beyond 32 bits, ...); the fields it
  // left are 0.
  bool number_out_of_range;
};

// The names of the expanded plates of the working folder, most recently
// used first (the first 8 characters of "%02x%06x.fit"), kept in
// "imgcache.dat" between runs.
struct ImageCache {
  static constexpr int NAME_LENGTH = 8;
  std::string names;  // NAME_LENGTH characters per entry
  bool loaded = false;
};

// Parses an image-list line and projects its corners.  0; -1 when a corner
// field is malformed, a corner does not project or the numbers after the
// corners do not read (the record is filled as far as read).  A number too
// large for its field is not cut to fit: it marks the record instead.
int parse_image_line(ChartInfo* chart, ImageListLine* image, const char* line);

// Draws (or in an identify pass, tests) the image of one list line; the
// line's column 75 is blanked.  0 (also for a line that is skipped), or -2
// when the image cannot be drawn: its file cannot be had, does not match
// the line, or the line gives a size or data offset that no image or file
// has (its outline is drawn in colour 15, and the user is told once which
// file and why).
int draw_one_image(ChartInfo* chart, char* line, int index, const char* list_name);

// Draws every image of an image list; with use_chart_range the chart's
// image display limits replace each line's own.  0, -1 when the list cannot
// be opened, or the nonzero result that ended it.
int draw_image_list(ChartInfo* chart, const char* list_name, int use_chart_range);

// A block of `rows` rows of `width` grey pixels, its corners on the chart
// in `quad` (x, y from the top): 0 and 1 the start and end of the block's
// first row, 2 and 3 those of the row after its last.
// Draws the block's pixels over every chart row it covers.
void draw_image_block(ChartInfo* chart, const double quad[4][2], const uint8_t* pixels, int width, int rows);

// The span of chart row y inside the block: each chart pixel of it takes
// the nearest block pixel, written as three equal bytes into rgb (room for
// the chart's width).  The number of pixels written, from *start; 0 when
// the row misses the block or the chart.
int fill_image_row(const ChartInfo* chart, const double quad[4][2], int y, const uint8_t* pixels, int width, int rows,
                   uint8_t* rgb, int* start);

// Moves a name to the front of the expanded-plate cache, deleting the
// expanded file of the oldest entry when the cache of `capacity` names is
// full; a null name writes the cache to "imgcache.dat" and frees it.  Only
// names of the cache's own form are kept, so a file of the user's is never
// deleted.  0.
int touch_image_cache(int capacity, const char* name);

// Moves the first image line of the list that is on the chart to its end,
// so that it is drawn last, when at least two are on the chart; the list is
// rewritten whole through a temporary file.  The number of images on the
// chart; -1 when the list cannot be opened or rewritten, or its name is
// not a bare file name.
int cycle_image_list(ChartInfo* chart, const char* list_name);

// The pixel indexes of the GIF image of an open file (read from its start),
// width x height bytes from the checked heap, with its colour table as 256
// RGB triples.  Null when palette is null or the file is not a GIF image
// the reader takes.
uint8_t* read_gif(std::FILE* file, uint8_t* palette, int* width, int* height);

// ---------------------------------------------------------------- survey plates

// The plate lists of the northern and southern plate sets.
constexpr const char* NORTH_PLATE_LIST = "realsky\\hi_comp.lis";
constexpr const char* SOUTH_PLATE_LIST = "realsky\\hi_coms.lis";
constexpr int PLATE_RECORD_SIZE = 80;
constexpr const char* DSS_ENVIRONMENT_FILE = "environ.dat";
constexpr const char* DSS_REQUEST_FILE = "ifile";
constexpr int DSS_ENVIRONMENT_SIZE = 400;

// 1 when a position (RA either way round, dec; radians) belongs to the
// southern plate set: dec below -14.5 degrees + 0.8 degrees x cos(RA).
int is_south_plate(const double position[2]);

// The disc number (column 53) of the sky-survey plate whose centre lies
// nearest to position (the chart's reversed RA, dec; radians), within 4.5
// degrees; record (81 characters) receives its 80-character record and
// centre its plate centre (reversed RA, dec), each when not null.  -1 when
// the plate list cannot be opened; -2 when it is empty or no plate lies
// near.
int find_realsky_plate(char* record, const double position[2], double* centre);

// Prepares "environ.dat" (the drive letters and the plate set) and the
// request file "ifile" (counter, position, size in arc-minutes; a size of
// 0 by 0 keeps the last one) and starts the extractor "get_dss".  0; -1
// when "environ.dat" cannot be read or either file cannot be rewritten.
int request_dss_image(ChartInfo* chart, const double* position, const char* options, double width, double height);

// Deletes the images the extractor made (the files of the "realsky.dat"
// lines not marked 'd', when they are bare file names of the working
// folder) and "realsky.dat" itself.  0; -1 when "realsky.dat" cannot be
// opened.
int purge_realsky_cache();
