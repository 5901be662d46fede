#include "engine/drawing/palette.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/services/window_colours.h"
#include "platform/files/paths.h"

uint32_t DISPLAY_PALETTE[PALETTE_SIZE] = {};

uint32_t blend_colour(uint32_t c0, uint32_t c1, int t) {
  if (t < 0) t = 0;
  if (t > 256) t = 256;
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int a = static_cast<int>((c0 >> shift) & 0xFF);
    int b = static_cast<int>((c1 >> shift) & 0xFF);
    int mixed = (((b - a) * t) >> 8) + a;
    result |= static_cast<uint32_t>(mixed) << shift;
  }
  return result;
}

uint32_t palette_colour(int index) { return index >= 0 && index < PALETTE_SIZE ? DISPLAY_PALETTE[index] : 0; }

namespace {

// A colour of 6-bit channels, 0x00BBGGRR.
constexpr uint32_t six_bit(int blue, int green, int red) {
  return (static_cast<uint32_t>(blue) << 16) | (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(red);
}

constexpr uint32_t kSixBitWhite = six_bit(63, 63, 63);

// The base colours 0-15 as (blue, green, red).
constexpr uint32_t kBaseColours[16] = {
    six_bit(0, 0, 0),   six_bit(0, 63, 0),   six_bit(0, 31, 63),  six_bit(63, 63, 0),
    six_bit(0, 63, 63), six_bit(0, 0, 63),   six_bit(0, 21, 42),  six_bit(63, 21, 63),
    six_bit(63, 0, 0),  six_bit(42, 0, 42),  six_bit(0, 31, 0),   six_bit(0, 47, 0),
    six_bit(0, 63, 0),  six_bit(31, 31, 31), six_bit(47, 47, 47), six_bit(63, 63, 63),
};

// The whole number a setting holds, held to lo..hi; 0 when it holds none.
int setting_number(const char* key, int lo, int hi) {
  const char* text = get_setting(key);
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text) return 0;
  return static_cast<int>(std::clamp<long>(value, lo, hi));
}

// The 15 colours of "palette.dat" as last read, and the stamp of the file
// they were read from.  Every redraw builds the palette: the file is read
// again only when it has changed (or was read while it was fresh, when a
// change of the same moment could not be told).
struct PaletteFileCache {
  platform::FileStamp stamp;
  bool settled = false;
  bool ok = false;
  uint32_t colours[PALETTE_GREY_COUNT] = {};
};
PaletteFileCache palette_file_cache;

// Reads the 15 colours of an open "palette.dat" into colours (6-bit
// channels).  False when a line is not three whole numbers 0..63.
bool parse_palette_file(std::FILE* file, uint32_t colours[PALETTE_GREY_COUNT]) {
  char line[200];
  for (int i = 0; i < PALETTE_GREY_COUNT; ++i) {
    if (!read_trimmed_line(line, sizeof line, file)) {
      debug_log("palette.dat: %d colours instead of %d; the grey levels are used", i, PALETTE_GREY_COUNT);
      return false;
    }
    int rgb[3];
    const char* p = line;
    bool ok = true;
    for (int c = 0; c < 3 && ok; ++c) {
      while (*p == ' ' || *p == '\t' || *p == ',') ++p;
      char* end = nullptr;
      long value = std::strtol(p, &end, 10);
      if (end == p || value < 0 || value > 63) ok = false;
      rgb[c] = static_cast<int>(value);
      p = end;
    }
    while (ok && (*p == ' ' || *p == '\t' || *p == ',')) ++p;
    if (!ok || *p) {
      debug_log("palette.dat: line %d is not three numbers 0..63; the grey levels are used", i + 1);
      return false;
    }
    colours[i] = six_bit(rgb[2], rgb[1], rgb[0]);
  }
  return true;
}

// The 15 colours of "palette.dat" in the working folder into out (6-bit
// channels).  False, with out untouched, when the file does not open or a
// line is not three whole numbers 0..63.
bool read_palette_file(uint32_t out[PALETTE_GREY_COUNT]) {
  PaletteFileCache& cache = palette_file_cache;
  const platform::FileStamp now = platform::file_stamp(PALETTE_FILE);
  if (!now.present || !cache.settled || !(now == cache.stamp)) {
    cache = PaletteFileCache{};
    std::FILE* file = now.present ? platform::open_file(PALETTE_FILE, "r") : nullptr;
    if (!file) return false;
    cache.ok = parse_palette_file(file, cache.colours);
    cache.stamp = platform::file_stamp(file);
    cache.settled = platform::stamp_settled(cache.stamp);
    std::fclose(file);
  }
  if (cache.ok) std::copy(cache.colours, cache.colours + PALETTE_GREY_COUNT, out);
  return cache.ok;
}

uint32_t grey_colour(int level) { return static_cast<uint32_t>(level) * 0x010101u; }

}  // namespace

