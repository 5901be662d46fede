// Writes the seed corpora of the fuzz harnesses, one folder per harness
// below the folder given, from the shipped data tree and the data writers:
//
//   make_fuzz_seeds <corpus folder> <data folder>
//
// Every run writes the same files anew.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogues/stars/gsc_layer.h"
#include "catalogues/sky/region_loaders.h"
#include "catalogues/stars/tycho_record.h"
#include "datagen/asteroid_info_writer.h"
#include "datagen/bitmap_pack_writer.h"
#include "datagen/deepsky_remarks_writer.h"
#include "datagen/deepsky_writer.h"
#include "datagen/earth_map_writer.h"
#include "datagen/gsc_writer.h"
#include "datagen/image_writer.h"
#include "datagen/minor_body_writer.h"
#include "datagen/mpc_publication_writer.h"
#include "datagen/overlay_writer.h"
#include "datagen/user_overlay_writer.h"
#include "datagen/planet_map_writer.h"
#include "datagen/planet_satellite_table_writer.h"
#include "datagen/star_remarks_writer.h"
#include "datagen/star_catalogue_writer.h"
#include "datagen/star_names_writer.h"
#include "datagen/user_catalogue_writer.h"
#include "datagen/compressed_text_writer.h"
#include "datagen/tycho_writer.h"
#include "datagen/usno_writer.h"
#include "engine/services/moving_bodies.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ephix/vsop_files.h"
#include "fetcher/query_result_converter.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

fs::path corpus_root;
fs::path data_root;
bool failed = false;

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot read %s\n", path.c_str());
    failed = true;
    return {};
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void seed(const std::string& harness, const std::string& name, const Bytes& bytes) {
  const fs::path folder = corpus_root / harness;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
    failed = true;
  }
}

void seed(const std::string& harness, const std::string& name, const std::string& text) {
  seed(harness, name, Bytes(text.begin(), text.end()));
}

