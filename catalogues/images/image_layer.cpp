#include "catalogues/images/image_layer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogues/images/compressed_plates.h"
#include "catalogues/images/fits_files.h"
#include "engine/chart/abort_poll.h"
#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/drawing/device.h"
#include "engine/drawing/pixel_rows.h"
#include "engine/drawing/chart_marks.h"
#include "engine/files/data_files.h"
#include "engine/files/theory_buffer.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/outside_programs.h"
#include "engine/runtime/trace.h"
#include "engine/sky/projection.h"
#include "engine/sky/projection_grid.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/files/atomic_file.h"
#include "platform/files/gif_reader.h"
#include "platform/files/paths.h"

namespace {

constexpr int kOutlineColour = 15;
// FITS headers are read for at most this many cards after the first.
constexpr int kFitsHeaderCards = 500;
// A GIF file larger than this is not read.
constexpr long kGifFileLimit = 64L * 1024 * 1024;
constexpr uint32_t kPixelMax = 65535;

// The 8-character cache name of an expanded plate: "%02x%06x".
bool cache_name_form(std::string_view name) {
  if (name.size() < size_t(ImageCache::NAME_LENGTH)) return false;
  for (int i = 0; i < ImageCache::NAME_LENGTH; ++i) {
    const char c = name[size_t(i)];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A line of a list as a C string of at most 199 characters, without its
// line end.  False at the end of the file; an overlong line is marked.
bool read_list_line(std::FILE* f, std::string& line, bool* too_long) {
  if (!read_line_capped(f, line, IMAGE_LINE_SIZE - 1, too_long)) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

bool is_comment(const std::string& line) { return !line.empty() && line[0] == '#'; }

// A corner field: blank at its first column, the decimal point four
// columns on with a digit before it and four digits after it.
bool corner_field_ok(const char* line, size_t length, int k) {
  const size_t at = size_t(IMAGE_CORNER_WIDTH * k);
  if (length < at + 9 || line[at] != ' ' || line[at + 4] != '.') return false;
  if (!std::isdigit(static_cast<unsigned char>(line[at + 3]))) return false;
  for (size_t i = at + 5; i < at + 9; ++i)
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  return true;
}

uint8_t display_byte(uint32_t v, uint32_t low, uint32_t high, bool invert) {
  uint8_t b;
  if (v <= low) b = 0;
  else if (v >= high) b = 255;
  else b = uint8_t((v - low) * 256u / (high - low));
  return invert ? uint8_t(255 - b) : b;
}

// The chart position of image row y (0..height) along the edge from the
// first-row corner `first` to the last-row corner `last`.
void row_point(const ImageListLine& img, int first, int last, int y, double out[2]) {
  const double f = double(y) / img.height;
  out[0] = img.pixel[first][0] + (img.pixel[last][0] - img.pixel[first][0]) * f;
  out[1] = img.pixel[first][1] + (img.pixel[last][1] - img.pixel[first][1]) * f;
}

// Decodes one delta-coded row into `out`; false when the row's length
// cannot be right or the file ends.
bool read_delta_row(std::FILE* f, int width, uint16_t* out) {
  uint8_t head[2];
  if (std::fread(head, 1, 2, f) != 2) return false;
  const size_t length = size_t(head[0]) | (size_t(head[1]) << 8);
  const size_t plain = size_t(width) * 2;
  if (length < 2 || length > plain) return false;
  std::vector<uint8_t> bytes(length);
  if (std::fread(bytes.data(), 1, length, f) != length) return false;
  if (length == plain) {
    for (int i = 0; i < width; ++i) out[i] = uint16_t(bytes[2 * size_t(i)] | (bytes[2 * size_t(i) + 1] << 8));
    return true;
  }
  size_t at = 0;
  uint16_t value = uint16_t(bytes[0] | (bytes[1] << 8));
  at = 2;
  out[0] = value;
  for (int i = 1; i < width; ++i) {
    if (at < length) {
      const uint8_t b = bytes[at++];
      if (b == 0x80) {
        if (at + 2 > length) return false;
        value = uint16_t(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
      } else {
        value = uint16_t(value + int8_t(b));
      }
    }
    // A row whose bytes end early keeps its last value.
    out[i] = value;
  }
  return true;
}

// What the first header bytes of an image file say.
struct ImageFileHeader {
  bool gif = false;
  bool unsigned_pixels = false;
  long naxis1 = -1, naxis2 = -1;
};

ImageFileHeader read_image_header(std::FILE* f) {
  ImageFileHeader h;
  char card[FITS_CARD_SIZE + 1] = {};
  const size_t got = std::fread(card, 1, FITS_CARD_SIZE, f);
  if (got >= 3 && std::memcmp(card, "GIF", 3) == 0) {
    h.gif = true;
    return h;
  }
  if (got != size_t(FITS_CARD_SIZE) || std::strncmp(card, "SIMPLE  =", 9) != 0) return h;
  for (int n = 0; n < kFitsHeaderCards; ++n) {
    if (std::fread(card, 1, FITS_CARD_SIZE, f) != size_t(FITS_CARD_SIZE)) break;
    if (std::strncmp(card, "END ", 4) == 0) break;
    if (std::strncmp(card, "BZERO   =", 9) == 0) {
      const double zero = fits_card_number(card);
      if (zero > 32767.9 && zero < 32768.1) h.unsigned_pixels = true;
    } else if (fits_keyword_is(card, "NAXIS1")) {
      h.naxis1 = std::strtol(card + 9, nullptr, 10);
    } else if (fits_keyword_is(card, "NAXIS2")) {
      h.naxis2 = std::strtol(card + 9, nullptr, 10);
    }
  }
  return h;
}

// The cache of expanded plates, from its first use to engine shutdown.
ImageCache image_cache;

void load_image_cache(int capacity) {
  image_cache.loaded = true;
  image_cache.names.clear();
  std::FILE* f = platform::open_file(IMAGE_CACHE_FILE, "rb");
  if (!f) return;
  char name[ImageCache::NAME_LENGTH];
  while (int(image_cache.names.size()) < capacity * ImageCache::NAME_LENGTH &&
         std::fread(name, 1, sizeof name, f) == sizeof name) {
    if (cache_name_form(std::string_view(name, sizeof name))) image_cache.names.append(name, sizeof name);
  }
  std::fclose(f);
}

// Draws the outline 0, 1, 3, 2, 0 of the image in colour 15.
void draw_outline(ChartInfo* chart, const int points[5][2]) {
  OutputDevice* dev = chart->device;
  set_colour(dev, kOutlineColour);
  move_to(dev, points[0][0], points[0][1]);
  for (int i = 1; i < 5; ++i) line_to(dev, points[i][0], points[i][1]);
}

void set_found_image(ChartInfo* chart, const ImageListLine& img, int corner, const std::string& name,
                     const char* list_name, int index) {
  FoundObject& found = chart->found;
  found.type = FOUND_IMAGE;
  found.ra = img.sky[corner][0];
  found.dec = img.sky[corner][1];
  std::memset(found.text, 0, sizeof found.text);
  const size_t room = sizeof found.text;
  const size_t n = std::min(name.size(), room / 2 - 1);
  std::memcpy(found.text, name.data(), n);
  std::snprintf(found.text + n + 1, room - n - 1, "%s", list_name ? list_name : "");
  found.aux[0] = img.width;
  found.aux[1] = img.height;
  found.aux[2] = index;
  found.aux[3] = int32_t(img.low);
  found.number = int32_t(img.high);
}

}  // namespace

int parse_image_line(ChartInfo* chart, ImageListLine* img, const char* line) {
  const size_t length = std::strlen(line);
  for (int k = 0; k < 4; ++k) {
    if (!corner_field_ok(line, length, k)) return -1;
    double ra = 0.0, dec = 0.0;
    if (std::sscanf(line + IMAGE_CORNER_WIDTH * k, "%lf %lf", &ra, &dec) != 2) return -1;
    img->sky[k][0] = -ra * angles::RADIANS_PER_DEGREE;
    img->sky[k][1] = dec * angles::RADIANS_PER_DEGREE;
    double xy[2];
    if (project_point(&chart->projection, xy, img->sky[k]) != 0) return -1;
    img->pixel[k][0] = xy[0];
    img->pixel[k][1] = chart->height - xy[1];
  }
  if (length <= size_t(IMAGE_RANGE_COLUMN)) return -1;
  // Low and high display value, width, height, data offset, pixel type,
  // each read whole: a scan format would keep the low bits of a number too
  // large for its field (4294967312 read as a width of 16).
  static constexpr long long kFieldRange[6][2] = {{0, UINT32_MAX},        {0, UINT32_MAX},      {INT32_MIN, INT32_MAX},
                                                  {INT32_MIN, INT32_MAX}, {LONG_MIN, LONG_MAX}, {INT32_MIN, INT32_MAX}};
  long long numbers[6] = {};
  const char* at = line + IMAGE_RANGE_COLUMN;
  img->number_out_of_range = false;
  for (int i = 0; i < 6; ++i) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(at, &end, 10);
    if (end == at) return -1;
    at = end;
    if (errno == ERANGE || value < kFieldRange[i][0] || value > kFieldRange[i][1]) {
      img->number_out_of_range = true;
    } else {
      numbers[i] = value;
    }
  }
  img->low = uint32_t(numbers[0]);
  img->high = uint32_t(numbers[1]);
  img->width = int32_t(numbers[2]);
  img->height = int32_t(numbers[3]);
  img->data_offset = long(numbers[4]);
  img->pixel_type = int32_t(numbers[5]);
  const char* name = at;
  while (*name == ' ' || *name == '\t') ++name;
  img->name = name;
  return *name ? 0 : -1;
}

namespace {

// An image that is drawn as its outline: the user is told once which image
// of which list, and why.
void tell_outline_only(const std::string& name, const char* list_name, bool opened) {
  const std::string list = list_name ? list_name : "";
  const auto reason = opened ? format_text(TEXT_IMAGE_DOES_NOT_MATCH_LIST, "%s", list.c_str())
                              : format_text(TEXT_LISTED_IMAGE_DOES_NOT_OPEN, "%s", list.c_str());
  report_refused_file(name, reason.value_or(opened ? "it does not match its line of " + list
                                                   : "it does not open, so its outline is drawn"));
}

// Why the line's size and data offset can belong to no image: empty when
// they can.  Each is checked before any of the block arithmetic uses it.
std::string absurd_entry_reason(const ImageListLine& img, const char* list_name) {
  const std::string list = list_name ? list_name : "";
  if (img.number_out_of_range) {
    return format_text(2303, "%s", list.c_str())
        .value_or("its line of " + list + " holds a number too large for its field");
  }
  if (img.width > 0 && img.width <= IMAGE_BLOCK_BYTES && img.height > 0 && img.data_offset >= 0) return {};
  const long width = img.width, height = img.height;
  return format_text(2304, "%s %ld %ld %ld", list.c_str(), width, height, img.data_offset)
      .value_or("its line of " + list + " gives a size or data offset that no image has");
}

// Why the file is too short for the line: its pixels (at least 4 bytes a
// row when delta-coded) from the data offset lie beyond the file's end.
// Empty when they fit.
std::string beyond_the_file_reason(const ImageListLine& img, long file_size, const char* list_name) {
  const long row_bytes = img.pixel_type == IMAGE_PIXELS_DELTA ? 4 : long(img.width) * 2;
  const long needed = row_bytes * long(img.height);
  if (file_size >= 0 && img.data_offset <= file_size && needed <= file_size - img.data_offset) return {};
  const std::string list = list_name ? list_name : "";
  return format_text(2305, "%s %ld %ld %ld", list.c_str(), needed, img.data_offset, file_size)
      .value_or("its line of " + list + " asks for more bytes than the file holds");
}

// An image drawn as its outline for the reason given.
int outline_for(ChartInfo* chart, const int outline[5][2], const std::string& name, const std::string& reason) {
  report_refused_file(name, reason);
  draw_outline(chart, outline);
  return -2;
}

// The image file of the line's name into *name and, when open_file, open
// into *f (null when it cannot be had): "!" names a file of the data
// folder, "#lump:offset,length" a plate of a lump file, expanded into the
// working folder when it is not there yet.  False when the name is of
// neither form the line may hold.
bool find_image_file(ChartInfo* chart, bool open_file, std::string* name, std::FILE** f) {
  if ((*name)[0] == '!') {
    std::string folder;
    if (name->size() < 4 || get_data_dir(folder, 0) != 0) return false;
    *name = folder + name->substr(3);
    if (open_file) *f = platform::open_file(*name, "rb");
  } else if ((*name)[0] == '#') {
    long lump = 0, offset = 0, length = 0;
    if (std::sscanf(name->c_str() + 1, "%ld:%ld,%ld", &lump, &offset, &length) != 3 || lump < 0 || lump > 255 ||
        offset < 0 || offset / 1024 > 0xFFFFFF)
      return false;
    char expanded[16];
    std::snprintf(expanded, sizeof expanded, "%02lx%06lx.fit", lump, offset / 1024);
    *name = expanded;
    if (open_file) {
      *f = platform::open_file(*name, "rb");
      if (!*f) {
        char lump_name[32];
        std::snprintf(lump_name, sizeof lump_name, "images\\imgda%03ld.lmp", lump);
        if (std::FILE* lf = open_data_file(lump_name, "rb")) {
          expand_survey_plate(lf, lump_name, offset, length, *name);
          std::fclose(lf);
          *f = platform::open_file(*name, "rb");
        }
      }
      if (*f) touch_image_cache(chart->image_cache_size, name->c_str());
    }
  } else if (open_file) {
    *f = platform::open_file(*name, "rb");
  }
  return true;
}

// A GIF image (f open after its header), drawn with its pixels grey: 0, or
// -2 when it is drawn as its outline.
int draw_gif_image(ChartInfo* chart, ImageListLine& img, std::FILE* f, const std::string& name,
                   const char* list_name, const int outline[5][2]) {
  uint8_t palette[768];
  int gw = 0, gh = 0;
  uint8_t* pixels = read_gif(f, palette, &gw, &gh);
  std::fclose(f);
  if (!pixels || gw != img.width || gh != img.height) {
    if (pixels) MEM_FREE(pixels);
    tell_outline_only(name, list_name, true);
    draw_outline(chart, outline);
    return -2;
  }
  // Each pixel is the grey of its colour: with the grey table of survey
  // GIFs that is its index, and a GIF of a few colours (indexes 0..3)
  // does not come out black.
  uint8_t greys[256];
  for (int i = 0; i < 256; ++i)
    greys[i] = uint8_t((299u * palette[3 * i] + 587u * palette[3 * i + 1] + 114u * palette[3 * i + 2] + 500u) / 1000u);
  for (size_t i = 0, n = size_t(gw) * size_t(gh); i < n; ++i) pixels[i] = greys[pixels[i]];
  // The first stored row of a GIF is its top one.
  for (int c = 0; c < 2; ++c) std::swap(img.pixel[c], img.pixel[c + 2]);
  double quad[4][2];
  row_point(img, 2, 0, 0, quad[0]);
  row_point(img, 3, 1, 0, quad[1]);
  row_point(img, 2, 0, img.height, quad[2]);
  row_point(img, 3, 1, img.height, quad[3]);
  draw_image_block(chart, quad, pixels, img.width, img.height);
  MEM_FREE(pixels);
  return 0;
}

// The pixels of a FITS or raw image (little- or big-endian words, or
// delta-coded rows) from the data offset, a block of rows at a time, each
// block on the chart drawn through the display range; the file is closed.
void draw_pixel_image(ChartInfo* chart, const ImageListLine& img, std::FILE* f, const ImageFileHeader& header,
                      bool invert) {
  const uint32_t low = img.low, high = img.high;
  const int rows_per_block = std::max(1, IMAGE_BLOCK_BYTES / img.width);
  std::vector<uint16_t> values(size_t(rows_per_block) * size_t(img.width));
  std::vector<uint8_t> raw(values.size() * 2);
  std::vector<uint8_t> bytes(values.size());
  bool ok = img.pixel_type != IMAGE_PIXELS_DELTA || std::fseek(f, img.data_offset, SEEK_SET) == 0;
  for (int y0 = 0; ok && y0 < img.height; y0 += rows_per_block) {
    if (poll_abort(chart)) break;
    const int y1 = std::min(img.height, y0 + rows_per_block);
    const int rows = y1 - y0;
    double quad[4][2];
    row_point(img, 2, 0, y0, quad[0]);
    row_point(img, 3, 1, y0, quad[1]);
    row_point(img, 2, 0, y1, quad[2]);
    row_point(img, 3, 1, y1, quad[3]);
    const double points[8] = {quad[0][0], quad[0][1], quad[1][0], quad[1][1],
                              quad[3][0], quad[3][1], quad[2][0], quad[2][1]};
    const bool on_chart = polygon_outcode(chart, 4, points) == 15;
    if (!on_chart && img.pixel_type != IMAGE_PIXELS_DELTA) continue;
    const size_t count = size_t(rows) * size_t(img.width);
    if (img.pixel_type == IMAGE_PIXELS_DELTA) {
      for (int r = 0; ok && r < rows; ++r) ok = read_delta_row(f, img.width, values.data() + size_t(r) * img.width);
      if (!ok) break;
    } else {
      if (std::fseek(f, img.data_offset + long(y0) * img.width * 2, SEEK_SET) != 0 ||
          std::fread(raw.data(), 1, count * 2, f) != count * 2)
        break;
      const bool big_endian = img.pixel_type == IMAGE_PIXELS_BE;
      for (size_t i = 0; i < count; ++i)
        values[i] =
            big_endian ? uint16_t((raw[2 * i] << 8) | raw[2 * i + 1]) : uint16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
    }
    if (!on_chart) continue;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t v = header.unsigned_pixels ? uint32_t(values[i] ^ 0x8000u) : values[i];
      bytes[i] = display_byte(v, low, high, invert);
    }
    draw_image_block(chart, quad, bytes.data(), img.width, rows);
  }
  std::fclose(f);
}

}  // namespace

int draw_one_image(ChartInfo* chart, char* line, int index, const char* list_name) {
  if (std::strlen(line) > size_t(IMAGE_FLAG_COLUMN)) line[IMAGE_FLAG_COLUMN] = ' ';
  ImageListLine img{};
  if (parse_image_line(chart, &img, line) != 0) return 0;
  double corners[8];
  for (int k = 0; k < 4; ++k) {
    corners[2 * k] = img.pixel[k][0];
    corners[2 * k + 1] = img.pixel[k][1];
  }
  if (polygon_outcode(chart, 4, corners) != 15) return 0;
  const bool identify = chart->identify_pass != 0;
  // A size or offset no image has: nothing is opened or expanded for it,
  // and an identify pass passes it over.
  const std::string absurd = absurd_entry_reason(img, list_name);
  if (!absurd.empty() && identify) return 0;
  // An empty display range shows nothing.
  if (absurd.empty() && img.low == img.high) return 0;
  const bool open_file = !identify && absurd.empty();

  // The file.
  std::string name = img.name;
  std::FILE* f = nullptr;
  if (!find_image_file(chart, open_file, &name, &f)) return 0;

  // Display range and inversion.
  uint32_t low = std::min(img.low, kPixelMax), high = std::min(img.high, kPixelMax);
  bool invert = (chart->device && (chart->device->colour_mode & 1)) != (chart->image_invert != 0);
  if (high < low) {
    std::swap(low, high);
    invert = !invert;
  }
  img.low = low;
  img.high = high;

  int outline[5][2];
  static constexpr int kOrder[5] = {0, 1, 3, 2, 0};
  for (int i = 0; i < 5; ++i) {
    outline[i][0] = int(std::trunc(img.pixel[kOrder[i]][0]));
    outline[i][1] = int(std::trunc(img.pixel[kOrder[i]][1]));
  }
  if (identify) {
    for (int i = 0; i < 5; ++i)
      if (hit_test_point(chart, outline[i][0], outline[i][1]))
        set_found_image(chart, img, kOrder[i], name, list_name, index);
    return 0;
  }
  if (!absurd.empty()) return outline_for(chart, outline, name, absurd);
  if (!f) {
    // A plate of a lump file says what became of it where it is expanded.
    if (img.name[0] != '#') tell_outline_only(name, list_name, false);
    draw_outline(chart, outline);
    return -2;
  }

  // The header: FITS cards, a GIF, or raw pixels from the data offset.
  const ImageFileHeader header = read_image_header(f);
  const bool sizes_differ =
      (header.naxis1 >= 0 && header.naxis1 != img.width) || (header.naxis2 >= 0 && header.naxis2 != img.height);
  const bool known_type = header.gif || img.pixel_type == IMAGE_PIXELS_LE || img.pixel_type == IMAGE_PIXELS_BE ||
                          img.pixel_type == IMAGE_PIXELS_DELTA;
  if (sizes_differ || !known_type) {
    debug_log("Image %s does not match its list line (%d x %d, type %d)\n", name.c_str(), int(img.width),
              int(img.height), int(img.pixel_type));
    std::fclose(f);
    tell_outline_only(name, list_name, true);
    draw_outline(chart, outline);
    return -2;
  }
  if (header.gif) return draw_gif_image(chart, img, f, name, list_name, outline);
  const std::string short_file = beyond_the_file_reason(img, platform::file_length(f), list_name);
  if (!short_file.empty()) {
    std::fclose(f);
    return outline_for(chart, outline, name, short_file);
  }
  draw_pixel_image(chart, img, f, header, invert);
  return 0;
}

int draw_image_list(ChartInfo* chart, const char* list_name, int use_chart_range) {
  std::FILE* f = list_name ? open_data_file(list_name, "rb") : nullptr;
  if (!f) return -1;
  std::string line;
  bool too_long = false;
  int result = 0;
  for (int index = 0; read_list_line(f, line, &too_long); ++index) {
    if (!too_long && !is_comment(line)) {
      compact_heap();
      if (use_chart_range) {
        if (line.size() < size_t(IMAGE_RANGE_COLUMN + 13)) line.resize(IMAGE_RANGE_COLUMN + 13, ' ');
        char range[16];
        std::snprintf(range, sizeof range, "%6d%6d ", int(chart->image_limits[0]), int(chart->image_limits[1]));
        line.replace(IMAGE_RANGE_COLUMN, 13, range, 13);
      }
      std::vector<char> text(line.begin(), line.end());
      text.push_back('\0');
      result = draw_one_image(chart, text.data(), index, list_name);
      if (result == -2) result = 0;
    }
    if (result != 0 || poll_abort(chart)) break;
  }
  std::fclose(f);
  return result;
}

void draw_image_block(ChartInfo* chart, const double quad[4][2], const uint8_t* pixels, int width, int rows) {
  if (!chart->device || width <= 0 || rows <= 0 || chart->width <= 0) return;
  double top = quad[0][1], bottom = quad[0][1];
  for (int k = 1; k < 4; ++k) {
    top = std::min(top, quad[k][1]);
    bottom = std::max(bottom, quad[k][1]);
  }
  const int first = std::max(0, int(std::floor(top)));
  const int last = std::min(chart->height - 1, int(std::ceil(bottom)));
  std::vector<uint8_t> rgb(size_t(chart->width) * 3);
  for (int y = last; y >= first; --y) {
    int start = 0;
    const int n = fill_image_row(chart, quad, y, pixels, width, rows, rgb.data(), &start);
    if (n > 0) draw_pixel_row(chart->device, start, y, n, rgb.data());
  }
}

int fill_image_row(const ChartInfo* chart, const double quad[4][2], int y, const uint8_t* pixels, int width, int rows,
                   uint8_t* rgb, int* start) {
  // The edges 0 -> 1 (the first row), 1 -> 3 (the last column), 3 -> 2
  // (the row after the last, backwards) and 2 -> 0 (the first column,
  // backwards), with the block position at their two ends.
  struct Edge {
    int from, to;
    double u0, v0, u1, v1;
  };
  const double w = width, h = rows;
  const Edge edges[4] = {{0, 1, 0, 0, w, 0}, {1, 3, w, 0, w, h}, {3, 2, w, h, 0, h}, {2, 0, 0, h, 0, 0}};
  struct Crossing {
    double x, u, v;
  };
  Crossing found[4];
  int n = 0;
  const double row = y;
  for (const Edge& e : edges) {
    const double ya = quad[e.from][1], yb = quad[e.to][1];
    if (!((ya < row && yb >= row) || (yb < row && ya >= row))) continue;
    const double t = (row - ya) / (yb - ya);
    found[n++] = {quad[e.from][0] + t * (quad[e.to][0] - quad[e.from][0]), e.u0 + t * (e.u1 - e.u0),
                  e.v0 + t * (e.v1 - e.v0)};
  }
  if (n != 2) return 0;
  Crossing left = found[0], right = found[1];
  if (right.x < left.x) std::swap(left, right);
  if (!(left.x < chart->width && right.x > 0)) return 0;
  const int from = left.x < 0 ? 0 : int(std::ceil(left.x));
  const int to = right.x >= chart->width ? chart->width : int(std::trunc(right.x)) + 1;
  if (to <= from) return 0;
  const double span = right.x - left.x;
  const double du = span > 0 ? (right.u - left.u) / span : 0.0;
  const double dv = span > 0 ? (right.v - left.v) / span : 0.0;
  // 16.16 fixed point, 65536 to a block pixel; each step kept inside the
  // block so that an edge crossing at u = width or v = rows reads its last
  // pixel.
  int64_t u = int64_t(std::llround((left.u + du * (from - left.x)) * 65536.0));
  int64_t v = int64_t(std::llround((left.v + dv * (from - left.x)) * 65536.0));
  const int64_t step_u = int64_t(std::llround(du * 65536.0)), step_v = int64_t(std::llround(dv * 65536.0));
  for (int x = from; x < to; ++x) {
    const int64_t pu = std::clamp<int64_t>(u >> 16, 0, width - 1);
    const int64_t pv = std::clamp<int64_t>(v >> 16, 0, rows - 1);
    const uint8_t g = pixels[size_t(pu + pv * width)];
    uint8_t* out = rgb + 3 * size_t(x - from);
    out[0] = out[1] = out[2] = g;
    u += step_u;
    v += step_v;
  }
  *start = from;
  return to - from;
}

int touch_image_cache(int capacity, const char* name) {
  if (!name) {
    if (image_cache.loaded) {
      if (!platform::write_whole_file(IMAGE_CACHE_FILE, image_cache.names))
        debug_log("The image cache list %s cannot be written\n", IMAGE_CACHE_FILE);
    }
    image_cache = ImageCache{};
    return 0;
  }
  if (capacity < 1) capacity = 1;
  if (!image_cache.loaded) load_image_cache(capacity);
  const std::string_view key(name, std::min(std::strlen(name), size_t(ImageCache::NAME_LENGTH)));
  if (!cache_name_form(key)) return 0;
  std::string& names = image_cache.names;
  constexpr size_t L = ImageCache::NAME_LENGTH;
  for (size_t at = 0; at < names.size(); at += L) {
    if (names.compare(at, L, key) == 0) {
      names.erase(at, L);
      names.insert(0, key);
      return 0;
    }
  }
  while (names.size() / L >= size_t(capacity)) {
    const std::string oldest = names.substr(names.size() - L);
    names.erase(names.size() - L);
    if (cache_name_form(oldest)) platform::remove_file(oldest + ".fit");
  }
  names.insert(0, key);
  return 0;
}

int cycle_image_list(ChartInfo* chart, const char* list_name) {
  if (!list_name || !platform::is_bare_file_name(list_name)) return -1;
  std::FILE* f = platform::open_file(list_name, "rb");
  if (!f) return -1;
  std::string contents;
  const bool read = read_rest_of_file(f, contents);
  std::fclose(f);
  if (!read) return -1;

  std::vector<std::string> lines;
  for (size_t at = 0; at < contents.size();) {
    const size_t end = contents.find('\n', at);
    const size_t next = end == std::string::npos ? contents.size() : end + 1;
    lines.push_back(contents.substr(at, next - at));
    at = next;
  }
  int on_chart = 0, held = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string text = lines[i];
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (is_comment(text) || text.size() >= size_t(IMAGE_LINE_SIZE)) continue;
    ImageListLine img{};
    if (parse_image_line(chart, &img, text.c_str()) != 0) continue;
    double corners[8];
    for (int k = 0; k < 4; ++k) {
      corners[2 * k] = img.pixel[k][0];
      corners[2 * k + 1] = img.pixel[k][1];
    }
    if (polygon_outcode(chart, 4, corners) != 15) continue;
    if (held < 0) held = int(i);
    ++on_chart;
  }
  if (on_chart < 2) return on_chart;

  // Each line keeps its own flags (a plate marked 'd' stays the user's); a
  // last line without its line end gets the list's own.
  const char* line_end = contents.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (int(i) == held) continue;
    out += lines[i];
  }
  if (!out.empty() && out.back() != '\n') out += line_end;
  out += lines[size_t(held)];
  if (out.back() != '\n') out += line_end;
  std::string error;
  if (!platform::write_whole_file(list_name, out, &error)) {
    debug_log("The image list %s cannot be rewritten: %s\n", list_name, error.c_str());
    return -1;
  }
  return on_chart;
}

