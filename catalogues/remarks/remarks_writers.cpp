#include "catalogues/remarks/remarks_writers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "catalogues/remarks/date_text.h"
#include "catalogues/remarks/star_remarks_common.h"
#include "catalogues/search/catalogue_readers.h"
#include "catalogues/search/record_lookups.h"
#include "catalogues/sky/overlay_files.h"
#include "catalogues/stars/tycho_layer.h"
#include "catalogues/stars/tycho_record.h"
#include "catalogues/user/user_catalogue_layer.h"
#include "engine/chart/chart.h"
#include "engine/sky/chart_time.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_descriptions.h"
#include "engine/text/remarks.h"
#include "engine/text/text_formats.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"

namespace {

// Units of the packed position: 1e-7 degree.
constexpr double kPositionUnit = 1.7453292519943295e-09;

void print_text(const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
}

std::string fixed(long value, int decimals) {
  char buffer[40];
  return format_fixed_point(buffer, sizeof buffer, value, decimals);
}

// "value +/- error", or the value alone without an error.
std::string with_error(double value, double error) {
  char buffer[64];
  if (error > 0.0) std::snprintf(buffer, sizeof buffer, "%.2lf +/- %.2lf", value, error);
  else std::snprintf(buffer, sizeof buffer, "%.2lf", value);
  return buffer;
}

// The unit vector of a place (reversed RA, dec) moved by a proper motion
// (arcseconds a year, RA times cos dec) over dt years, along the vectors
// towards increasing RA and the north pole.
void carry_by_motion_vector(const double position[2], const double motion[2], double dt, double r[3]) {
  const double ra = angles::TWO_PI - position[0], dec = position[1];
  ephix::unit_vector(ra, dec, r);
  const double p[3] = {-std::sin(ra), std::cos(ra), 0.0};
  const double q[3] = {-std::sin(dec) * std::cos(ra), -std::sin(dec) * std::sin(ra), std::cos(dec)};
  const double a = motion[0] * dt * angles::RADIANS_PER_ARCSECOND;
  const double b = motion[1] * dt * angles::RADIANS_PER_ARCSECOND;
  const double norm = std::sqrt(1.0 + a * a + b * b);
  for (int i = 0; i < 3; ++i) r[i] = (r[i] + a * p[i] + b * q[i]) / norm;
}

void vector_to_position(const double v[3], double pos[2]) {
  pos[0] = angles::wrap_two_pi(-std::atan2(v[1], v[0]));
  pos[1] = std::asin(std::clamp(v[2], -1.0, 1.0));
}

void carry_by_motion(const double position[2], const double motion[2], double dt, double out[2]) {
  double r[3];
  carry_by_motion_vector(position, motion, dt, r);
  vector_to_position(r, out);
}

}  // namespace

double tycho_bv_from_bt_vt(double x) {
  if (x < -0.2 || x > 1.8) return 99.0;
  double c = 0.0;
  if (x < 0.1) c = -0.006 + 0.02 * (x + 0.2);
  else if (x < 0.5) c = 0.115 * (x - 0.1);
  else if (x < 1.4) c = 0.046 - 0.06 * (x - 0.5);
  else if (x < 1.8) c = -0.008 - 0.06 * (x - 1.4);
  return 0.85 * x + c;
}

void print_parallax_quantities(double p, double sp, double m, double sm) {
  if (p <= 0.0) return;
  char a[64], b[64];
  format_value_with_error(a, sizeof a, 1.0 / p, std::max(sp / (p * p), 1e-8));
  format_value_with_error(b, sizeof b, 3.26157 / p, std::max(3.26157 * sp / (p * p), 1e-8));
  print_text(format_text(1144, "%s %s", a, b));
  const double luminosity = std::pow(100.0, 0.2 * (4.8 - m)) / (100.0 * p * p);
  const double sl = luminosity * std::sqrt(std::pow(0.921034 * sm, 2) + 4.0 * sp * sp / (p * p));
  format_value_with_error(a, sizeof a, luminosity, std::max(sl, 1e-8));
  print_text(format_text(1145, "%s", a));
  format_value_with_error(a, sizeof a, 4.8 - 1.0857362486075433 * std::log(luminosity),
                          std::max(1.0857362486075433 * sl / luminosity, 1e-8));
  print_text(format_text(1146, "%s", a));
}