Bytes with_prefix(std::initializer_list<uint8_t> prefix, const Bytes& bytes) {
  Bytes out(prefix);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

void mark_files() {
  seed("markfile", "startup.mar", read_bytes(data_root / "startup.mar"));
  // A user's file written by hand once, with values in every decimal the
  // lines write (the tests read it too).
  seed("markfile", "legacy_chart.mar",
       read_bytes(data_root / ".." / "tests" / "engine" / "marks" / "legacy_chart.mar"));
  // Lines the start-up file leaves out: captions, an Earth map with its
  // eclipse rows, old zones and a fractional zoom level.
  seed("markfile", "earth_map.mar",
       "998 created 2451545.000000 702\r\n"
       "3  level    3.500000\r\n"
       "20 home       3 Earth\r\n"
       "36 caption  First caption\r\n"
       "36 caption  Second caption\r\n"
       "56 ast labe 0 0 1 0 7\r\n"
       "71 whole    1\r\n"
       "72 ecl elem 0    1.00000000   2.00000000   3.00000000   4.00000000\r\n"
       "72 ecl elem 8  2451545.500000   1\r\n"
       "82 ecl obj  1 7 42 1.500000 -0.250000\r\n"
       "84 data hi  70000 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"
       "86 cache    33 1\r\n");
  // Values the writer once cut: a display limit wider than 63 characters
  // and a caption longer than 511 (which lost its line end, joining the next
  // line to it); and a feature density too small for its two decimals,
  // which was written as 0 and read back as the default.
  seed("markfile", "wide_number.mar", "998 created 2451545.000000 702\r\n81 disp lim 1e300 2.00 1e200\r\n");
  seed("markfile", "long_caption.mar",
       "998 created 2451545.000000 702\r\n36 caption  " + std::string(600, 'c') + "\r\n36 caption  After\r\n");
  seed("markfile", "small_density.mar", "998 created 2451545.000000 702\r\n79 pl contr 0 0 0.003 0\r\n");
  // A printer name and port of the placeholder "!" followed by control
  // characters that the field cuts away: once read as "!" and then, written
  // as the placeholder, read back empty.
  seed("markfile", "printer_placeholder.mar",
       "998 created 2451545.000000 702\r\n22 printer  0 0 !" + std::string(30, '\x01') + " !" + std::string(40, '\x1f') +
           " 0 0\r\n");
  // Lines that change values of the whole program (telescope, USNO-A
  // edition, planet maps, video mode, comet checksum) before a line that
  // cannot be read: the file is refused and every one of them stays.
  std::string planet_maps = "76 pl maps  ";
  for (int body = 0; body < BODY_COUNT; ++body) planet_maps += std::to_string(body % 8) + " ";
  seed("markfile", "damaged_after_globals.mar",
       "998 created 2451545.000000 702\r\n"
       "49 lx delay 5 100 4800 3 19200\r\n"
       "74 A1.0/2.0 1 12.000000 13.000000\r\n" +
           planet_maps +
           "\r\n"
           "57 video    4\r\n"
           "65 cometcrc 1234abcd\r\n"
           "3  level    99\r\n");
  seed("markfile", "old_version.mar",
       "1  ra       123.250000\r\n"
       "2  dec      -45.500000\r\n"
       "5  markings 2fc0\r\n"
       "15 timezone 3\r\n"
       "18 drive    X:\\zorva\\\r\n"
       "51 language f 1\r\n"
       "57 video    3\r\n"
       "65 comet    1234abcd\r\n");
}

void settings_files() {
  const Bytes first = read_bytes(data_root / "text" / "zorva.dat");
  const Bytes second = read_bytes(data_root / "text" / "zorva2.dat");
  // The first byte cuts the rest: zorva.dat is its first 1 + (n - 1) x b / 256 bytes.
  auto cut_byte = [](size_t first_size, size_t total) {
    return static_cast<uint8_t>(total <= 1 ? 0 : (first_size * 256 + total - 2) / (total - 1));
  };
  Bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  seed("settings", "shipped", with_prefix({cut_byte(first.size(), both.size() + 1)}, both));
  const std::string own = "DELTA_T=65.5\r\nDRIVE_D=/media/cdrom\r\nFADED_STARS=128\r\nTOFFSET=-3600\r\n";
  const std::string other = "FUZZINESS=2\nHOME=1\n SPIN_STEP=5\n";
  const std::string text = own + other;
  seed("settings", "keys", with_prefix({cut_byte(own.size(), text.size() + 1)}, Bytes(text.begin(), text.end())));
}

void remarks_files() {
  seed("remarks_files", "ecanned.dat", read_bytes(data_root / "text" / "ecanned.dat"));
  seed("remarks_files", "constell.nam", read_bytes(data_root / "constell.nam"));
  seed("remarks_files", "var_type.dat", read_bytes(data_root / "variable" / "var_type.dat"));
  seed("remarks_files", "notes.not",
       "~M31\r\n~NGC224\r\nMinimum $JD2450000.5,10,0$ UT, and $JD1,2,3$.\r\n~M31A\r\nnot this\n~1\n$JD2450000,1,0\n"
       "~key\n~r  0  0  ^Label^ %s\\n\n~r  1  4  Name: %s\n~r  6  0X Flag\n~c  1  4  D\ngo_to_top\nend\n");
}

void language_files() {
  {
    // The first byte picks the chosen codes.
    Bytes list{1};
    const Bytes shipped = read_bytes(data_root / "install" / "filelist.dat");
    list.insert(list.end(), shipped.begin(), shipped.end());
    seed("install_lists", "filelist.dat", list);
    Bytes components{2};
    const Bytes names = read_bytes(data_root / "text" / "install.nam");
    components.insert(components.end(), names.begin(), names.end());
    seed("install_lists", "install.nam", components);
    seed("install_lists", "hostile",
         std::string("\x01" "a   a.dat\r\nb   ..\\keep.txt\r\nb   d\\..\\..\\keep.txt\nla  d\\b.dat\r\na   \\x\r\nb   C:x\n"));
  }
  seed("horizon", "horizon.dat", read_bytes(data_root / "text" / "horizon.dat"));
  seed("horizon", "objects.dat", read_bytes(data_root / "text" / "objects.dat"));
  seed("horizon", "self_insert.dat", std::string("oa\nia 1 1 1\nf3  63 0 0\n0 0\n10 0\n5 10\ne\nia 0 0 1\ne\n"));
  // An object that inserts itself ever larger, and a disc of radius nan.
  seed("horizon", "huge_scale.dat", std::string("oa\nia 0 0 1e200\nc4\n0 0 1\ne\nia 180 2 1e200\ne\n"));
  seed("horizon", "nan_radius.dat", std::string("c4\n180 2 nan\nf3  63 0 0\n0 0\nnan 0\n5 10\ne\n"));
  seed("texts", "strings.dat", read_bytes(data_root / "text" / "strings.dat"));
  seed("texts", "formats.dat",
       "English\r\n%d stars\r\nName: %s\r\n%5d of %-12s\r\n%.3lf degrees\r\n%ld (%c)\r\n%zu files\r\n"
       "%lld\r\n%Lf\r\n%*d wide\r\n%s and %s: %d, %lf\r\n&First&Second <1>one<2>two\r\n^link^ text [] comment\r\n"
       "{%d} braces\\n and a break\r\n");
}

void command_strings() {
  seed("command_strings", "links", std::string(";;j2451545.0;;gp10;a2006 ;gr83.5,-5.4;gr5 35,-5 23;tdj2451545;ggM 31"));
  seed("command_strings", "open", std::string("xremarks.txt;xhttps://example.org/;x..\\..\\bin\\sh;gz;q1"));
}

void window_states() {
  Bytes state(162, 0);
  state[0] = '1';
  state[1] = '1';
  state[2] = 'g';
  const char face[] = "Sans";
  for (int font = 0; font < 2; ++font) {
    uint8_t* f = state.data() + 3 + 50 * font;
    f[0] = 0xF4, f[1] = 0xFF;  // height -12
    f[8] = 0x90, f[9] = 0x01;  // weight 400
    std::memcpy(f + 18, face, sizeof face);
  }
  for (int i = 0; i < 16; ++i) state[103 + i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 40; ++i) state[119 + i] = static_cast<uint8_t>(200 - i);
  state[159] = 2;
  state[160] = 5;
  state[161] = 1;
  seed("window_state", "maximum.dat", state);
  seed("window_state", "short.dat", Bytes(state.begin(), state.begin() + 60));
  seed("namelists", "hotkey.dat", with_prefix({0x28}, read_bytes(data_root / "text" / "hotkey.dat")));
  seed("namelists", "comets.nam",
       std::string("\x05") + "3    Comets\r\nWirtanen  46P\r\nEncke     2P\nWirtanen  46P\r\nshort");
  seed("namelists", "change.dat",
       std::string("\x50") + "A add\r\n 30                        new\r\n 12     x\r\n 40 y\n");
}

void calendar_files() {
  seed("calendars", "calendar.dat", read_bytes(data_root / "text" / "calendar.dat"));
  seed("calendars", "lf.dat", "0 2 ef\n-- e\nSun\nMon\n-- f\nDim\nLun\n6 1 e\n-- e\nleap\n");
  const ephix::ChineseYear years[2] = {
      {4636, 2451226, 0, 12, {29, 30, 29, 30, 29, 30, 29, 30, 30, 29, 30, 29}},
      {4637, 2451580, 5, 13, {30, 29, 30, 29, 30, 29, 29, 30, 29, 30, 29, 30, 30}}};
  const std::string table = ephix::chinese_table_text(years, 2);
  seed("calendars", "chi_cal.dat", table);
  seed("calendars", "chi_cal_short.dat", table.substr(0, table.size() - 9));
}

void palette_files() {
  if (fs::exists(data_root / "palette.dat")) seed("palette", "shipped", read_bytes(data_root / "palette.dat"));
  std::string text;
  for (int i = 0; i < 15; ++i)
    text += std::to_string(i * 4) + " " + std::to_string(63 - i * 4) + ", " + std::to_string(i) + "\n";
  seed("palette", "palette.dat", text);
  seed("palette", "short.dat", "1 2 3\n4 5\n");
}

void bitmap_fonts() {
  seed("bitmap_font", "bitfont", with_prefix({0}, read_bytes(data_root / "text" / "bitfont")));
  seed("bitmap_font", "bigfont", with_prefix({1}, read_bytes(data_root / "text" / "bigfont")));
  seed("bitmap_font", "short", Bytes{0, 0xFF, 0x81, 0x42});
}

void theory_files() {
  seed("vsop_buffer", "vsop.bin", read_bytes(data_root / "vsop" / "vsop.bin"));

  // The whole series, cut to a few terms a series so that one run stays
  // short: the same header and directory layout, a shorter term table.
  const Bytes full = read_bytes(data_root / "vsop" / "big_vsop.bin");
  const size_t header = ephix::VSOP_HEADER_SIZE, directory = ephix::VSOP_SERIES * 8;
  if (full.size() < header + directory) {
    failed = true;
    return;
  }
  auto u32 = [](const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  auto put32 = [](uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
  };
  const uint32_t offset = u32(full.data() + 24);
  Bytes cut(full.begin(), full.begin() + header + directory);
  Bytes terms;
  for (int s = 0; s < ephix::VSOP_SERIES; ++s) {
    uint8_t* entry = cut.data() + header + 8 * s;
    const uint32_t first = u32(entry), count = u32(entry + 4);
    const uint32_t kept = count < 3 ? count : 3;
    const size_t from = offset + size_t(first) * ephix::VSOP_TERM_SIZE;
    if (from + kept * ephix::VSOP_TERM_SIZE > full.size()) {
      failed = true;
      return;
    }
    put32(entry, uint32_t(terms.size() / ephix::VSOP_TERM_SIZE));
    put32(entry + 4, kept);
    terms.insert(terms.end(), full.begin() + long(from), full.begin() + long(from + kept * ephix::VSOP_TERM_SIZE));
  }
  put32(cut.data() + 16, uint32_t(terms.size() / ephix::VSOP_TERM_SIZE));
  put32(cut.data() + 24, uint32_t(cut.size()));
  cut.insert(cut.end(), terms.begin(), terms.end());
  seed("vsop_full", "big_vsop_cut.bin", cut);
  seed("vsop_full", "header_only.bin", Bytes(full.begin(), full.begin() + header + directory));

  // The lunar series, cut to two terms a series: the header and directory
  // of the file, a short term table.
  const Bytes elp = read_bytes(data_root / "vsop" / "elp82.dat");
  const size_t elp_header = 160, elp_term = 36;
  if (elp.size() < elp_header) {
    failed = true;
    return;
  }
  Bytes elp_cut(elp.begin(), elp.begin() + elp_header);
  Bytes elp_terms;
  for (int s = 0; s < 12; ++s) {
    uint8_t* entry = elp_cut.data() + 64 + 8 * s;
    const uint32_t first = u32(entry), count = u32(entry + 4);
    const uint32_t kept = count < 2 ? count : 2;
    const size_t from = elp_header + size_t(first) * elp_term;
    if (from + kept * elp_term > elp.size()) {
      failed = true;
      return;
    }
    put32(entry, uint32_t(elp_terms.size() / elp_term));
    put32(entry + 4, kept);
    elp_terms.insert(elp_terms.end(), elp.begin() + long(from), elp.begin() + long(from + kept * elp_term));
  }
  put32(elp_cut.data() + 12, uint32_t(elp_terms.size() / elp_term));
  put32(elp_cut.data() + 20, uint32_t(elp_header + elp_terms.size()));
  elp_cut.insert(elp_cut.end(), elp_terms.begin(), elp_terms.end());
  seed("elp_series", "elp82_cut.dat", elp_cut);

  // Pluto's pieces, the shipped file and one cut to its first two pieces.
  const Bytes ps = read_bytes(data_root / "vsop" / "ps_1996.dat");
  seed("ps1996", "ps_1996.dat", ps);
  const size_t ps_entry_end = 48;
  if (ps.size() < ps_entry_end) {
    failed = true;
    return;
  }
  const size_t piece = size_t(ps[18] | ps[19] << 8) * 3 * 8;
  Bytes ps_cut(ps.begin(), ps.begin() + long(std::min(ps.size(), ps_entry_end + 2 * piece)));
  put32(ps_cut.data() + 12, uint32_t(ps_cut.size()));
  put32(ps_cut.data() + 20, 2);
  seed("ps1996", "ps_1996_cut.dat", ps_cut);
}

GscEntry repeat_of(GscEntry e, int32_t dra, int32_t ddec) {
  e.repeat = 1;
  e.ra += dra;
  e.dec += ddec;
  return e;
}

void gsc_regions() {
  const int n = 4662;
  int32_t box[4];
  gsc_region_bounds(box, n);
  datagen::GscRegion region;
  region.region = n;
  region.mag_error_base = 20;
  region.default_band = 6;
  for (int i = 0; i < GSC_PLATE_COUNT; ++i) {
    std::memcpy(region.plates[size_t(i)].name, "XP00", 4);
    region.plates[size_t(i)].name[3] = char('0' + i % 10);
    region.plates[size_t(i)].code = uint8_t(i);
  }
  GscEntry a = datagen::gsc_first_entry(box[0] + 1000, box[1] + 2000, 950);
  GscEntry b = datagen::gsc_first_entry(box[0] + 50000, box[1] + 70000, 1650, 3);
  b.plate_index = 9;                                                     // the escaped plate index
  b.band = 18;                                                           // a band byte
  b.position_error = 40;                                                 // the escaped position error
  b.mag_error = 300;                                                     // the escaped magnitude error
  GscEntry c = datagen::gsc_first_entry(box[0] + 7, box[1] + 9, 2100);   // the escaped magnitude
  region.entries = {a, repeat_of(a, 30, -40), b, repeat_of(b, 2000, 3000), repeat_of(b, 200000, -100000), c};
  const std::vector<uint8_t> bytes = datagen::encode_gsc_region(region);
  if (bytes.empty()) {
    std::fprintf(stderr, "make_fuzz_seeds: the GSC region cannot be coded\n");
    failed = true;
    return;
  }
  seed("gsc_record", "region", bytes);
  // The GSC remarks take their region's data, its plate records (behind the
  // table's blank head) or its cross-reference entries, behind the byte that
  // chooses the file.
  seed("gsc_remarks", "region", with_prefix({0}, bytes));
  const Bytes plates = datagen::encode_plate_table({{"PL0A", "POSS-E", "1990-01-05 03.12", " 60", "R1234 67"},
                                                    {"PL0B", "SERC-J", "1985-11-30 22.45", " 75", "J5678 12"}});
  seed("gsc_remarks", "plates", with_prefix({1}, Bytes(plates.begin() + 28800, plates.end())));
  Bytes cross = datagen::gsc_cross_entry(1, 40, 7);
  const Bytes second = datagen::gsc_cross_entry(1, 90, 8);
  cross.insert(cross.end(), second.begin(), second.end());
  seed("gsc_remarks", "gsc2ppm", with_prefix({2}, cross));
  seed("gsc_remarks", "gsc2hde", with_prefix({3}, cross));
  // The region harness takes the region number (less 1, modulo 9537) first.
  seed("gsc_region", "region", with_prefix({uint8_t((n - 1) & 0xFF), uint8_t((n - 1) >> 8)}, bytes));
  datagen::GscRegion empty;
  empty.region = 1;
  seed("gsc_region", "empty", with_prefix({0, 0}, datagen::encode_gsc_region(empty)));
}

TychoStar blank_star() {
  TychoStar s;
  std::memset(&s, 0, sizeof s);
  return s;
}

void tycho_records() {
  std::vector<TychoStar> stars;
  TychoStar plain = blank_star();
  plain.region = 4662, plain.number = 17, plain.magnitude = 845, plain.ra = 1234567890u, plain.dec = 987654321u;
  plain.pm_ra = 1200, plain.pm_dec = -12600, plain.bt = 9100, plain.vt = 8450;
  stars.push_back(plain);
  TychoStar wide = plain;
  wide.pm_ra = 300 * 100, wide.pm_dec = -100000 * 100;
  stars.push_back(wide);
  TychoStar named = plain;
  named.hip = 32349, named.hd = 48915, named.sao = 151881, named.ppm = 217626;
  named.pm_ra = -54601, named.pm_dec = -122307;
  std::strcpy(named.name, "Sirius");
  std::strcpy(named.spectral, "A1");
  named.bright_star = 2491, named.flamsteed = 9, named.bayer = 1, named.constellation = 18;
  named.ident[0] = 'H', named.ident[1] = ' ', named.ident[2] = '1';
  named.parallax = 379, named.parallax_error = 2;
  stars.push_back(named);
  for (int edition : {6, 7, 8}) {
    Bytes piece{uint8_t(edition - 5)};  // the harness's edition byte
    for (const TychoStar& star : stars) {
      TychoStar s = star;
      if (edition < 8) s.ra_epoch = s.dec_epoch = TYCHO_OLD_EPOCH_CODE;
      else s.ra_epoch = 91, s.dec_epoch = 92;
      if (!datagen::encode_tycho_record(piece, s, edition)) {
        std::fprintf(stderr, "make_fuzz_seeds: a Tycho star of edition %d cannot be coded\n", edition);
        failed = true;
      }
    }
    seed("tycho_record", "edition" + std::to_string(edition), piece);
  }

  // The piece loaders take the level, the piece (less 1), the number of
  // offsets and the offsets, then the piece file: here pieces of the stars
  // of edition 8, a small region among the nine of large region 1 (whose
  // offsets start at its first small region), a large region and a tile.
  Bytes records;
  for (const TychoStar& star : stars) {
    TychoStar s = star;
    s.ra_epoch = 91, s.dec_epoch = 92;
    datagen::encode_tycho_record(records, s, 8);
  }
  auto pieces = [&](uint8_t level, uint16_t piece, const std::vector<uint32_t>& ends, const Bytes& file) {
    Bytes out{level, uint8_t(piece - 1), uint8_t((piece - 1) >> 8), uint8_t(ends.size())};
    for (uint32_t e : ends)
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(e >> (8 * i)));
    out.insert(out.end(), file.begin(), file.end());
    return out;
  };
  Bytes nine;
  std::vector<uint32_t> ends{0};
  for (int n = 1; n <= 9; ++n) {
    for (int i = 0; i < n; ++i) nine.insert(nine.end(), records.begin(), records.end());
    ends.push_back(uint32_t(nine.size()));
  }
  seed("tycho_regions", "small_region", pieces(0, 4, ends, nine));
  // The Tycho layer's common names, and records appended to its piece.
  seed("tycho_layer", "comm_lab.nam", "\0" "  11767 Polaris\r\n  32349 Sirius\r\n  37279 Procyon\r\n  91262 Vega\r\n");
  seed("tycho_layer", "records", with_prefix({1}, records));
  seed("tycho_regions", "large_region", pieces(1, 5, {0, uint32_t(records.size())}, records));
  seed("tycho_regions", "tile", pieces(3, 2, {uint32_t(records.size()), uint32_t(2 * records.size())}, nine));
}

void typed_texts() {
  // The first byte: bit 0 declination, bit 1 latitude, bits 2-3 the chart time.
  const char* const texts[] = {"12 30 45",           "-45d 30' 15\"", "N51 28 40",  "S33.5", "12h 30m 15s", "187.5deg",
                               "E0 7' 39\"",         "W71 07 30",     "J2451545.0", "+2h",   "-1w",         "15.3",
                               "15/3/2001 20:30:15", "20:15",         "1.5'",       "30\"",  "0.25"};
  int k = 0;
  for (const char* text : texts) {
    const std::string bytes = std::string(1, char(k % 16)) + text;
    seed("text_parsers", "text" + std::to_string(k++), bytes);
  }
}

void scope_replies() {
  // The first byte: 0 LX200, 1 SkyComm, 2 the outside program's answer
  // line, 3 the MGIII box, 4 the Ultima, 5 a line of the user-object list.
  const char* const texts[] = {"\0+45*30#12:34.5#",
                               "\0-45*30:15#12:34:56#",
                               "\1R05.123 -05.000",
                               "\2J 10.0 20.0\n",
                               "\2E 10.0 20.0\n",
                               "\3+01234\t-00042",
                               "\3+01234 -00042",
                               "\0041234,FF4A#",
                               "\005Vega                              18 36 56.3    +38 47 01\n",
                               "\005Sirius                            06 45 09.0    S16 43 00\n"};
  int k = 0;
  for (const char* text : texts) {
    const std::string bytes = std::string(1, text[0]) + (text + 1);
    seed("scope_replies", "reply" + std::to_string(k++), bytes);
  }
}

// "align.dat" as the mount set-up starts it and with stars, "align.out" as
// our aligner writes it, and the scope program's answer lines.
void alignment_files() {
  std::string model = "2 50.000000 10.000000\n# scales and offsets fitted\n0.0015707963\n0.1\n-0.0015707963\n-0.3\n";
  for (int i = 4; i < 17; ++i) model += "0\n";
  const std::string files[] = {
      std::string(1, '\0') + "0 50.000000 10.000000 4000 4000 1\n",
      std::string(1, '\0') + "2 50 10 4000 4000 3\n100 1000 10 30\n3900 1100 19 12\n",
      std::string(1, '\0') + "-1 50 10 0 0 3\n",
      std::string(1, '\1') + model,
      std::string(1, '\2') + "J 10.0 20.0\n",
      std::string(1, '\2') + "1234.500 -250.125\n",
  };
  int k = 0;
  for (const std::string& bytes : files) seed("alignment_files", "file" + std::to_string(k++), bytes);
}

}  // namespace

