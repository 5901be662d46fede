/*
 * Unpacks variable-length packed star records into TychoStar, derives a magnitude and a colour
 * code from the decoded values, and converts a star to and from a flat little-endian byte form.
 * Both public decoders run the same routine and differ only in the size limit they pass. That
 * routine reads through a cursor whose error flag stays set, so it goes straight through the
 * fields and tests for failure once at the end. The byte form has a fixed field order that the
 * writer and the reader must share. No state is kept between calls.
 */
#include "catalogues/stars/tycho_record.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/files/bytes.h"

namespace {

// Reads the fields of one record in turn; running past the end marks the
// record as bad and yields zeros.
struct RecordReader {
  const uint8_t* p;
  size_t size;
  // Bytes consumed so far; it never exceeds size, so size - at in take() cannot wrap.
  size_t at = 0;
  bool bad = false;

  // Advances before the caller reads, which is why the readers below look back from at. After one
  // failure every later take() fails too, even a shorter one that would still fit.
  bool take(size_t n) {
    if (bad || n > size - at) {
      bad = true;
      return false;
    }
    at += n;
    return true;
  }
  uint8_t u8() { return take(1) ? p[at - 1] : 0; }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() { return take(2) ? get_u16le(p + at - 2) : 0; }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u24() { return take(3) ? get_u24le(p + at - 3) : 0; }
  uint32_t u32() { return take(4) ? get_u32le(p + at - 4) : 0; }
  int32_t i32() { return static_cast<int32_t>(u32()); }

