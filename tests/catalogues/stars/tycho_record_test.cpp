/*
 * Checks how star records of editions 6, 7 and 8 are unpacked and packed, by setting hand-built
 * byte strings against the stars they stand for. One table, decode_cases(), pairs the two; tests
 * run its rows through the plain decoder, through the decoder held to a byte limit, and through
 * the encoder and back, with expect_same() comparing the stars. Further tests cover derived
 * magnitudes and colour codes, error codes, the fixed byte layout of a decoded star and the values
 * that the encoder refuses. The layout of a record depends on its edition, so the edition is
 * passed along with the bytes.
 */
#include "catalogues/stars/tycho_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datagen/tycho_writer.h"
#include "tests/catalogues/stars/tycho_bytes.h"

namespace {

using tycho_testing::Bytes;

// A row serves both directions: the decoder must turn record into want and return the record's
// exact length, and the encoder is later given want as its input.
struct DecodeCase {
  const char* what;
  int edition;
  std::vector<uint8_t> record;
  TychoStar want;  // fields compared one by one
};

// Comparing by field rather than by memory keeps padding and the bytes after a string's end out of
// the result. A field added to TychoStar goes unchecked until it gets a line here.
void expect_same(const TychoStar& got, const TychoStar& want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(got.region, want.region);
  EXPECT_EQ(got.number, want.number);
  EXPECT_EQ(got.magnitude, want.magnitude);
  EXPECT_EQ(got.ra, want.ra);
  EXPECT_EQ(got.dec, want.dec);
  EXPECT_EQ(got.ppm, want.ppm);
  EXPECT_EQ(got.hip, want.hip);
  EXPECT_EQ(got.hd, want.hd);
  EXPECT_EQ(got.sao, want.sao);
  EXPECT_EQ(got.pm_ra, want.pm_ra);
  EXPECT_EQ(got.pm_dec, want.pm_dec);
  EXPECT_EQ(got.flamsteed, want.flamsteed);
  // ident is three characters with no end byte to rely on, so the length is given; the zero bytes
  // of an absent ident are then compared too.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.ident), 3),
            std::string(reinterpret_cast<const char*>(want.ident), 3));
  EXPECT_EQ(got.constellation, want.constellation);
  EXPECT_EQ(got.bayer, want.bayer);
  EXPECT_EQ(got.superscript, want.superscript);
  EXPECT_STREQ(got.spectral, want.spectral);
  EXPECT_STREQ(got.name, want.name);
  EXPECT_EQ(got.bright_star, want.bright_star);
  EXPECT_EQ(got.parallax, want.parallax);
  EXPECT_EQ(got.parallax_error, want.parallax_error);
  EXPECT_EQ(got.pm_ra_error, want.pm_ra_error);
  EXPECT_EQ(got.pm_dec_error, want.pm_dec_error);
  EXPECT_EQ(got.ra_error, want.ra_error);
  EXPECT_EQ(got.dec_error, want.dec_error);
  EXPECT_EQ(got.bt, want.bt);
  EXPECT_EQ(got.vt, want.vt);
  EXPECT_EQ(got.bt_error, want.bt_error);
  EXPECT_EQ(got.vt_error, want.vt_error);
  EXPECT_EQ(got.ra_epoch, want.ra_epoch);
  EXPECT_EQ(got.dec_epoch, want.dec_epoch);
}

// Zero stands for a part that the record lacks, so a row sets just what its bytes carry. The
// epochs are the exception: before edition 8 they decode to 91, and a row has to say so.
TychoStar blank_star() {
  TychoStar s;
  std::memset(&s, 0, sizeof s);
  return s;
}