// The canned answers of the query services that the fetcher's tests use.
void query_results() {
  const fs::path answers = data_root / ".." / "tests" / "fetcher" / "answers";
  for (const char* name : {"good.txt", "empty.txt", "damaged.txt"})
    seed("query_result", name, read_bytes(answers / name));
}

// Records with every form of the coding: blank runs short and long, digit
// pairs, escaped bytes, repeated characters and an empty record.
const std::vector<std::string> kTextRecords = {
    "NGC 224    00 42 44.3 +41 16 09   3.4  Sb   M 31, Andromeda galaxy",
    "",
    "IC 1613" + std::string(300, ' ') + "far column",
    "vwxyz \xF1 \xFF 0.5 .. 12.25",
    "-----------------------------------------------------",
};

void text_record_files() {
  // The harness takes the index span and buffer size first: span 4 and a
  // 377-byte buffer (29 x 13), then span 1 and a 13-byte buffer.
  const Bytes file = datagen::encode_compressed_text_file(kTextRecords);
  seed("compressed_text", "records", with_prefix({uint8_t(3 | 29 << 3)}, file));
  seed("compressed_text", "short_buffer", with_prefix({uint8_t(0 | 1 << 3)}, file));
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back(kTextRecords[size_t(i) % kTextRecords.size()] + std::to_string(i));
  seed("compressed_text", "many", with_prefix({uint8_t(7 | 31 << 3)}, datagen::encode_compressed_text_file(many)));
  // Width 0 (the file's), then a narrower one.
  const Bytes columns = datagen::encode_column_record_file(many, 40, 16);
  seed("column_records", "records", with_prefix({0}, columns));
  seed("column_records", "narrow", with_prefix({12}, columns));
}

void overlay_files() {
  // Two constellations split at RA 100 and 340 degrees, with polar caps.
  using Outline = datagen::ConstellationOutline;
  const std::vector<Outline> outlines = {
      {83, {{0, 87}, {0, 90}, {24, 90}, {24, 87}, {16, 87}, {8, 87}, {0, 87}}},
      {57, {{0, -82}, {8, -82}, {16, -82}, {24, -82}, {24, -90}, {0, -90}, {0, -82}}},
      {0, {{-20 / 15.0, 87}, {-20 / 15.0, -82}, {100 / 15.0, -82}, {100 / 15.0, 87}, {-20 / 15.0, 87}}},
      {59,
       {{100 / 15.0, 87},
        {100 / 15.0, -82},
        {14.5, -82},
        {340 / 15.0, -82},
        {340 / 15.0, 87},
        {14.5, 87},
        {100 / 15.0, 87}}},
  };
  seed("overlay", "constbnd.ove", datagen::encode_overlay(datagen::boundary_overlay_records(outlines), true));
  datagen::OverlayRecord label;
  label.colour = 1;
  label.points.push_back({83.8, -5.4, 0});
  label.label = "Ori";
  seed("overlay", "label.ove", datagen::encode_overlay({label}, true));
}

void user_overlay_files() {
  // Around the harness's chart centre (reversed RA 1.0, dec 0.3).
  const std::vector<datagen::UovPoint> points = {{1.1, 0.25}, {0.9, 0.2}, {1.0, 0.4}};
  std::string all = datagen::uov_name("Fuzz") + datagen::uov_remark("every kind");
  for (char kind : {'l', 'c', 'f'}) all += datagen::uov_polyline(kind, kind == 'f' ? 40 : 9, points);
  all += datagen::uov_track(9, points, 1, epochs::J2000_JD, 0.5, 1);
  all += datagen::uov_star(250, points[0]);
  all += datagen::uov_text(9, "Text", points[1]);
  all += datagen::uov_text(9, "*300", points[2]);
  all += datagen::uov_text(9, "~tel", points[2]);
  all += datagen::uov_circle(9, points[2], 0.02);
  seed("user_overlays", "every_kind.uov", all);
  seed("user_overlays", "deleted.uov", datagen::uov_name("Gone") + datagen::uov_polyline('l', 9, points, false));
  seed("user_overlays", "lines.ove",
       datagen::encode_line_overlay(1, {{{83.0, -1.0, 1.0, 2.0}, {85.0, 2.0, -300.0, 50.0}, {60.0, 20.0, 0.0, 0.0}}}));
}

// The image list edits: the first byte picks the line (its bits 3 and up)
// and the edit (its low three bits).
void image_list_edits() {
  std::string list;
  for (const char* name : {"one.fit", "img.fit", "keep.fit"}) {
    char tail[128];
    std::snprintf(tail, sizeof tail, "%5u %5u  %5d %5d %9ld 1 %s\n", 1000u, 11000u, 100, 80, 2880L, name);
    list += std::string(76, ' ') + tail;
  }
  for (int edit = 0; edit < 8; ++edit) {
    seed("image_list_edit", "edit" + std::to_string(edit) + ".dat", std::string(1, static_cast<char>(8 + edit)) + list);
  }
  seed("image_list_edit", "short.dat", std::string(1, static_cast<char>(8 + 4)) + "img.fit\n");
}

// The menu bar's files: the first byte picks the reader of the harness.
void menu_bar_files() {
  seed("menufiles", "win_menu.dat", with_prefix({0}, read_bytes(data_root / "text" / "win_menu.dat")));
  seed("menufiles", "win_meng.dat", with_prefix({8}, read_bytes(data_root / "text" / "win_meng.dat")));
  seed("menufiles", "nested.dat", with_prefix({0}, Bytes({'{', '\n', '{', '\n', '5', ' ', '1', '\n', '}', '\n'})));
  seed("menufiles", "toolbar.dat", with_prefix({1}, read_bytes(data_root / "text" / "toolbar.dat")));
  const std::string bmp = datagen::bmp_file_bytes(3, 2, {0xFFFFFF, 0x4080C0}, {0, 1, 0, 1, 1, 1});
  seed("menufiles", "picture.bmp", with_prefix({2}, Bytes(bmp.begin(), bmp.end())));
  seed("menufiles", "night.bmp", with_prefix({10}, Bytes(bmp.begin(), bmp.end())));
  const std::string pack = datagen::bitmap_pack_bytes({{"north.bmp", bmp}, {"zoomin.bmp", bmp}});
  seed("menufiles", "bitmaps.lmp", with_prefix({3}, Bytes(pack.begin(), pack.end())));
  seed("menufiles", "legend.dat", "\x04# button left right middle\n12 2025 2026 2019\n7 1 2\n");
  // The window program's files, behind the byte that chooses the file.
  seed("ui_files", "win_menu.dat", with_prefix({0}, read_bytes(data_root / "text" / "win_menu.dat")));
  seed("ui_files", "toolbar.dat", with_prefix({1}, read_bytes(data_root / "text" / "toolbar.dat")));
  seed("ui_files", "bitmaps.lmp", with_prefix({2}, Bytes(pack.begin(), pack.end())));
  seed("ui_files", "legend.dat", with_prefix({3}, read_bytes(data_root / "legend.dat")));
  seed("ui_files", "hints.dat", with_prefix({4}, read_bytes(data_root / "text" / "toolbar.dat")));
  seed("ui_files", "tool_add.dat", "\x05" "1\r\n 2025    !zoomin.bmp       Zoom in, closer\r\n");
  seed("ui_files", "own_pictures.dat",
       "\x01" "3\r\n 2025    $picture.bmp      Zoom in\r\n 2184    !north.bmp        Look north\r\n"
       " 2026    $missing.bmp      Zoom out\r\n");
}

