/*
 * Ties telescope readings to J2000 sky positions and exchanges files with the outside aligner and
 * scope programs. Stars go from the chart into the alignment file, from which the aligner makes a
 * model; encoder readings then go through that model, or through the stars themselves, to a pair
 * in the mount's frame and on to RA and dec. For a driven telescope a target file with cubics of
 * its motion is written first, then the program is started and its answer file polled. Little
 * state is held in memory: the alignment file is read afresh by the operations that need it.
 * Angles are radians inside and degrees in the files, and RA is reversed inside.
 */
#include "telescope/aligner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/files/settings.h"
#include "engine/runtime/outside_programs.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/sky/projection.h"
#include "engine/sky/chart_time.h"
#include "engine/text/language_texts.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "platform/system/clock.h"
#include "telescope/serial_exchange.h"

namespace {

constexpr const char* TITLE = "ZORVA";
// Header and answer lines are read into buffers of this size.
constexpr int LINE_SIZE = 80;
// Bit of chart parameter 38 that keeps the nearest-star mapping off the trace.
constexpr uint32_t NO_ENCODER_TRACE = 0x8000;
// How often the answer file is looked at while waiting for it.
constexpr int ANSWER_POLL_MS = 20;
constexpr double SECONDS_PER_MINUTE = 60.0;

double degrees(double radians) { return radians * angles::DEGREES_PER_RADIAN; }
double radians(double degrees) { return degrees * angles::RADIANS_PER_DEGREE; }

// A setting that is present but empty counts as not set, so the fallback is used for it too.
const char* setting_or(const char* key, const char* fallback) {
  const char* value = get_setting(key);
  return value[0] ? value : fallback;
}

// The chart's site as (longitude east, latitude).
void chart_site(const ChartInfo* chart, double site[2]) {
  site[0] = chart->site_longitude;
  site[1] = chart->site_latitude;
}

// Gives the same (longitude, latitude) order as chart_site, so callers can swap one for the other.
// Without a readable alignment file both values are 0.
void block_site(const AlignData& data, double site[2]) {
  site[0] = data.site_longitude;
  site[1] = data.site_latitude;
}

// Relies on the mount types being consecutive, from 0 to 3. A new type must widen this range and
// be added to the switches of both mount_pair and mount_to_radec.
bool known_mount(int type) { return type >= MOUNT_EQUATORIAL_HA && type <= MOUNT_EQUATORIAL_RA; }

// The mount-frame pair (sky a, sky b) of a J2000 position.
bool mount_pair(int type, const double position[2], double jd, const double site[2], double* sky_a, double* sky_b) {
  switch (type) {
    // Position[0] is the reversed RA, so adding it to the sidereal time subtracts the true RA.
    // With a sidereal time of 100 degrees and a true RA of 30, held as -30, the Greenwich hour
    // angle is 70.
    case MOUNT_EQUATORIAL_HA:
      *sky_b = angles::wrap_near(ephix::greenwich_mean_sidereal_time(jd) + position[0], angles::PI);
      *sky_a = position[1];
      return true;
    case MOUNT_ALT_AZ:
    // Both alt-az types share one conversion. The null argument skips the field rotation, which
    // the pair does not need.
    case MOUNT_ALT_AZ_PLATFORM: {
      double horizon[2];
      radec_to_alt_az(horizon, position, site, nullptr, jd);
      *sky_b = horizon[0];
      *sky_a = horizon[1];
      return true;
    }
    // This frame turns with the stars, so neither the time nor the site enters.
    case MOUNT_EQUATORIAL_RA:
      *sky_b = position[0];
      *sky_a = position[1];
      return true;
    default: return false;
  }
}

// The J2000 position of a mount-frame pair.
bool mount_to_radec(int type, double sky_a, double sky_b, double jd, const double site[2], double out[2]) {
  switch (type) {
    case MOUNT_EQUATORIAL_HA:
      // Undoes the sum made in mount_pair: an hour angle of 70 degrees at a sidereal time of 100
      // gives -30, wrapped to 330, which is the reversed form of RA 30.
      out[0] = angles::wrap_two_pi(sky_b - ephix::greenwich_mean_sidereal_time(jd));
      out[1] = sky_a;
      return true;
    case MOUNT_ALT_AZ:
    case MOUNT_ALT_AZ_PLATFORM: {
      // Sky b is an azimuth from the south; half a turn more gives the same direction counted from
      // the north.
      const double horizon[2] = {sky_b + angles::PI, sky_a};
      ephix::horizon_to_equatorial(horizon, site[0], site[1], jd, out);
      return true;
    }
    case MOUNT_EQUATORIAL_RA:
      out[0] = angles::wrap_two_pi(sky_b);
      out[1] = sky_a;
      return true;
    default: return false;
  }
}

// The position into out, or into the chart centre when out is null.
void deliver(ChartInfo* chart, const double position[2], double* out) {
  if (out) {
    out[0] = position[0];
    out[1] = position[1];
    return;
  }
  // Both centre coordinates are set before init_projection runs, so that the projection is set up
  // for the new centre and not for a mixture of old and new.
  chart->projection.centre_ra = position[0];
  chart->projection.centre_dec = position[1];
  init_projection(&chart->projection);
}

void put_cubic(std::FILE* file, char letter, const char* name, const double samples[4]) {
  double c[4];
  fit_cubic(samples, c);
  // Per minute to per second.
  c[1] /= SECONDS_PER_MINUTE;
  // The coefficient of each power of t is divided by sixty to that power: 0.36 per minute squared
  // becomes 0.0001 per second squared.
  c[2] /= SECONDS_PER_MINUTE * SECONDS_PER_MINUTE;
  c[3] /= SECONDS_PER_MINUTE * SECONDS_PER_MINUTE * SECONDS_PER_MINUTE;
  std::fprintf(file, "%c %lf %lf %lf %lf  # %s cubic coeffs\n", letter, c[0], c[1], c[2], c[3], name);
}

// Samples of an angle that may jump by a whole period between neighbours
// (an azimuth across 0/360) made continuous, so that a cubic can follow them.
void unwrap(double samples[4], double period) {
  // Each sample is placed next to its already corrected neighbour, so the loop must run upwards.
  // With a period of 360, the samples 359, 0.5 and 2 become 359, 360.5 and 362. A true change of
  // more than half a period in one step would be taken for one the other way.
  for (int k = 1; k < 4; ++k) {
    samples[k] = samples[k - 1] + std::remainder(samples[k] - samples[k - 1], period);
  }
}

void put_port(std::FILE* file, const ChartInfo* chart) { std::fprintf(file, "s %d # serial port\n", chart->scope_port); }

// The time line: the clock in seconds and the JD.
void put_time(std::FILE* file, long clock, double jd) { std::fprintf(file, "t %ld %lf # time in seconds & JD\n", clock, jd); }

// What identifies one state of a file, to tell a new answer from the old.
struct FileStamp {
  // The defaults describe a missing file, so two stamps of a missing file compare equal and a file
  // that appears later differs from them.
  bool exists = false;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
};

FileStamp stamp_of(const char* name) {
  FileStamp stamp;
  const std::optional<std::string> path = platform::map_path(name);
  struct stat info {};
  // A name that cannot be mapped and a failed stat both leave the stamp in its missing state.
  if (path && ::stat(path->c_str(), &info) == 0) {
    stamp.exists = true;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
  }
  return stamp;
}

bool same_stamp(const FileStamp& a, const FileStamp& b) {
  // Seconds alone would not do: a second answer of the same size, written to the same file within
  // the same second, differs only in the nanoseconds.
  return a.exists == b.exists && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec;
}

// Rewrites the target file (the setting SLEW_DAT) with the writer.  0, or
// -1 (in the debug log) when it could not be written.
int rewrite_slew_dat(const std::function<bool(std::FILE*)>& writer) {
  // The target and the stop form both pass through here, so they share one file name and the later
  // one replaces the earlier.
  const char* name = setting_or("SLEW_DAT", DEFAULT_SLEW_DAT);
  std::string error;
  if (platform::rewrite_file(name, writer, &error)) return 0;
  debug_log("%s not written: %s\n", name, error.c_str());
  return -1;
}

// A failed write of the alignment file is shown to the user as well as logged, while a failed
// target file is only logged. An empty string stands in when the language text is missing.
void report_unwritten(const std::string& what) {
  debug_log("%s not written: %s\n", ALIGN_DAT, what.c_str());
  const char* text = get_text_ptr(2601);
  ShowMessageBox(TITLE, text ? text : "");
}

}  // namespace