// The order of the rows matters: the byte-form test takes the fifth one by its index.
std::vector<DecodeCase> decode_cases() {
  std::vector<DecodeCase> cases;
  {
    // Edition 6, no optional part: two small motions in mas/yr.
    TychoStar w = blank_star();
    // This RA is above INT32_MAX, so it survives only in an unsigned 32-bit field.
    w.region = 4662, w.number = 17, w.magnitude = 845, w.ra = 3599999999u, w.dec = 1799999999u;
    // One byte holds a motion from -126 to 126, multiplied by 100 on decoding: 12 becomes 1200 and
    // -126 becomes -12600. The byte values 127, -127 and -128 are left over as escapes.
    w.pm_ra = 1200, w.pm_dec = -12600, w.ra_epoch = w.dec_epoch = 91;
    cases.push_back(
        {"edition 6, bare", 6, Bytes().head(4662, 17, 845, 3599999999u, 1799999999u, 0).u8(12).u8(-126).b, w});
  }
  {
    // Edition 6, the wide forms of the small motions.
    TychoStar w = blank_star();
    // The magnitude is a signed 16-bit word: -144 is stored as 0xFF70.
    w.region = 1, w.number = 2, w.magnitude = -144, w.ra = 10, w.dec = 20;
    // Escape 127 brings in a 16-bit value and -127 a 32-bit one. The factor of 100 still applies,
    // so 300 gives 30000.
    w.pm_ra = 300 * 100, w.pm_dec = -100000 * 100, w.ra_epoch = w.dec_epoch = 91;
    cases.push_back({"edition 6, escaped motions", 6,
                     Bytes().head(1, 2, -144 & 0xFFFF, 10, 20, 0).u8(127).u16(300).u8(-127).u32(-100000).b, w});
  }
  {
    // -128 announces an i32 as -127 does.
    TychoStar w = blank_star();
    // The Dec motion of -127 would fit a byte, but that byte is an escape, so it is stored as 127
    // followed by a 16-bit -127.
    w.region = 1, w.number = 3, w.magnitude = 500, w.pm_ra = 700000 * 100, w.pm_dec = -127 * 100;
    w.ra_epoch = w.dec_epoch = 91;
    cases.push_back(
        {"edition 6, -128 escape", 6, Bytes().head(1, 3, 500, 0, 0, 0).u8(-128).u32(700000).u8(127).u16(-127).b, w});
  }
  {
    // Edition 6, a HIP star whose HIP word announces a name; i16 motions
    // in 0.01 mas/yr and the 0x7FFF escape.
    TychoStar w = blank_star();
    // 0xFFFFF fills the 20 bits of a HIP number; bit 0x800000 of the same word makes a name follow
    // although the flags hold only TYCHO_HAS_HIP. Neither motion fits 16 bits, and neither is
    // multiplied by 100.
    w.region = 300, w.number = 5, w.magnitude = 50, w.hip = 0xFFFFF, w.pm_ra = -79784, w.pm_dec = 1032693;
    std::strcpy(w.name, "NSV 12000");
    w.ra_epoch = w.dec_epoch = 91;
    cases.push_back({"edition 6, HIP with name bit", 6,
                     Bytes()
                         .head(300, 5, 50, 0, 0, TYCHO_HAS_HIP)
                         .u24(0xFFFFF | 0x800000)
                         .text("NSV 12000")
                         .u16(0x7FFF)
                         .u32(uint32_t(-79784))
                         .u16(0x7FFF)
                         .u32(1032693)
                         .b,
                     w});
  }
  {
    // Edition 7: the extension and every optional part, in file order.
    TychoStar w = blank_star();
    w.region = 1234, w.number = 567, w.magnitude = 42, w.ra = 884561000u, w.dec = 974069000u;
    w.parallax = 8, w.parallax_error = 1, w.ra_error = 12, w.dec_error = 9, w.bt = 2287, w.vt = 498;
    std::memcpy(w.ident, "  1", 3);
    // These numbers don't lie together in the record: the name and the motions come between HIP
    // and HD, and SAO waits until after the constellation.
    w.ppm = 149643, w.hip = 27989, w.hd = 39801, w.sao = 113271;
    std::strcpy(w.name, "Betelgeuse");
    w.pm_ra = 2733, w.pm_dec = 1095, w.pm_ra_error = 230, w.pm_dec_error = 115;
    w.bright_star = 2061, w.flamsteed = 58, w.bayer = 1, w.superscript = 0, w.constellation = 60;
    // Bit 0x80 on the 'M' says that a second spectral byte follows, and is taken off in the
    // decoded text.
    std::strcpy(w.spectral, "M2");
    w.ra_epoch = w.dec_epoch = 91;
    cases.push_back({"edition 7, every part", 7,
                     Bytes()
                         .head(1234, 567, 42, 884561000u, 974069000u, 0xFF)
                         .extension(8, 1, 12, 9, 2287, 498)
                         .u8(' ')
                         .u8(' ')
                         .u8('1')
                         .u24(149643)
                         .u24(27989)
                         .text("Betelgeuse")
                         .u16(2733)
                         .u16(1095)
                         .u16(230)
                         .u16(115)
                         .u24(39801)
                         .u16(2061)
                         .u8(58)
                         .u8(1)
                         .u8(0)
                         .u8(60)
                         .u24(113271)
                         .u8('M' | 0x80)
                         .u8('2')
                         .b,
                     w});
  }
  {
    // Edition 8: error codes in place of the magnitude, which follows from
    // BT and VT; epoch codes; four small motions; a one-letter spectrum.
    TychoStar w = blank_star();
    w.region = 9537, w.number = 1, w.ra = 5, w.dec = 6;
    w.bt = 1500, w.vt = 1000, w.magnitude = 95;
    // The magnitude word packs both codes, VT in the low six bits and BT in the next six: 23 | (63
    // << 6) is 4055, which yields 30 and 960.
    w.vt_error = 30, w.bt_error = 960;  // codes 23 and 63
    // Epoch codes are signed bytes, so 0xFE reads as -2. They sit ahead of the motions.
    w.ra_epoch = 100, w.dec_epoch = -2;
    // Motions are multiplied by 100 but their errors are not: byte -5 gives -500, while error byte
    // 7 stays 7 and escape 127 with 400 gives 400.
    w.pm_ra = -500, w.pm_dec = 300, w.pm_ra_error = 7, w.pm_dec_error = 400;
    std::strcpy(w.spectral, "K");
    cases.push_back({"edition 8, colour magnitude", 8,
                     Bytes()
                         .head(9537, 1, 23 | (63 << 6), 5, 6, TYCHO_HAS_SPECTRUM)
                         .extension(0, 0, 0, 0, 1500, 1000)
                         .u8(100)
                         .u8(-2)
                         .u8(-5)
                         .u8(3)
                         .u8(7)
                         .u8(127)
                         .u16(400)
                         .u8('K')
                         .b,
                     w});
  }
  {
    // A name of more than 14 characters is cut in the star, not in the
    // record.
    TychoStar w = blank_star();
    w.region = 7, w.number = 8, w.magnitude = 1;
    // These are the first 14 characters. The returned length must still count the whole stored
    // name, or the next record would be looked for too early.
    std::strcpy(w.name, "Rigel Kentauru");
    w.ra_epoch = w.dec_epoch = 91;
    cases.push_back(
        {"long name", 6, Bytes().head(7, 8, 1, 0, 0, TYCHO_HAS_NAME).text("Rigel Kentaurus A").u8(0).u8(0).b, w});
  }
  return cases;
}