// Tabulated satellite files of satellite 718 on a circle of 0.1 AU: 32-bit
// and 16-bit tables, the smallest window, and a table cut short.
void satellite_tables() {
  auto circle = [](double td, double out[3]) {
    const double angle = (td - epochs::J2000_JD) / 300.0;
    out[0] = 0.1 * std::cos(angle);
    out[1] = 0.1 * std::sin(angle);
    out[2] = -0.02 * std::sin(angle);
    return true;
  };
  for (int bits : {32, 16}) {
    datagen::SatelliteTable table;
    table.number = 718;
    table.bits = bits;
    datagen::plan_satellite_table(&table, 2459000.5, 2459400.5, 10.0, 8);
    datagen::tabulate_satellite(&table, circle);
    seed("jsats", datagen::satellite_table_name(718, bits), datagen::encode_satellite_table(table));
  }
  datagen::SatelliteTable small;
  small.number = 718;
  datagen::plan_satellite_table(&small, 2459000.5, 2459010.5, 5.0, 2);
  datagen::tabulate_satellite(&small, circle);
  Bytes bytes = datagen::encode_satellite_table(small);
  seed("jsats", "two_points.b32", bytes);
  bytes.resize(bytes.size() - 5);
  seed("jsats", "cut.b32", bytes);
}

// The toolbar chooser's file, with the marks to write in the first byte.
void toolbar_lists() {
  seed("toolbar_list", "toolbar.dat", with_prefix({0x5A}, read_bytes(data_root / "text" / "toolbar.dat")));
  seed("toolbar_list", "texts.dat",
       "\x03"
       "2\r\n 2025    !zoomin.bmp       Zoom in\r\n#19      !zoomlvl.bmp      Level");
}

// The element editor's, the user objects' and the CCD frame's files; the
// first byte picks the record to replace and the user list's order.
void object_files() {
  seed("object_files", "ccds.nam", with_prefix({0x02}, read_bytes(data_root / "text" / "ccds.nam")));
  std::string comets = "2\r\n";
  comets += "C/2026 A1 (Test)                          14.37630  3 2027   0.0000000   0.5000000   1.0000000";
  comets += "  45.0000000  90.0000000 120.0000000 2000.0   8.0   4.00 P Range: 2020 1 1 2030 1 1\r\n";
  comets += "1P/Halley                                 @halley.txt\r\n";
  seed("object_files", "comets.dat", "\x01" + comets);
  seed("object_files", "user_obj.nam",
       "\x81"
       "2\r\n  0 Alpha                         05h34m31.9s   +22 00' 52\"\r\n"
       "  1 Beta                          12h00m00.0s   -45 30' 00\"\r\n");
  seed("object_files", "short.nam", "\x05" "9\r\n  0\r\nx");
  seed("object_files", "overlays.nam", with_prefix({0x01}, read_bytes(data_root / "overlays.nam")));
}

void satellite_files() {
  seed("tle_sets", "bright.tle", read_bytes(data_root / "bright.tle"));
  seed("tle_sets", "damaged.tle",
       "NAME\n1 25544U 98067A   23001.50000000  .00016717  00000-0  10270-3 0  9008\n"
       "2 25544  51.6416 130.2340 0005187 201.3962 253.2337 15.50072838376384\n"
       "1 25544U 98067A   23001.50000000  .00016717  00000-0  10270-3 0  9008\r\n"
       "2 25544  51.6416 130.2340 0005187 201.3962 253.2337 15.50072838376383\r\n");
  seed("satvix", "satvix.bin", read_bytes(data_root / "vsop" / "satvix.bin"));
  seed("ut1_table", "ut1_utc.dat", read_bytes(data_root / "vsop" / "ut1_utc.dat"));
  seed("ut1_table", "leap.dat", "ZORVA UT1-UTC 1\r\n# about a leap second\r\n53734 4\r\n-6610 -6617 3377 3370\r\n");
  // The IERS series: finals2000A's fixed columns and the two C04 layouts.
  seed("ut1_table", "finals2000A.all",
       "16 2 1 57419.00 I -0.003225 0.000031  0.299494 0.000025  I 0.0262864 0.0000042  1.3154 0.0035\n"
       "16 2 2 57420.00 P -0.004706 0.000030  0.301252 0.000024  P 0.0249911 0.0000057  1.2412 0.0034\n"
       "16 2 3 57421.00 P -0.005690 0.000031  0.302711 0.000025\n");
  seed("ut1_table", "eopc04_14",
       "      Date      MJD      x          y        UT1-UTC       LOD\n\n"
       "1962   1   1  37665  -0.012700   0.213000   0.0326338   0.0017230   0.000000   0.000000\r\n"
       "1962   1   2  37666  -0.015900   0.214100   0.0320547   0.0016690   0.000000   0.000000\r\n");
  seed("ut1_table", "eopc04_20",
       "# YR  MM  DD  HH       MJD        x(\")        y(\")  UT1-UTC(s)\n"
       "1962   1   1   0  37665.00   -0.012700    0.213000   0.0326338    0.000000    0.000000\n"
       "1962   1   2   0  37666.00   -0.015900    0.214100   0.0320547    0.000000    0.000000\n");
  // A mean motion of 1.6e10 revolutions a day (the field's digits without a
  // point), once taken and carried into the pass search.
  seed("satellite_passes", "mean_motion.tle",
       "ABSURD\n1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985\n"
       "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 16000000000  6774\n");
  // The shipped element file a satellite at a time, and its first three
  // together: the pass search of a whole file takes a tenth of a second, of
  // one satellite a thousandth.
  {
    const Bytes bright = read_bytes(data_root / "bright.tle");
    std::vector<std::string> sets;
    std::string set;
    int lines = 0;
    for (const uint8_t c : bright) {
      set += static_cast<char>(c);
      if (c == '\n' && ++lines % 3 == 0) {
        sets.push_back(set);
        set.clear();
      }
    }
    std::string three;
    for (size_t k = 0; k < sets.size(); ++k) {
      seed("satellite_passes", "bright_" + std::to_string(k) + ".tle", sets[k]);
      if (k < 3) three += sets[k];
    }
    seed("satellite_passes", "bright_three.tle", three);
  }
  seed("satellite_passes", "marks.tle",
       "A^^;gsX^\n1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985\n"
       "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774\n");
}

// Two records of "asteroid\magetal.dat": a diameter (km from column 58,
// its point at column 61) and one without.
void asteroid_sizes() {
  std::string records(2 * 74, ' ');
  records.replace(58, 6, "939.40");
  records[72] = '\r';
  records[73] = '\n';
  records[74 + 72] = '\r';
  records[74 + 73] = '\n';
  seed("asteroid_sizes", "magetal.dat", records);
}

void planet_map_files() {
  // Saturn's file as the build makes it without a picture: no levels, then
  // a ring profile of 512 bytes.
  std::vector<uint8_t> profile(512);
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<uint8_t>(i < 120 ? 190 : 40 + i % 150);
  const std::string rings = planet_map_bytes({}, {}) + ring_profile_bytes(profile);
  seed("planet_maps", "planet06.qwe", Bytes(rings.begin(), rings.end()));
  PlanetMapLevel small{8, 4, {}}, large{16, 8, {}};
  for (int i = 0; i < 32; ++i) small.pixels.push_back(static_cast<uint8_t>(i));
  for (int i = 0; i < 128; ++i) large.pixels.push_back(static_cast<uint8_t>(i * 3));
  const std::string map = planet_map_bytes({small, large}, grey_palette()) + ring_profile_bytes({10, 100, 190});
  seed("planet_maps", "two_levels.qwe", Bytes(map.begin(), map.end()));
  seed("planet_features", "planet04.gaz", read_bytes(data_root / "planets" / "planet04.gaz"));
  seed("planet_features", "planet10.gaz", read_bytes(data_root / "planets" / "planet10.gaz"));
  seed("planet_features", "kinds.gaz",
       "# every kind\nc 5\ncc ff00ff\nse0,0,6;\nC 100 10 5 Crater A\n0 0 Middle\nm 0 0\nl 10 10\n"
       "a 0 0\na 5 0\na 5 5\nf 0 5\n");
  // Places far outside the body's longitudes and latitudes, which once
  // reached the picked feature's fixed-point place: whole turns beyond each
  // quarter of the globe (one of them faces the observer), and a size that
  // is no number.
  seed("planet_features", "outside_places.gaz",
       "360000 0 East\n360090 0 South\n360180 0 West\n360270 0 North\n1e37 1e37 Far\n"
       "0 360000 Up\nC nan 0 0 Unsized\nC nan 90 0 Unsized\nC nan 180 0 Unsized\nC nan 270 0 Unsized\n");
}

// Slices of the shipped event files: their first records and those of the
// years about 2000, each on its own.
void moon_event_files() {
  const Bytes moon = read_bytes(data_root / "vsop" / "luneclip.dat");
  const Bytes sun = read_bytes(data_root / "vsop" / "se.dat");
  const Bytes phases = read_bytes(data_root / "vsop" / "phases.dat");
  const auto slice = [](const Bytes& b, size_t from, size_t n) {
    from = std::min(from, b.size());
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(std::min(b.size(), from + n)));
  };
  seed("moon_events", "luneclip_first.dat", slice(moon, 0, 14 * 40));
  seed("moon_events", "luneclip_2000.dat", slice(moon, 14 * 10940, 14 * 40));
  seed("moon_events", "se_first.dat", slice(sun, 0, 75 * 20));
  seed("moon_events", "se_2000.dat", slice(sun, 75 * 10700, 75 * 20));
  seed("moon_events", "phases_2000.dat", slice(phases, 890932, 16 * 8));
}

