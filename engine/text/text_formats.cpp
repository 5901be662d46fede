/*
 * Turns angles, right ascensions, dates, time spans and measured values into text, and reads typed
 * angles and dates back. The sexagesimal formatters round a value once to a whole count of small
 * units and split that count into fields, so a carry reaches the larger fields. Most formatters
 * build a complete string first and pass it to copy_out, which cuts it to the caller's buffer. The
 * parsers take one number after another and check what stands between them; typed dates must also
 * pass a range check before a result is stored. THREE_DIGIT_DEGREES is the one piece of changeable
 * shared state: format_lat_lon sets it around its call of format_angle.
 */
#include "engine/text/text_formats.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/files/data_files.h"
#include "engine/sky/chart_time.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/paths.h"

// format_angle has no parameter for the width of the degrees and reads it here. While this is 0,
// direct calls of format_angle pad degrees to two places.
int THREE_DIGIT_DEGREES = 0;

// An entry's position is its code, so the order must stay as it is, even where it is not
// alphabetical (Aqr is 3, Aql is 4). The entries have no separators; the extra element holds the
// final NUL.
const char CONSTELLATION_ABBREVS[3 * CONSTELLATION_COUNT + 1] =
    "AndAntApsAqrAqlAraAriAurBooCaeCamCncCVnCMaCMiCapCarCasCenCepCetChaCirColComCrACrBCrvCrtCruCyg"
    "DelDorDraEquEriForGemGruHerHorHyaHyiIndLacLeoLMiLepLibLupLynLyrMenMicMonMusNorOctOphOriPavPeg"
    "PerPhePicPscPsAPupPyxRetSgeSgrScoSclSctSerSexTauTelTriTrATucUMaUMiVelVirVolVul";

namespace {

const std::string PLUS_MINUS = std::string(" ") + PLUS_MINUS_SIGN + " ";

// The number of decimal steps that a precision (in the formatter's unit)
// asks for: the smallest n for which precision x 10^n reaches 5.
int decimal_steps(double precision) {
  // A precision of 0.001 gives 4: 0.01, 0.1, 1, then 10, which reaches 5. Zero and NaN never reach
  // 5 and stop at 15 steps.
  double p = std::fabs(precision);
  int n = 0;
  while (n < 15 && !(p >= 5.0)) {
    p *= 10.0;
    ++n;
  }
  return n;
}

}  // namespace

bool ut1_extrapolated_text(double jd, std::string* out) {
  long year = 0;
  int month = 0, day = 0;
  // On false the caller's string is left untouched.
  if (!ut1_extrapolated_from(jd, &year, &month, &day)) return false;
  char date[32];
  std::snprintf(date, sizeof date, "%04ld-%02d-%02d", year, month, day);
  *out = format_text(2450, "%s", date).value_or("");
  return true;
}

std::string printf_text(const char* format, ...) {
  // Longer output is cut to this buffer. The angle formatters stay well below it because they hold
  // values at 1e15 and decimals at about 15.
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

namespace {

// Copies text into buf, cutting it (never inside a UTF-8 character) to fit.
void copy_out(char* buf, size_t size, std::string_view text) {
  // Without this test, size - 1 would wrap round to a huge length.
  if (size == 0) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n < text.size()) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  // When the text is cut, text[n] is the first byte dropped. If that is a UTF-8 continuation byte,
  // n has been moved back to the character's lead byte, so the whole character goes: "ab" and a
  // two-byte sign in a buffer of 4 bytes leaves "ab".
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
}

// Length of the UTF-8 character that starts at text.
size_t character_length(const char* text) {
  const auto c = static_cast<unsigned char>(*text);
  // The lead byte gives the length. A stray continuation byte (0x80 to 0xBF) counts as one
  // character, so a walk over malformed text still moves forward.
  size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  for (size_t i = 1; i < n; ++i) {
    // A character cut off by the end of the text is only as long as the bytes present, which keeps
    // callers from stepping past the NUL.
    if (!text[i]) return i;
  }
  return c ? n : 0;
}

// Hemisphere letter i: 0 north, 1 east, 2 west, 3 south.
std::string hemisphere_letter(int i) {
  const char* p = HEMISPHERE_LETTERS;
  // The letters may take more than one byte each, so the i-th is found by walking whole
  // characters, not by indexing.
  for (int k = 0; k < i && *p; ++k) p += character_length(p);
  // A list with too few letters falls back to the English one, in the same order.
  if (!*p) return std::string(1, "NEWS"[i]);
  return std::string(p, character_length(p));
}

// True when text starts with hemisphere letter i, ASCII letters compared
// upper-cased; *length receives the letter's length.
bool starts_with_letter(const char* text, int i, size_t* length) {
  const std::string letter = hemisphere_letter(i);
  if (std::strlen(text) < letter.size()) return false;
  for (size_t k = 0; k < letter.size(); ++k) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    if (std::toupper(static_cast<unsigned char>(text[k])) != std::toupper(static_cast<unsigned char>(letter[k])))
      return false;
  }
  *length = letter.size();
  return true;
}

