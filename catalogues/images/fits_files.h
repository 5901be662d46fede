// FITS files as the image layer and the plate support use them: 80-byte
// header cards in 2880-byte blocks, then 16-bit big-endian pixels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

constexpr int FITS_CARD_SIZE = 80;
constexpr int FITS_BLOCK_SIZE = 2880;
constexpr int FITS_CARDS_PER_BLOCK = FITS_BLOCK_SIZE / FITS_CARD_SIZE;

// One header card: the keyword padded to eight columns, "= " and the value
// (numbers right-aligned to column 29), padded with blanks to 80 columns.
std::string fits_card(std::string_view keyword, std::string_view value);
std::string fits_integer_card(std::string_view keyword, long value);
std::string fits_number_card(std::string_view keyword, double value);
// A quoted text value ("'" inside doubled).
std::string fits_text_card(std::string_view keyword, std::string_view value);

// True when the card's keyword (columns 0-7, blank-padded) is `keyword`.
bool fits_keyword_is(const char* card, std::string_view keyword);
// The value of a card read from column 9, as a decimal.
double fits_card_number(const char* card);

// Writes a primary image of width x height 16-bit pixels (rows in stored
// order) with the extra cards after SIMPLE, BITPIX, NAXIS, NAXIS1 and
// NAXIS2.  With unsigned_pixels the values 0..65535 are stored with BZERO
// 32768 (the raw value is the pixel exclusive-or 0x8000), else as they are.
// The file is written to a temporary file and renamed, so a failed write
// leaves no partial file.  False on any failure.
bool write_fits_image(std::string_view name, const std::vector<std::string>& cards, int width, int height,
                      const uint16_t* pixels, bool unsigned_pixels);
