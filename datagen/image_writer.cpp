/*
 * Produces image files and the text that describes them: list lines, plate header cards, FITS,
 * GIF, H-compressed and delta-coded pixels. Most functions are independent and return their bytes
 * or text for the caller to store. The exceptions form short chains: linear_plate makes a solution
 * that plate_cards turns into cards for write_fits, and the strings from hcompress_plate can go to
 * write_lump, which returns where each one landed. Pixels are row by row, width values to a row.
 */
#include "datagen/image_writer.h"

#include <fitsio.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "catalogues/images/fits_files.h"
#include "ephix/angles.h"

namespace datagen {

std::string image_list_line(const ImageCorner corners[4], unsigned low, unsigned high, int width, int height,
                            long offset, int type, const std::string& name, bool user_plate) {
  char text[512];
  int at = std::snprintf(text, sizeof text, " ");
  // Each corner takes 19 characters, with a blank where the 'd' would be, so the columns do not
  // move. One leading blank, 4 * 19 and the 37 characters before the name put the name at column
  // 114, as long as every number fits its width and the type has one digit.
  for (int k = 0; k < 4; ++k)
    at += std::snprintf(text + at, sizeof text - size_t(at), "%8.4lf %8.4lf%c ", corners[k].ra_degrees,
                        corners[k].dec_degrees, (k == 3 && user_plate) ? 'd' : ' ');
  std::snprintf(text + at, sizeof text - size_t(at), "%5u %5u  %5d %5d %9ld %d %s", low, high, width, height, offset,
                type, name.c_str());
  return text;
}

PlateSolution linear_plate(double ra_degrees, double dec_degrees, double scale, int width, int height, int cnpix1,
                           int cnpix2) {
  // Zeroed first, so every plate coefficient not set below is 0 and the model stays linear.
  PlateSolution s{};
  s.x_pixel_size = s.y_pixel_size = PLATE_DEFAULT_PIXEL_SIZE;
  s.centre_ra = ra_degrees * angles::RADIANS_PER_DEGREE;
  s.centre_dec = dec_degrees * angles::RADIANS_PER_DEGREE;
  s.dec_sign = dec_degrees < 0 ? -1 : 1;
  s.naxis1 = width;
  s.naxis2 = height;
  s.cnpix1 = cnpix1;
  s.cnpix2 = cnpix2;
  // x_mm and y_mm are 0 at the image's middle.
  s.ppo[2] = s.x_pixel_size * (cnpix1 + width / 2.0);
  // The middle is counted in pixels of the whole plate: a height of 300 with cnpix2 100 puts it at
  // 250 pixel sizes.
  s.ppo[5] = s.y_pixel_size * (cnpix2 + height / 2.0);
  s.amdx[0] = scale;
  s.amdy[0] = scale;
  return s;
}

std::vector<std::string> plate_cards(const PlateSolution& s) {
  std::vector<std::string> cards;
  // Adding 24 before the remainder brings a slightly negative right ascension into 0 to 24 hours.
  double ra_hours = std::fmod(s.centre_ra * angles::HOURS_PER_RADIAN + 24.0, 24.0);
  const int h = int(ra_hours);
  const int m = int((ra_hours - h) * 60.0);
  // Hours and minutes are cut, not rounded, and the seconds keep the rest: 5.51 hours gives 5, 30
  // and about 36.
  const double sec = ((ra_hours - h) * 60.0 - m) * 60.0;
  cards.push_back(fits_integer_card("PLTRAH", h));
  cards.push_back(fits_integer_card("PLTRAM", m));
  cards.push_back(fits_number_card("PLTRAS", sec));
  const double dec = std::fabs(s.centre_dec * angles::DEGREES_PER_RADIAN);
  const int d = int(dec);
  const int dm = int((dec - d) * 60.0);
  const double ds = ((dec - d) * 60.0 - dm) * 60.0;
  // The sign has its own card because the degrees are written without one; at -0.5 degrees PLTDECD
  // is 0 and could not show it.
  cards.push_back(fits_text_card("PLTDECSN", s.centre_dec < 0 ? "-" : "+"));
  cards.push_back(fits_integer_card("PLTDECD", d));
  cards.push_back(fits_integer_card("PLTDECM", dm));
  cards.push_back(fits_number_card("PLTDECS", ds));
  cards.push_back(fits_number_card("XPIXELSZ", s.x_pixel_size));
  cards.push_back(fits_number_card("YPIXELSZ", s.y_pixel_size));
  char key[16];
  for (int i = 0; i < 6; ++i) {
    // Keywords count from 1 and the arrays from 0, so ppo[2] becomes PPO3.
    std::snprintf(key, sizeof key, "PPO%d", i + 1);
    cards.push_back(fits_number_card(key, s.ppo[i]));
  }
  for (int i = 0; i < 20; ++i) {
    std::snprintf(key, sizeof key, "AMDX%d", i + 1);
    cards.push_back(fits_number_card(key, s.amdx[i]));
  }
  for (int i = 0; i < 20; ++i) {
    std::snprintf(key, sizeof key, "AMDY%d", i + 1);
    cards.push_back(fits_number_card(key, s.amdy[i]));
  }
  cards.push_back(fits_integer_card("CNPIX1", s.cnpix1));
  cards.push_back(fits_integer_card("CNPIX2", s.cnpix2));
  return cards;
}

bool write_fits(const std::filesystem::path& path, int width, int height, const std::vector<uint16_t>& pixels,
                const std::vector<std::string>& cards, bool unsigned_pixels) {
  // write_fits_image gets only a bare pointer, so the number of pixels has to be checked here.
  if (pixels.size() != size_t(width) * size_t(height)) return false;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  return write_fits_image(path.string(), cards, width, height, pixels.data(), unsigned_pixels);
}

std::string hcompress_plate(int width, int height, const std::vector<uint16_t>& pixels) {
  // The encoder takes ints and transforms them in place, so it gets its own copy.
  std::vector<int> values(pixels.begin(), pixels.end());
  // Eight bytes per pixel, with 4096 more so that tiny images have room for the stream's fixed
  // parts.
  std::string out(values.size() * 8 + 4096, '\0');
  long bytes = long(out.size());
  int status = 0;
  // bytes goes in as the size of the buffer and comes back as the length used, to which the string
  // is then cut.
  fits_hcompress(values.data(), width, height, 0, out.data(), &bytes, &status);
  if (status != 0) return {};
  out.resize(size_t(bytes));
  return out;
}

std::vector<LumpEntry> write_lump(const std::filesystem::path& path, const std::vector<std::string>& plates) {
  std::string bytes;
  std::vector<LumpEntry> entries;
  for (const std::string& plate : plates) {
    // Rounds up to the next multiple of 1024: 1500 becomes 2048, while 0 and 1024 stay. The
    // padding comes before a plate, so the last one has none after it, and the recorded lengths
    // leave it out.
    bytes.resize((bytes.size() + 1023) / 1024 * 1024, '\0');
    entries.push_back({long(bytes.size()), long(plate.size())});
    bytes += plate;
  }
  if (!write_bytes(path, bytes)) return {};
  return entries;
}

namespace {

// LZW codes packed least significant bit first into sub-blocks.
class CodeWriter {
 public:
  void put(unsigned code, int width) {
    // New bits go above those still waiting, of which there are at most 7 between calls. Code 256
    // at 9 bits gives the byte 0x00 and leaves a 1; code 5 after it gives 0x0B.
    bits_ |= uint64_t(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_ += char(bits_ & 0xFF);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  // Meant to be called once, after the last code: it pads the final byte with zero bits but does
  // not reset the writer. 600 bytes become blocks of 255, 255 and 90, closed by an empty block.
  std::string finish() {
    if (count_ > 0) bytes_ += char(bits_ & 0xFF);
    std::string out;
    for (size_t at = 0; at < bytes_.size(); at += 255) {
      const size_t n = std::min<size_t>(255, bytes_.size() - at);
      out += char(n);
      out.append(bytes_, at, n);
    }
    out += '\0';
    return out;
  }

 private:
  uint64_t bits_ = 0;
  int count_ = 0;
  std::string bytes_;
};

// Low byte first, and only the low 16 bits are kept: 300 gives 0x2C 0x01.
void put16(std::string& s, int v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}

}  // namespace

std::string gif_bytes(int width, int height, const std::vector<uint8_t>& indexes, int min_code_size,
                      const std::vector<uint32_t>& colours) {
  std::string s = "GIF89a";
  put16(s, width);
  put16(s, height);
  // A global table of 2^(bits + 1) entries, 8 bits of colour.
  int bits = 7;
  if (!colours.empty())
    for (bits = 0; bits < 7 && (2u << bits) < colours.size(); ++bits) {
    }
  // The top bits announce a global table and 8 bits per colour, the low three its size. Five
  // colours give bits 2, a table of 8 entries of which the last three are filled with black.
  s += char(0xF0 | bits);
  s += '\0';
  s += '\0';
  for (unsigned i = 0; i < (2u << bits); ++i) {
    if (colours.empty()) {
      s += std::string(3, char(i));
    } else {
      const uint32_t c = i < colours.size() ? colours[i] : 0;
      s += char(c >> 16);
      s += char(c >> 8);
      s += char(c);
    }
  }
  // The image descriptor: the picture starts at 0, 0 and covers the whole screen, and the zero
  // flags byte means no local table and no interlacing.
  s += ',';
  put16(s, 0);
  put16(s, 0);
  put16(s, width);
  put16(s, height);
  s += '\0';
  s += char(min_code_size);
  // Every code a literal at 9 bits, with a clear code before the table
  // would need a wider code.
  const unsigned clear = 256, end = 257;
  CodeWriter w;
  w.put(clear, 9);
  int since_clear = 0;
  for (uint8_t index : indexes) {
    // After a clear the first code adds no table entry and each later one adds one, starting at
    // 258. 250 literals thus reach entry 506, short of the 512 entries where codes grow to 10
    // bits.
    if (since_clear == 250) {
      w.put(clear, 9);
      since_clear = 0;
    }
    w.put(index, 9);
    ++since_clear;
  }
  w.put(end, 9);
  s += w.finish();
  s += ';';
  return s;
}

std::string delta_rows(int width, int height, const std::vector<uint16_t>& pixels, bool plain) {
  std::string out;
  for (int y = 0; y < height; ++y) {
    const uint16_t* row = pixels.data() + size_t(y) * size_t(width);
    std::string body;
    if (plain) {
      for (int x = 0; x < width; ++x) put16(body, row[x]);
    } else {
      // The first pixel is stored in full as the start for the steps, so delta rows need a width
      // of at least 1.
      put16(body, row[0]);
      for (int x = 1; x < width; ++x) {
        const int step = int(row[x]) - int(row[x - 1]);
        // -128 is left out because its byte, 0x80, is the marker. From 1000 to 1100 takes the
        // single byte 0x64; from 1000 to 1200 takes 0x80 0xB0 0x04.
        if (step >= -127 && step <= 127) {
          body += char(int8_t(step));
        } else {
          body += char(0x80);
          put16(body, row[x]);
        }
      }
    }
    // The length counts bytes, not pixels, and must fit 16 bits; a plain row takes 2 * width.
    put16(out, int(body.size()));
    out += body;
  }
  return out;
}

std::string plate_list_record(double ra_hours, double dec_degrees, long number, const std::string& name) {
  const double ra = std::fmod(ra_hours + 24.0, 24.0);
  int h = int(ra);
  int m = int((ra - h) * 60.0);
  double s = ((ra - h) * 60.0 - m) * 60.0;
  const double dec = std::fabs(dec_degrees);
  int d = int(dec);
  int dm = int((dec - d) * 60.0);
  double ds = ((dec - d) * 60.0 - dm) * 60.0;
  std::string record(PLATE_RECORD_SIZE, ' ');
  char field[64];
  // Pads or cuts the name to exactly 12 characters, the number copied below.
  std::snprintf(field, sizeof field, "%-12.12s", name.c_str());
  record.replace(0, 12, field, 12);
  // Without the cap 59.97 would print as 60.0, which is no valid count of seconds.
  std::snprintf(field, sizeof field, "%02d %02d %04.1f", h, m, std::min(s, 59.9));
  record.replace(12, 10, field, 10);
  record[25] = dec_degrees < 0 ? '-' : '+';
  std::snprintf(field, sizeof field, "%02d %02d %04.1f", d, dm, std::min(ds, 59.9));
  record.replace(26, 10, field, 10);
  std::snprintf(field, sizeof field, "%06ld", number);
  record.replace(53, 6, field, 6);
  return record;
}

bool write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  // If the file could not be opened, the stream is already in a failed state, so the result below
  // covers that case too.
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace datagen