uint8_t* read_gif(std::FILE* file, uint8_t* palette, int* width, int* height) {
  if (!file || !palette) return nullptr;
  const long size = platform::file_length(file);
  if (size < 3 || size > kGifFileLimit || std::fseek(file, 0, SEEK_SET) != 0) return nullptr;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (std::fread(data.data(), 1, data.size(), file) != data.size()) return nullptr;
  std::vector<uint8_t> indexes;
  int w = 0, h = 0;
  if (!platform::decode_gif(data.data(), data.size(), indexes, &w, &h, palette)) return nullptr;
  auto* pixels = static_cast<uint8_t*>(MUST_FMALLOC(uint32_t(indexes.size())));
  if (!pixels) return nullptr;
  std::memcpy(pixels, indexes.data(), indexes.size());
  *width = w;
  *height = h;
  return pixels;
}

// ---------------------------------------------------------------- survey plates

namespace {

constexpr double kNearestPlate = 4.5 * angles::RADIANS_PER_DEGREE;
constexpr int kRequestLineSize = 80;
constexpr const char* kDefaultRequest = "0000  5 04 05.34  - 6 13  28.0   20.00   20.00";
constexpr int kRequestRaColumn = 5;
constexpr int kRequestDecColumn = 18;
constexpr int kRequestSizeColumn = 31;
constexpr int kRequestFieldsEnd = 45;

bool plate_record_usable(const char* r) { return r[0] != '#' && r[20] == '.' && r[34] == '.'; }

// A sexagesimal field of a record ("%lf %lf %lf" from `column`) in
// radians, one of its whole units being `unit` radians.
bool plate_record_angle(const char* r, int column, double unit, double* angle) {
  char text[PLATE_RECORD_SIZE + 1];
  std::memcpy(text, r, PLATE_RECORD_SIZE);
  text[PLATE_RECORD_SIZE] = '\0';
  double whole = 0, minutes = 0, seconds = 0;
  if (std::sscanf(text + column, "%lf %lf %lf", &whole, &minutes, &seconds) != 3) return false;
  *angle = (whole + minutes / 60.0 + seconds / 3600.0) * unit;
  return true;
}

// The plate centre of a record: true RA (hours from column 12) and dec
// (degrees from column 26, south when column 25 holds '-'), radians.
bool plate_record_dec(const char* r, double* dec) {
  if (!plate_record_angle(r, 26, angles::RADIANS_PER_DEGREE, dec)) return false;
  if (r[25] == '-') *dec = -*dec;
  return true;
}

bool plate_record_ra(const char* r, double* ra) { return plate_record_angle(r, 12, angles::RADIANS_PER_HOUR, ra); }

long plate_record_number(const char* r) {
  for (int i = 53; i < PLATE_RECORD_SIZE; ++i) {
    if (r[i] >= '0' && r[i] <= '9') {
      long n = 0;
      for (int j = i; j < PLATE_RECORD_SIZE && r[j] >= '0' && r[j] <= '9' && n < 100000000; ++j)
        n = n * 10 + (r[j] - '0');
      return n;
    }
  }
  return 0;
}

// A drive letter: a letter before ':' that starts a path (at the start of
// a line or after a blank, '=', ';', ',' or a quote), so that no other
// character of a path is changed.
bool drive_letter_at(const std::string& text, size_t i) {
  if (i + 1 >= text.size() || text[i + 1] != ':' || !std::isalpha(static_cast<unsigned char>(text[i]))) return false;
  if (i == 0) return true;
  return std::strchr(" \t\r\n=;,\"'", text[i - 1]) != nullptr;
}

}  // namespace

