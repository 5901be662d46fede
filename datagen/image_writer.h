// Writers of the image layer's and the plate support's files: image-list
// lines, FITS images with a survey plate solution in their header, lump
// files of H-compressed plates, GIF images, delta-coded pixel files and
// the 80-byte records of the survey plate lists.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/images/image_layer.h"
#include "catalogues/images/survey_plates.h"

namespace datagen {

// One image-list line: corners k = 0..3 at true RA and dec in degrees,
// then "%5u %5u  %5d %5d %9ld %d %s" as the survey writer puts it (the name
// at column 114); user_plate marks the last corner 'd'.
struct ImageCorner {
  double ra_degrees, dec_degrees;
};
std::string image_list_line(const ImageCorner corners[4], unsigned low, unsigned high, int width, int height,
                            long offset, int type, const std::string& name, bool user_plate = false);

// A linear plate model about a centre (true RA, dec in degrees): `scale`
// arcseconds per millimetre, pixels of the default size, the first pixel
// at (cnpix1, cnpix2) of the whole plate and the plate's middle at the
// image's middle.  RA grows towards smaller x, dec towards larger y.
PlateSolution linear_plate(double ra_degrees, double dec_degrees, double scale, int width, int height, int cnpix1 = 0,
                           int cnpix2 = 0);

// The header cards of a plate solution: the plate centre (with its sign
// card), pixel sizes, PPO1..6, AMDX1..20, AMDY1..20 and CNPIX1/2.
std::vector<std::string> plate_cards(const PlateSolution& s);

// Writes a FITS image (16-bit, BZERO 32768 when unsigned_pixels) with the
// extra cards; false when it cannot be written.
bool write_fits(const std::filesystem::path& path, int width, int height, const std::vector<uint16_t>& pixels,
                const std::vector<std::string>& cards = {}, bool unsigned_pixels = true);

// A plate compressed with cfitsio's H-compress encoder (scale 0: exact).
std::string hcompress_plate(int width, int height, const std::vector<uint16_t>& pixels);

// A lump file of compressed plates, each starting at a multiple of 1024
// bytes: their offsets and lengths.
struct LumpEntry {
  long offset;
  long length;
};
std::vector<LumpEntry> write_lump(const std::filesystem::path& path, const std::vector<std::string>& plates);

// A GIF image of palette indexes (rows from the top); min_code_size other
// than 8 only for damaged files. `colours` is the global colour table (0xRRGGBB entries, a power of two of
// them from 2 to 256); empty, the 256 greys with index i holding grey i.
std::string gif_bytes(int width, int height, const std::vector<uint8_t>& indexes, int min_code_size = 8,
                      const std::vector<uint32_t>& colours = {});

// Delta-coded rows: each row a 16-bit length and the row's bytes, plain
// when `plain` is set, else the first pixel, then signed byte steps (0x80
// and the value for larger ones).
std::string delta_rows(int width, int height, const std::vector<uint16_t>& pixels, bool plain);

// An 80-byte record of a survey plate list: the plate centre (true RA in
// hours, dec in degrees) and its number from column 53.
std::string plate_list_record(double ra_hours, double dec_degrees, long number, const std::string& name = "S");

// Writes bytes, making the folder; false on failure.
bool write_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace datagen