TEST(TychoRecord, DecodesEachEditionAndOptionalPart) {
  for (const DecodeCase& c : decode_cases()) {
    TychoStar got;
    std::memset(&got, 0x5A, sizeof got);  // the decoder clears what the record lacks
    // This call is given no byte limit, so the record has to be complete.
    EXPECT_EQ(decode_compressed_star_record(c.record.data(), &got, c.edition), int(c.record.size())) << c.what;
    expect_same(got, c.want, c.what);
  }
}

TEST(TychoRecord, RecordsFollowEachOtherInAPiece) {
  std::vector<uint8_t> piece;
  const auto cases = decode_cases();
  for (const DecodeCase& c : cases)
    if (c.edition == 6) piece.insert(piece.end(), c.record.begin(), c.record.end());
  // Offset of the next record, moved on only by the lengths that the decoder returns. The limit
  // passed shrinks with it and, until the last record, reaches beyond the current one.
  size_t at = 0;
  for (const DecodeCase& c : cases) {
    if (c.edition != 6) continue;
    TychoStar got;
    const int n = decode_tycho_record_within(piece.data() + at, piece.size() - at, &got, 6);
    // A wrong length has to end the test here, as the records after it would be read from a wrong
    // offset.
    ASSERT_EQ(n, int(c.record.size())) << c.what;
    expect_same(got, c.want, c.what);
    at += size_t(n);
  }
  EXPECT_EQ(at, piece.size());
}