// Whole units of a non-negative value, rounded (half up).  Values too
// large for the formats are held at 1e15 units.
long long rounded_units(double value, double units_per_one) {
  double u = value * units_per_one + 0.5;
  // Written as a negated comparison so that NaN gives 0 too; converting NaN to an integer would be
  // undefined.
  if (!(u >= 0.0)) return 0;
  if (u > 1e15) u = 1e15;
  return static_cast<long long>(u);
}

bool only_blanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return *text == '\0';
}

// A number at text (after blanks); false when there is none.
bool read_number(const char* text, double* value, const char** end) {
  char* stop = nullptr;
  // strtod skips leading blanks and accepts a sign and an exponent. It stops at the first
  // character that cannot continue the number, which is where the callers look for a unit mark.
  const double v = std::strtod(text, &stop);
  if (stop == text) return false;
  *value = v;
  *end = stop;
  return true;
}

// The minutes and seconds that may follow the first number of an angle,
// each a number followed by one of its marks; the text may end before
// either.  Adds them to *sum, sets *places to 1 (minutes read) or 2
// (seconds read) and returns 0, or 1 when the text does not fit.
int read_minutes_and_seconds(const char* p, const char* minute_marks, const char* second_marks, double* sum,
                             int* places) {
  double part;
  // A first number with nothing after it is complete, and *places keeps the caller's value.
  if (only_blanks(p)) return 0;
  if (!read_number(p, &part, &p)) return 1;
  *sum += part / 60.0;
  // The end of the text is tested first because strchr also finds the terminating NUL and would
  // accept a missing mark. Minutes already added to *sum stay there when 1 is returned.
  if (!*p || !std::strchr(minute_marks, *p)) return 1;
  *places = 1;
  if (only_blanks(++p)) return 0;
  if (!read_number(p, &part, &p)) return 1;
  *sum += part / 3600.0;
  if (!*p || !std::strchr(second_marks, *p)) return 1;
  *places = 2;
  return only_blanks(p + 1) ? 0 : 1;
}

}  // namespace

int format_angle(char* buf, size_t size, double degrees, int flags, double precision) {
  std::string sign;
  // The sign is taken off here, so all the splitting below works on a non-negative value.
  if (degrees < 0.0) {
    degrees = -degrees;
    sign = flags & ANGLE_SIGNED ? "-" : hemisphere_letter(3);
  } else {
    sign = flags & ANGLE_SIGNED ? "+" : hemisphere_letter(0);
  }
  // The precision comes in radians and is counted in degrees here, so n is the number of decimals
  // a decimal-degree text needs. The other styles spend the first steps on minutes and seconds.
  const int n = decimal_steps(precision * angles::DEGREES_PER_RADIAN);
  const int width = THREE_DIGIT_DEGREES ? 3 : 2;
  const int style = flags & 3;
  const bool units = !(flags & ANGLE_NO_UNITS);

  std::string number;
  const char* unit = " deg";
  // At a precision of 5 degrees or coarser, whole degrees are enough whatever the style.
  if (n == 0) {
    number = printf_text("%*lld", width, rounded_units(degrees, 1.0));
  } else if (style == ANGLE_DECIMAL) {
    // Holding the value at 1e15 limits the length of the text that printf_text has to take.
    const double shown = degrees < 1e15 ? degrees : 1e15;
    number = printf_text("%*.*f", n + width + 1, n, shown);
  } else if (n <= 2 || style == ANGLE_MINUTES) {
    // Units of 1/10000 arcminute.
    const long long u = rounded_units(degrees, 600000.0);
    // One rounded count feeds both fields, so minutes never show as 60. For 12.508333 degrees u is
    // 7505000: 12 degrees, 750 % 60 = 30 minutes and a remainder of 5000, which is .5 minute.
    number = printf_text("%*lld %02lld", width, u / 600000, u / 10000 % 60);
    if (n >= 3) {
      const std::string fraction = printf_text("%04lld", u % 10000);
      number += '.';
      // Minutes stand for the first two decimal steps, so n - 2 decimals remain, at most the four
      // that the unit holds. Digits beyond them are cut off.
      number += fraction.substr(0, static_cast<size_t>(n - 2 < 4 ? n - 2 : 4));
    }
    unit = "'";
  } else {
    // Units of 0.001 arcsecond.
    const long long u = rounded_units(degrees, 3600000.0);
    number = printf_text("%*lld %02lld", width, u / 3600000, u / 60000 % 60);
    number += units ? "' " : " ";
    std::string seconds = printf_text("%02lld.%03lld", u / 1000 % 60, u % 1000);
    // Minutes and seconds together stand for four decimal steps; only steps beyond these become
    // decimals of a second, up to the three that the unit holds.
    const int decimals = n <= 4 ? 0 : n - 4 < 3 ? n - 4 : 3;
    // The text is "ss.fff": length 2 drops the point as well, and 3 plus the decimals keeps the
    // point and that many digits.
    seconds.resize(decimals ? 3 + static_cast<size_t>(decimals) : 2);
    number += seconds;
    unit = "\"";
  }
  if (flags & ANGLE_LEADING_ZEROS) {
    // Degrees are at most three wide here, so padding is at most two blanks. Stopping after two
    // characters leaves the blank between degrees and minutes alone.
    for (size_t i = 0; i < 2 && i < number.size(); ++i) {
      if (number[i] == ' ') number[i] = '0';
    }
  }
  std::string text = sign + number;
  if (units) text += unit;
  copy_out(buf, size, text);
  return 0;
}

