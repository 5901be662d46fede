/*
 * Prints minor-planet and comet data as fixed-column text. The line writers build a string from
 * left to right, so the width of each field decides the column of the next, and padded brings
 * parts and totals to an exact length. The block writers place texts by column through BlockLine
 * instead, and angle_line gives asteroid and comet blocks their shared right-hand side. Nothing is
 * kept between calls.
 */
#include "datagen/mpc_publication_writer.h"
#include "ephix/epochs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace datagen {

namespace {

const char* const kMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May", "June", "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};

// Cuts as well as fills: a text longer than width loses its end, so the columns behind it stay in
// place.
std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Sexagesimal "HH MM SS.sss" (decimals digits in the seconds), rounded so
// that no field reaches 60.
std::string sexagesimal(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // Rounding once, in units of the last decimal, lets the carry run through all fields:
  // 1.999999999 with three decimals is 7199999.9964 units, rounds to 7200000 and prints as 02 00
  // 00.000.
  long long units = std::llround(value * 3600.0 * scale);
  const long long per_minute = static_cast<long long>(60 * scale);
  const long long per_unit = 60 * per_minute;
  const long long whole = units / per_unit;
  units -= whole * per_unit;
  const long long minutes = units / per_minute;
  units -= minutes * per_minute;
  char text[40];
  std::snprintf(text, sizeof text, "%02lld %02lld %0*.*f", whole, minutes, decimals + 3, decimals,
                static_cast<double>(units) / scale);
  return text;
}

}  // namespace

std::string mpc_observation_line(const MpcObservationEntry& o) {
  std::string line = padded(o.number, 5) + padded(o.provisional, 7);
  line += o.discovery;
  line += ' ';
  line += o.note2;
  char date[40];
  std::snprintf(date, sizeof date, "%04d %02d %08.5f ", o.year, o.month, o.day);
  line += date;  // columns 15-31
  double ra = std::fmod(o.ra_hours, 24.0);
  // fmod keeps the sign of its argument, so -1 h has to be lifted to 23 h.
  if (ra < 0.0) ra += 24.0;
  std::string ra_text = sexagesimal(ra, 3);
  // A value just under 24 h can round up to 24 00 00.000, which has to read 00 00 00.000.
  if (ra_text.rfind("24", 0) == 0) ra_text = "00" + ra_text.substr(2);
  line += ra_text;  // columns 32-43
  // The sign is written apart from the digits, since -0.5 degrees has 00 whole degrees and would
  // otherwise lose it.
  line += o.dec_degrees < 0.0 ? '-' : '+';
  line += sexagesimal(std::fabs(o.dec_degrees), 2);  // columns 45-55
  char tail[40];
  std::snprintf(tail, sizeof tail, "         %4.1f V      ", o.magnitude);  // columns 56-76
  line += tail;
  line = padded(line, 77) + padded(o.station, 3);
  return line;
}

std::string short_asteroid_element_line(const std::string& packed, const MpcorbEntry& x) {
  char line[160];
  std::snprintf(line, sizeof line, "%-7s %4.1f  %4.2f %-5s %7.3f %7.3f %7.3f %7.3f %7.5f %9.6f  %s", packed.c_str(), x.h,
                x.g, packed_epoch(x.year, x.month, x.day).c_str(), x.m, x.peri, x.node, x.incl, x.e, x.a,
                x.name.c_str());
  // Taking the larger of the two widths makes padded fill short lines to 90 without cutting a
  // longer one.
  return padded(line, std::max<size_t>(std::string(line).size(), 90));
}

std::string comet_element_line(const CometElementsEntry& c) {
  char line[240];
  std::snprintf(line, sizeof line, "%-5s%-7s  %04d %02d %7.4f %9.6f  %8.6f  %8.4f  %8.4f  %8.4f  %04d%02d%02d ",
                c.number_and_type.c_str(), c.packed.c_str(), c.year, c.month, c.day, c.q, c.e, c.peri, c.node,
                c.incl, c.epoch_year, c.epoch_month, c.epoch_day);
  std::string text = line;
  if (c.magnitudes) {
    char mags[32];
    std::snprintf(mags, sizeof mags, "%5.1f %4.1f  ", c.h, c.k);
    text += mags;
  } else {
    text += std::string(13, ' ');
  }
  // The first 90 characters are followed by 12 with magnitudes or 13 blanks without; padded trims
  // the surplus blank, so the name starts at column 102 either way.
  text = padded(text, 102) + padded(c.name, 56) + " MPC 12345";
  return text;
}