AlignData read_align_dat() {
  AlignData data;
  std::FILE* file = platform::open_file(ALIGN_DAT, "r");
  if (!file) {
    debug_log("ALIGN.DAT not found\n");
  } else {
    char line[LINE_SIZE] = {};
    int count = 0, type = MOUNT_NONE;
    double latitude = 0, longitude = 0, r1 = 0, r2 = 0;
    if (std::fgets(line, sizeof line, file)) {
      debug_log("ALIGN.DAT header: %s", line);
      // All six fields must be present and the four real ones finite; otherwise the data keeps its
      // defaults, with no stars and no mount type. The file puts latitude before longitude, the
      // reverse of the site arrays.
      if (std::sscanf(line, "%d %lf %lf %lf %lf %d", &count, &latitude, &longitude, &r1, &r2, &type) == 6 &&
          std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(r1) && std::isfinite(r2)) {
        // The header's count is kept apart from the number of stars read. A header of -1 reads no
        // star lines but stays visible here, and run_scope_program looks for it.
        data.file_count = count;
        // An unknown type becomes MOUNT_NONE, which makes mount_pair and mount_to_radec fail
        // later; the stars are still read.
        data.mount_type = known_mount(type) ? type : MOUNT_NONE;
        data.resolution_1 = r1;
        data.resolution_2 = r2;
        data.site_latitude = radians(latitude);
        data.site_longitude = radians(longitude);
        // Only as many stars as there are whole star lines.
        while (data.count < count && std::fgets(line, sizeof line, file)) {
          double v[4];
          // The first damaged line ends the reading and the stars before it stay. With a header
          // count of 5 and a bad third line, count is 2 and file_count 5.
          if (std::sscanf(line, "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) != 4 ||
              !std::all_of(v, v + 4, [](double x) { return std::isfinite(x); })) {
            break;
          }
          // The four vectors grow together with the count, so one index always means the same star
          // in each.
          data.encoder_1.push_back(v[0]);
          data.encoder_2.push_back(v[1]);
          data.sky_a.push_back(radians(v[2]));
          data.sky_b.push_back(radians(v[3]));
          ++data.count;
        }
      }
    }
    std::fclose(file);
  }
  // Runs on every path, with or without a file, so each vector has count + 1 slots. The last one
  // is the zero-filled spare that add_alignment_star writes into.
  for (auto* values : {&data.encoder_1, &data.encoder_2, &data.sky_a, &data.sky_b}) values->resize(data.count + 1, 0.0);
  return data;
}

int write_align_dat(const AlignData& data) {
  std::string error;
  const bool written = platform::rewrite_file(
      ALIGN_DAT,
      [&](std::FILE* file) {
        // The count written is that of the stars held, not file_count, and the loop stops at it,
        // so the spare slot never reaches the file.
        std::fprintf(file, "%d %lf %lf %lf %lf %d\n", data.count, degrees(data.site_latitude),
                     degrees(data.site_longitude), data.resolution_1, data.resolution_2, data.mount_type);
        for (int i = 0; i < data.count; ++i) {
          std::fprintf(file, "%lf %lf %lf %lf\n", data.encoder_1[i], data.encoder_2[i], degrees(data.sky_a[i]),
                       degrees(data.sky_b[i]));
        }
        return true;
      },
      &error);
  if (written) return 0;
  report_unwritten(error);
  return -1;
}

bool parse_scope_answer(const char* line, char* letter, double values[2]) {
  // Digits, blanks, signs and the decimal point all sort below 'A', so a line that starts with a
  // number counts as unlettered. The cast keeps bytes above 127 from turning negative and falling
  // below it too.
  const bool lettered = static_cast<unsigned char>(line[0]) >= 'A';
  double v[2];
  // The numbers go into a local pair first, so a line that fails leaves the caller's letter and
  // values untouched. "J 83.5 -5.25" gives the letter J with 83.5 and -5.25, while "1200 340"
  // gives a zero letter with two readings.
  if (std::sscanf(line + (lettered ? 1 : 0), "%lf %lf", &v[0], &v[1]) != 2) return false;
  if (!std::isfinite(v[0]) || !std::isfinite(v[1])) return false;
  values[0] = v[0];
  values[1] = v[1];
  *letter = lettered ? line[0] : '\0';
  return true;
}

bool read_scope_answer(const char* name, char* letter, double values[2]) {
  std::FILE* file = platform::open_file(name, "r");
  if (!file) return false;
  char line[LINE_SIZE] = {};
  const bool have_line = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  return have_line && parse_scope_answer(line, letter, values);
}

int read_align_out(PointingModel* model, double site[2]) {
  std::FILE* file = platform::open_file(ALIGN_OUT, "r");
  if (!file) return -1;
  char line[LINE_SIZE] = {};
  int whole = 0;
  double latitude = 0, longitude = 0;
  // The first line must hold a count, the latitude and the longitude, though the count is not used
  // further. The second line must exist but its content is skipped; the model's terms follow, one
  // to a line.
  bool good = std::fgets(line, sizeof line, file) &&
              std::sscanf(line, "%d %lf %lf", &whole, &latitude, &longitude) == 3 && std::isfinite(latitude) &&
              std::isfinite(longitude) && std::fgets(line, sizeof line, file);
  for (int i = 0; good && i < POINTING_TERMS; ++i) {
    good = std::fgets(line, sizeof line, file) && std::sscanf(line, "%lf", &model->m[i]) == 1;
  }
  std::fclose(file);
  // On this path the model may already be partly overwritten, so a caller must not use it unless
  // the result is 0. The site is still untouched.
  if (!good || !pointing_model_usable(*model)) {
    debug_log("%s is damaged or its model unusable; not used\n", ALIGN_OUT);
    return -2;
  }
  site[0] = radians(longitude);
  site[1] = radians(latitude);
  return 0;
}

int add_alignment_star(ChartInfo* chart, double encoder_1, double encoder_2) {
  AlignData data = read_align_dat();
  const double jd = get_current_jd();
  double site[2];
  block_site(data, site);
  const double star[2] = {chart->found.ra, chart->found.dec};
  // The index of the spare slot, which read_align_dat provides even when there are no stars yet.
  const int slot = data.count;
  // Without a mount type there is no frame to keep the star in.
  if (!mount_pair(data.mount_type, star, jd, site, &data.sky_a[slot], &data.sky_b[slot])) {
    debug_log("No mount type in %s: the alignment star is not added\n", ALIGN_DAT);
    return -1;
  }
  data.encoder_1[slot] = encoder_1;
  data.encoder_2[slot] = encoder_2;
  // The chart's present encoder resolutions replace those read from the file each time a star is
  // added.
  data.resolution_1 = chart->encoder_resolution[0];
  data.resolution_2 = chart->encoder_resolution[1];
  ++data.count;
  // The stars must be on disk before the aligner starts, as it takes them from the file. Once they
  // are written the star counts as added, and the result is 0 whatever becomes of the aligner.
  if (write_align_dat(data) != 0) return -1;
  // The aligner fits "align.out" to the stars it finds; with too few it
  // writes nothing.  A failed start is logged by the process service.
  (void)spawn_program(chart, "aligner", SPAWN_WAIT);
  return 0;
}

int encoders_to_sky(ChartInfo* chart, double encoder_1, double encoder_2, double* ra_dec) {
  const AlignData data = read_align_dat();
  double site[2];
  block_site(data, site);
  double sky_a = 0, sky_b = 0;
  PointingModel model;
  double model_site[2];
  // A missing or damaged model leads on to the star mapping below, but a good model that cannot be
  // applied to these readings ends in -1. The model's own site replaces that of the alignment
  // file, while the mount type still comes from the latter.
  if (read_align_out(&model, model_site) == 0) {
    if (apply_pointing_model(model, encoder_1, encoder_2, &sky_a, &sky_b) != 0) return -1;
    site[0] = model_site[0];
    site[1] = model_site[1];
  } else if (data.count >= 2) {
    const double r1 = chart->encoder_resolution[0];
    const double r2 = chart->encoder_resolution[1];
    // Written as a negated comparison so that a NaN is turned away as well as zero and negative
    // values.
    if (!(r1 > 0) || !(r2 > 0)) return -1;  // no counts per turn: no scale
    double k1 = angles::TWO_PI / r1;
    double k2 = angles::TWO_PI / r2;
    // The encoders' senses, from the first two stars; differences of more
    // than half a turn went the other way round.
    const double de1 = std::remainder(data.encoder_1[1] - data.encoder_1[0], r1);
    // With 3600 counts per turn, readings of 3590 and then 10 differ by +20 here and not by -3580,
    // so the sense of the encoder comes out right across its zero.
    const double de2 = std::remainder(data.encoder_2[1] - data.encoder_2[0], r2);
    const double ds_b = angles::wrap_pi(data.sky_b[1] - data.sky_b[0]);
    // Sky a is a dec or an altitude and does not run through a full turn, so unlike sky b its
    // difference needs no wrapping.
    const double ds_a = data.sky_a[1] - data.sky_a[0];
    // Opposite signs mean that the encoder counts against the sky angle, so its scale is negated.
    // If either difference is zero the scale stays positive.
    if (ds_b * de1 < 0) k1 = -k1;
    if (ds_a * de2 < 0) k2 = -k2;
    int nearest = 0;
    double best = 0;
    for (int j = 0; j < data.count; ++j) {
      const double gap = std::fabs(std::sin(k1 * (encoder_1 - data.encoder_1[j]))) +
                         std::fabs(std::sin(k2 * (encoder_2 - data.encoder_2[j])));
      // The first star sets the mark, and on a tie the earlier star stays chosen.
      if (j == 0 || gap < best) {
        best = gap;
        nearest = j;
      }
    }
    // Steps from the nearest star by the scaled difference in counts. At 3600 counts per turn k1
    // is 0.1 degree, so a star at 40 degrees with reading 1000 puts reading 1050 at 45 degrees.
    sky_b = data.sky_b[nearest] + k1 * (encoder_1 - data.encoder_1[nearest]);
    sky_a = data.sky_a[nearest] + k2 * (encoder_2 - data.encoder_2[nearest]);
    if (trace_flag && !(chart->layer_flags & NO_ENCODER_TRACE)) {
      set_trace_cursor(0, 0);
      debug_trace("Encoder %.1lf,%.1lf matched %d; mapped to %.3lf,%.3lf  ", encoder_1, encoder_2, nearest,
                  degrees(sky_b), degrees(sky_a));
    }
  } else {
    return -1;
  }
  double position[2];
  // The pair is turned into RA and dec for the present moment; for hour-angle and alt-az mounts
  // the same readings give another RA later.
  if (!mount_to_radec(data.mount_type, sky_a, sky_b, get_current_jd(), site, position)) return -1;
  deliver(chart, position, ra_dec);
  return 0;
}

void radec_to_alt_az(double horizon[2], const double position[2], const double site[2], double* rotation, double jd) {
  double of_date[2];
  ephix::equatorial_to_horizon(position, site[0], site[1], jd, horizon, of_date);
  // The horizon pair is already filled here, so callers without need of the rotation are done.
  if (!rotation) return;
  const double dec = of_date[1];
  const double altitude = horizon[1];
  const double below = std::cos(dec) * std::cos(altitude);
  // At the zenith or a pole the direction of the vertical is not defined.
  double q = 0.0;
  if (below > 1e-12) {
    // Solves the triangle of pole, zenith and object for the angle at the object. Rounding can
    // push the quotient slightly past 1, where acos would give a NaN; hence the clamp.
    q = std::acos(std::clamp((std::sin(site[1]) - std::sin(dec) * std::sin(altitude)) / below, -1.0, 1.0));
    // The acos yields only 0 to pi, so the side of the meridian, told by the sine of the azimuth,
    // supplies the sign.
    if (std::sin(horizon[0]) < 0) q = -q;
  }
  *rotation = q;
}

void fit_cubic(const double values[4], double c[4]) {
  const double d1 = values[1] - values[0];
  const double d2 = values[2] - values[0];
  const double d3 = values[3] - values[0];
  c[0] = values[0];
  // The sum d1 - d2 + d3 / 3 cancels the linear and square terms and leaves 2 * c3. The others
  // follow from it, so the order c3, c2, c1 matters. The values 0, 1, 8, 27 give c3 = 1 and zeros
  // for the rest.
  c[3] = (d1 - d2 + d3 / 3.0) / 2.0;
  c[2] = (d3 - 3.0 * d1) / 6.0 - 4.0 * c[3];
  c[1] = d1 - c[2] - c[3];
}

int write_slew_dat(ChartInfo* chart, const double* target, int keep_going) {
  // A missing or non-finite target is refused before anything is written, so the earlier target
  // file stays.
  if (!target || !std::isfinite(target[0]) || !std::isfinite(target[1])) return -1;
  const AlignData data = read_align_dat();
  const double jd = get_current_jd();
  const long clock = static_cast<long>(std::time(nullptr));
  double site[2];
  if (data.count >= 2) {
    block_site(data, site);
  } else {
    chart_site(chart, site);
  }
  PointingModel model;
  double model_site[2];
  // The model is used only with at least two stars and a known mount type; that type is what lets
  // the result of mount_pair go unchecked in the loop.
  bool with_model = data.count >= 2 && known_mount(data.mount_type) && read_align_out(&model, model_site) == 0;
  if (with_model) {
    site[0] = model_site[0];
    site[1] = model_site[1];
  }
  double altitude[4], azimuth[4], rotation[4], x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    // Four samples one minute apart, starting at the JD of the time line, are what fit_cubic
    // expects as t = 0, 1, 2, 3.
    const double when = jd + k * SECONDS_PER_MINUTE / epochs::SECONDS_PER_DAY;
    double horizon[2], q = 0;
    radec_to_alt_az(horizon, target, site, &q, when);
    altitude[k] = degrees(horizon[1]);
    // The horizon azimuth counts from the south; the file gets it from the north.
    azimuth[k] = 180.0 + degrees(horizon[0]);
    rotation[k] = degrees(q);
    if (with_model) {
      double sky_a = 0, sky_b = 0;
      mount_pair(data.mount_type, target, when, site, &sky_a, &sky_b);
      // Without encoder values for every sample the x and y lines go.
      with_model = invert_pointing_model(model, sky_a, sky_b, &x[k], &y[k]) == 0;
    }
  }
  // Must come before the cubics are fitted, or a step from 359 to 1 degree would be fitted as a
  // fast swing backwards. Altitude has no such jump.
  unwrap(azimuth, 360.0);
  unwrap(rotation, 360.0);
  // The period is the change in x that makes a full turn, with m[2] taken as the angle per count.
  // Should one sample have failed to invert, x is only partly filled and must not be touched.
  if (with_model) unwrap(x, angles::TWO_PI / std::fabs(model.m[2]));

  // The target goes to the program in the frame of the date, as it answers
  // with a position of the date unless it marks it J2000.
  double of_date[2] = {target[0], target[1]};
  ephix::precess_ra_dec(of_date, 2000.0, epochs::jd_to_epoch(jd));
  return rewrite_slew_dat([&](std::FILE* file) {
    // The minus sign turns the reversed RA back into the ordinary one, in degrees from 0 to 360.
    std::fprintf(file, "R %lf # RA\n", angles::wrap_360(-degrees(of_date[0])));
    std::fprintf(file, "D %lf # dec\n", degrees(of_date[1]));
    put_time(file, clock, jd);
    if (with_model) {
      put_cubic(file, 'x', "x", x);
      put_cubic(file, 'y', "y", y);
    }
    put_cubic(file, 'q', "alt", altitude);
    put_cubic(file, 'p', "az", azimuth);
    put_cubic(file, 'r', "field rotation", rotation);
    put_port(file, chart);
    std::fprintf(file, "L %lf %lf #lat/lon\n", degrees(site[1]), degrees(site[0]));
    std::fprintf(file, "k %d # keep_going flag\n", keep_going);
    return true;
  });
}