int format_lat_lon(char* buf, size_t size, double degrees, int flags, double precision, int is_latitude) {
  // The angle style sits in bits 2-3 here but in bits 0-1 of format_angle's flags, hence the
  // shift.
  const int style = (flags >> 2) & 3;
  const int mode = flags & 3;
  bool explicit_sign = false;
  if (mode == 1) {
    // Only the displayed sign changes; the degrees passed in count east as positive.
    if (!is_latitude) degrees = -degrees;  // west positive
    explicit_sign = true;
  } else if (mode == 2) {
    explicit_sign = true;
  }
  // Must be set before format_angle runs and cleared after it, or later latitudes and declinations
  // would be padded to three places too.
  if (!is_latitude) THREE_DIGIT_DEGREES = 1;
  char text[64];
  format_angle(text, sizeof text, degrees, style | (explicit_sign ? ANGLE_SIGNED : 0), precision);
  std::string result = text;
  if (mode == 0 && !is_latitude) {
    // format_angle has put a north or south letter in front, which gives way to the east or west
    // letter. Its length is measured because it may take several bytes. A longitude of exactly 0
    // gets the west letter.
    const std::string letter = hemisphere_letter(degrees > 0.0 ? 1 : 2);
    result.replace(0, character_length(result.c_str()), letter);
  }
  THREE_DIGIT_DEGREES = 0;
  copy_out(buf, size, result);
  return 0;
}

int format_ra(char* buf, size_t size, double degrees, int flags, double precision) {
  // The stored angle runs opposite to right ascension, so it is negated before being brought into
  // one turn.
  double ra = angles::wrap_360(-degrees);
  if (std::isnan(ra)) ra = 0.0;  // no direction: shown as 0h
  // The steps are counted in hours, unlike the degrees used in format_angle.
  const int n = decimal_steps(precision * angles::HOURS_PER_RADIAN);
  const int style = (flags >> RA_STYLE_SHIFT) & 3;

  std::string text;
  if (flags & RA_DECIMAL_HOURS) {
    // The width n + 4 is two digits of hours, the point and n + 1 decimals.
    text = printf_text("%*.*fh", n + 4, n + 1, ra / 15.0);
  } else if (style == 0) {
    text = printf_text("%*.*f deg", n + 4, n, ra);
  } else {
    // Units of 0.0001 second and of 1e-6 minute of time; a value that
    // rounds up to a full turn is 0.
    constexpr long long kSecondTurn = 864000000, MINUTE_TURN = 1440000000;
    // The remainder turns a count that rounded up to a full turn into 0, so 24h is not shown. For
    // 187.5 degrees a is 450000000: 12 hours, and 750 % 60 = 30 minutes.
    const long long a = rounded_units(ra / 360.0, kSecondTurn) % kSecondTurn;
    const long long b = rounded_units(ra / 360.0, MINUTE_TURN) % MINUTE_TURN;
    // Below two steps minutes are fine enough, for either sexagesimal style.
    if (n < 2) {
      text = printf_text("%02lldh%02lldm", a / 36000000, a / 600000 % 60);
    } else if (style == 1) {
      // Hours and minutes from the same rounding as their fraction.
      text = printf_text("%02lldh%02lld", b / 60000000, b / 1000000 % 60);
      const std::string fraction = printf_text("%06lld", b % 1000000);
      text += '.';
      text += fraction.substr(0, static_cast<size_t>(n - 1 < 6 ? n - 1 : 6));
      text += 'm';
    } else {
      text = printf_text("%02lldh%02lldm", a / 36000000, a / 600000 % 60);
      std::string seconds = printf_text("%02lld.%04lld", a / 10000 % 60, a % 10000);
      // As in format_angle, the first four steps are covered by minutes and seconds. The seconds
      // unit holds four decimals here.
      const int decimals = n <= 4 ? 0 : n - 4 < 4 ? n - 4 : 4;
      seconds.resize(decimals ? 3 + static_cast<size_t>(decimals) : 2);
      text += seconds;
      text += 's';
    }
  }
  // The sexagesimal forms start with a zero and the decimal forms with blanks, so both settings
  // have work to do: "05h10m" becomes " 5h10m" without the flag, and "  7.5 deg" becomes "007.5
  // deg" with it.
  if (flags & RA_LEADING_ZERO) {
    if (!text.empty() && text[0] == ' ') {
      text[0] = '0';
      if (text.size() > 1 && text[1] == ' ') text[1] = '0';
    }
  } else if (!text.empty() && text[0] == '0') {
    text[0] = ' ';
  }
  copy_out(buf, size, text);
  // Works on the finished buffer, after any cutting: "12h30m15s" becomes "12 30 15".
  if (flags & RA_NO_UNITS) blank_unit_marks(buf);
  return 0;
}