void position_errors_at_date(double out[2], const double errors[2], const double motion_errors[2], double dt) {
  for (int i = 0; i < 2; ++i) {
    const double e = errors ? errors[i] : 0.0;
    out[i] = motion_errors ? std::sqrt(e * e + dt * dt * motion_errors[i] * motion_errors[i]) : e;
  }
}

namespace {

// position_at_date whose errors grow from their own epochs (of RA and of
// dec) while the position is carried from the catalogue epoch.
void position_at_date_from_epochs(double out[2], ChartInfo* chart, const double position[2], const double motion[2],
                                  const double errors[2], const double motion_errors[2], double epoch,
                                  const double error_epochs[2], double date, double parallax) {
  double e[2], e_dec[2];
  position_errors_at_date(e, errors, motion_errors, date - error_epochs[0]);
  position_errors_at_date(e_dec, errors, motion_errors, date - error_epochs[1]);
  e[1] = e_dec[1];
  double r[3];
  carry_by_motion_vector(position, motion, date - epoch, r);
  vector_to_position(r, out);
  if (const char* text = get_text_ptr(1166)) remarks_printf("%s", text);
  show_position(out, chart->format_flags_1, kMicroDegree);
  if (e[0] > 0.0 || e[1] > 0.0) print_text(format_text(1171, "%lf %lf", e[0], e[1]));
  if (parallax > 0.0) {
    compute_parallax_vector(chart);
    double s = 0.0;
    for (int i = 0; i < 3; ++i) {
      // TYCHO_PARALLAX_VECTOR is per milliarcsecond.
      r[i] -= TYCHO_PARALLAX_VECTOR[i] * parallax * 1000.0;
      s += r[i] * r[i];
    }
    s = std::sqrt(s);
    if (s > 0.0) {
      for (double& c : r) c /= s;
      vector_to_position(r, out);
      if (const char* text = get_text_ptr(1167)) remarks_printf("%s", text);
      show_position(out, chart->format_flags_1, kMicroDegree);
    }
  }
}

// "value <plus-minus> error" of a motion and its error, the value alone
// without an error.
std::string motion_with_error(double value, double error) {
  char buffer[64];
  if (error > 0.0) std::snprintf(buffer, sizeof buffer, "%.2lf %s %.2lf", value, PLUS_MINUS_SIGN, error);
  else std::snprintf(buffer, sizeof buffer, "%.2lf", value);
  return buffer;
}

}  // namespace

void position_at_date(double out[2], ChartInfo* chart, const double position[2], const double motion[2],
                      const double errors[2], const double motion_errors[2], double epoch, double date,
                      double parallax) {
  const double error_epochs[2] = {epoch, epoch};
  position_at_date_from_epochs(out, chart, position, motion, errors, motion_errors, epoch, error_epochs, date,
                               parallax);
}

