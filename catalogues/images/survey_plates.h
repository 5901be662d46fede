// The survey images by tile and the survey plates: the image lists of the
// tiles of the chart's field and the plate models read from the headers of
// the plates' FITS files.
#pragma once

#include <cstdint>

struct ChartInfo;
struct PackedRaDec;

// Draws the survey-image lists "images\imgda%03d.idx" of the tiles of the
// 10-band tiling that overlap the box, with the chart's display range.  0.
int draw_image_tiles(ChartInfo* chart, const PackedRaDec* lo, const PackedRaDec* hi);

// ---------------------------------------------------------------- survey plates

// The plate model of a survey plate, read from its FITS header.
struct PlateSolution {
  double amdx[20];  // AMDX1..AMDX20 (the model uses 1..13)
  double amdy[20];
  double ppo[6];                      // PPO1..PPO6, micrometres
  double x_pixel_size, y_pixel_size;  // micrometres
  double centre_ra, centre_dec;       // plate centre, radians (true RA)
  int32_t naxis1, naxis2;             // width and height, pixels
  int32_t cnpix1, cnpix2;             // the first pixel's place on the whole plate
  int32_t card_count;                 // header cards up to and including END
  int32_t dec_sign;                   // 1, or -1 when the sign card holds '-'
};

// The keywords a complete plate header has: 7 of the centre, 2 pixel
// sizes, 6 PPO, 20 AMDX, 20 AMDY, 2 NAXIS, 2 CNPIX.
constexpr int PLATE_KEYWORD_COUNT = 59;
// Pixel size of the survey's scans when the header gives none.
constexpr double PLATE_DEFAULT_PIXEL_SIZE = 25.28445;
// read_plate_header reads at most this many cards.
constexpr int PLATE_HEADER_CARDS = 199;

// Reads the plate solution from a FITS file's header.  The number of the
// expected keywords not found (0: complete); -1 when the file cannot be
// opened; -3 when no END card comes within 199 cards.  A PPO or AMD card
// whose number lies outside the model's range counts as not found.
int read_plate_header(PlateSolution* solution, const char* fits_name);

// The plate model at plate pixel (x, y) (whole-plate pixels, CNPIX
// included): true right ascension 0..2 pi and declination, radians.
void plate_pixel_to_radec(const PlateSolution* solution, double x, double y, double* ra, double* dec);

// Appends the plate's image-list line to "realsky.dat": its four corners,
// the display range 1000..11000, its size, the data offset after the
// header blocks, pixel type 1 and the name; with flag the last corner is
// marked 'd' (a plate of the user's, which the purge keeps).  centre, when
// given, receives the RA (true) and dec of the middle pixel.  0; the result
// of read_plate_header when it is not 0; -2 when "realsky.dat" cannot be
// appended to.
int add_plate_to_realsky_index(const char* fits_name, int flag, double* centre);