void blank_unit_marks(char* text) {
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 128 up are left alone, so UTF-8 characters stay whole.
    if ((c >= 'a' && c < 128) || c == '\'' || c == '"') {
      if (i + 1 == length) {
        text[i] = '\0';
      } else {
        text[i] = ' ';
      }
    }
  }
}

int parse_dms(const char* text, double* value) {
  double d, m, s;
  const char* p = text;
  // Each number carries its own sign, so "-12 30 0" would give -11.5 here. parse_angle_text
  // therefore takes a declination's sign off first and applies it to the sum.
  if (!read_number(p, &d, &p) || !read_number(p, &m, &p) || !read_number(p, &s, &p)) return -1;
  if (!only_blanks(p)) return -1;
  *value = d + m / 60.0 + s / 3600.0;
  return 0;
}

int parse_angle_text(const char* text, int is_dec, double* value, int* style) {
  constexpr char kDegreeMark = '\x01';
  char work[32];
  const size_t length = std::strlen(text);
  // The copy below is never longer than the text, since each character yields at most one. This
  // test is thus enough to make it fit in work with its NUL.
  if (length >= sizeof work) return 1;
  std::string copy;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == 'd' || text[i] == 'D') {
      copy += kDegreeMark;
      // "d" and "deg" in either case become one mark, so the code below has a single character to
      // look for.
      if (i + 2 < length && std::tolower(static_cast<unsigned char>(text[i + 1])) == 'e' &&
          std::tolower(static_cast<unsigned char>(text[i + 2])) == 'g')
        i += 2;
    } else {
      copy += text[i];
    }
  }
  std::memcpy(work, copy.c_str(), copy.size() + 1);

  const char* p = work;
  int bits = 0;
  int places = 0;
  double sign = 1.0;
  double sum = 0.0;
  int result = 0;
  if (is_dec) {
    size_t letter = 0;
    // Remembers that a sign was typed, not a letter, so format_angle can write the value back in
    // the same form.
    if (*p == '-' || *p == '+') bits |= ANGLE_SIGNED;
    if (*p == '-') {
      sign = -1.0;
      ++p;
    } else if (*p == '+') {
      ++p;
    } else if (starts_with_letter(p, 3, &letter)) {
      sign = -1.0;
      p += letter;
    } else if (starts_with_letter(p, 0, &letter)) {
      p += letter;
    }
  }
  const char* digit = p;
  while (*digit == ' ') ++digit;
  // A value such as "0.5" also counts as written with leading zeros.
  if (*digit == '0') bits |= ANGLE_LEADING_ZEROS;

  double dms;
  // Three plain numbers are tried first because the code below wants a mark after the minutes and
  // would refuse "12 30 15".
  if (parse_dms(p, &dms) == 0) {
    *value = sign * dms;
    if (style) *style = ANGLE_SECONDS | bits;
    return 0;
  }
  double first;
  if (!read_number(p, &first, &p)) return 1;
  sum = first;

  if (is_dec) {
    // The degrees end at the degree mark, at blanks, or at blanks and the
    // degree mark; minutes end with "'", seconds with '"'.
    const char* number_end = p;
    while (*p == ' ') ++p;
    if (*p == kDegreeMark) ++p;
    // Something must separate the degrees from what follows: "12x" fails here, while a lone "12"
    // passes as decimal degrees.
    if (p == number_end && *p != '\0') {
      result = 1;
    } else {
      result = read_minutes_and_seconds(p, "'", "\"", &sum, &places);
    }
  } else {
    // Degrees with the degree mark, or hours with 'h', minutes with 'm' and
    // seconds with 's'.
    const char* q = *p == ' ' ? p + 1 : p;
    if (only_blanks(p)) {
    } else if (*q == kDegreeMark) {
      // Right ascension is returned in hours, 15 degrees to the hour: "187.5d" gives 12.5.
      sum /= 15.0;
      if (!only_blanks(q + 1)) result = 1;
    } else if (*p != 'h' && *p != 'H') {
      result = 1;
    } else {
      result = read_minutes_and_seconds(p + 1, "mM", "sS", &sum, &places);
    }
  }
  *value = sign * sum;
  // The number of places read, 0, 1 or 2, equals ANGLE_DECIMAL, ANGLE_MINUTES or ANGLE_SECONDS.
  if (style) *style = places | bits;
  return result;
}