namespace {

// A line of a block with texts at given columns.
struct BlockLine {
  std::string text;
  // Grows the text with blanks as far as the value reaches, then overwrites in place. Calls need
  // no left-to-right order, but a later one replaces what it overlaps.
  BlockLine& at(size_t column, const std::string& value) {
    if (text.size() < column + value.size()) text.resize(column + value.size(), ' ');
    text.replace(column, value.size(), value);
    return *this;
  }
  BlockLine& at(size_t column, const char* format, double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, value);
    return at(column, std::string(buffer));
  }
};

// The element lines of the angles: "Peri.", "Node" and "Incl." at column 19
// with their values at 26, and the P and Q columns behind.
std::string angle_line(const char* prefix, const char* label, double value) {
  BlockLine l;
  l.at(0, prefix).at(19, label).at(26, "%9.5f", value).at(40, "+0.1234567").at(56, "+0.9876543");
  return l.text;
}

}  // namespace

// x.month must be 1..12, as it indexes kMonths. The mean motion n is printed as given and not
// worked out from x.a, so the caller has to pass a matching pair.
std::string asteroid_element_block(const std::string& name, const MpcorbEntry& x, double n) {
  char epoch[80];
  std::snprintf(epoch, sizeof epoch, "Epoch %d %s %.1f TT = JDT 2459800.5", x.year, kMonths[x.month - 1],
                static_cast<double>(x.day));
  BlockLine m, n_line, a_line, e_line, p_line;
  m.at(0, "M").at(2, "%9.5f", x.m).at(25, "(2000.0)").at(40, "P").at(56, "Q");
  char n_text[40];
  std::snprintf(n_text, sizeof n_text, "n   %10.8f", n);
  n_line.text = angle_line(n_text, "Peri.", x.peri);
  char a_text[40];
  std::snprintf(a_text, sizeof a_text, "a   %9.7f", x.a);
  a_line.text = angle_line(a_text, "Node", x.node);
  char e_text[40];
  std::snprintf(e_text, sizeof e_text, "e   %9.7f", x.e);
  e_line.text = angle_line(e_text, "Incl.", x.incl);
  // The period in years comes from n, which must not be zero: 0.2141 degrees a day gives 1681.5
  // days, printed as 4.60.
  p_line.at(0, "P").at(4, "%5.2f", 360.0 / n / epochs::DAYS_PER_JULIAN_YEAR).at(19, "H").at(23, "%4.2f", x.h).at(38, "G").at(42, "%4.2f", x.g);
  return "Orbital elements:\n" + name + "\n" + epoch + "\n" + m.text + "\n" + n_line.text + "\n" + a_line.text + "\n" +
         e_line.text + "\n" + p_line.text + "\n";
}

std::string comet_element_block(const std::string& name, int year, int month, double day, double q, double e,
                                double peri, double node, double incl, const std::string& reference) {
  char t[80];
  std::snprintf(t, sizeof t, "T %d %s %.5f TT                        MPC", year, kMonths[month - 1], day);
  BlockLine q_line;
  q_line.at(0, "q").at(2, "%11.7f", q).at(25, "(2000.0)").at(40, "P").at(56, "Q");
  char e_text[40];
  std::snprintf(e_text, sizeof e_text, "e   %9.7f", e);
  return "Orbital elements:\n" + name + "\n" + t + "\n" + q_line.text + "\n" + angle_line("", "Peri.", peri) + "\n" +
         angle_line("", "Node", node) + "\n" + angle_line(e_text, "Incl.", incl) + "\n" + "Reference: " + reference +
         "\n";
}

}  // namespace datagen