TEST(TychoRecord, ARecordThatRunsPastItsPieceIsRefused) {
  for (const DecodeCase& c : decode_cases()) {
    // Tries each shorter length, from no bytes at all to one byte short, so the cut falls inside
    // every part of the record in turn.
    for (size_t cut = 0; cut < c.record.size(); ++cut) {
      TychoStar got;
      EXPECT_EQ(decode_tycho_record_within(c.record.data(), cut, &got, c.edition), 0) << c.what << " cut " << cut;
      // got starts uninitialised, so a zero here means that a refusal clears the star rather than
      // leaving it untouched.
      EXPECT_EQ(got.magnitude, 0);
    }
  }
  // A name without its end byte never ends inside the piece.
  std::vector<uint8_t> open_name = Bytes().head(1, 1, 1, 0, 0, TYCHO_HAS_NAME).u8('A').u8('B').b;
  TychoStar got;
  EXPECT_EQ(decode_tycho_record_within(open_name.data(), open_name.size(), &got, 6), 0);
}

// A star without a HIP number keeps whole mas/yr, read as hundredths: a
// 32-bit motion whose hundredfold leaves the star's field is damage.
TEST(TychoRecord, AMotionBeyondItsFieldIsADamagedRecord) {
  // The limit lies between two neighbouring values: 21474836 * 100 = 2147483600 still fits an
  // int32_t, 21474837 * 100 = 2147483700 does not. The negative side turns at the same size.
  struct {
    int edition;
    bool hip;
    int escape;     // the byte (or HIP word) before the wide value
    bool dec;       // the value is the Dec motion, else the RA motion
    int32_t value;  // as stored
    bool accepted;
    int32_t want_motion;  // decoded, 0.01 mas/yr
  } cases[] = {
      {6, false, TYCHO_MOTION_I32_ESCAPE, false, 21474836, true, 2147483600},
      {6, false, -128, false, -21474836, true, -2147483600},
      {6, false, TYCHO_MOTION_I32_ESCAPE, false, 21474837, false, 0},
      {6, false, TYCHO_MOTION_I32_ESCAPE, true, INT32_MAX, false, 0},
      {7, false, -128, true, INT32_MIN, false, 0},
      {8, false, TYCHO_MOTION_I32_ESCAPE, false, -21474837, false, 0},
      {7, true, TYCHO_HIP_MOTION_ESCAPE, false, INT32_MAX, true, INT32_MAX},  // HIP motions are hundredths already
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "edition " << c.edition << (c.hip ? " HIP " : " ") << c.value);
    Bytes r;
    r.head(1, 2, 500, 10, 20, c.hip ? TYCHO_HAS_HIP : 0);
    if (c.edition >= 7) r.extension(0, 0, 0, 0, 0, 0);
    if (c.edition == 8) r.u8(100).u8(100);
    if (c.hip) r.u24(70890);
    // Edition 6 stores the RA and Dec motions alone; later editions add an error for each.
    const int motions = c.edition == 6 ? 2 : 4;
    for (int i = 0; i < motions; ++i) {
      // Only the motion under test is wide. The other values are a plain 5, so the record is well
      // formed apart from the size of that motion.
      const bool wide = i == (c.dec ? 1 : 0);
      if (!wide) c.hip ? r.u16(5) : r.u8(5);
      else if (c.hip) r.u16(c.escape).u32(uint32_t(c.value));
      else r.u8(c.escape).u32(uint32_t(c.value));
    }
    TychoStar got;
    const int n = decode_tycho_record_within(r.b.data(), r.b.size(), &got, c.edition);
    if (!c.accepted) {
      EXPECT_EQ(n, 0);
      // The head holds magnitude 500, read before the motions, so zero shows that fields already
      // decoded are cleared as well.
      EXPECT_EQ(got.magnitude, 0);
      EXPECT_EQ(got.pm_ra, 0);
      EXPECT_EQ(got.pm_dec, 0);
    } else {
      ASSERT_EQ(n, int(r.b.size()));
      EXPECT_EQ(c.dec ? got.pm_dec : got.pm_ra, c.want_motion);
      // The neighbouring motion must come through unharmed: the stored 5 stays 5 for a HIP star
      // and becomes 500 otherwise.
      EXPECT_EQ(c.dec ? got.pm_ra : got.pm_dec, c.hip ? 5 : 500);
    }
  }
}