// The files of the bodies' information texts: a slice of the shipped
// Jupiter satellite events and each asteroid data file of the writers.
void body_remark_files() {
  const Bytes events = read_bytes(data_root / "vsop" / "ejevent.dat");
  // The first byte of each picks the file it serves as (see the harness).
  auto with_role = [](char role, std::string_view content) { return std::string(1, role) + std::string(content); };
  const size_t events_from = std::min<size_t>(events.size(), 5 * 15500);
  const size_t events_to = std::min<size_t>(events.size(), 5 * 15600);
  seed("body_remarks", "ejevent_2024.dat",
       with_role(0, std::string(events.begin() + static_cast<long>(events_from),
                                events.begin() + static_cast<long>(events_to))));
  seed("body_remarks", "diamalb.dat",
       with_role(2, datagen::diameter_record(1, "Ceres", 0.09, 0.005, 939.4, 5.0) +
                        datagen::diameter_record(2, "Pallas", 0.155, 0, 0, 0) +
                        datagen::diameter_record(3, "Juno", 0, 0, 246.6, 0)));
  seed("body_remarks", "lightcur.txt",
       with_role(3, datagen::light_curve_line(1, "Ceres", 9.07417, "0.04-0.06", '3') + "\r\n" +
                        datagen::light_curve_line(2, "Pallas", 7.8132, "0.03", '2') + "\r\n"));
  seed("body_remarks", "lightcrv.dat", with_role(3, "   1 Ceres           9.0742  0.04-0.06 3\r\n"));
  seed("body_remarks", "ast_rem.dat", with_role(5, "2 5  A remark\n4 5  Another\n99 1  out of the record\n"));
  std::string astorb(266, ' ');
  astorb.replace(0, 12, "     1 Ceres");
  astorb.replace(66, 24, "   0   0   4   0   5   0");
  seed("body_remarks", "astorb", with_role(4, astorb + "\n" + astorb + "\n" + astorb + "\n"));
  std::string discovery(140, ' ');
  discovery.replace(26, 18, "1801 01 01 Palermo");
  discovery[129] = '!';
  seed("body_remarks", "discover", with_role(1, discovery + "\r\n" + discovery + "\r\n"));
  datagen::MpcorbEntry ceres = datagen::ceres_2022();
  seed("body_remarks", "mpcorb.dat", with_role(6, datagen::mpcorb_header() + datagen::mpcorb_line(ceres) + "\n"));
}

void minor_body_files() {
  datagen::MpcorbEntry ceres;
  ceres.number = 1;
  ceres.designation = "00001";
  ceres.name = "Ceres";
  ceres.year = 2022;
  ceres.month = 8;
  ceres.day = 9;
  ceres.m = 334.32717;
  ceres.e = 0.0786358;
  ceres.a = 2.766619;
  const std::string mpcorb = datagen::mpcorb_header() + datagen::mpcorb_line(ceres) + "\n";
  seed("minor_bodies", "mpcorb.dat", std::string(1, '\0') + mpcorb);
  datagen::CometEntry encke;
  encke.name = "2P/Encke";
  encke.day = 10.03668;
  encke.month = 3;
  encke.year = 2017;
  encke.q = 0.33594951;
  encke.e = 0.8483395;
  encke.h = 11.5;
  encke.slope = 6.0;
  seed("minor_bodies", "comets.dat",
       std::string(1, '\1') + "1\r\n" + datagen::comet_line(encke) + " Range: 2000 1 1.0* 2030 1 1.0\r\n");
  seed("minor_bodies", "horizons.txt",
       std::string(1, '\2') +
           "Center body name: Sun (10)\nStep-size       : 1440 minutes\n$$SOE\n"
           "2451545.0 = A.D. 2000-Jan-01\n EC= 1.0E-01 QR= 1.0E+00 IN= 5.0E+00\n"
           " OM= 1.0E+01 W = 2.0E+01 Tp= 2.451540E+06\n N = 1 MA= 2 TA= 3\n A = 1 AD= 1 PR= 1\n$$EOE\n");
  seed("minor_bodies", "astnames.dat", std::string(1, '\3') + " 3.33  0.12 Ceres             \r\n");
  const auto record = datagen::packed_asteroid_record(10.0, 2.5, 0.1, 80.0, 70.0, 5.0);
  seed("minor_bodies", "record.bin", with_prefix({4}, record));
  seed("minor_bodies", "search.dat",
       std::string(1, '\6') + "2\r\n" + datagen::comet_line(encke) + "\r\n" +
           datagen::comet_line(encke) + " Center: 3 Range: 2000 1 1.0 2001 1 1.0\r\n");
  seed("minor_bodies", "names_and_words.dat",
       std::string(1, '\7') + " 3.33  0.12 Ceres             \r\n 4.13  0.11 Pallas            \r\n");
  // Guider chips of the cameras' own definitions, and one beside the frame.
  // The chips of a grid denser than the pixels once took hours to draw.
  for (const char* chip : {"0,1.3038,.3823,.5746,192,165", "0,.9006,.1912,.2873,192,165", "1.5,-2,0.1,0.1,2,2",
                           "0,1.303,5749,1,266133192,163", "0,0,1,1,266133192,163"})
    seed("guider_chip", std::string("chip_") + chip, std::string(chip));
  // The counts of the asteroid data: "astnum" as the known files give it,
  // and an "astorb" of three records.
  seed("asteroid_counts", "astnum", "\0" "42239 9259 0 0\r\n");
  seed("asteroid_counts", "astnum_unknown", "\0" "50000 12000\r\n");
  seed("asteroid_counts", "astorb", with_prefix({1}, Bytes(3 * 265, ' ')));
  // The asteroid layer's epoch block of 2000 January 1.5 (day 2451550), its
  // elements or its zone index behind the byte that chooses the file.
  seed("asteroid_blocks", "elements",
       with_prefix({0}, datagen::asteroid_element_file(2451550, {datagen::packed_asteroid_record(10.0, 2.77, 0.08, 80.3, 73.6, 10.6),
                                                                 datagen::packed_asteroid_record(5.0, 5.2, 0.05, 100.0, 90.0, 1.3)})));
  seed("asteroid_blocks", "zones", with_prefix({1}, datagen::asteroid_index_file({0xFFFFFFFFu, 0x00000000u, 0x0F0F0F0Fu})));
  // The name file of MPCORB elements, and one whose first line begins with
  // a NUL (no line end can be looked for in front of it).
  seed("asteroid_blocks", "mpcorb_names",
       "\2 3.33  0.12 Ceres             \r\n 4.13  0.11 Pallas            \r\n 5.33  0.32 Juno              \r\n");
  static const char kNulNames[] = "\2\0 3.33  0.12 Ceres\r\n 4.13  0.11 Pallas\r\n";
  seed("asteroid_blocks", "mpcorb_names_nul", std::string(kNulNames, sizeof kNulNames - 1));
  // The comet layer's element file: comets of the two dates it draws for.
  datagen::CometEntry halley = encke, bopp = encke;
  halley.name = "1P/Halley", halley.year = 1986, halley.month = 2, halley.day = 9.459, halley.q = 0.5871;
  halley.e = 0.96714, halley.incl = 162.26, halley.peri = 111.33, halley.node = 58.42, halley.h = 5.5;
  bopp.name = "C/1995 O1 (Hale-Bopp)", bopp.year = 1997, bopp.month = 4, bopp.day = 1.0, bopp.q = 0.914;
  bopp.e = 0.995, bopp.incl = 89.4, bopp.peri = 130.6, bopp.node = 282.5, bopp.h = -2.0;
  datagen::CometEntry tsuchinshan = bopp;
  tsuchinshan.name = "C/2023 A3 (Tsuchinshan-ATLAS)", tsuchinshan.year = 2024, tsuchinshan.month = 9;
  tsuchinshan.day = 27.7, tsuchinshan.q = 0.3914, tsuchinshan.e = 1.0001, tsuchinshan.incl = 139.1;
  seed("comet_layer", "cometg.dat",
       "4\r\n" + datagen::comet_line(encke) + "\r\n" + datagen::comet_line(halley) + "\r\n" +
           datagen::comet_line(bopp) + "\r\n" + datagen::comet_line(tsuchinshan) + "\r\n");
  seed("minor_bodies", "designations.txt", "\5K07Tf8A J95X00A A0001 ~0000 CJ95O010 0001P C/1995 O1 (Hale-Bopp)");
}

// Filter expressions, and event tables behind the index (the first byte is
// the index's length).
void filter_and_event_files() {
  const std::string filters[] = {"q<1.3", "a>2 & a<3 | (x>100)", "e>0.9 | e<0.5 & i>100",
                                 "((y>-10) & (y<10)) | d=0.5", "a-1", "-", "1e999", "(((((((((((((((q<1)))))))))))))))"};
  int n = 0;
  for (const std::string& f : filters) seed("filter_expressions", "filter" + std::to_string(n++) + ".txt", f);
  const Bytes index = read_bytes(data_root / "event" / "events.dat");
  const std::string table =
      ";e Phases of the Moon 2025-2030\n; a comment\n13 Jan 2025 22:27  Full Moon\n;g Mondphasen\n"
      "29 Jan 2025 12:36  New Moon ^//j2460705.0^\n";
  seed("event_tables", "moon.txt", with_prefix({static_cast<uint8_t>(index.size())}, Bytes(index)));
  Bytes both = with_prefix({static_cast<uint8_t>(index.size())}, index);
  both.insert(both.end(), table.begin(), table.end());
  seed("event_tables", "index_and_table.txt", both);
  seed("event_tables", "own.txt", "\2a\n" + table);
}

// The object search's files, each led by the byte that picks it.
void catalogue_lookup_files() {
  const std::vector<datagen::StarNameEntry> stars = {{0, 1, 0, 21, 2.1, 29.1}, {0, 0, 0, 61, 9.6, 29.3}};
  seed("catalogue_lookups", "stars.gaz", with_prefix({0}, datagen::encode_stars_gaz(stars)));
  const std::string common =
      datagen::counted_list_file({datagen::common_name_line(88.79, 7.41, {"Betelgeuse", "Alpha Orionis"})});
  seed("catalogue_lookups", "common2.nam", "\x02" + common);
  seed("catalogue_lookups", "namesort.dat",
       "\x03"
       "ABC1      05121+0730                       \nSTF1234   23595-1230                       \n");
  seed("catalogue_lookups", "revngc.txt", "\x04 224  1 andromeda\r\n 224A    companion\r\n");
  seed("catalogue_lookups", "comp_mcg.idx", "\x05+15-01-001 \r\n+07-02-003 \r\n-03-01-001 \r\n");
  // The zone +5 of the BD (the 247th count of the table) with 120 stars, and
  // the place of its star 100.
  std::string dm(510, '\0');
  dm[2 * 247] = 120;
  dm.resize(5 * (101 + 100) + 4, '\0');
  const uint32_t dm_place = 200u * 950400u + 123456u;
  for (int k = 0; k < 4; ++k) dm[5 * (101 + 100) + k] = char((dm_place >> (8 * k)) & 0xFF);
  seed("catalogue_lookups", "dm.dat", "\x01" + dm);
  // PGC identification rows of the text form, sorted by their two keys.
  std::string pgc_rows;
  for (const char* row : {"    -3     1    12   2557", "     7     1     5  10001", "     7     2    -4  10002"})
    pgc_rows += row;
  seed("catalogue_lookups", "idrom.dat", "\x05" + pgc_rows);
  std::string hde;
  for (int n = 272151; n < 272155; ++n) {
    std::string r = std::to_string(n);
    r.resize(61, ' ');
    hde += r;
  }
  seed("catalogue_lookups", "hde.dat", "\x06" + hde);
  std::string list = "0005";
  list.resize(58, ' ');
  list += "\r\n";
  for (const char* name : {"constlab", "constbnd", "constlin", "milkyway", "b.uov"}) {
    std::string r = name;
    r.resize(58, ' ');
    list += r + "\r\n";
  }
  seed("catalogue_lookups", "overlays.nam", "\x07" + list);
}