int is_south_plate(const double position[2]) {
  const double limit = (-14.5 + 0.8 * std::cos(position[0])) * angles::RADIANS_PER_DEGREE;
  return position[1] < limit ? 1 : 0;
}

int find_realsky_plate(char* record, const double position[2], double* centre) {
  const char* list = is_south_plate(position) ? SOUTH_PLATE_LIST : NORTH_PLATE_LIST;
  copy_from_data_path(list);
  const std::string bare(bare_name(list));
  std::FILE* f = platform::open_file(bare, "rb");
  if (!f) return -1;
  double best = kNearestPlate;
  long number = -2;
  char r[PLATE_RECORD_SIZE];
  while (std::fread(r, 1, sizeof r, f) == sizeof r) {
    if (!plate_record_usable(r)) continue;
    double dec = 0.0, ra = 0.0;
    if (!plate_record_dec(r, &dec)) continue;
    if (!(dec > position[1] - best && dec < position[1] + best)) continue;
    if (!plate_record_ra(r, &ra)) continue;
    const double plate[2] = {angles::TWO_PI - ra, dec};
    double distance = 0.0;
    angles::get_separation(position, plate, &distance, nullptr);
    if (distance < best) {
      best = distance;
      number = plate_record_number(r);
      if (record) {
        std::memcpy(record, r, PLATE_RECORD_SIZE);
        record[PLATE_RECORD_SIZE] = '\0';
      }
      if (centre) {
        centre[0] = plate[0];
        centre[1] = plate[1];
      }
    }
  }
  std::fclose(f);
  return int(number);
}