double parse_lat_lon(const char* text, int* status, int is_latitude) {
  // Zero stands for no letter found. The sign is kept apart and applied to the whole sum, so
  // "W0d30'" gives -0.5.
  double sign = 0.0;
  size_t letter = 0;
  if (is_latitude) {
    if (starts_with_letter(text, 0, &letter)) {
      sign = 1.0;
    } else if (starts_with_letter(text, 3, &letter)) {
      sign = -1.0;
    }
  } else {
    if (starts_with_letter(text, 1, &letter)) {
      sign = 1.0;
    } else if (LANGUAGE_LETTER == 'd' && std::toupper(static_cast<unsigned char>(text[0])) == 'E') {
      sign = 1.0;
      letter = 1;
    } else if (starts_with_letter(text, 2, &letter)) {
      sign = -1.0;
    }
  }
  if (sign == 0.0) {
    *status = -1;
    return 0.0;
  }
  const char* p = text + letter;
  static constexpr const char* UNIT_MARKS[3] = {"dD", "'", "\""};
  static constexpr double kDivisors[3] = {1.0, 60.0, 3600.0};
  double sum = 0.0;
  int count = 0;
  for (; count < 3; ++count) {
    double part;
    if (!read_number(p, &part, &p)) break;
    sum += part / kDivisors[count];
    // The mark is optional, so "N48 30" and "N48d30'" both give 48.5. The test of *p comes first
    // because strchr would match the NUL and let p run past the end.
    if (*p && std::strchr(UNIT_MARKS[count], *p)) ++p;
  }
  const double value = sign * sum;
  if (count == 0) {
    *status = 1;
  } else if (std::fabs(value) > (is_latitude ? 90.0 : 180.0)) {
    *status = 2;
  } else {
    *status = 0;
  }
  return value;
}

namespace {

// Nothing but blanks from p on.
bool blanks_to_end(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '\0';
}

// A time of day "h", "h:m" or "h:m:s" at text (after one blank or 'T'),
// each field in its range, nothing after it but blanks.
DateTextFault read_time_fields(const char* text, int* hour, int* minute, double* seconds) {
  int h = 0, m = 0, used = 0;
  double s = 0.0;
  // %n stores how many characters were consumed and does not count in sscanf's result, so one
  // conversion means success.
  int read = std::sscanf(text, "%d%n", &h, &used);
  if (read != 1) return DateTextFault::FORM;
  const char* p = text + used;
  if (*p == ':') {
    if (std::sscanf(p + 1, "%d%n", &m, &used) != 1) return DateTextFault::FORM;
    p += 1 + used;
    if (*p == ':') {
      if (std::sscanf(p + 1, "%lf%n", &s, &used) != 1) return DateTextFault::FORM;
      p += 1 + used;
    }
  }
  // Form is checked before any range, and the outputs are written only after all checks. Fields
  // left out count as 0: "20" is 20:00:00.
  if (!blanks_to_end(p)) return DateTextFault::FORM;
  if (h < 0 || h > 23) return DateTextFault::HOUR;
  if (m < 0 || m > 59) return DateTextFault::MINUTE;
  // Negated so that a NaN, which %lf can read, is refused.
  if (!(s >= 0.0 && s < 60.0)) return DateTextFault::SECOND;
  *hour = h;
  *minute = m;
  *seconds = s;
  return DateTextFault::NONE;
}

// A day, month and year the Gregorian calendar has, the year within the
// years the calendars hold.
DateTextFault check_date_fields(int day, int month, long year) {
  // Tested first, so the calendar functions below are called only with years inside the limit.
  if (year < -epochs::YEAR_LIMIT || year > epochs::YEAR_LIMIT) return DateTextFault::RANGE;
  if (month < 1 || month > 12) return DateTextFault::MONTH;
  if (day < 1 || day > 31) return DateTextFault::DAY;
  // The calendar counts on past a month's end (31 April is 1 May): a day
  // that comes back as another is not one of its month.
  int d = 0, m = 0;
  long y = 0;
  ephix::day_number_to_date(ephix::date_to_day_number(day, month, year, 0), ephix::CALENDAR_GREGORIAN, &d, &m, &y);
  return d == day && m == month && y == year ? DateTextFault::NONE : DateTextFault::DAY;
}

}  // namespace