// The star catalogue files, each led by the byte that picks it.
void star_catalogue_files() {
  datagen::PpmStar ppm;
  ppm.number = 2;
  ppm.pm_ra = -120;
  ppm.pm_dec = 45;
  seed("star_catalogues", "ppm.dat", with_prefix({0}, datagen::encode_ppm_file({ppm})));
  datagen::HipStar hip;
  hip.hip = 2;
  hip.ra = 88.79;
  hip.dec = 7.4;
  hip.multiple_annex = 'G';
  seed("star_catalogues", "hip_comp.dat", with_prefix({1}, datagen::encode_hip_file({hip})));
  seed("star_catalogues", "act.dat",
       with_prefix({2}, datagen::encode_region_entry_file({{1, {datagen::act_entry(1, 2000, -1000, 25, 30)}}})));
  datagen::TychoExtension x;
  x.star = 1;
  x.parallax = 40;
  seed("star_catalogues", "tyc_ext.dat",
       with_prefix({3}, datagen::encode_region_entry_file({{1, {datagen::tycho_extension_entry(x)}}})));
  seed("star_catalogues", "ppm2wds.idx", with_prefix({4}, datagen::encode_ppm_double_index({{1, 1}, {100, 2}})));
  seed("star_catalogues", "gsc2ppm.idx",
       with_prefix({5}, datagen::encode_region_entry_file({{1, {datagen::gsc_cross_entry(1, 40, 7)}}})));
  seed("star_catalogues", "annex", "\x06" + datagen::fixed_line_file({"     1 a", "    10 b", "    20 c"}, 22));
  seed("star_catalogues", "double.nam", "\x07" + datagen::double_name_line("STF", "Struve, F. G. W."));
  datagen::WdsPair pair;
  pair.designation = "05552+0724";
  pair.discoverer = "STF 123";
  seed("star_catalogues", "wdscat.dat", "\x08" + datagen::wds96_record(pair));
}

// The deep-sky files: a tile of each kind of entry, NGC 2000 records and a
// nebula with one outline, each behind the byte that chooses its file.
void deepsky_files() {
  const double ra = 1.0, dec = 0.3;
  for (int edition : {6, 8}) {
    datagen::LmpTileSet tiles(10, edition);
    tiles.add(datagen::LmpVariable{ra, dec, 12, 61, 1, 60, 120});
    tiles.add(datagen::LmpVariable{ra, dec, 10361, 'Z', 0, 90, 100});
    tiles.add(datagen::LmpGalaxy{ra, dec, 10000 + 3333, 12345, 120, 100, 50, 32, 1});
    tiles.add(datagen::LmpObject{ra, dec, 0x1234, 1976, 0x23, 40, 33});
    tiles.add(datagen::LmpObject{ra, dec, 4000, 1234, 0x12, 120, 4});
    tiles.add(datagen::LmpObject{ra, dec, 2123, 0, 0x12, 7 << 4 | 8, 245});
    const int t = tiles.tile_of(ra, dec);
    seed("deepsky_files", "tile" + std::to_string(edition),
         with_prefix({uint8_t(edition == 6 ? 0 : 1)}, tiles.tile_bytes(t)));
  }
  Bytes rngc = {2};
  for (const auto& r : {datagen::rngc_record(100, ra, dec, 3, ' ', 40), datagen::rngc_record(-5, ra, dec, 25, 'A', 0)})
    rngc.insert(rngc.end(), r.begin(), r.end());
  seed("deepsky_files", "rngc", rngc);
  const fs::path folder = fs::temp_directory_path() / "zorva-seed-nebulae";
  datagen::Nebula n{"A", {{12, {{ra, dec}, {ra + 0.01, dec}, {ra + 0.01, dec + 0.01}}}}, {}};
  for (int edition : {6, 8}) {
    if (!datagen::write_nebulae(folder, {n}, edition)) continue;
    std::ifstream in(folder / "nebulae" / "nebulae.dat", std::ios::binary);
    Bytes bytes(std::istreambuf_iterator<char>(in), {});
    seed("deepsky_files", "nebulae" + std::to_string(edition), with_prefix({uint8_t(edition == 6 ? 3 : 4)}, bytes));
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// The help text: the shipped one, and a small one with every kind of line,
// each behind the byte that picks the topic.
void help_texts() {
  seed("help_text", "help.txt", with_prefix({0x00}, read_bytes(data_root / "text" / "help.txt")));
  seed("help_text", "small.txt",
       "\x01~page 1|first\r\n~contents\r\n; note\r\n@m1,2,0\r\n^a//gp5^ ^b^\r\n~page 2\r\n!\r\n  x\r\n");
}

// USNO-A zone, accelerator and index bytes; the first four bytes choose a
// box over the stars (RA about 40 degrees, Dec -75).
void usno_files() {
  std::vector<UsnoRecord> stars;
  for (int k = 0; k < 40; ++k)
    stars.push_back(datagen::usno_star(38.0 + 0.1 * k, -75.5 + 0.02 * k, datagen::usno_magnitude_word(120, 130, k)));
  const datagen::UsnoCatalogueSet set(stars);
  auto with_box = [](const std::string& bytes) { return with_prefix({29, 96, 40, 200}, Bytes(bytes.begin(), bytes.end())); };
  seed("usno_files", "zone", with_box(datagen::usno_records_bytes(set.zone(1))));
  seed("usno_files", "acc", with_box(set.acc_bytes(1)));
  seed("usno_files", "index", with_box(set.index_bytes(USNO_BINS)));
}

// Observation lines of each kind, and element publications of each format.
void mpc_files() {
  std::string observations;
  for (char note : {'C', ' ', 'S', 's', 'R', 'V'}) {
    datagen::MpcObservationEntry o;
    o.note2 = note;
    o.ra_hours = 23.99;
    o.dec_degrees = -45.5;
    o.station = note == 'C' ? "G96" : "568";
    observations += datagen::mpc_observation_line(o) + "\n";
  }
  datagen::MpcObservationEntry packed;
  packed.number = "~0000";
  observations += datagen::mpc_observation_line(packed) + "\n";
  seed("mpc_observations", "lines", Bytes(observations.begin(), observations.end()));

  const datagen::MpcorbEntry x = datagen::ceres_2022();
  datagen::CometElementsEntry comet;
  comet.number_and_type = "0001P";
  comet.name = "1P/Halley";
  const std::string publication = datagen::mpcorb_line(x) + "\n" + datagen::short_asteroid_element_line("K07Tf8A", x) +
                                  "\n" + datagen::comet_element_line(comet) + "\n" +
                                  datagen::asteroid_element_block("(1) Ceres", x, 0.2141) +
                                  datagen::comet_element_block("Comet (123P)", 2025, 3, 1.5, 1.5, 0.5, 10.0, 20.0, 5.0,
                                                               "MPC ^1^");
  seed("element_import", "publication", Bytes(publication.begin(), publication.end()));
}

// The answer files of the telescope's stand-ins, behind the byte that
// chooses the file: the scope program's answers (a letter and RA and dec in
// degrees, or two encoder readings) and the encoder box's 14 bytes.
void scope_files() {
  for (const char* answer : {"J 83.633 22.014\n", "E 10.5 -20.25\n", "R05.5 -05.0\n", "1234.0 -567.0\n"}) {
    seed("scope_files", std::string("slew_out_") + answer[0], "\0" + std::string(answer));
    seed("scope_files", std::string("answer_") + answer[0], "\2" + std::string(answer));
  }
  for (const uint8_t kind : {1, 4, 7, 10}) seed("scope_files", "mgiii_" + std::to_string(kind), with_prefix({kind}, Bytes{'+', '0', '1', '2', '3', '4', '\t', '-', '0', '0', '0', '4', '2', '\r'}));
}

// The marking texts: the shipped help text behind the byte that chooses the
// marking (and keeps or drops the help index), the shipped camera list
// behind a byte that chooses the CCD frames and a camera.
void marking_remark_files() {
  const Bytes help = read_bytes(data_root / "text" / "help.txt");
  for (const uint8_t choice : {0, 5, 11, 24 + 3}) seed("marking_remarks", "help_" + std::to_string(choice), with_prefix({choice}, help));
  const Bytes cameras = read_bytes(data_root / "text" / "ccds.nam");
  for (const uint8_t choice : {12 + 11, 12 + 11 + 48}) seed("marking_remarks", "ccds_" + std::to_string(choice), with_prefix({choice}, cameras));
}

// The name table of the list translation and the two lists, behind the
// byte that chooses the language: a table of English and French names of
// 33 bytes each (a name of 30 and a line end), the shipped overlay list and
// a mark list.
void list_name_files() {
  auto entry = [](std::string name) {
    name.resize(30, ' ');
    return name + " \r\n";
  };
  const std::string table = "ef\r\n" + entry("Constellation lines") + entry("Lignes des constellations") +
                            entry("Milky Way") + entry("Voie lactee") + entry(" ") + entry("Rien");
  const Bytes overlays = read_bytes(data_root / "overlays.nam");
  const std::string marks = "0002                                               !\r\n"
                            "mark0001       Milky Way                     180 0.0\r\n"
                            "mark0002       Orion                         180 0.0\r\n";
  for (const uint8_t letter : {0, 1}) {
    Bytes bytes{letter};
    bytes.insert(bytes.end(), table.begin(), table.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), marks.begin(), marks.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), overlays.begin(), overlays.end());
    seed("list_names", letter ? "to_french" : "to_english", bytes);
  }
}