// ---------------------------------------------------------------- palette

int build_palette(int colour_count, int flags) {
  // The fade is a weight of 256; more would push channels past white.
  int fade = setting_number("FADED_STARS", 0, 256);
  uint32_t colours[PALETTE_SIZE - 1];

  for (int i = 0; i < 20; ++i) {
    int k = 63 * i / 20;
    colours[16 + i] = six_bit(63, k, k);
    colours[36 + i] = six_bit(63 - k, 63, 63);
    colours[56 + i] = six_bit(0, 63 - k, 63);
  }
  if (fade != 0)
    for (int i = PALETTE_RAMP_FIRST; i < PALETTE_RAMP_FIRST + PALETTE_RAMP_COUNT; ++i)
      colours[i] = blend_colour(colours[i], kSixBitWhite, fade);

  colours[PALETTE_GREEN] = six_bit(0, 63, 0);
  for (int i = 0; i < PALETTE_GREY_COUNT; ++i) {
    int level = 4 * (i + 1);
    colours[PALETTE_GREY_FIRST + i] = six_bit(level, level, level);
  }
  if (flags & PALETTE_FILE_GREYS) read_palette_file(colours + PALETTE_GREY_FIRST);

  std::copy(kBaseColours, kBaseColours + 16, colours);
  if (colour_count == 2) colours[1] = kSixBitWhite;

  for (int i = 0; i < PALETTE_SIZE - 1; ++i) DISPLAY_PALETTE[i] = colours[i] << 2;

  bool inverted = flags & PALETTE_INVERTED;
  DISPLAY_PALETTE[inverted ? 0 : 15] = 0xFFFFFF;
  DISPLAY_PALETTE[inverted ? 15 : 0] = 0x000000;
  DISPLAY_PALETTE[inverted ? 13 : 14] = 0xAAAAAA;
  DISPLAY_PALETTE[inverted ? 14 : 13] = 0x555555;

  if (flags & PALETTE_GREY_LEVELS)
    for (uint32_t& entry : DISPLAY_PALETTE) entry = grey_colour(get_grey_level(entry));

  if (colour_count == 2) {
    for (uint32_t& entry : DISPLAY_PALETTE) entry = 0;
    DISPLAY_PALETTE[0] = 0xFFFFFF;
  }
  return 0;
}

int rebuild_palette(ChartInfo* chart) {
  OutputDevice* device = chart ? chart->device : nullptr;
  if (!device) return 0;
  build_palette(device->colour_count, device->colour_mode);
  if (!device->ps_file) {
    set_night_colours(device->colour_mode);
    SetDialogColorScheme(device->colour_mode);
  }
  return 0;
}

int get_grey_level(uint32_t colour) {
  int c[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
              static_cast<int>((colour >> 16) & 0xFF)};
  std::sort(c, c + 3);
  return (3 * c[2] + 2 * c[1] + c[0]) / 6;
}
