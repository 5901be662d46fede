/*
 * Converts text between single-byte code pages and UTF-8, with Unicode code points as the step
 * between. byte_to_unicode reads the two tables, and unicode_to_byte searches through it, so a
 * change to a table changes both directions. decode_to_utf8 joins byte_to_unicode to append_utf8;
 * encode_from_utf8 joins next_utf8 to unicode_to_byte. next_utf8 is also the whole test behind
 * is_utf8. Nothing is kept between calls.
 */
#include "platform/files/codepage.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// Bytes 0x00-0x7F are ASCII in both code pages.  These are the upper halves.
constexpr std::array<char16_t, 128> kOem437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// In 1252, 0xA0-0xFF are Latin-1 and only 0x80-0x9F differ.
constexpr std::array<char16_t, 32> kAnsi1252Windows = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Does not check for surrogates or values past 0x10FFFF; its caller passes only what
// byte_to_unicode returns.
void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    // 0x20AC comes out as E2 82 AC: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace

int32_t next_utf8(std::string_view text, size_t& pos) {
  // pos passes the lead byte before any check, so a caller's loop moves on even over malformed
  // text.
  unsigned char lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  // 0xC0 and 0xC1 could only start overlong forms, and 0x80-0xBF are continuation bytes, so these
  // give -1. Leads from 0xF5 up come out as 2 here and are refused by the next test.
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (extra < 0 || lead >= 0xF5 || pos + extra > text.size()) return -1;
  // Keeps the lead's payload bits: mask 0x1F for one extra byte, 0x0F for two, 0x07 for three.
  int32_t ch = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    unsigned char next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return -1;
    ch = (ch << 6) | (next & 0x3F);
  }
  static constexpr int32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, such as E0 80 80, which decodes to 0 where three bytes must give at
  // least 0x800, and also surrogates and values beyond Unicode.
  if (ch < kMinimum[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000)) return -1;
  pos += extra;
  return ch;
}

char32_t byte_to_unicode(CodePage page, unsigned char byte) {
  if (byte < 0x80) return byte;
  if (page == CodePage::Oem437) return kOem437High[byte - 0x80];
  return byte < 0xA0 ? kAnsi1252Windows[byte - 0x80] : byte;
}

int unicode_to_byte(CodePage page, char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  // These characters equal their bytes in 1252; the rest of its upper half, 0x80-0x9F, needs the
  // scan.
  if (page == CodePage::Ansi1252 && ch >= 0xA0 && ch <= 0xFF) return static_cast<int>(ch);
  // The upper halves are short; a scan is cheaper than keeping a map.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (byte_to_unicode(page, static_cast<unsigned char>(byte)) == ch) return byte;
  }
  return -1;
}

std::string decode_to_utf8(std::string_view bytes, CodePage page) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) append_utf8(out, byte_to_unicode(page, static_cast<unsigned char>(c)));
  return out;
}

std::string encode_from_utf8(std::string_view utf8, CodePage page, char replacement) {
  std::string out;
  // Enough for any input: each character uses at least one byte and yields exactly one.
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    int32_t ch = next_utf8(utf8, pos);
    // Malformed input is replaced byte by byte: a cut-off E2 82 gives two replacements.
    int byte = ch < 0 ? -1 : unicode_to_byte(page, static_cast<char32_t>(ch));
    out += byte < 0 ? replacement : static_cast<char>(byte);
  }
  return out;
}

bool is_utf8(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (next_utf8(bytes, pos) < 0) return false;
  }
  return true;
}

}  // namespace platform