void show_tycho_extension_remarks(ChartInfo* chart) {
  FoundObject& f = chart->found;
  TychoStar s;
  read_tycho_star_bytes(reinterpret_cast<const uint8_t*>(f.text), &s);
  const bool hip_star = s.hip != 0 || f.ids[3] != 0;

  // The star's name and designation head the section, as plain text.
  if (s.name[0]) {
    remarks_print_outside(s.name);
    remarks_printf("\n");
  }
  char designation[64];
  if (bayer_flamsteed_name(&f, designation, sizeof designation) > 0) remarks_print_outside(designation);

  // The extension values: in the star itself from edition 7 on, in
  // "hipp\tyc_ext.dat" before.
  bool has_extension = data_edition >= 7;
  if (!has_extension) {
    s.ra_epoch = s.dec_epoch = TYCHO_OLD_EPOCH_CODE;
    has_extension = read_tycho_extension(s.region, s.number, &s) == 0;
  }
  // A Hipparcos star without them has said everything in its Hipparcos
  // section.
  if (hip_star && !has_extension) return;

  if (const char* text = get_text_ptr(1152)) remarks_printf("%s", text);
  print_text(format_text(1248, "%s", fixed(f.magnitude, 2).c_str()));
  if (s.spectral[0] > ' ') {
    char spectral[4];
    std::memcpy(spectral, s.spectral, 3);
    spectral[3] = '\0';
    print_text(format_text(295, "%s", copy_without_marks(spectral).c_str()));
  }

  // The places at the chart's time, headed by a link that sets it again (a
  // Hipparcos star has its places in its own section, unless ACT gives one).
  ActRecord act;
  const bool has_act = read_act_record(s.region, s.number, &act) == 0;
  char date[ephix::DATE_TEXT_SIZE];
  ephix::format_date_time(date, sizeof date,
                          jd_to_display_time(chart->time_zone, chart->site_longitude, chart->jd) + 1.0 / 2880.0,
                          chart->julian_flag | ephix::DATE_TEXT_MINUTES);
  if (!hip_star || has_act)
    remarks_printf("%s ^%s//j%.5lf^\n", get_text(1535).value_or("").c_str(), date, chart->jd);

  const double epoch = data_edition >= 8 ? 2000.0 : 1991.25;
  const double position[2] = {angles::wrap_two_pi(-static_cast<double>(s.ra) * kPositionUnit),
                              static_cast<double>(s.dec) * kPositionUnit - angles::HALF_PI};
  // Stored motions are 0.01 mas a year; errors mas and mas a year.
  const double motion[2] = {s.pm_ra * 1e-5, s.pm_dec * 1e-5};
  const double errors[2] = {static_cast<double>(s.ra_error), static_cast<double>(s.dec_error)};
  const double motion_errors[2] = {static_cast<double>(s.pm_ra_error), static_cast<double>(s.pm_dec_error)};
  const double date_years = epochs::jd_to_epoch(chart->jd);
  double j2000_at_date[2];
  carry_by_motion(position, motion, date_years - epoch, j2000_at_date);

  if (!hip_star) {
    // The errors grow from the mean epochs of the RA and dec observations.
    double error_epochs[2] = {1900.0 + s.ra_epoch, 1900.0 + s.dec_epoch};
    if (s.ra_epoch == 0 && s.dec_epoch == 0) error_epochs[0] = error_epochs[1] = data_edition >= 8 ? 1991.25 : epoch;
    double at_date[2];
    position_at_date_from_epochs(at_date, chart, position, motion, errors, motion_errors, epoch, error_epochs,
                                 date_years, s.parallax * 0.001);
    if (s.pm_ra || s.pm_dec) {
      print_text(format_text(1153, "%s", motion_with_error(s.pm_ra / 100.0, s.pm_ra_error).c_str()));
      print_text(format_text(1154, "%s", motion_with_error(s.pm_dec / 100.0, s.pm_dec_error).c_str()));
    }
    // The place of date and the apparent place of the star at the chart's time.
    print_place_of_date(chart, j2000_at_date);
  }

  if (s.parallax > 0 || s.parallax_error > 0) {
    if (const char* text = get_text_ptr(1155)) remarks_printf("%s", text);
  }
  if (!hip_star) {
    const double bv = (s.bt || s.vt) ? tycho_bv_from_bt_vt((s.bt - s.vt) * 0.001) : 99.0;
    if (s.bt || s.vt) {
      print_text(format_text(1156, "%s", with_error(s.bt * 0.001, s.bt_error * 0.001).c_str()));
      print_text(format_text(1157, "%s", with_error(s.vt * 0.001, s.vt_error * 0.001).c_str()));
    }
    if (s.parallax_error < s.parallax || bv < 98.0) {
      if (const char* text = get_text_ptr(1143)) remarks_printf("%s", text);
      if (bv < 98.0) print_text(format_text(1289, "%lf", bv));
      if (s.parallax > s.parallax_error)
        print_parallax_quantities(s.parallax * 0.001, s.parallax_error * 0.001, f.magnitude / 100.0, 0.0);
    }
  }

  // The ACT motions, and the place they give at the chart's time.
  if (has_act) {
    if (const char* text = get_text_ptr(1268)) remarks_printf("%s", text);
    // RA motion 1e-5 s of time a year (15e-5" on the sky at the equator),
    // dec motion and errors 0.1 mas a year; printed in mas a year.
    const double act_motion_mas[2] = {act.pm_ra * 15.0 * std::cos(position[1]) * 0.01, act.pm_dec * 0.1};
    const double act_errors_mas[2] = {act.pm_ra_error * 0.1, act.pm_dec_error * 0.1};
    print_text(format_text(1153, "%s", motion_with_error(act_motion_mas[0], act_errors_mas[0]).c_str()));
    print_text(format_text(1154, "%s", motion_with_error(act_motion_mas[1], act_errors_mas[1]).c_str()));
    const double act_motion[2] = {act_motion_mas[0] * 0.001, act_motion_mas[1] * 0.001};
    double at_date[2];
    position_at_date(at_date, chart, position, act_motion, errors, act_errors_mas, epoch, date_years, 0.0);
    f.ra = at_date[0];
    f.dec = at_date[1];
    carry_by_motion(position, act_motion, date_years - epoch, j2000_at_date);
  }

  // A link that centres the chart on the star (true RA and dec, degrees).
  remarks_printf("^%s//gr%.6lf,%.6lf^\n", get_text(1536).value_or("").c_str(),
                 angles::wrap_360(360.0 - j2000_at_date[0] * angles::DEGREES_PER_RADIAN),
                 j2000_at_date[1] * angles::DEGREES_PER_RADIAN);
}