// Needs neither target nor alignment data, so a stop can be written even when no star has been
// aligned.
int write_stop_slew_dat(ChartInfo* chart, int keep_going) {
  const double jd = get_current_jd();
  const long clock = static_cast<long>(std::time(nullptr));
  return rewrite_slew_dat([&](std::FILE* file) {
    put_time(file, clock, jd);
    put_port(file, chart);
    std::fprintf(file, "k %d # keep_going flag\n", keep_going);
    return true;
  });
}

int run_scope_program(ChartInfo* chart, const double* target, int /*unused_1*/, int /*unused_2*/, double* out) {
  if (target) {
    if (write_slew_dat(chart, target, 0) != 0) return -1;
  } else if (write_stop_slew_dat(chart, 0) != 0) {
    return -1;
  }
  const char* answer_name = setting_or("SLEW_OUT_DAT", DEFAULT_SLEW_OUT_DAT);
  // The stamp is taken before the program starts; taken afterwards, it could already be that of a
  // quick answer, which would then pass for an old one.
  const FileStamp before = stamp_of(answer_name);
  // Started without SPAWN_WAIT; the loop below does the waiting, under the chart's time-out.
  if (spawn_program(chart, target ? "scope -zorva -s" : "scope -zorva", 0) != 0) return -1;
  if (!out) return 0;

  const double jd = get_current_jd();
  const AlignData data = read_align_dat();
  double site[2];
  if (data.count > 0) {
    block_site(data, site);
  } else {
    chart_site(chart, site);
  }
  // The answer left by an earlier run is not this one's.
  const platform::Deadline deadline = scope_deadline();
  char letter = 0;
  double values[2] = {0, 0};
  bool answered = false;
  while (!answered) {
    // A changed file that does not parse yet, such as one still being written, counts as no
    // answer, and the loop looks again.
    answered = !same_stamp(stamp_of(answer_name), before) && read_scope_answer(answer_name, &letter, values);
    // The deadline is checked after the look at the file, so at least one look is made however
    // short the time-out.
    if (answered || deadline.expired()) break;
    ::usleep(ANSWER_POLL_MS * 1000);
  }
  if (!answered) {
    debug_log("No new answer in %s from the scope program\n", answer_name);
    return -1;
  }
  // With fewer than two stars even an RA and dec answer is refused, unless the header's count is
  // -1.
  if (data.count < 2 && data.file_count != -1) return -1;
  double position[2];
  if (letter == '\0') {
    // Encoder readings, mapped by straight lines through the first two stars.
    if (data.count < 2) return -1;
    const double span_1 = data.encoder_1[1] - data.encoder_1[0];
    const double span_2 = data.encoder_2[1] - data.encoder_2[0];
    // Two stars with the same reading on one encoder give no scale for it and would divide by zero
    // below.
    if (span_1 == 0 || span_2 == 0) return -1;
    const double sky_b =
        data.sky_b[0] + (values[0] - data.encoder_1[0]) * angles::wrap_pi(data.sky_b[1] - data.sky_b[0]) / span_1;
    // Takes the proportion of the way between the first two stars: with readings 1000 and 1200 at
    // 10 and 30 degrees, a reading of 1050 gives 15 degrees.
    const double sky_a = data.sky_a[0] + (values[1] - data.encoder_2[0]) * (data.sky_a[1] - data.sky_a[0]) / span_2;
    if (!mount_to_radec(data.mount_type, sky_a, sky_b, jd, site, position)) return -1;
  } else {
    // The answer holds an ordinary RA in degrees, so it is negated into the reversed form: 30
    // becomes 330 degrees, in radians.
    position[0] = angles::wrap_two_pi(-radians(values[0]));
    position[1] = radians(values[1]);
    // Any letter but J marks a position of the date, which is brought back to J2000, the reverse
    // of the precession done for the target file.
    if (letter != 'J') ephix::precess_ra_dec(position, epochs::jd_to_epoch(jd), 2000.0);
  }
  out[0] = position[0];
  out[1] = position[1];
  return 0;
}
