/*
 * Copies one plate's bytes out of a lump file into a scratch file and has a separate program
 * expand them into a FITS file. Each failure past the argument checks goes through fail(), which
 * logs it, records the plate in a set kept for the whole run and returns -1. That set is consulted
 * before any file work, so a failed plate costs later redraws one look-up.
 */
#include "catalogues/images/compressed_plates.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/settings.h"
#include "engine/runtime/outside_programs.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"

namespace {

constexpr const char* kMessageTitle = "ZORVA";

// The plates (lump file, offset) that failed in this run: neither expanded
// again at every redraw nor reported twice.
std::set<std::pair<std::string, long>>& failed_plates() {
  static std::set<std::pair<std::string, long>> plates;
  return plates;
}

// Tells the user once why the plate is drawn as an outline.
int fail(std::string_view lump_name, long offset, int text, const char* why) {
  const std::string lump(lump_name);
  debug_log("Plate at %ld of %s: %s\n", offset, lump.c_str(), why);
  // insert() reports false in .second when the pair is already there, so the message box appears
  // once per plate while the result stays -1.
  if (!failed_plates().insert({lump, offset}).second) return -1;
  const auto message = format_text(text, "%ld %s", offset, lump.c_str());
  ShowMessageBox(kMessageTitle, message ? message->c_str() : lump.c_str());
  return -1;
}

}  // namespace

int expand_survey_plate(std::FILE* lump, std::string_view lump_name, long offset, long length,
                        std::string_view fits_name) {
  if (!lump || offset < 0 || length <= 0) return -1;
  if (failed_plates().count({std::string(lump_name), offset})) return -1;
  const long file_size = platform::file_length(lump);
  // Comparing length with the remaining bytes avoids the sum offset + length, which could
  // overflow. With 1000 bytes and offset 900, length 100 passes and 101 is refused.
  if (file_size < 0 || offset > file_size || length > file_size - offset)
    return fail(lump_name, offset, TEXT_SURVEY_PLATE_DAMAGED, "the plate lies outside its lump file");
  std::string stream(static_cast<size_t>(length), '\0');
  if (std::fseek(lump, offset, SEEK_SET) != 0 || std::fread(stream.data(), 1, stream.size(), lump) != stream.size())
    return fail(lump_name, offset, TEXT_SURVEY_PLATE_DAMAGED, "the plate cannot be read");
  if (!platform::write_whole_file(PLATE_SCRATCH_FILE, stream))
    return fail(lump_name, offset, TEXT_SURVEY_PLATE_EXPANDER_FAILED, "the scratch file cannot be written");

  std::string command = std::string(PLATE_EXPANDER);
  if (const char* debug = get_setting("HDECOMP_DEBUG"); debug && *debug)
    command += " -d " + quote_command_word(debug);
  command += " -n " + quote_command_word(fits_name) + " " + PLATE_SCRATCH_FILE;
  int status = -1;
  const int started = spawn_program(nullptr, command.c_str(), SPAWN_WAIT, &status, PLATE_EXPANSION_TIMEOUT_MS);
  std::remove(PLATE_SCRATCH_FILE);
  const std::string fits(fits_name);
  // Whatever the expander left under this name must go, or a partial image could later be taken
  // for a finished plate.
  if (started != 0 || status != PLATE_EXPANDED) std::remove(fits.c_str());
  // Tested before status, which may still hold its initial -1 and would then be reported as a
  // damaged plate.
  if (started != 0)
    return fail(lump_name, offset, TEXT_SURVEY_PLATE_EXPANDER_FAILED,
                "the expander did not start or did not finish in time");
  // An expander ended by a signal met something in the stream it could not
  // take: that is a damaged plate too.
  if (status == PLATE_DAMAGED || status < 0)
    return fail(lump_name, offset, TEXT_SURVEY_PLATE_DAMAGED, "the stream is damaged");
  if (status == PLATE_UNWRITTEN)
    return fail(lump_name, offset, TEXT_SURVEY_PLATE_UNWRITTEN, "the expanded plate was not written");
  if (status != PLATE_EXPANDED)
    return fail(lump_name, offset, TEXT_SURVEY_PLATE_EXPANDER_FAILED, "the expander does not take its arguments");
  return 0;
}