bool chart_date_in_range(double jd) {
  // A day number belongs to noon, so a date begins half a day earlier and ends half a day later.
  // The end is exclusive: midnight after the last 31 December is already out of range.
  static const double first = static_cast<double>(ephix::date_to_day_number(1, 1, -epochs::YEAR_LIMIT, 0)) - 0.5;
  static const double last = static_cast<double>(ephix::date_to_day_number(31, 12, epochs::YEAR_LIMIT, 0)) + 0.5;
  return std::isfinite(jd) && jd >= first && jd < last;
}

int date_text_fault_text(DateTextFault fault) {
  switch (fault) {
    case DateTextFault::NONE: return 0;
    case DateTextFault::FORM: return TEXT_DATE_NOT_UNDERSTOOD;
    case DateTextFault::MONTH: return TEXT_DATE_MONTH_RANGE;
    case DateTextFault::DAY: return TEXT_DATE_DAY_RANGE;
    case DateTextFault::HOUR: return TEXT_DATE_HOUR_RANGE;
    case DateTextFault::MINUTE: return TEXT_DATE_MINUTE_RANGE;
    case DateTextFault::SECOND: return TEXT_DATE_SECOND_RANGE;
    case DateTextFault::RANGE: return TEXT_DATE_YEAR_RANGE;
  }
  // Reached only by a value that is none of the enumerators, since each case above returns.
  return TEXT_DATE_NOT_UNDERSTOOD;
}

DateTextFault read_time_of_day(const char* text, int* hour, int* minute, double* seconds) {
  return read_time_fields(text, hour, minute, seconds);
}

DateTextFault read_date_text(double jd, const char* text, double* result) {
  // Every successful path ends here, so *result is written only for a date within range.
  const auto in_range = [result](double value) {
    if (!chart_date_in_range(value)) return DateTextFault::RANGE;
    *result = value;
    return DateTextFault::NONE;
  };
  if (text[0] == 'J' || text[0] == 'j') {
    double value;
    const char* p = text + 1;
    // What follows the number is left as it was always left (a time cut at
    // a dash reads as its Julian date).
    if (!read_number(p, &value, &p)) return DateTextFault::FORM;
    return in_range(value);
  }
  // "-500-01-01" is a date of the year -500, not a span of 500 days.
  const bool negative_year = text[0] == '-' && std::isdigit(static_cast<unsigned char>(text[1])) &&
                             std::strspn(text + 1, "0123456789") > 0 && text[1 + std::strspn(text + 1, "0123456789")] == '-';
  if ((text[0] == '+' || text[0] == '-') && !negative_year) {
    double span;
    const char* p = text + 1;
    if (!read_number(p, &span, &p)) return DateTextFault::FORM;
    double days = span;
    // Only the first character after the number is looked at. 'd', no letter or any other
    // character leaves the span in days: "+2h" adds 2/24 day, "-1w" takes off 7.
    switch (std::tolower(static_cast<unsigned char>(*p))) {
      case 's': days = span / epochs::SECONDS_PER_DAY; break;
      case 'm': days = span / epochs::MINUTES_PER_DAY; break;
      case 'h': days = span / 24.0; break;
      case 'w': days = span * 7.0; break;
      case 'y': days = span * epochs::DAYS_PER_JULIAN_YEAR; break;
      default: break;
    }
    return in_range(text[0] == '+' ? jd + days : jd - days);
  }

  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  // Fills all fields from jd first; the forms below overwrite only what was typed. "15.3"
  // therefore keeps the year and the time of day of jd.
  double seconds = jd_to_date_time(jd, &year, &month, &day, &hour, &minute, 0);
  long long_year = year;
  int first;
  char separator;
  // The character after the first number selects the form. A number alone yields one conversion
  // and is refused.
  if (std::sscanf(text, "%d%c", &first, &separator) != 2) return DateTextFault::FORM;
  const char* time = nullptr;  // the time of day, when one is given
  if (separator == '.' || separator == '/') {
    // Builds "%d.%d%n" or "%d/%d%n", so both separators must be the same.
    const char format[] = {'%', 'd', separator, '%', 'd', '%', 'n', '\0'};
    int used = 0;
    if (std::sscanf(text, format, &day, &month, &used) < 2) return DateTextFault::FORM;
    const char* p = text + used;
    if (*p == separator) {
      long y;
      int more = 0;
      // Without a number after the second separator p stays on that separator, and the text is
      // refused below.
      if (std::sscanf(p + 1, "%ld%n", &y, &more) == 1) {
        long_year = y;
        p += 1 + more;
      }
    }
    if (*p == ' ' && !blanks_to_end(p)) {
      time = p + 1;
    } else if (!blanks_to_end(p)) {
      return DateTextFault::FORM;
    }
  } else if (separator == '-') {
    // Year, month and day as "2001-06-15" (a negative year as "-500-01-01"),
    // with a time of day after a blank or a 'T'.
    long y = 0;
    int used = 0;
    // The dashes in the format consume those in the text, so "2001-06-15" gives month 6, not -6.
    // The year is read again as a long because the first read used an int.
    if (std::sscanf(text, "%ld-%d-%d%n", &y, &month, &day, &used) < 3 || used == 0) return DateTextFault::FORM;
    long_year = y;
    const char* p = text + used;
    if ((*p == ' ' || *p == 'T') && !blanks_to_end(p + 1)) {
      time = p + 1;
    } else if (!blanks_to_end(p)) {
      return DateTextFault::FORM;
    }
  } else if (separator == ':') {
    time = text;
  } else {
    return DateTextFault::FORM;
  }
  // The date is checked before the time, so when both are wrong the date's fault is reported.
  if (const DateTextFault fault = check_date_fields(day, month, long_year); fault != DateTextFault::NONE)
    return fault;
  if (time) {
    if (const DateTextFault fault = read_time_fields(time, &hour, &minute, &seconds); fault != DateTextFault::NONE)
      return fault;
  }
  // The day number stands for noon, so 0h is half a day earlier. For 2001-06-15 20:30 the number
  // is 2452076, giving 2452075.5 + 0.8541667 = 2452076.3541667.
  return in_range(static_cast<double>(ephix::date_to_day_number(day, month, long_year, 0)) - 0.5 + hour / 24.0 +
                  minute / epochs::MINUTES_PER_DAY + seconds / epochs::SECONDS_PER_DAY);
}