// The files of the object search: the byte that chooses the file, a text to
// search for and a line end, then the file, in the columns its search reads.
void object_search_files() {
  // A line of blanks of the width with each text at its column.
  auto at = [](std::initializer_list<std::pair<size_t, std::string>> fields, size_t width) {
    std::string line(width, ' ');
    for (const auto& [column, text] : fields) {
      if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
      line.replace(column, text.size(), text);
    }
    return line;
  };
  seed("object_search", "supernov.txt",
       std::string("\0") + "1885A\n" + at({{0, "1885A"}, {37, "00 42.7"}, {45, "+41 16"}}, 90) + "\r\n" +
           at({{0, "1987A"}, {87, "05 35 28.0"}, {99, "-69 16 11"}}, 110) + "\r\n");
  seed("object_search", "pk2",
       std::string("\1") + "NGC 6543\n" +
           at({{0, "096.4+29.9"}, {12, "17 58 33.4"}, {23, "+66 38 00"}, {45, "NGC 6543"}, {59, " 96+29 1"}}, 80) +
           "\r\n");
  seed("object_search", "barnard.doc",
       std::string("\2") + "33\n" + "Barnard dark nebulae\r\n" + "  33 05 39    -02 28 horsehead\r\n");
  std::string alias = at({{0, "C05301234"}, {9, " Collinder 399 x"}}, 44) + std::string(88, ' ') + "\r\n";
  seed("object_search", "alias.dat", std::string("\3") + "Collinder 399\n" + alias + alias);
  seed("object_search", "hip_va_1", std::string("\4") + "R And\n" + at({{0, "   1901"}, {92, "R_And"}}, 143) +
                                          at({{0, "   1902"}, {92, "S_And"}}, 143));
  std::string abell = "Abell planetary nebulae\r\n";
  for (int n = 1; n <= 3; ++n) abell += at({{0, "Abell " + std::to_string(n)}, {72, "03 02 7"}, {81, "+56 35"}}, 90) + "\r\n";
  seed("object_search", "abell.nam", std::string("\5") + "2\n" + abell);
  seed("object_search", "double.nam", std::string("\6") + "STF 1234\n" + "KRU  Kruger\r\nSTF  Struve\r\n");
  // SAO 5 at record 1 of the same bytes read as the records (from byte
  // 16106), SAO 6 at record 0.
  std::string sao(16106 + 2 * 36, '\0');
  sao[15] = 1;
  for (int k = 0; k < 72; ++k) sao[16106 + k] = char(k * 7 + 1);
  seed("object_search", "index.sao", std::string("\7") + "7\n" + sao);
}

// The record templates: a record line, then a template file; the shipped
// canned templates, one with every kind of line, and the "~&" line that
// the marks leave without a kind.
void record_templates() {
  const std::string record = "AB^C D&EF    X  123456789\n";
  const Bytes canned = read_bytes(data_root / "text" / "ecanned2.dat");
  Bytes with_record(record.begin(), record.end());
  with_record.insert(with_record.end(), canned.begin(), canned.end());
  seed("record_templates", "ecanned2.dat", with_record);
  seed("record_templates", "every_kind.dat",
       record + "~r  0  0  ^Label^ %s at %R %2D\\n\n~c  1  4  Name: %s\\n\n~b 14  0X flag\n~n  1  4  notes.dat\n"
                "~c 16  9  [%s]\ngo_to_top\nend\n");
  seed("record_templates", "bare_mark.dat", record + "~&\n~c&  0  0  x\n");
}

// User catalogues: a definition file, a NUL and its data file.  The shipped
// definitions with data of their own columns, and the writer's definitions
// in each record form and sort order.
void user_catalogues() {
  const auto joined = [](const Bytes& definition, const Bytes& records) {
    Bytes out = definition;
    out.push_back(0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
  };
  const std::vector<datagen::TdfObject> objects = {
      {"M31", 0.712, 41.27, 3.4, 178.0, 63.0, 35.0, 'G'},
      {"M42", 5.588, -5.39, 4.0, 85.0, 60.0, 0.0, 'N'},
      {"M13", 16.695, 36.46, 5.8, 20.0, 0.0, 0.0, 'C'},
      {"M57", 18.893, 33.03, 8.8, 1.4, 1.0, 0.0, 'P'},
  };
  Bytes messier = read_bytes(data_root / "messier.tdf");
  seed("user_catalogues", "messier.tdf",
       joined(messier, datagen::tdf_data_file(datagen::sorted_tdf_objects(objects, 1), datagen::TDF_TEXT_RECORDS)));
  const std::string answer = [] {
    const Bytes b = read_bytes(data_root / ".." / "tests" / "fetcher" / "answers" / "good.txt");
    return std::string(b.begin(), b.end());
  }();
  const std::string fetched = convert_query_text(answer);
  seed("user_catalogues", "skyfetch.tdf", joined(read_bytes(data_root / "skyfetch.tdf"), Bytes(fetched.begin(), fetched.end())));
  const datagen::TdfRecordForm forms[] = {datagen::TDF_TEXT_RECORDS, datagen::TDF_FIXED_RECORDS,
                                          datagen::TDF_COMPRESSED_RECORDS};
  for (const datagen::TdfRecordForm form : forms) {
    for (const int sort : {0, 1, -2}) {
      datagen::TdfDefinitionText d;
      d.title = "Form " + std::to_string(form) + " sort " + std::to_string(sort);
      d.data_file = "cat.dat";
      d.sort = sort;
      d.form = form;
      d.extra_lines = {"go to 1 10", "goto sp", "~b  1 10  Name %s\\n", "~c 33  4  Magnitude %s\\n"};
      const std::string text = datagen::tdf_definition(d);
      seed("user_catalogues", "form" + std::to_string(form) + "_sort" + std::to_string(sort) + ".tdf",
           joined(Bytes(text.begin(), text.end()), datagen::tdf_data_file(datagen::sorted_tdf_objects(objects, sort), form)));
    }
  }
}

// The start-up file changed in one field: a byte that picks the line, then
// the line's new text after its head.  Every line of the shipped file as it
// stands, and the zoom levels that once moved the magnitude limits (0, and
// 1.5 under the file's whole levels).
void startup_fields() {
  const Bytes shipped = read_bytes(data_root / "startup.mar");
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t c : shipped) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  constexpr size_t kHeadWidth = 12;
  for (size_t i = 0; i < lines.size() && i < 256; ++i) {
    if (lines[i].size() < kHeadWidth) continue;
    seed("startup_field", "line_" + std::to_string(i), std::string(1, static_cast<char>(i)) + lines[i].substr(kHeadWidth));
    if (lines[i].rfind("3  level", 0) == 0) {
      seed("startup_field", "level_0", std::string(1, static_cast<char>(i)) + "0.000000");
      seed("startup_field", "level_1_5", std::string(1, static_cast<char>(i)) + "1.500000");
    }
  }
}

// The help page's drawing mark-up: the shipped help text, and figures
// whose numbers times the line height overflowed an int.
void help_pages() {
  seed("help_page", "help.txt", read_bytes(data_root / "text" / "help.txt"));
  seed("help_page", "overflow.txt",
       "@m2147483647,2147483647,0\r\n@l-2147483648,-2147483648,0\r\n@c0,0,2147483647\r\n"
       "@m99999999999999999999,-1\r\n@l1,2\r\n@c\r\n@x1,2,3\r\ntext\r\n");
}

// The files of the HD, Bright Star and variable-star sections, each behind
// the byte that chooses its file (and the data edition: byte / 8 % 3).
void star_remark_files() {
  std::map<long, datagen::BscFields> stars;
  stars[1].hd = 1;
  stars[1].magnitude = -72;
  stars[1].variable = "R And";
  stars[2].variable = "VAR?";
  stars[2].dm_number = 12;
  stars[2].dm_zone_code = 18;
  seed("star_remarks", "compbsc4.dat", with_prefix({0}, datagen::encode_bsc_file(stars)));
  seed("star_remarks", "rem.txt", "\x01" + datagen::bsc_remarks_file({{37, {"a remark"}}, {499, {"b"}}, {500, {"c"}}}));
  for (int edition : {6, 7, 8}) {
    datagen::GcvsFields f;
    f.constellation = 45;
    f.number = 4;
    f.type = "EA/DM";
    f.max = "5.8";
    f.min = "(0.8)";
    f.epoch = "43955.000";
    f.remark = "= NSV 1";
    const uint8_t kind = static_cast<uint8_t>(8 * (edition - 6));
    const std::string gcvs = datagen::gcvs_line(edition, f);
    seed("star_remarks", "gcvs" + std::to_string(edition), with_prefix({uint8_t(kind + 2)}, Bytes(gcvs.begin(), gcvs.end())));
    datagen::NsvFields n;
    n.number = 1;
    n.max = "9.5";
    n.type = "EA";
    const std::string nsv = datagen::nsv_record(edition, n);
    seed("star_remarks", "nsv" + std::to_string(edition), with_prefix({uint8_t(kind + 3)}, Bytes(nsv.begin(), nsv.end())));
  }
  seed("star_remarks", "xindex.dat",
       "\x04" + datagen::xindex_record(1, {"HD 1", "SAO 5"}) + datagen::xindex_record(1481, {"BS 1"}));
  seed("star_remarks", "mhd.idx", with_prefix({5}, datagen::encode_michigan_index({{1, {datagen::michigan_w0(2, 1), 1}}})));
  datagen::HdFields hd;
  hd.hd = 1;
  hd.magnitude1 = datagen::hd_magnitude_field(-1.46);
  hd.spectral = "A0";
  seed("star_remarks", "hd_small.dat", with_prefix({6}, datagen::encode_compressed_text_file({datagen::hd_text_record(hd)})));
  // The indexes of SAO 1 (first byte 7 with an even pick; the input is both
  // its double-star and its PPM index): entry 3 of each.
  seed("star_remarks", "sao_indexes", with_prefix({7 + 24}, datagen::encode_number_index({{1, 3}})));
  seed("star_remarks", "var_type.dat", "\x07" + datagen::var_type_line("EA", "Algol type") + datagen::var_type_line("DM", "x"));
}

// The Earth map's coastline tiles and flat outline, and the place files.
void geo_files() {
  std::vector<datagen::GeoPolyline> lines;
  datagen::GeoPolyline coast{0, {}}, border{3, {}};
  for (int i = 0; i <= 60; ++i) coast.points.push_back({20.0 + i, 10.0 * std::sin(i * 0.2)});
  for (int i = 0; i <= 40; ++i) border.points.push_back({30.0, -20.0 + i});
  lines.push_back(coast);
  lines.push_back(border);
  seed("geo_map", "geo.dat", datagen::encode_geo_tiles(lines));
  seed("geo_map", "world.bin", datagen::encode_world_outline(lines));
  seed("place_files", "geonames.dat",
       datagen::encode_place_file({{48.87, 2.33, 1, true, 250, "Paris"}, {-9.47, 147.15, 2, true, 598, "Port Moresby"}},
                                  {"# Ignore code #99"}));
  seed("place_files", "country.nam",
       datagen::encode_country_file({{324, -10.0, 10.5, "Guinea"}, {598, 147.0, -6.0, "Papua New Guinea"}}));
  seed("place_files", "stations.txt",
       datagen::encode_station_file({{"000", 0.0, 0.62411, 0.77873, "Greenwich"}, {"C51", 10.0, 0.7, 0.71, "C51"}}));
  const auto [states, zips] = datagen::encode_zip_files({{"NY", "New York", {{10001, "NEW YORK", 73.99, 40.75}}}});
  seed("place_files", "states.nam", states);
  seed("place_files", "zips2.txt", zips);
}

