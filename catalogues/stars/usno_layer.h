// The USNO-A star layer: the faint stars of the USNO-A1.0 and A2.0
// catalogues and of their small selections SA1.0 and SA2.0, read from the
// catalogues' zone files in the folders of the A1_PATH, A2_PATH, SA1_PATH
// and SA2_PATH settings and from "a10.dat", a field extracted earlier into
// the working folder; and the extraction of such a field from the
// catalogue discs.
//
// Positions are in 0.01 arcsecond: RA 0..129600000 and south polar distance
// (SPD = Dec + 90 degrees) 0..64800000.  A zone file "zone%04d.cat" (number
// 75 z) holds zone z = 0..23, SPD 7.5 z to 7.5 (z + 1) degrees, as records
// of three big-endian 32-bit words sorted by RA: RA, SPD and the magnitude
// word, whose absolute value is Q 10^9 + F 10^6 + B 10^3 + R (red and blue
// magnitude in tenths, valid when 2..998; F the field number; Q a quality
// digit) and whose sign is negative for a flagged star.
#pragma once

#include <cstdint>
#include <cstdio>

struct ChartInfo;
struct ProjectionInfo;

// ---------------------------------------------------------------- the format

constexpr int USNO_ZONE_COUNT = 24;
constexpr int USNO_RECORD_BYTES = 12;
constexpr int32_t USNO_FULL_RA = 129600000;   // 360 degrees in 0.01 arcsecond
constexpr int32_t USNO_ZONE_SPD = 2700000;    // 7.5 degrees
constexpr int32_t USNO_UNITS_PER_DEGREE = 360000;
// RA bins of the index: 1440 of 15' for A1.0 and A2.0, 180 of 2 degrees for
// the small catalogues.
constexpr int USNO_BINS = 1440;
constexpr int USNO_SMALL_BINS = 180;
// Accelerator files: one 30-byte line per RA band of 3.75 degrees.
constexpr int USNO_ACC_LINE_BYTES = 30;
constexpr int USNO_ACC_BANDS = 96;
constexpr int32_t USNO_ACC_BAND_RA = 1350000;
// A disc mask has bit d for disc d (0..11); this bit marks a small catalogue.
constexpr int USNO_SMALL_CATALOGUE = 0x4000;

struct UsnoRecord {
  uint32_t ra;   // 0.01 arcsecond
  uint32_t spd;  // 0.01 arcsecond
  int32_t mag;   // the magnitude word
};

// The three words of a record from its 12 big-endian bytes.
UsnoRecord decode_usno_record(const uint8_t bytes[USNO_RECORD_BYTES]);

// The parts of a magnitude word: red and blue magnitude and field number.
struct UsnoMagnitudes {
  int red;         // tenths
  int blue;        // tenths
  int field;       // 0..999
  int combined;    // (3 B + 5 R + 4) / 8 when both are valid, else 0
  int shown;       // the magnitude the layer uses: combined, else R, else B
  bool flagged;    // negative word
  bool quality;    // a quality digit is set (|word| of 10^9 or more)
};
UsnoMagnitudes usno_magnitudes(int32_t word);
// True for a red or blue magnitude that holds a value (2..998).
constexpr bool usno_mag_valid(int m) { return m >= 2 && m <= 998; }
// True for a shown magnitude the layer can draw at all.
constexpr bool usno_mag_drawable(int shown) { return shown > 1 && shown != 999; }

// Which disc of the edition (0 A1.0, 1 A2.0) holds zone z.
int usno_zone_disc(int edition, int zone);

// One zone crossed by an extraction box.
struct UsnoZoneEntry {
  int32_t ra_low, ra_high;    // the box's RA
  int32_t spd_low, spd_high;  // the box's SPD clipped to the zone
  int32_t first_record;       // records first .. end - 1 of the zone file
  int32_t end_record;
  int32_t zone;
  int32_t disc;
};

// ---------------------------------------------------------------- the layer

// Draws, hit-tests or lists the stars of "a10.dat" and of the zone folders
// of the settings for the chart's field.  0.
int draw_usno_catalogues(ChartInfo* chart);
// Draws the records of a file from its current place: all of them when
// sequential, else up to the first record past the field's RA (the zone
// files are sorted by RA).
void draw_usno_zone(ChartInfo* chart, std::FILE* file, int sequential);
// The chart's field as a box: out RA low, RA high, SPD low, SPD high.
void usno_chart_box(const ProjectionInfo* projection, int32_t out[4]);

// ---------------------------------------------------------------- extraction

// The zones a box crosses (centre RA and SPD, width and height, all 0.01
// arcsecond), a box across RA 0 once more shifted by a turn, sorted by
// disc and zone.  out holds at least 2 * USNO_ZONE_COUNT entries.  The
// number of entries.
int usno_a_zone_list(UsnoZoneEntry* out, int32_t ra_centre, int32_t spd_centre, int32_t width, int32_t height);

// Copies the stars of the box (degrees) out of the zone files of a folder
// to out, unchanged, reading only zones whose disc is in discs_wanted.
// Without a folder nothing is read.  The disc mask of the zone files read
// (without a folder: of every zone the box needs), with
// USNO_SMALL_CATALOGUE added when the folder holds a small catalogue.
int extract_usno_a_zones(const char* folder, double ra, double dec, double width, double height, std::FILE* out,
                         int discs_wanted = -1);
// The disc mask that a field of that height at that declination needs.
int usno_a_discs_needed(double dec, double height);
// Fills the first and end records of the entries from the working folder's
// RA-bin index of the edition ("a10.idx", "sa10.idx" for 180 bins; "a20.idx",
// "sa20.idx" for A2.0).  0; -2 when the index is missing or too short.
int read_usno_a_index(int count, UsnoZoneEntry* entries, int bins);
// Fills the entry's records from the accelerator file beside the zone file.
// 0 when read; 1 when the file is missing or its lines do not read (the
// records are then 0 and 0).
int read_usno_a_acc(UsnoZoneEntry* entry, const char* zone_path);
// The disc prompt: the template up to its first directive, a blank, the
// list of the mask's discs ("3", "3 or 7", "2, 3, or 9"), then the rest of
// the template after that directive with its first %c or %d given value.
// 0.
int usno_a_disc_list_text(int mask, const char* template_text, int value, char* out, size_t size);
// Extracts from each ';'-separated folder while discs remain needed (a
// single letter is a drive).  The OR of the disc masks read.
int extract_usno_a_from_folders(const char* list, double ra, double dec, double width, double height, std::FILE* out);
// Extracts the field, first from the folder list (may be null), then from
// the drive, asking the user (OK/Cancel) to insert each disc still needed;
// drive 0 names no drive and asks for nothing.  0 done; -3 the user
// cancelled.
int extract_usno_a_with_disc_prompts(int drive, const char* list, double ra, double dec, double width, double height,
                                     std::FILE* out, const char* prompt_template);