double parse_date_text(double jd, const char* text) {
  double value = 0.0;
  return read_date_text(jd, text, &value) == DateTextFault::NONE ? value : 0.0;
}

char* format_fixed_point(char* buf, size_t size, long value, int decimals) {
  if (decimals < 0) decimals = 0;
  unsigned long long p = 1;
  for (int i = 0; i < decimals % 10; ++i) p *= 10;
  // Negating as unsigned is defined even for the most negative long, whose magnitude does not fit
  // in a long.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // The sign is printed apart because the whole part may be 0: -5 with 2 decimals gives "-0. 5"
  // here. The loop below turns the padding blank into a zero, making "-0.05".
  std::string text = printf_text("%s%llu.%*llu", value < 0 ? "-" : "", magnitude / p, decimals, magnitude % p);
  for (char& c : text) {
    if (c == ' ') c = '0';
  }
  copy_out(buf, size, text);
  return buf;
}

void format_value_with_error(char* buf, size_t size, double value, double error) {
  std::string text;
  if (!(error > 10.0)) {
    int k = 0;
    // k is the number of decimals, at most 9. An error of 0.25 needs k = 2, the first for which
    // 10^(1-k) is not above it, so 12.3456 is shown as 12.35 with 0.25.
    if (error != 10.0) {
      k = 1;
      while (k < 9 && !(std::pow(10.0, 1 - k) <= error)) ++k;
    }
    text = printf_text("%.*f", k, value) + PLUS_MINUS + printf_text("%.*f", k, error);
  } else {
    int m = 0;
    // m counts the trailing digits to be zeroed: 0 up to an error of 100, 1 up to 1000. With an
    // error of 250, a value of 12347 becomes 12352 by adding half a step, then 12350.
    for (double limit = 100.0; error > limit && m < 15; limit *= 10.0) ++m;
    const double d = std::pow(10.0, m);
    auto rounded = [&](double x) {
      std::string digits = printf_text("%.0f", std::floor(x + d / 2.0));
      if (digits == "-0") digits = "0";
      size_t zeroed = 0;
      for (size_t i = digits.size(); i-- > 0 && zeroed < static_cast<size_t>(m) && digits[i] != '-'; ++zeroed)
        digits[i] = '0';
      return digits;
    };
    text = rounded(value) + PLUS_MINUS + rounded(error);
  }
  copy_out(buf, size, text);
}