TEST(TychoRecord, EditionEightMagnitudeFromBtAndVt) {
  // A zero BT or VT counts as missing, and the other one is used alone. The result is a tenth of
  // the sum with the fraction dropped: the last row gives 200 + 36 + 23 = 259, hence 25.
  struct {
    int bt, vt, want;
  } cases[] = {
      {1500, 1000, 95},   // d = 500: 1000 - 45 - 5
      {0, 8000, 800},     // VT alone
      {8000, 0, 800},     // BT alone
      {1000, 1000, 100},  // d = 0: 1000 + 700 / 150
      {1300, 1000, 97},   // d = 300: 1000 - 27 - 2
      {3000, 1000, 80},   // d = 2000: 1000 - 180 - (600 / 40 + 5)
      {-200, 200, 25},    // d = -400: 200 + 36 + 7 * 500 / 150
  };
  for (const auto& c : cases)
    EXPECT_EQ(tycho_magnitude_from_bt_vt(int16_t(c.bt), int16_t(c.vt)), c.want) << c.bt << " " << c.vt;
}

TEST(TychoRecord, ExpandsErrorCodes) {
  // Codes up to 15 stand for themselves; above that the steps widen. The larger pairs fit (8 +
  // code % 8) << (code / 8 - 1): 23 gives 15 << 1 = 30 and 63 gives 15 << 6 = 960.
  const int codes[][2] = {{0, 0}, {14, 14}, {15, 15}, {16, 16}, {23, 30}, {24, 32}, {63, 960}};
  for (const auto& c : codes) EXPECT_EQ(expand_error_code(c[0]), c[1]) << c[0];
}

TEST(TychoRecord, ColourCodeBySpectrumOrColour) {
  struct {
    // A known spectral letter wins over the colour, as the "O" row shows, with ten codes to a
    // letter: B9 is 19, A0 is 20. "X" or an empty text falls back on BT - VT, where 0 gives 15 and
    // 400 gives 35, and 16 is the answer if either is missing. Results stay within 0 to 59.
    const char* spectral;
    int bt, vt, want;
  } cases[] = {
      {"K5", 0, 0, 55},    {"M", 0, 0, 59},     {"A0", 0, 0, 20},    {"B9", 0, 0, 19},  {"O", 900, 100, 0},
      {"X", 700, 700, 15}, {"X", 0, 700, 16},   {"", 700, 0, 16},    {"", 100, 500, 0}, {"", 500, 700, 5},
      {"", 1100, 700, 35}, {"", 2000, 700, 50}, {"", 3000, 700, 59},
  };
  for (const auto& c : cases) {
    TychoStar s = blank_star();
    std::strcpy(s.spectral, c.spectral);
    s.bt = int16_t(c.bt), s.vt = int16_t(c.vt);
    EXPECT_EQ(tycho_colour_code(s), c.want) << c.spectral << " " << c.bt << " " << c.vt;
  }
}

TEST(TychoRecord, ByteFormKeepsEveryFieldInPlace) {
  // Index 4 is the edition 7 row with every optional part; a row inserted before it would shift
  // the choice. The copy is needed because the vector is a temporary.
  const DecodeCase full = decode_cases()[4];
  uint8_t bytes[TYCHO_STAR_BYTES];
  // A filler other than zero lets a byte that the writer skips show up in the comparisons below.
  std::memset(bytes, 0xEE, sizeof bytes);
  write_tycho_star_bytes(full.want, bytes);
  // Fields that the information texts read at fixed places.
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 1234);
  EXPECT_EQ(bytes[38], 58);  // Flamsteed number
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + TYCHO_STAR_IDENT_OFFSET), 3), "  1");
  EXPECT_EQ(bytes[43], 60);  // constellation
  EXPECT_EQ(bytes[44], 1);   // Bayer letter
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + TYCHO_STAR_SPECTRAL_OFFSET), "M2");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + TYCHO_STAR_NAME_OFFSET), "Betelgeuse");
  EXPECT_EQ(bytes[64] | (bytes[65] << 8), 2061);  // bright-star number
  EXPECT_EQ(bytes[78] | (bytes[79] << 8), 2287);  // BT
  EXPECT_EQ(bytes[88] | (bytes[89] << 8), 91);    // Dec epoch code
  TychoStar back;
  read_tycho_star_bytes(bytes, &back);
  expect_same(back, full.want, "read back");
}

