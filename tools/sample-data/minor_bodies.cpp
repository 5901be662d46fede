// Builds the minor-body part of the sample data set from Debian's
// kstars-data into a data folder:
//   make_minor_body_data <data folder> [<kstars folder, default /usr/share/kstars>]
// From asteroids.dat (JPL small-body elements) it writes
// "asteroid\mpcorb.dat" (the MPCORB layout, for a user who copies it into
// the working folder), the data set's name file "asteroid\astnames.dat",
// the count file "asteroid\astnum", the diameters and albedos
// "asteroid\diamalb.dat" and the rotation periods "asteroid\lightcur.txt"
// (solar/remarks/body_remarks.h, by record number) and the packed element files of the
// epoch blocks "asteroid\asteroid\<B / 1000>\<B>.ast" for every 200-day
// block B from 2458000 to 2463000 (osculating elements at each block from
// a numerical integration under the Sun and the eight planets,
// tools/sample-data/orbit_integration.h; two-body motion for an asteroid
// it cannot carry).  From comets.dat (JPL comets) it writes
// "comets.dat" and "asteroid\cometg.dat" in the element-line form, with H
// and the activity n of the Minor Planet Center's cometels.json.gz where
// that list has the comet, else M1 and n = 4.  Each epoch block has its
// zone index "<B>.lim" beside it, and "planets\probes.dat" holds a few
// made-up probes.
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <algorithm>
#include <chrono>
#include <thread>

#include "datagen/asteroid_info_writer.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/minor_body_writer.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "solar/remarks/body_remarks.h"
#include "tools/sample-data/orbit_integration.h"

namespace {

constexpr double kMjdOffset = 2400000.5;
constexpr int32_t kFirstBlock = 2458000;
constexpr int32_t kLastBlock = 2463000;
constexpr int32_t kBlockStep = 200;
constexpr double kGaussDegreesPerDay = 0.9856076686014251;

QByteArray read_file(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QByteArray read_gzip(const std::string& path) {
  QByteArray out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[1 << 15];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, n);
  gzclose(f);
  return out;
}

double number_of(const QJsonValue& v, double fallback = NAN) {
  if (v.isDouble()) return v.toDouble();
  if (v.isString()) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : fallback;
  }
  return fallback;
}

std::string trimmed(const QString& s) { return s.trimmed().toStdString(); }

