/*
 * Finds how many asteroids the data set holds and how many are numbered, and keeps both in
 * globals. A chart with an element epoch has its elements rebuilt first. Without an epoch, or when
 * the rebuild gives no usable one, the counts come from a data file, and the numbered count then
 * picks the data edition.
 */
#include "engine/marks/asteroid_numbering.h"

#include <cstdint>

#include "engine/chart/chart.h"
#include "engine/files/data_files.h"
#include "engine/services/moving_bodies.h"

long asteroid_record_count = 0;
long numbered_asteroid_count = 0;
int data_edition = 6;

namespace {

// Asteroid data sets whose files do not say how many of their asteroids are
// numbered: record count and numbered count.
struct KnownAsteroidFile {
  uint16_t record_count;
  uint16_t numbered_count;
};
constexpr KnownAsteroidFile kKnownAsteroidFiles[] = {
    {31351, 7212}, {32561, 7367}, {34927, 7805}, {35679, 7974}, {37080, 8240}, {37617, 8319}, {37979, 8443},
    {39659, 8777}, {40824, 8980}, {41552, 9142}, {42239, 9259}, {42267, 9259}, {0, 0},
};

constexpr double kMinElementEpoch = 2400000.0;

// The lower bounds are inclusive: 41552 records give 9142 numbered and edition 7, while 40824 give
// 8980 and edition 6.
int edition_for(long numbered) {
  if (numbered >= 12656) return 8;
  if (numbered >= 9142) return 7;
  return 6;
}

}  // namespace

long known_numbered_count(long record_count) {
  // The {0, 0} entry ends the search, so a record count of 0 gives -1.
  for (const KnownAsteroidFile* known = kKnownAsteroidFiles; known->record_count; ++known) {
    if (known->record_count == record_count) return known->numbered_count;
  }
  return -1;
}

int read_asteroid_counts(std::FILE* astnum, std::FILE* astorb) {
  long records = 0;
  // An astorb size yields no numbered count, so for an unknown set the present one stays.
  long numbered = numbered_asteroid_count;
  if (astnum) {
    long further[2] = {0, 0};
    if (std::fscanf(astnum, "%ld %ld %ld %ld", &records, &numbered, &further[0], &further[1]) < 2) return -1;
    if (records < 0 || numbered < 0) return -1;
  } else {
    if (!astorb || std::fseek(astorb, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(astorb);
    if (size < 0) return -1;
    records = size / ASTORB_RECORD_BYTES;
  }
  asteroid_record_count = records < MAX_ASTEROID_RECORDS ? records : MAX_ASTEROID_RECORDS;
  // Looked up with the uncapped count; a table entry overrides even the number read from astnum.
  if (long known = known_numbered_count(records); known >= 0) numbered = known;
  numbered_asteroid_count = numbered;
  data_edition = edition_for(numbered);
  return 0;
}

int setup_asteroid_numbering(ChartInfo* chart) {
  int result = 0;
  if (chart->asteroid_epoch) {
    long records = 0, numbered = 0;
    const double epoch = MOVING_BODIES.build_asteroid_files(&records, &numbered);
    if (epoch > kMinElementEpoch) {
      chart->asteroid_epoch = static_cast<int32_t>(epoch);
      asteroid_record_count = records;
      numbered_asteroid_count = numbered;
    } else {
      // A cleared epoch sends control on to the data files below.
      chart->asteroid_epoch = 0;
      result = -1;
    }
    if (chart->asteroid_epoch) return result;
  }

  std::FILE* astnum = open_data_file("asteroid\\astnum", "rb");
  std::FILE* astorb = astnum ? nullptr : open_data_file("asteroid\\astorb", "rb");
  if (!astnum && !astorb) return -1;
  const int read = read_asteroid_counts(astnum, astorb);
  // Exactly one of the two is open here.
  std::fclose(astnum ? astnum : astorb);
  return read ? -1 : result;
}
