// Writes the tabulated satellite files of the data tree:
//   make_satellite_tables <data folder>
// For every satellite that the program reads from a tabulated file and that
// the library's satellite theory by id knows, "jsats\<number>.b32" holds
// its planet-centred position from that theory every 5 days of dynamical
// time, so that the reader interpolates it without extrapolating from 2010
// January 1 to 2040 January 1.  The other tabulated satellites get no file
// (the program flags them as missing).
#include <cstdio>
#include <filesystem>

#include "datagen/planet_satellite_table_writer.h"
#include "ephix/ephix.h"
#include "solar/positions/body_positions.h"

namespace {

constexpr double kFirstDate = 2455197.5;  // 2010 January 1.0 TD
constexpr double kLastDate = 2466154.5;   // 2040 January 1.0 TD
constexpr double kStepDays = 5.0;
constexpr int kPoints = 8;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_satellite_tables <data folder>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "jsats";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  int written = 0;
  for (int body = 0; body < BODY_COUNT; ++body) {
    const int number = tabulated_file_number(body);
    if (number == 0) continue;
    double probe[3];
    if (ephix::satellite_by_id(kFirstDate, number, probe) != 0) continue;
    datagen::SatelliteTable table;
    table.number = number;
    table.bits = 32;
    datagen::plan_satellite_table(&table, kFirstDate, kLastDate, kStepDays, kPoints);
    const bool made = datagen::tabulate_satellite(&table, [number](double td, double out[3]) {
      if (ephix::satellite_by_id(td, number, out) != 0) return false;
      for (int c = 0; c < 3; ++c) out[c] /= KM_PER_AU;
      return true;
    });
    if (!made || !datagen::write_satellite_table(folder, table)) {
      std::fprintf(stderr, "make_satellite_tables: cannot write the table of satellite %d under %s\n", number,
                   folder.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("Satellite tables: %d written\n", written);
  return 0;
}