bool write_text(const std::string& path, const std::string& text) {
  return datagen::write_data_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A kstars small-body row by field name.
struct Row {
  const QJsonArray* fields;
  QJsonArray data;
  QJsonValue operator[](const char* name) const {
    for (qsizetype k = 0; k < fields->size(); ++k)
      if ((*fields)[k].toString() == name) return data[k];
    return {};
  }
};

constexpr unsigned kIntegrationThreads = 4;
constexpr double kIntegrationStep = 4.0;

// How far the program's use of the blocks (two-body motion from the
// nearest block's osculating elements) puts the first asteroids from the
// integration itself, seen from the Earth, over 2024-2030; and how far the
// integration moves when its step is halved.  Printed for data/README.
template <typename List>
void report_block_error(const sample_data::PlanetTable& planets, const std::vector<OrbitElements>& starts,
                        size_t count, const List& list) {
  for (size_t k = 0; k < count; ++k) {
    if (!(starts[k].gm > 0.0)) continue;
    std::vector<double> dates, days;
    for (int32_t b = kFirstBlock; b <= kLastBlock; b += kBlockStep) dates.push_back(b + 0.5);
    const auto blocks = sample_data::integrate_orbit(planets, starts[k], list[k].epoch_jd, dates, kIntegrationStep);
    for (double d = 2460310.5; d <= 2462502.5; d += 5.0) days.push_back(d);
    const auto truth = sample_data::integrate_orbit(planets, starts[k], list[k].epoch_jd, days, kIntegrationStep);
    const auto finer = sample_data::integrate_orbit(planets, starts[k], list[k].epoch_jd, days, kIntegrationStep / 2);
    double worst = 0.0, step_change = 0.0;
    for (size_t i = 0; i < days.size(); ++i) {
      const double d = days[i];
      const long j = std::lround((d - kFirstBlock) / kBlockStep);
      if (j < 0 || j >= static_cast<long>(blocks.size()) || !(blocks[j].gm > 0.0) || !(truth[i].gm > 0.0) ||
          !(finer[i].gm > 0.0))
        continue;
      double two_body[3], exact[3], fine[3];
      ephix::orbit_position(&blocks[j], d, two_body, nullptr);
      ephix::orbit_position(&truth[i], d, exact, nullptr);
      ephix::orbit_position(&finer[i], d, fine, nullptr);
      const long row = std::lround((d - planets.first) / planets.step);
      const double* earth = planets.places[row].data() + 6;
      double g1[3], g2[3], dd = 0.0;
      for (int c = 0; c < 3; ++c) {
        g1[c] = two_body[c] - earth[c];
        g2[c] = exact[c] - earth[c];
        dd += (fine[c] - exact[c]) * (fine[c] - exact[c]);
      }
      const double dot = g1[0] * g2[0] + g1[1] * g2[1] + g1[2] * g2[2];
      const double cr[3] = {g1[1] * g2[2] - g1[2] * g2[1], g1[2] * g2[0] - g1[0] * g2[2],
                            g1[0] * g2[1] - g1[1] * g2[0]};
      const double angle = std::atan2(std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]), dot);
      worst = std::max(worst, angle * angles::ARCSECONDS_PER_RADIAN);
      step_change = std::max(step_change, std::sqrt(dd));
    }
    std::printf(
        "Sample data: %s: blocks within %.2f\" of the integration over 2024-2030 (halved step moves it %.1e AU)\n",
        list[k].entry.name.c_str(), worst, step_change);
  }
}