int request_dss_image(ChartInfo* chart, const double* position, const char* options, double width, double height) {
  // The extractor's environment: each drive letter and the plate set.
  std::FILE* env = platform::open_file(DSS_ENVIRONMENT_FILE, "rb");
  if (!env) return -1;
  char buffer[DSS_ENVIRONMENT_SIZE];
  const size_t got = std::fread(buffer, 1, sizeof buffer, env);
  std::fclose(env);
  std::string text(buffer, got);
  const char drive = (options && std::strcmp(options, " -1") == 0) ? '1' : char(chart->data_drive);
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (drive_letter_at(text, i)) text[i] = drive;
  const size_t set = text.find("hi_com");
  if (set != std::string::npos && set + 6 < text.size() && (text[set + 6] == 'p' || text[set + 6] == 's'))
    text[set + 6] = is_south_plate(position) ? 's' : 'p';
  std::string error;
  if (!platform::write_whole_file(DSS_ENVIRONMENT_FILE, text, &error)) {
    debug_log("%s cannot be rewritten: %s\n", DSS_ENVIRONMENT_FILE, error.c_str());
    return -1;
  }

  // The request: counter, position and size.
  std::string request = kDefaultRequest;
  if (std::FILE* in = platform::open_file(DSS_REQUEST_FILE, "rb")) {
    char line[kRequestLineSize];
    const size_t n = std::fread(line, 1, sizeof line, in);
    std::fclose(in);
    if (n > 0) request.assign(line, n);
  }
  if (request.size() < size_t(kRequestFieldsEnd + 2)) request.resize(kRequestFieldsEnd + 2, ' ');
  for (int column = 3; column >= 1; --column) {
    char& digit = request[size_t(column)];
    if (digit < '0' || digit > '9') digit = '0';
    if (digit == '9') {
      digit = '0';
      continue;
    }
    ++digit;
    break;
  }
  char field[40];
  format_ra(field, sizeof field, position[0] * angles::DEGREES_PER_RADIAN, 0x180, 0.0001);
  request.replace(kRequestRaColumn, std::min<size_t>(std::strlen(field), kRequestDecColumn - kRequestRaColumn), field,
                  std::min<size_t>(std::strlen(field), kRequestDecColumn - kRequestRaColumn));
  format_angle(field, sizeof field, position[1] * angles::DEGREES_PER_RADIAN, 6, 0.0001);
  request.replace(kRequestDecColumn, std::min<size_t>(std::strlen(field), kRequestSizeColumn - kRequestDecColumn),
                  field, std::min<size_t>(std::strlen(field), kRequestSizeColumn - kRequestDecColumn));
  for (int i = 0; i < kRequestFieldsEnd; ++i) {
    char& c = request[size_t(i)];
    if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) c = ' ';
  }
  if (width != 0.0 || height != 0.0) {
    char size[40];
    const int n = std::snprintf(size, sizeof size, "%7.2lf %7.2lf", width, height);
    if (n == 15) request.replace(kRequestSizeColumn, 15, size, 15);
  }
  if (!platform::write_whole_file(DSS_REQUEST_FILE, request, &error)) {
    debug_log("%s cannot be rewritten: %s\n", DSS_REQUEST_FILE, error.c_str());
    return -1;
  }

  // Room for the extractor.
  while (release_cache_memory() == 0) {}
  load_vsop(0);
  compact_heap();

  std::string folder;
  get_data_dir(folder, 0);
  std::string command = "get_dss -lz -g";
  command[10] = char(LANGUAGE_LETTER);
  // The folder is one word however many blanks it holds.
  std::string quoted = "\"";
  for (char c : folder) {
    quoted += c;
    if (c == '"') quoted += c;
  }
  quoted += "\"";
  command += quoted;
  spawn_program(chart, command.c_str(), 0);
  return 0;
}

int purge_realsky_cache() {
  std::FILE* f = platform::open_file(REALSKY_LIST, "rb");
  if (!f) return -1;
  std::string line;
  bool too_long = false;
  std::vector<std::string> doomed;
  while (read_list_line(f, line, &too_long)) {
    if (too_long || line.size() <= size_t(REALSKY_NAME_COLUMN) || line[IMAGE_FLAG_COLUMN] != ' ') continue;
    std::string name = line.substr(REALSKY_NAME_COLUMN);
    trim_right(name);
    // Only what the extractor leaves in the working folder; never a plate of
    // the user's elsewhere, nor a compressed or data-folder image.
    if (platform::is_bare_file_name(name) && name[0] != '!' && name[0] != '#') doomed.push_back(name);
  }
  std::fclose(f);
  for (const std::string& name : doomed) platform::remove_file(name);
  platform::remove_file(REALSKY_LIST);
  return 0;
}