  // One motion value of a HIP star: an i16, or the escape and an i32.
  int32_t hip_motion() {
    // A value takes 2 bytes, or 6 when the escape comes first.
    const int16_t v = i16();
    return v == TYCHO_HIP_MOTION_ESCAPE ? i32() : v;
  }
  // One motion value of a star without a HIP number.
  int32_t small_motion() {
    const int8_t v = i8();
    // A value takes 1 byte, 3 with the 16-bit escape or 5 with the 32-bit one; any byte at or
    // below the latter announces an i32.
    if (v == TYCHO_MOTION_I16_ESCAPE) return i16();
    if (v <= TYCHO_MOTION_I32_ESCAPE) return i32();
    return v;
  }
};

int decode(const uint8_t* p, size_t size, TychoStar* s, int edition) {
  // Fields that the edition or the flags leave out stay zero.
  std::memset(s, 0, sizeof *s);
  if (edition != 7 && edition != 8) edition = 6;
  RecordReader r{p, size};

  s->region = r.i16();
  s->number = r.i16();
  // Kept raw for now, because its meaning depends on the edition: the magnitude itself before
  // edition 8, two packed 6-bit error codes in edition 8.
  const uint16_t mag_word = r.u16();
  s->ra = r.u32();
  s->dec = r.u32();
  const uint8_t flags = r.u8();
  if (edition >= 7) {
    s->parallax = r.i16();
    s->parallax_error = r.i16();
    s->ra_error = r.i16();
    s->dec_error = r.i16();
    s->bt = r.i16();
    s->vt = r.i16();
  }
  if (edition == 8) {
    s->ra_epoch = r.i8();
    s->dec_epoch = r.i8();
    // For example, 0x0511 holds code 17 in the low six bits and 20 in the next six, giving a
    // vt_error of 18 and a bt_error of 24.
    s->vt_error = static_cast<int16_t>(expand_error_code(mag_word & 0x3F));
    s->bt_error = static_cast<int16_t>(expand_error_code((mag_word >> 6) & 0x3F));
    s->magnitude = tycho_magnitude_from_bt_vt(s->bt, s->vt);
  } else {
    s->magnitude = static_cast<int16_t>(mag_word);
    s->ra_epoch = s->dec_epoch = TYCHO_OLD_EPOCH_CODE;
  }

  // The optional fields carry no tags, so they must be read in exactly this order; one wrong
  // length shifts everything after it.
  if (flags & TYCHO_HAS_IDENT)
    for (uint8_t& c : s->ident) c = r.u8();
  if (flags & TYCHO_HAS_PPM) s->ppm = r.u24();
  uint32_t hip_word = 0;
  if (flags & TYCHO_HAS_HIP) {
    hip_word = r.u24();
    s->hip = hip_word & TYCHO_HIP_NUMBER_MASK;
  }
  if ((flags & TYCHO_HAS_NAME) || (hip_word & TYCHO_HIP_NAME_BIT)) {
    // The whole text is passed over; the star keeps its first characters.
    size_t n = 0;
    // An overrun also ends the loop, since u8() then yields 0.
    for (uint8_t c; (c = r.u8()) != 0 && !r.bad;)
      if (n < TYCHO_NAME_CHARS) s->name[n++] = static_cast<char>(c);
  }

  const bool has_hip = (flags & TYCHO_HAS_HIP) != 0;
  int32_t motion[4] = {0, 0, 0, 0};
  // Edition 6 stores no motion errors, so the last two values stay zero.
  const int motions = edition == 6 ? 2 : 4;
  for (int i = 0; i < motions; ++i) motion[i] = has_hip ? r.hip_motion() : r.small_motion();
  if (!has_hip) {
    // Whole mas/yr to 0.01 mas/yr; a motion whose hundredfold does not fit
    // the star's field is damage, not a star.
    for (int i = 0; i < 2; ++i) {
      // Multiplied in 64 bits so that the range test sees the true product: 21474836 still fits,
      // 21474837 does not.
      const int64_t hundredths = int64_t(motion[i]) * 100;
      if (hundredths < INT32_MIN || hundredths > INT32_MAX) r.bad = true;
      else motion[i] = int32_t(hundredths);
    }
  }
  s->pm_ra = motion[0];
  s->pm_dec = motion[1];
  s->pm_ra_error = static_cast<int16_t>(motion[2]);
  s->pm_dec_error = static_cast<int16_t>(motion[3]);

  if (flags & TYCHO_HAS_HD) s->hd = r.u24();
  if (flags & TYCHO_HAS_BRIGHT_STAR) {
    s->bright_star = static_cast<int16_t>(r.u16());
    s->flamsteed = r.u8();
    s->bayer = r.u8();
    s->superscript = r.u8();
    s->constellation = r.u8();
  }
  if (flags & TYCHO_HAS_SAO) s->sao = r.u24();
  if (flags & TYCHO_HAS_SPECTRUM) {
    const uint8_t first = r.u8();
    // The top bit only tells whether a second character follows; the low seven bits are the
    // character.
    s->spectral[0] = static_cast<char>(first & 0x7F);
    if (first & TYCHO_SPECTRUM_MORE) s->spectral[1] = static_cast<char>(r.u8());
  }

  // A damaged record leaves no half-filled star: the output is cleared and the length is 0.
  if (r.bad) {
    std::memset(s, 0, sizeof *s);
    return 0;
  }
  return static_cast<int>(r.at);
}

// Little-endian fields of the decoded star's byte form.
struct ByteWriter {
  uint8_t* p;
  size_t at = 0;
  void u8(uint8_t v) { p[at++] = v; }
  void u16(uint16_t v) {
    put_u16le(p + at, v);
    at += 2;
  }
  void u32(uint32_t v) {
    put_u32le(p + at, v);
    at += 4;
  }
  void chars(const char* s, size_t n) {
    std::memcpy(p + at, s, n);
    at += n;
  }
};

}  // namespace

// The bytes up to and including the edition's last fixed field: 15 in edition 6, 12 more for six
// 16-bit values in edition 7, and 2 more for the epochs in edition 8.
int tycho_fixed_bytes(int edition) { return edition == 8 ? 29 : edition == 7 ? 27 : 15; }

int decode_compressed_star_record(const uint8_t* p, TychoStar* out, int edition) {
  // The limit is so large that it does not bound the reads in practice, so p must point to a
  // complete record.
  return decode(p, static_cast<size_t>(-1) / 2, out, edition);
}

int decode_tycho_record_within(const uint8_t* p, size_t size, TychoStar* out, int edition) {
  return decode(p, size, out, edition);
}

int expand_error_code(int code) {
  code &= 0x3F;
  if (code < 15) return code;
  // A small floating-point form: the low three bits plus 8, shifted by the upper bits less one.
  // Code 15 gives 15, 16 gives 16 and 63 gives 960. Codes below 8 must return earlier, as their
  // shift would be negative.
  return ((code % 8) + 8) << (code / 8 - 1);
}