int build_asteroids(const std::string& root, const std::string& kstars) {
  const QJsonObject doc = QJsonDocument::fromJson(read_file(kstars + "/asteroids.dat")).object();
  const QJsonArray fields = doc["fields"].toArray();
  const QJsonArray data = doc["data"].toArray();
  if (data.isEmpty()) {
    std::fprintf(stderr, "make_minor_body_data: no asteroids in %s/asteroids.dat\n", kstars.c_str());
    return 1;
  }
  struct Ast {
    datagen::MpcorbEntry entry;
    double epoch_jd;
    double diameter = NAN, albedo = NAN, rotation = NAN;
  };
  std::vector<Ast> list;
  for (const QJsonValue& v : data) {
    Row r{&fields, v.toArray()};
    const std::string full = trimmed(r["full_name"].toString());
    Ast a;
    const double epoch = number_of(r["epoch_mjd"]) + kMjdOffset;
    const double e = number_of(r["e"]), sma = number_of(r["a"]);
    if (!std::isfinite(epoch) || !std::isfinite(e) || !(sma > 0.0) || e >= 1.0) continue;
    a.epoch_jd = epoch;
    auto& x = a.entry;
    // "1 Ceres (A801 AA)" or "(2022 OU15)".
    if (!full.empty() && full[0] >= '0' && full[0] <= '9') {
      x.number = std::stol(full);
      const size_t space = full.find(' ');
      std::string name = space == std::string::npos ? "" : full.substr(space + 1);
      if (const size_t paren = name.find(" ("); paren != std::string::npos) name = name.substr(0, paren);
      if (!name.empty() && name[0] == '(') name = name.substr(1, name.find(')') - 1);
      x.name = name;
      x.designation = datagen::packed_number(x.number);
    } else {
      x.name = full.substr(full[0] == '(' ? 1 : 0);
      if (!x.name.empty() && x.name.back() == ')') x.name.pop_back();
    }
    a.diameter = number_of(r["diameter"]);
    a.albedo = number_of(r["albedo"]);
    a.rotation = number_of(r["rot_per"]);
    x.h = number_of(r["H"], 0.0);
    x.g = number_of(r["G"], 0.15);
    double day;
    long year;
    datagen::jd_to_element_date(epoch, &day, &x.month, &year);
    x.year = static_cast<int>(year);
    x.day = static_cast<int>(day);
    x.m = number_of(r["ma"]);
    x.peri = number_of(r["w"]);
    x.node = number_of(r["om"]);
    x.incl = number_of(r["i"]);
    x.e = e;
    x.a = sma;
    list.push_back(a);
  }
  // Numbered asteroids first, by number, so that record n is asteroid n as
  // far as the numbers run without a gap.
  std::stable_sort(list.begin(), list.end(), [](const Ast& p, const Ast& q) {
    const long a = p.entry.number ? p.entry.number : 1L << 40, b = q.entry.number ? q.entry.number : 1L << 40;
    return a < b;
  });
  long numbered = 0;
  while (numbered < static_cast<long>(list.size()) && list[numbered].entry.number == numbered + 1) ++numbered;

  std::string mpcorb = datagen::mpcorb_header(), names;
  for (const Ast& a : list) {
    mpcorb += datagen::mpcorb_line(a.entry) + "\n";
    char line[40];
    std::snprintf(line, sizeof line, "%5.2f %5.2f %-18.18s\r\n", a.entry.h, a.entry.g, a.entry.name.c_str());
    for (char* p = line; *p; ++p)
      if (static_cast<unsigned char>(*p) > 0x7F) *p = ' ';
    names += line;
  }
  char counts[80];
  std::snprintf(counts, sizeof counts, "%zu %ld %d %d\n", list.size(), numbered, 2449000, 2452000);
  // Diameters, albedos and rotation periods by record number (record n is
  // asteroid n as far as the numbers run without a gap); the list gives no
  // uncertainties, amplitudes or quality codes.
  std::string diameters, light_curves;
  for (size_t i = 0; i < list.size(); ++i) {
    const Ast& a = list[i];
    const long record = static_cast<long>(i) + 1;
    if (record <= DIAMETER_RECORD_LAST)
      diameters += datagen::diameter_record(record, a.entry.name, a.albedo, NAN, a.diameter, NAN);
    const std::string line = datagen::light_curve_line(record, a.entry.name, a.rotation, "", ' ');
    if (!line.empty()) light_curves += line + "\r\n";
  }
  if (!write_text(root + "/asteroid/mpcorb.dat", mpcorb) || !write_text(root + "/asteroid/astnames.dat", names) ||
      !write_text(root + "/asteroid/astnum", counts) || !write_text(root + "/asteroid/diamalb.dat", diameters) ||
      !write_text(root + "/asteroid/lightcur.txt", light_curves)) {
    std::fprintf(stderr, "make_minor_body_data: cannot write the asteroid files under %s\n", root.c_str());
    return 1;
  }
  // The osculating elements of every asteroid at every block, from a
  // numerical integration; two-body motion for an asteroid it cannot carry.
  std::vector<double> dates;
  for (int32_t b = kFirstBlock; b <= kLastBlock; b += kBlockStep) dates.push_back(b + 0.5);
  const auto started = std::chrono::steady_clock::now();
  sample_data::PlanetTable planets;
  const QByteArray vsop_bytes = read_file(root + "/vsop/vsop.bin");
  const std::vector<uint8_t> vsop(vsop_bytes.begin(), vsop_bytes.end());
  double first_epoch = kFirstBlock, last_epoch = kLastBlock;
  for (const Ast& a : list) {
    first_epoch = std::min(first_epoch, a.epoch_jd);
    last_epoch = std::max(last_epoch, a.epoch_jd);
  }
  const bool integrate = sample_data::make_planet_table(vsop, first_epoch - 10.0, last_epoch + 10.0, 1.0, &planets);
  if (!integrate) std::fprintf(stderr, "make_minor_body_data: no vsop/vsop.bin; the blocks get two-body motion\n");
  std::vector<OrbitElements> starts(list.size());
  for (size_t k = 0; k < list.size(); ++k) {
    const auto& x = list[k].entry;
    const auto record = datagen::packed_asteroid_record(x.m, x.a, x.e, x.node, x.peri, x.incl);
    ephix::unpack_asteroid_record(record.data(), list[k].epoch_jd, &starts[k]);
  }
  std::vector<std::vector<OrbitElements>> osculating(list.size());
  long carried = 0;
  if (integrate) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kIntegrationThreads);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < threads; ++w)
      pool.emplace_back([&, w] {
        for (size_t k = w; k < list.size(); k += threads)
          if (starts[k].gm > 0.0)
            osculating[k] = sample_data::integrate_orbit(planets, starts[k], list[k].epoch_jd, dates, kIntegrationStep);
      });
    for (auto& t : pool) t.join();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  int blocks = 0;
  for (int32_t b = kFirstBlock; b <= kLastBlock; b += kBlockStep, ++blocks) {
    std::vector<std::vector<uint8_t>> records;
    for (size_t k = 0; k < list.size(); ++k) {
      const Ast& a = list[k];
      const auto& x = a.entry;
      const OrbitElements* o = osculating[k].empty() ? nullptr : &osculating[k][blocks];
      if (o && o->gm > 0.0) {
        constexpr double deg = angles::DEGREES_PER_RADIAN;
        const double m = (b + 0.5 - o->perihelion_jd) / o->days_per_radian * deg;
        records.push_back(datagen::packed_asteroid_record(m, o->semimajor_axis, o->eccentricity,
                                                          o->ascending_node * deg, o->arg_perihelion * deg,
                                                          o->inclination * deg));
        if (b == kFirstBlock) ++carried;
        continue;
      }
      const double m = x.m + kGaussDegreesPerDay / std::pow(x.a, 1.5) * (b + 0.5 - a.epoch_jd);
      records.push_back(datagen::packed_asteroid_record(m, x.a, x.e, x.node, x.peri, x.incl));
    }
    const std::string stem = root + "/asteroid/asteroid/" + std::to_string(b / 1000) + "/" + std::to_string(b);
    // The zone index of the block: where each asteroid can be seen during
    // the 200 days the block's index serves, from the block's own elements
    // as the program unpacks them.
    std::vector<uint32_t> words;
    words.reserve(records.size());
    for (size_t k = 0; k < records.size(); ++k) {
      OrbitElements o{};
      if (ephix::unpack_asteroid_record(records[k].data(), b + 0.5, &o) != 0) {
        words.push_back(0);
        continue;
      }
      words.push_back(datagen::asteroid_zone_word(o, b, b + kBlockStep, list[k].entry.h, list[k].entry.g));
    }
    if (!datagen::write_data_file(stem + ".ast", datagen::asteroid_element_file(b, records)) ||
        !datagen::write_data_file(stem + ".lim", datagen::asteroid_index_file(words))) {
      std::fprintf(stderr, "make_minor_body_data: cannot write %s.ast or .lim\n", stem.c_str());
      return 1;
    }
  }
  std::printf("Sample data: %zu asteroids (%ld numbered in sequence), %d epoch blocks; %ld integrated in %.1f s\n",
              list.size(), numbered, blocks, carried, seconds);
  if (integrate) report_block_error(planets, starts, list.size() >= 4 ? 4 : list.size(), list);
  return 0;
}

