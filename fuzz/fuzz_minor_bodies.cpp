// The readers of minor-body elements.  The first byte chooses the reader:
// 0 an MPCORB file (its lines one by one, then the whole file turned into
// the asteroid files), 1 an element file of comet lines (each line parsed,
// its window checked, its designation shortened, and the comets of a year
// selected from it), 2 a Horizons table named by a '@' line, 3 a name file
// read by asteroid number, 4 packed element records unpacked and placed,
// 5 packed numbers and designations, 6 an element file searched by
// designation and made the comets and probes of a selection file, 7 a name
// file read by record index and zone index words tested against fields.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/chart/chart.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "fuzz/fuzz_support.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "solar/minor_bodies/comet_elements.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

namespace {

void each_line(const std::string& text, void (*f)(const std::string&)) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) f(line.substr(0, 400));
}

void check_orbit(const OrbitElements& o) {
  double p[3], v[3];
  for (double dt : {0.0, 1.0, -epochs::DAYS_PER_JULIAN_YEAR, 1e5}) {
    (void)ephix::orbit_position(&o, o.perihelion_jd + dt, p, v);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 8;
  const std::string text = fuzzing::text_of(data + 1, size - 1);
  ChartInfo chart{};
  switch (kind) {
    case 0: {
      each_line(text, [](const std::string& line) {
        uint32_t packed[6];
        (void)parse_mpcorb_line(packed, line.c_str());
        (void)mpcorb_line_number(line.c_str());
        if (line.size() > 20) (void)unpack_mpc_epoch(line.c_str() + 20);
        (void)parse_digits_field(line.c_str());
      });
      fuzzing::write_file("mpcorb.dat", data + 1, size - 1);
      std::remove("astnames.dat");
      long count = 0, numbered = 0;
      const double epoch = build_asteroid_files(&count, &numbered);
      if (epoch > 0 && (count <= 0 || numbered < 0 || numbered > count)) fuzzing::fail("inconsistent counts");
      if (epoch > 0) (void)build_asteroid_files(&count, &numbered);
      break;
    }
    case 1: {
      each_line(text, [](const std::string& line) {
        OrbitElements o{};
        (void)parse_comet_line(line.c_str(), &o, epochs::J2000_JD);
        check_orbit(o);
        (void)comet_line_in_range(line.c_str(), epochs::J2000_JD);
        char out[64];
        (void)ephix::normalise_comet_designation(line.c_str(), out, sizeof out);
      });
      fuzzing::write_file("cometg.dat", data + 1, size - 1);
      (void)ephix::write_now_comets("cometg.dat", "now_comt.dat", 2000.5, 19.9);
      break;
    }
    case 2: {
      fuzzing::write_file("table.txt", data + 1, size - 1);
      const std::string line = std::string(42, ' ') + "@table.txt";
      OrbitElements o{};
      for (double jd : {0.0, epochs::J2000_JD, 1e9}) {
        (void)parse_comet_line(line.c_str(), &o, jd);
        check_orbit(o);
      }
      break;
    }
    case 3: {
      fuzzing::write_file("astnames.dat", data + 1, size - 1);
      chart.asteroid_epoch = 2451545;  // not the unit: the element set's whole JD
      char buf[64];
      for (long n : {1L, 2L, 7L, 100000L, 0L, -3L}) {
        (void)get_asteroid_name(&chart, n, buf);
        if (std::strlen(buf) > 49) fuzzing::fail("a name record longer than its buffer");
      }
      break;
    }
    case 4: {
      for (size_t at = 1; at + ephix::PACKED_ASTEROID_BYTES <= size; at += ephix::PACKED_ASTEROID_BYTES) {
        OrbitElements o{};
        if (ephix::unpack_asteroid_record(data + at, epochs::J2000_JD, &o) == 0) check_orbit(o);
      }
      break;
    }
    case 6: {
      fuzzing::write_file("comets.dat", data + 1, size - 1);
      fuzzing::write_file("probes.dat", data + 1, size - 1);
      for (const char* key : {"Encke", "2P", "C/1995O1", "(1)", "a"})
        (void)find_comet(&chart, key, epochs::J2000_JD, nullptr);
      std::filesystem::create_directories("asteroid");
      fuzzing::write_file("asteroid/cometg.dat", data + 1, size - 1);
      std::remove("now_comt.dat");
      if (std::FILE* f = open_now_comets(epochs::J2000_JD, 10.0)) {
        char head[80];
        double a, b, c;
        if (!std::fgets(head, sizeof head, f) || std::sscanf(head, "%lf %lf %lf", &a, &b, &c) != 3)
          fuzzing::fail("a selection file without its header");
        std::fclose(f);
      }
      break;
    }
    case 7: {
      fuzzing::write_file("astnames.dat", data + 1, size - 1);
      chart.asteroid_epoch = 2451545;  // not the unit: the element set's whole JD
      char buf[64];
      for (long n : {0L, 1L, 2L, 1L, 7L, 100000L, -3L}) {
        (void)read_asteroid_name_record(&chart, buf, n);
        if (std::strlen(buf) > 49) fuzzing::fail("a name record longer than its buffer");
      }
      (void)read_asteroid_name_record(&chart, nullptr, 0);
      const ZoneField fields[] = {{0, 64, 0, 64}, {60, 66, 20, 40}, {3, 3, 31, 32}};
      for (size_t at = 1; at + 4 <= size; at += 4) {
        const uint32_t w = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
        for (const ZoneField& f : fields)
          if (f.lo == 0 && f.hi == 64 && f.k_top == 0 && f.k_bottom == 64 && w != 0 && !zone_word_in_field(w, f))
            fuzzing::fail("a word outside the whole sky");
      }
      break;
    }
    default: {
      char out[32];
      for (size_t at = 0; at < text.size(); ++at) {
        (void)ephix::unpack_packed_number(text.c_str() + at);
        (void)ephix::unpack_provisional_designation(text.c_str() + at, out, sizeof out);
        (void)ephix::normalise_comet_designation(text.c_str() + at, out, sizeof out);
      }
      break;
    }
  }
  return 0;
}
