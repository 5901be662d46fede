/*
 * Checks the conversion between single-byte text in two code pages and UTF-8, in both directions.
 * All 256 bytes must survive the round trip in each page, a table pins selected characters, and
 * the last test covers what has no byte in the page or is not valid UTF-8.
 */
#include "platform/files/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::CodePage;

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (CodePage page : {CodePage::Oem437, CodePage::Ansi1252}) {
    std::string utf8 = platform::decode_to_utf8(all, page);
    EXPECT_EQ(platform::encode_from_utf8(utf8, page), all);
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(platform::unicode_to_byte(page, platform::byte_to_unicode(page, static_cast<unsigned char>(b))), b);
    }
  }
}

TEST(CodePage, KnownCharacters) {
  struct Case {
    CodePage page;
    unsigned char byte;
    char32_t ch;
  };
  const Case cases[] = {
      {CodePage::Oem437, 0xF1, U'\u00B1'},  // the plus-minus sign of printed texts
      {CodePage::Oem437, 0xF8, U'\u00B0'},  // degree
      {CodePage::Oem437, 0xE1, U'\u00DF'},   {CodePage::Oem437, 0x82, U'\u00E9'},
      {CodePage::Oem437, 0xC4, U'\u2500'},   {CodePage::Oem437, 0x0D, U'\r'},
      {CodePage::Ansi1252, 0x80, U'\u20AC'}, {CodePage::Ansi1252, 0xE9, U'\u00E9'},
      {CodePage::Ansi1252, 0x81, U'\u0081'},  // unassigned: its own control character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::byte_to_unicode(c.page, c.byte), c.ch) << int(c.byte);
  }
  EXPECT_EQ(platform::decode_to_utf8("\x82t\xF8", CodePage::Oem437), "\xC3\xA9t\xC2\xB0");
}

TEST(CodePage, CharactersThePageLacksBecomeTheReplacement) {
  // The literal is split before b, since a hex escape takes every hex digit after it and \xACb
  // would be read as one escape.
  EXPECT_EQ(platform::encode_from_utf8("a\xE2\x82\xAC"
                                       "b",
                                       CodePage::Oem437),
            "a?b");  // euro sign
  EXPECT_EQ(platform::encode_from_utf8("a\xFF"
                                       "b",
                                       CodePage::Ansi1252, '#'),
            "a#b");                                                        // malformed
  EXPECT_EQ(platform::encode_from_utf8("\xC3", CodePage::Ansi1252), "?");  // cut short
  // -1 lies outside 0 to 255, so it cannot be taken for a byte.
  EXPECT_EQ(platform::unicode_to_byte(CodePage::Oem437, U'\u20AC'), -1);
}

}  // namespace