// The writer of the data sets: every star of the table, written again,
// reads back the same, in no more bytes than the hand-made record.
TEST(TychoRecordWriter, EncodedStarsDecodeToThemselves) {
  for (const DecodeCase& c : decode_cases()) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(datagen::encode_tycho_record(bytes, c.want, c.edition)) << c.what;
    // Shorter is allowed because want may hold less than the record: the long name was cut to 14
    // characters, so its encoding drops three bytes.
    EXPECT_LE(bytes.size(), c.record.size()) << c.what;
    TychoStar got;
    EXPECT_EQ(decode_tycho_record_within(bytes.data(), bytes.size(), &got, c.edition), int(bytes.size())) << c.what;
    expect_same(got, c.want, c.what);
  }
  // The wide forms of the motions of both kinds of star.
  TychoStar s;
  std::memset(&s, 0, sizeof s);
  s.magnitude = 700;
  // Values on both sides of each change of form. Without a HIP number, 12600 is the last to fit a
  // byte, 12700 would collide with the escape 127, and 3276700 is the last positive one for 16
  // bits. All are multiples of 100, so nothing is lost to rounding.
  const int32_t motions[] = {0, 12600, -12600, 12700, -3276800, 3276700, 3276800, -100000000};
  for (int hip : {0, 1}) {
    for (int32_t m : motions) {
      s.hip = uint32_t(hip);
      s.pm_ra = m;
      // The opposite sign takes the Dec motion across the limits of the other side in the same
      // pass.
      s.pm_dec = -m;
      s.pm_ra_error = int16_t(m / 1000);
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(datagen::encode_tycho_record(bytes, s, 7));
      TychoStar got;
      decode_compressed_star_record(bytes.data(), &got, 7);
      EXPECT_EQ(got.pm_ra, m) << hip;
      EXPECT_EQ(got.pm_dec, -m) << hip;
      EXPECT_EQ(got.pm_ra_error, s.pm_ra_error) << hip;
    }
  }
  // Without a HIP number the motions are whole mas/yr.
  s.hip = 0;
  // The encoder rounds to the nearest whole unit instead of cutting: 1249 is stored as 12, and
  // -1251 as -13.
  s.pm_ra = 1249;
  s.pm_dec = -1251;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(datagen::encode_tycho_record(bytes, s, 6));
  TychoStar got;
  decode_compressed_star_record(bytes.data(), &got, 6);
  EXPECT_EQ(got.pm_ra, 1200);
  EXPECT_EQ(got.pm_dec, -1300);
}

TEST(TychoRecordWriter, RefusesValuesBeyondTheirFields) {
  // A refusal counts only if the encoder returns false and also leaves the output empty, so no
  // partial record gets into a data set. The changes are passed as plain function pointers, so
  // those lambdas can't capture.
  auto refused = [](void (*change)(TychoStar&), int edition) {
    TychoStar s;
    std::memset(&s, 0, sizeof s);
    s.magnitude = 500;
    change(s);
    std::vector<uint8_t> bytes;
    const bool ok = datagen::encode_tycho_record(bytes, s, edition);
    return !ok && bytes.empty();
  };
  // The first value too large for the 24 bits of the field, as for PPM and SAO below.
  EXPECT_TRUE(refused([](TychoStar& s) { s.hd = 0x1000000; }, 6));
  EXPECT_TRUE(refused([](TychoStar& s) { s.ppm = 0x1000000; }, 6));
  EXPECT_TRUE(refused([](TychoStar& s) { s.sao = 0x1000000; }, 6));
  // HIP is limited to 20 bits although its word has 24, since the name bit shares that word.
  EXPECT_TRUE(refused([](TychoStar& s) { s.hip = 0x100000; }, 6));
  // An epoch code is a signed byte in edition 8, so 127 is its upper limit.
  EXPECT_TRUE(refused([](TychoStar& s) { s.ra_epoch = 200; }, 8));
  EXPECT_FALSE(refused([](TychoStar& s) { s.ra_epoch = 200; }, 7));  // not written before edition 8
  // 0xC1 has bit 0x80 set, which in a record would announce a second spectral byte.
  EXPECT_TRUE(refused([](TychoStar& s) { s.spectral[0] = char(0xC1); }, 6));
}

TEST(TychoRecordWriter, NearestErrorCodes) {
  // 29 lies midway between 28 (code 22) and 30 (code 23), and the tie goes to the lower code.
  // Errors above 960, such as 5000, are held at the last code, 63, rather than refused.
  const int cases[][2] = {{0, 0}, {14, 14}, {15, 15}, {16, 16}, {30, 23}, {29, 22}, {960, 63}, {5000, 63}};
  for (const auto& c : cases) EXPECT_EQ(datagen::compress_error_code(c[0]), c[1]) << c[0];
}

}  // namespace
