/*
 * Builds FITS header cards, reads keywords and numbers back from raw cards, and writes whole
 * 16-bit images. The card builders all end in fits_card, which fixes the width at 80 columns.
 * write_fits_image assembles header and pixels in memory, pads each to full blocks and hands them
 * over in a single write.
 */
#include "catalogues/images/fits_files.h"

#include <cstdlib>
#include <cstring>

#include "platform/files/atomic_file.h"

std::string fits_card(std::string_view keyword, std::string_view value) {
  std::string card(keyword.substr(0, 8));
  card.resize(8, ' ');
  card += "= ";
  card += value;
  // Cuts as well as pads, so a long value cannot shift the cards after it.
  card.resize(FITS_CARD_SIZE, ' ');
  return card;
}

std::string fits_integer_card(std::string_view keyword, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%20ld", value);
  return fits_card(keyword, text);
}

std::string fits_number_card(std::string_view keyword, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%20.12G", value);
  return fits_card(keyword, text);
}

std::string fits_text_card(std::string_view keyword, std::string_view value) {
  std::string quoted = "'";
  for (char c : value.substr(0, 60)) {
    quoted += c;
    if (c == '\'') quoted += c;
  }
  quoted += "'";
  return fits_card(keyword, quoted);
}

bool fits_keyword_is(const char* card, std::string_view keyword) {
  if (keyword.size() > 8) return false;
  for (size_t i = 0; i < 8; ++i) {
    const char want = i < keyword.size() ? keyword[i] : ' ';
    if (card[i] != want) return false;
  }
  return true;
}

double fits_card_number(const char* card) {
  char value[FITS_CARD_SIZE];
  // A raw card has no terminating zero, so its last 71 bytes are copied and closed before strtod
  // reads them; card must hold 80 readable bytes.
  std::memcpy(value, card + 9, FITS_CARD_SIZE - 9);
  value[FITS_CARD_SIZE - 9] = '\0';
  // A quoted value (a sign card) reads as 0.
  return std::strtod(value, nullptr);
}

bool write_fits_image(std::string_view name, const std::vector<std::string>& cards, int width, int height,
                      const uint16_t* pixels, bool unsigned_pixels) {
  if (width <= 0 || height <= 0 || !pixels) return false;
  std::string header = fits_card("SIMPLE", "                   T");
  header += fits_integer_card("BITPIX", 16);
  header += fits_integer_card("NAXIS", 2);
  header += fits_integer_card("NAXIS1", width);
  header += fits_integer_card("NAXIS2", height);
  if (unsigned_pixels) {
    header += fits_integer_card("BZERO", 32768);
    header += fits_integer_card("BSCALE", 1);
  }
  for (const std::string& card : cards) {
    std::string c = card.substr(0, FITS_CARD_SIZE);
    c.resize(FITS_CARD_SIZE, ' ');
    header += c;
  }
  std::string end = "END";
  end.resize(FITS_CARD_SIZE, ' ');
  header += end;
  // Rounds up to whole blocks, since the pixels must start on a block boundary: 8 cards (640
  // bytes) become 2880, 37 cards (2960) become 5760.
  header.resize((header.size() + FITS_BLOCK_SIZE - 1) / FITS_BLOCK_SIZE * FITS_BLOCK_SIZE, ' ');

  const size_t count = size_t(width) * size_t(height);
  std::string data(count * 2, '\0');
  for (size_t i = 0; i < count; ++i) {
    // Flipping the top bit subtracts 32768 in signed 16-bit terms: pixel 0 is stored as -32768 and
    // 65535 as 32767, and BZERO adds it back.
    const uint16_t raw = unsigned_pixels ? uint16_t(pixels[i] ^ 0x8000u) : pixels[i];
    data[2 * i] = char(raw >> 8);
    data[2 * i + 1] = char(raw & 0xFF);
  }
  data.resize((data.size() + FITS_BLOCK_SIZE - 1) / FITS_BLOCK_SIZE * FITS_BLOCK_SIZE, '\0');
  return platform::write_whole_file(name, header + data);
}