int16_t tycho_magnitude_from_bt_vt(int16_t bt, int16_t vt) {
  // 16-bit values throughout, as the file's producer computed them.
  const int16_t d = static_cast<int16_t>(bt - vt);
  // With bt 6500 and vt 6000, d is 500: 6000 - 45 - 5 = 5950, which is returned as 595.
  int16_t v = static_cast<int16_t>(vt - 9 * d / 100);
  if (d < 100) v = static_cast<int16_t>(v + 7 * (100 - d) / 150);
  else if (d < 500) v = static_cast<int16_t>(v - (d - 100) / 80);
  else if (d < 1400) v = static_cast<int16_t>(v - 5);
  else v = static_cast<int16_t>(v - ((d - 1400) / 40 + 5));
  // Zero means no measurement, so the other value replaces the result, whose d was meaningless.
  if (bt == 0) v = vt;
  else if (vt == 0) v = bt;
  return static_cast<int16_t>(v / 10);
}

int tycho_colour_code(const TychoStar& star) {
  static const char kClasses[] = "OBAFGKMRS";
  // The test for an empty class is needed because strchr would match the terminating NUL.
  if (star.spectral[0]) {
    if (const char* at = std::strchr(kClasses, star.spectral[0])) {
      int code = 10 * static_cast<int>(at - kClasses);
      if (star.spectral[1] >= '1' && star.spectral[1] <= '9') code += star.spectral[1] - '0';
      // Ten codes per letter: G2 gives 42, and everything from M on is capped at 59.
      return code < 59 ? code : 59;
    }
  }
  // Reached also when the class letter is not in the list. The steps join up: a difference of 100
  // gives 20, 500 gives 40 and 650 gives 42.
  if (star.bt != 0 && star.vt != 0) {
    const int d = star.bt - star.vt;
    if (d <= -300) return 0;
    if (d <= 100) return (d + 300) / 20;
    if (d <= 500) return (d - 100) / 20 + 20;
    if (d < 2000) return (d - 500) / 75 + 40;
    return 59;
  }
  // The fixed code for a star with neither a known class nor both magnitudes.
  return 16;
}

// The writer checks no bounds, so the fields must add up to no more than TYCHO_STAR_BYTES. Any
// change of order or width here must be made in read_tycho_star_bytes as well.
void write_tycho_star_bytes(const TychoStar& s, uint8_t out[TYCHO_STAR_BYTES]) {
  ByteWriter w{out};
  w.u16(uint16_t(s.region));
  w.u16(uint16_t(s.number));
  w.u16(uint16_t(s.magnitude));
  for (uint32_t v : {s.ra, s.dec, s.ppm, s.hip, s.hd, s.sao, uint32_t(s.pm_ra), uint32_t(s.pm_dec)}) w.u32(v);
  w.u8(s.flamsteed);
  for (uint8_t c : s.ident) w.u8(c);
  w.u8(s.unused);
  w.u8(s.constellation);
  w.u8(s.bayer);
  w.u8(s.superscript);
  w.chars(s.spectral, sizeof s.spectral);
  w.chars(s.name, sizeof s.name);
  for (int16_t v : {s.bright_star, s.parallax, s.parallax_error, s.pm_ra_error, s.pm_dec_error, s.ra_error, s.dec_error,
                    s.bt, s.vt, s.bt_error, s.vt_error, s.ra_epoch, s.dec_epoch})
    w.u16(uint16_t(v));
}

void read_tycho_star_bytes(const uint8_t in[TYCHO_STAR_BYTES], TychoStar* s) {
  RecordReader r{in, TYCHO_STAR_BYTES};
  s->region = r.i16();
  s->number = r.i16();
  s->magnitude = r.i16();
  s->ra = r.u32();
  s->dec = r.u32();
  s->ppm = r.u32();
  s->hip = r.u32();
  s->hd = r.u32();
  s->sao = r.u32();
  s->pm_ra = r.i32();
  s->pm_dec = r.i32();
  s->flamsteed = r.u8();
  for (uint8_t& c : s->ident) c = r.u8();
  s->unused = r.u8();
  s->constellation = r.u8();
  s->bayer = r.u8();
  s->superscript = r.u8();
  for (char& c : s->spectral) c = static_cast<char>(r.u8());
  for (char& c : s->name) c = static_cast<char>(r.u8());
  // Forces both texts to end inside their arrays, whatever the bytes held.
  s->spectral[sizeof s->spectral - 1] = '\0';
  s->name[sizeof s->name - 1] = '\0';
  for (int16_t* v : {&s->bright_star, &s->parallax, &s->parallax_error, &s->pm_ra_error, &s->pm_dec_error, &s->ra_error,
                     &s->dec_error, &s->bt, &s->vt, &s->bt_error, &s->vt_error, &s->ra_epoch, &s->dec_epoch})
    *v = r.i16();
}