void format_time_of_day(double t, char* buf, size_t size) {
  if (!buf || size == 0) return;
  // Converting a NaN or infinity to long would be undefined, so such a time gives empty text.
  if (!std::isfinite(t)) {
    buf[0] = '\0';
    return;
  }
  // Julian dates change at noon. Adding half a day makes the fraction count from midnight:
  // 2451545.0 gives 43200 seconds, 12:00:00.
  const double x = t + 0.5;
  const long s = static_cast<long>((x - std::floor(x)) * epochs::SECONDS_PER_DAY + 0.5);
  std::snprintf(buf, size, "%02ld:%02ld:%02ld", (s / 3600) % 24, (s / 60) % 60, s % 60);
}

void format_time_span(char* buf, size_t size, double seconds) {
  std::string text(1, seconds < 0.0 ? '-' : ' ');
  const double s = std::fabs(seconds);
  int unit;
  std::string number;
  if (s < 1.1) {
    number = printf_text("%.5f", s);
    unit = 0;
  } else if (s < 59.99) {
    number = printf_text("%.1f", s);
    unit = 0;
  } else if (s < 3599.99) {
    number = printf_text("%.1f", s / 60.0);
    unit = 1;
  } else if (s < 86399.99) {
    number = printf_text("%.1f", s / 3600.0);
    unit = 2;
  } else if (s < 31535996.35) {
    number = printf_text("%.0f", s / epochs::SECONDS_PER_DAY);
    unit = 3;
  } else {
    number =
        printf_text("%.0f", std::floor(s * (1.0 / (epochs::DAYS_PER_JULIAN_YEAR * epochs::SECONDS_PER_DAY)) + 0.5));
    unit = 4;
  }
  // Only numbers with a point are stripped, so "10" days keeps its zero. It must happen before the
  // words are chosen: 60 seconds gives "1.0", which has to become "1" to get the singular word.
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  text += number;
  text += ' ';
  // The unit words, comma-separated: seconds, minutes, hours, days, years;
  // one of a unit takes its singular word.
  if (auto words = get_text(count_text(number == "1", TEXT_TIME_UNIT_WORDS, TEXT_TIME_UNITS_WORDS))) {
    size_t start = 0;
    for (int i = 0; i < unit && start != std::string::npos; ++i) {
      start = words->find(',', start);
      if (start != std::string::npos) ++start;
    }
    // The last word has no comma after it; find then returns npos and substr takes the rest. With
    // too few words in the list the number stands without a unit.
    if (start != std::string::npos) text += words->substr(start, words->find(',', start) - start);
  }
  copy_out(buf, size, text);
}

int make_unique_file_name(const char* name, char* buf, size_t size) {
  constexpr size_t kStem = 8;
  const char* dot = std::strchr(buf, '.');
  const std::string extension = dot ? dot : "";
  // Checked before any name is tried: eight characters, the extension and the NUL must fit.
  if (kStem + extension.size() + 1 > size) return 0;
  const std::string template_text = buf;

  std::string stem;
  for (const char* p = name; *p && *p != '.' && stem.size() < kStem; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) stem += *p;
  }
  stem.resize(kStem, '_');
  for (int c = 0; c < 1000; ++c) {
    // Each try starts again from the stem, and the counter overwrites its end. "M 31.txt" gives
    // "M31_____", then "M31____1" for c = 1 and "M31___10" for c = 10.
    std::string candidate = stem;
    if (c > 0) candidate[7] = static_cast<char>('0' + c % 10);
    if (c >= 10) candidate[6] = static_cast<char>('0' + c / 10 % 10);
    if (c >= 100) candidate[5] = static_cast<char>('0' + c / 100 % 10);
    candidate += extension;
    // Opening for reading tests whether the name is taken without creating anything; the new file
    // is left for the caller to create.
    std::FILE* existing = platform::open_file(candidate, "rb");
    if (!existing) {
      copy_out(buf, size, candidate);
      return c + 1;
    }
    std::fclose(existing);
  }
  copy_out(buf, size, template_text);
  return 0;
}

int find_constellation_abbrev(const char* abbr) {
  for (int i = 0; i < CONSTELLATION_COUNT; ++i) {
    const char* entry = CONSTELLATION_ABBREVS + 3 * i;
    int k = 0;
    // A text shorter than three characters stops at its NUL and cannot match. Longer text is
    // compared by its first three characters only, so "aqr" and "Aqrxyz" both give 3.
    while (k < 3 && abbr[k] &&
           std::tolower(static_cast<unsigned char>(abbr[k])) == std::tolower(static_cast<unsigned char>(entry[k])))
      ++k;
    if (k == 3) return i;
  }
  return -1;
}

// x is in radians, as std::sin and std::cos take it.
double tangent(double x) { return std::sin(x) / std::cos(x); }

double vector_length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