int build_comets(const std::string& root, const std::string& kstars) {
  // H and n of the Minor Planet Center's list, by designation.
  std::map<std::string, std::pair<double, double>> magnitudes;
  const QJsonArray mpc = QJsonDocument::fromJson(read_gzip(kstars + "/cometels.json.gz")).array();
  for (const QJsonValue& v : mpc) {
    const QJsonObject o = v.toObject();
    char key[64];
    const std::string name = trimmed(o["Designation_and_name"].toString());
    if (ephix::normalise_comet_designation(name.c_str(), key, sizeof key) && o["H"].isDouble() && o["G"].isDouble())
      magnitudes[key] = {o["H"].toDouble(), o["G"].toDouble()};
  }

  const QJsonObject doc = QJsonDocument::fromJson(read_file(kstars + "/comets.dat")).object();
  const QJsonArray fields = doc["fields"].toArray();
  const QJsonArray data = doc["data"].toArray();
  std::vector<std::string> lines;
  int with_slope = 0;
  for (const QJsonValue& v : data) {
    Row r{&fields, v.toArray()};
    datagen::CometEntry c;
    c.name = trimmed(r["full_name"].toString());
    const double tp = number_of(r["tp"]);
    c.q = number_of(r["q"]);
    c.e = number_of(r["e"]);
    c.incl = number_of(r["i"]);
    c.peri = number_of(r["w"]);
    c.node = number_of(r["om"]);
    if (!std::isfinite(tp) || !(c.q > 0.0) || !std::isfinite(c.e) || !std::isfinite(c.incl) || !std::isfinite(c.peri) ||
        !std::isfinite(c.node))
      continue;
    datagen::jd_to_element_date(tp, &c.day, &c.month, &c.year);
    const double m1 = number_of(r["M1"]);
    if (std::isfinite(m1)) {
      c.h = m1;
      c.slope = 4.0;
    }
    char key[64];
    if (ephix::normalise_comet_designation(c.name.c_str(), key, sizeof key)) {
      if (auto it = magnitudes.find(key); it != magnitudes.end()) {
        c.h = it->second.first;
        c.slope = it->second.second;
        ++with_slope;
      }
    }
    const std::string line = datagen::comet_line(c);
    if (!line.empty()) lines.push_back(line);
  }
  std::string text = std::to_string(lines.size()) + "\r\n";
  for (const auto& l : lines) text += l + "\r\n";
  if (!write_text(root + "/comets.dat", text) || !write_text(root + "/asteroid/cometg.dat", text)) {
    std::fprintf(stderr, "make_minor_body_data: cannot write the comet files under %s\n", root.c_str());
    return 1;
  }
  std::printf("Sample data: %zu comets (%d with the magnitude law of the MPC list)\n", lines.size(), with_slope);
  return 0;
}