// ---------------------------------------------------------------- the revised NGC/IC record

int read_rngc_record(long number, char letter, char* out, size_t size) { return find_rngc(number, letter, out, size); }

void register_catalogue_remarks() {
  InfoTextServiceTable& t = INFO_TEXT_SERVICES;
  t.format_record_template = format_record_template;
  t.show_marking_remarks = show_marking_remarks;
  t.show_gsc_remarks = show_gsc_remarks;
  t.show_image_header = show_image_header;
  t.show_hipparcos_remarks = show_hipparcos_remarks;
  t.show_tycho_extension_remarks = show_tycho_extension_remarks;
  t.show_ppm_remarks = show_ppm_remarks;
  t.show_sao_remarks = show_sao_remarks;
  t.show_hd_remarks = show_hd_remarks;
  t.show_bsc_remarks = show_bsc_remarks;
  t.show_nsv_remarks = show_nsv_remarks;
  t.show_gcvs_remarks = show_gcvs_remarks;
  t.show_ngc2000_notes = show_ngc2000_notes;
  t.show_pgc_remarks = show_pgc_remarks;
  t.read_rngc_record = read_rngc_record;
  t.show_pk_remarks = show_pk_remarks;
  t.show_nebula_list_remarks = show_nebula_list_remarks;
  t.show_deepsky_remarks = show_deepsky_remarks;
  t.show_tdf_remarks = show_tdf_remarks;
  t.show_realsky_plate_remarks = show_realsky_plate_remarks;
  t.show_planet_feature_remarks = show_planet_feature_remarks;
  t.show_almanac = show_almanac;
  t.show_date_text = show_date_text;
  t.constellation_of_position = constellation_of_position;
  t.twilight_and_seasons = twilight_and_seasons;
}