// The files of the deep-sky sections, each behind the byte that chooses it
// (byte % 16; the byte / 16 picks the object).
void deepsky_remark_files() {
  auto text_bytes = [](const std::vector<std::string>& lines) { return datagen::text_lines_bytes(lines); };
  auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  datagen::PgcGalaxy g;
  g.number = 1;
  g.ra_hours = 0.7;
  g.dec_degrees = 41.3;
  g.log_diameter = 3.25;
  g.log_error = 0.03;
  g.ids = {"NGC 224", "IC 342", "UGC 454", "MCG 7-2-16", "ESO 350-40", "PGC 1"};
  g.rc3 = 1;
  seed("deepsky_remarks", "comp_pgc_long.dat",
       with_prefix({0}, datagen::encode_compressed_text_file({datagen::pgc_record(g, datagen::PGC_LONG, 8)})));
  seed("deepsky_remarks", "comp_pgc_medium.dat",
       with_prefix({1}, datagen::encode_compressed_text_file({datagen::pgc_record(g, datagen::PGC_MEDIUM, 7)})));
  seed("deepsky_remarks", "tablep.dat", with_prefix({2}, bytes(datagen::pgc_record(g, datagen::PGC_SHORT, 6))));
  datagen::UgcGalaxy u;
  u.number = 1;
  u.red_major = 3.0;
  u.red_minor = 1.0;
  u.blue_major = 3.0;
  u.blue_minor = 1.0;
  datagen::EsoGalaxy e;
  e.field = 1;
  e.number = 1;
  e.major_tenths = 12;
  e.magnitude = 14.0;
  seed("deepsky_remarks", "ugc_eso.dat", with_prefix({6}, bytes(datagen::ugc_record(u) + datagen::eso_record(e))));
  seed("deepsky_remarks", "richclus.dat",
       with_prefix({72}, bytes(datagen::fixed_fields(142, {{0, "5"}, {49, "4"}, {115, "0.0231"}, {127, "2"}}))));
  seed("deepsky_remarks", "globular.dat",
       with_prefix({9}, text_bytes({datagen::globular_line(1, "NGC 104", "47 Tuc", 4.0, -9.4, 30.0, 2.1, 4.9),
                                    datagen::open_cluster_record(536, 1, "Blanco 1", 269, 0.01, 70.0, 8.25)})));
  seed("deepsky_remarks", "pk2",
       with_prefix({10}, text_bytes({datagen::pk2_line("096.4+29.9", "Cat's Eye", 'N', 6543),
                                     datagen::pk2_line("215.2-24.2", "", 'I', 418)})));
  seed("deepsky_remarks", "neb.dat",
       with_prefix({11}, text_bytes({datagen::nebula_list_line(1, "M 42", "Nebula", 90.0, 4.0),
                                     datagen::nebula_member_line(2, 1, "Trapezium")})));
  std::string fits = "SIMPLE  =                    T";
  fits.resize(80, ' ');
  fits += "END";
  fits.resize(160, ' ');
  seed("deepsky_remarks", "image.fit", with_prefix({12}, bytes(fits)));
  // The plate catalogues and plate lists: field 1 of the north, field 2 of
  // the south, each record a line of its width.
  std::string plates;
  for (int k = 0; k < 4; ++k) plates += std::string(88, char('A' + k)) + "\r\n";
  seed("deepsky_remarks", "possi.cat", "\x0d" + plates);
  seed("deepsky_remarks", "south.cat", "\x1d" + plates);
  seed("deepsky_remarks", "image.st7", "\x0cST-7 Image\r\n\x01Height = 510\r\nEnd\r\n");
  seed("deepsky_remarks", "planet04.fea",
       with_prefix({14}, text_bytes({datagen::feature_line("Olympus Mons", std::string(70, 'x') + " volcano")})));
  seed("deepsky_remarks", "flg.dat", "\x0f--- ngcic\\fieldlog\\ori.txt\r\nNGC 1976 notes of the nebula\r\nIC 434 next\r\n");
}

// The image lists, FITS files and GIF images of the image layer.
void image_files() {
  const datagen::ImageCorner c[4] = {{80.5, 10.4}, {79.5, 10.4}, {80.5, 9.6}, {79.5, 9.6}};
  std::string lists = "# images\n";
  lists += datagen::image_list_line(c, 1000, 11000, 16, 16, 2880, 1, "a.fit") + "\n";
  lists += datagen::image_list_line(c, 11000, 1000, 16, 16, 2, 0, "b.raw", true) + "\n";
  lists += datagen::image_list_line(c, 1000, 11000, 16, 16, 0, 3, "c.dlt") + "\n";
  lists += datagen::image_list_line(c, 0, 1, 16, 16, 0, 1, "d.gif") + "\n";
  lists += datagen::image_list_line(c, 1000, 11000, 16, 16, 2880, 1, "#0:0,100") + "\n";
  seed("image_lists", "images.dat", lists);

  const fs::path scratch = fs::temp_directory_path() / "zorva_fuzz_seed.fit";
  std::vector<uint16_t> pixels(16 * 16, 5000);
  const PlateSolution plate = datagen::linear_plate(80.0, 10.0, 1300.0, 16, 16, 100, 200);
  if (datagen::write_fits(scratch, 16, 16, pixels, datagen::plate_cards(plate))) {
    seed("fits_files", "plate.fit", read_bytes(scratch));
  }
  if (datagen::write_fits(scratch, 16, 16, pixels, {}, false)) seed("fits_files", "signed.fit", read_bytes(scratch));
  fs::remove(scratch);
  const std::string delta = datagen::delta_rows(16, 16, pixels, false);
  seed("fits_files", "delta.dlt", delta);

  std::vector<uint8_t> indexes(16 * 16);
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint8_t(i);
  seed("gif_images", "grey.gif", datagen::gif_bytes(16, 16, indexes));
  seed("gif_images", "wide.gif", datagen::gif_bytes(40, 3, std::vector<uint8_t>(120, 7)));
  // The list of expanded plates behind its capacity byte: full, and with a
  // name of another form.
  seed("image_cache", "full", "\x02" "0a00beef0100000aff000001");
  seed("image_cache", "odd_name", "\x05" "0a00beef..\\keep0100000a");
  // Compressed plates: a noisy plate of odd sides, a flat one and a single
  // row.
  std::vector<uint16_t> plate_pixels(64 * 33);
  for (size_t i = 0; i < plate_pixels.size(); ++i) plate_pixels[i] = uint16_t(2000 + (i * 7919) % 4001);
  seed("plate_stream", "noise_64x33", datagen::hcompress_plate(64, 33, plate_pixels));
  seed("plate_stream", "flat_8x8", datagen::hcompress_plate(8, 8, std::vector<uint16_t>(64, 500)));
  seed("plate_stream", "row_7x1",
       datagen::hcompress_plate(7, 1, std::vector<uint16_t>(plate_pixels.begin(), plate_pixels.begin() + 7)));
}

// The old contents of a file the fetcher appends to: none, a text, bytes
// with NULs and no line end, and more than one block of its copy.
void fetched_files() {
  seed("fetch_append", "empty", "");
  seed("fetch_append", "answer", read_bytes(data_root / ".." / "tests" / "fetcher" / "answers" / "good.txt"));
  seed("fetch_append", "binary", std::string("\x00\xFF\r\n\x00\x1A end", 10));
  std::string blocks;
  for (int i = 0; blocks.size() < 9000; ++i) blocks += "line " + std::to_string(i) + " of an earlier answer\n";
  seed("fetch_append", "blocks", blocks);
}

// The mark list of the next-mark command, after the byte of the entry last
// loaded less one: a next entry, the last entry (the list wraps), a count
// past the lines, a count below them and one past an int, a line longer than a line is read, a
// blank entry, only the fixed marks and a name with a NUL.
void next_mark_lists() {
  auto entry = [](std::string file, std::string name) {
    file.resize(13, ' ');
    name.resize(36, ' ');
    return file + "  " + name + "!\r\n";
  };
  const std::string fixed = entry("startup.mar", "Start-up") + entry("last.mar", "Last chart");
  const std::string saved = entry("orion.mar", "Orion") + entry("m31.mar", "M31");
  auto list = [](uint8_t last, const std::string& text) {
    Bytes bytes{last};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  };
  seed("next_mark", "next", list(1, "0004\r\n" + fixed + saved));
  seed("next_mark", "wraps", list(2, "0004\r\n" + fixed + saved));
  seed("next_mark", "count_past_lines", list(1, "0009\r\n" + fixed + saved));
  seed("next_mark", "count_below_lines", list(1, "0003\r\n" + fixed + saved));
  // A count past the range of an int: cut to one it turns negative.
  seed("next_mark", "count_past_int", list(1, "6666666666\r\n" + fixed + saved));
  seed("next_mark", "long_line", list(0, "0004\r\n" + fixed + std::string(300, 'x') + "\r\n" + saved));
  seed("next_mark", "blank_entry", list(1, "0004\r\n" + fixed + "\r\n" + entry("m31.mar", "M31")));
  seed("next_mark", "only_fixed", list(0, "0002\r\n" + fixed));
  // A NUL in the next entry's name: cut there it would name another file.
  seed("next_mark", "nul_in_name",
       list(1, "0004\r\n" + fixed + entry("m31.mar", "M31") + entry(std::string("m3\0x.mar", 8), "Three")));
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder> <data folder>\n");
    return 2;
  }
  corpus_root = argv[1];
  data_root = argv[2];
  mark_files();
  settings_files();
  language_files();
  remarks_files();
  scope_replies();
  window_states();
  palette_files();
  calendar_files();
  bitmap_fonts();
  theory_files();
  gsc_regions();
  tycho_records();
  object_search_files();
  list_name_files();
  marking_remark_files();
  scope_files();
  typed_texts();
  query_results();
  text_record_files();
  overlay_files();
  user_overlay_files();
  image_list_edits();
  menu_bar_files();
  satellite_tables();
  toolbar_lists();
  object_files();
  satellite_files();
  minor_body_files();
  asteroid_sizes();
  planet_map_files();
  filter_and_event_files();
  moon_event_files();
  body_remark_files();
  alignment_files();
  catalogue_lookup_files();
  star_catalogue_files();
  deepsky_files();
  help_texts();
  record_templates();
  user_catalogues();
  startup_fields();
  help_pages();
  command_strings();
  usno_files();
  mpc_files();
  star_remark_files();
  geo_files();
  deepsky_remark_files();
  image_files();
  fetched_files();
  next_mark_lists();
  return failed ? 1 : 0;
}