// "planets\probes.dat": a few made-up space probes of the sample set, so
// that the probe kind can be seen and tried (no real mission's elements).
int build_probes(const std::string& root) {
  std::vector<std::string> lines;
  auto add = [&lines](const datagen::CometEntry& c, const std::string& tail) {
    std::string line = datagen::comet_line(c);
    if (!line.empty()) lines.push_back(line + tail);
  };
  datagen::CometEntry p;
  p.kind = 'P';
  p.slope = 0.15;
  // A cruise from the Earth towards Mars, given by its mean anomaly.
  p.name = "Sample probe Ares cruise";
  p.day = 1.0, p.month = 1, p.year = 2026;
  p.m = 40.0, p.q = 0.98, p.e = 0.2, p.incl = 1.5, p.peri = 10.0, p.node = 100.0, p.h = 28.0;
  add(p, " Range: 2025 10 1.0 2027 1 1.0");
  // An outbound probe on an escape orbit (perihelion date and M = 0).
  p.name = "Sample probe Far Reach";
  p.day = 15.5, p.month = 6, p.year = 2024;
  p.m = 0.0, p.q = 1.01, p.e = 1.9, p.incl = 6.0, p.peri = 200.0, p.node = 30.0, p.h = 27.0;
  add(p, "");
  // A high orbit about the Earth (centre body 3), for the central body's place.
  p.name = "Sample probe Lunar Relay";
  p.day = 1.0, p.month = 1, p.year = 2026;
  p.m = 0.0, p.q = 0.0015, p.e = 0.3, p.incl = 28.0, p.peri = 90.0, p.node = 0.0, p.h = 30.0;
  add(p, " Center: 3");
  std::string text = std::to_string(lines.size()) + "\r\n";
  for (const auto& l : lines) text += l + "\r\n";
  if (!write_text(root + "/planets/probes.dat", text)) {
    std::fprintf(stderr, "make_minor_body_data: cannot write planets/probes.dat under %s\n", root.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_minor_body_data <data folder> [<kstars folder>]\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string kstars = argc == 3 ? argv[2] : "/usr/share/kstars";
  const int a = build_asteroids(root, kstars);
  const int c = build_comets(root, kstars);
  const int p = build_probes(root);
  return a || c || p;
}
