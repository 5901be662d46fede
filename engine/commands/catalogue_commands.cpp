// The catalogue family of the command executor: object search and lists,
// the image lists and sky-survey requests, USNO-A fields, user catalogues,
// comet elements, astrometry and the outside programs.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_executor.h"
#include "engine/commands/command_families.h"
#include "engine/commands/command_table.h"
#include "engine/files/data_files.h"
#include "engine/marks/mark_files.h"
#include "engine/text/name_lists.h"
#include "engine/files/settings.h"
#include "engine/runtime/outside_programs.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/services/ui_services.h"
#include "engine/sky/zoom.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "platform/system/fetch_services.h"
#include "platform/system/process.h"

namespace {

int no_object_list(ChartInfo* /*chart*/, int /*mag_limit*/, int /*with_count*/) { return -1; }
int no_postscript_page(ChartInfo* /*chart*/, const char* /*path*/, int /*landscape*/) { return -1; }

}  // namespace

const ChartPassTable EMPTY_CHART_PASSES = {no_object_list, no_postscript_page};
ChartPassTable CHART_PASSES = EMPTY_CHART_PASSES;

namespace {

// texts: 31, 107, 836-838, 1040, 1197-1199, 1347, 2521, 2807-2813, 3016-3018, 3020-3023
constexpr int kListNotWritten = 31;
constexpr int kMinorBodyNotFound = 107;
constexpr int kNotAVariableName = 836;
constexpr int kUnknownConstellation = 837;
constexpr int kVariableNotListed = 838;
constexpr int kFileDoesNotOpen = 1040;
constexpr int kPlateNotAdded = 1197;
constexpr int kSatelliteNotFound = 1198;
constexpr int kDiscPrompt = 1199;
constexpr int kNothingToList = 1347;
constexpr int kSatelliteNotPlaced = 2521;
constexpr int kNoSuchDevice = 2807;
constexpr int kBadImageName = 2808;
constexpr int kImageNotInLine = 2809;
constexpr int kFileNotWritten = 2810;  // "%s": the file
constexpr int kElementsNotMerged = 2811;
constexpr int kNoElementRecord = TEXT_NO_ELEMENT_RECORD;
constexpr int kBadOutputFile = 2812;
constexpr int kLineTooLong = 2813;  // "%s": the list
constexpr int kNoRegionServer = 3016;
constexpr int kNoUsnoAServer = 3017;
constexpr int kFetcherNotStarted = 3018;
constexpr int kUsnoANotInstalled = 3020;
constexpr int kExtractorNotInstalled = 3021;
constexpr int kNoImageToCycle = 3022;
constexpr int kAsteroidProgramNotStarted = 3023;

constexpr const char* kMessageTitle = "ZORVA";

constexpr const char* kErrataFile = "errata.dat";
constexpr const char* kUsnoAFile = "a10.dat";
constexpr const char* kFetchedStarsFile = "eso_a2.dat";
constexpr const char* kPostScriptPage = "crzy.ps";
constexpr const char* kPostScriptDevices = "text\\gsdevice.nam";
// What the PostScript interpreter writes when the command names no file.
constexpr const char* kPrinterOutput = "crzy.prn";
constexpr const char* kCometElements = "comets.dat";

// Positions written to the errata file and shown to the fetcher.
constexpr double kErrataPrecision = 1.7453292519943297e-07;
constexpr double kQueryRaPrecision = 1.7453292519943296e-06;
constexpr double kQueryDecPrecision = 1.7453292519943294e-07;
// Degrees, minutes and seconds with leading zeros; the fetcher's query
// form also without unit marks.
constexpr int kErrataStyle = 142;
constexpr int kQueryStyle = 174;
// Pixel size of the second CCD frame: micrometres times this over the
// focal length give arcseconds (25.4 x 1000 x pi / 180).
constexpr double kFrameScale = 443.31363000655966;
// MPCORB element epochs lie above this Julian date.
constexpr double kMpcorbEpochs = 2400000.0;

// Longer than any line of an image list: a list with a longer line is left
// alone rather than cut.
constexpr int kImageLineLimit = 1024;
constexpr size_t kImageListLineLimit = 100000;
// The low and high display values of an image list line.
constexpr size_t kDisplayRangeColumn = 76;
constexpr uint32_t kDisplayValueLimit = 65535;
constexpr size_t kDeviceLineLimit = 110;
constexpr size_t kDeviceNameWidth = 9;
constexpr size_t kDeviceOptionsColumn = 40;

bool is_empty(const char* text) { return !text || !*text; }

// The chart centre's true right ascension and its declination, degrees.
double centre_ra_degrees(const ChartInfo* chart) {
  return angles::wrap_360(360.0 - chart->projection.centre_ra * angles::DEGREES_PER_RADIAN);
}
double centre_dec_degrees(const ChartInfo* chart) {
  return chart->projection.centre_dec * angles::DEGREES_PER_RADIAN;
}

// A setting's number, or the default when it is 0 or absent.
double setting_or(const char* key, double fallback) {
  const double v = text_decimal(get_setting(key));
  return v > 0.0 && std::isfinite(v) ? v : fallback;
}

void report_unwritten_file(const char* name) {
  debug_log("%s cannot be written", name);
  const auto message = format_text(kFileNotWritten, "%s", name);
  ShowMessageBox(kMessageTitle, message ? message->c_str() : name);
}

// ------------------------------------------------------------ find and list

// 2120: centres the chart on the satellite of that name in the chart's
// element file.
int centre_on_satellite(ChartInfo* chart, const char* name) {
  if (is_empty(name)) return 0;
  double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  const int r = MOVING_BODIES.find_satellite_by_name(chart, chart->tle_file_name, name, centre);
  if (r == SATELLITE_CANNOT_BE_PLACED) return kSatelliteNotPlaced;
  if (r == SATELLITE_DECAYED) return TEXT_SATELLITE_DECAYED;
  if (r != 0) return kSatelliteNotFound;
  chart->projection.centre_ra = centre[0];
  chart->projection.centre_dec = centre[1];
  return 1;
}

// 2008, 2311, 2312, 2316, 2317: the objects of the field into the remarks
// file, sorted by the list's kind.
int list_objects(ChartInfo* chart, int id, const char* text) {
  const int with_count = id == CMD_OBJECTS_ON_MAP || id == CMD_OBJECTS_ON_CHART;
  const bool map_list = id == CMD_OBJECTS_ON_MAP || id == CMD_OBJECTS_IN_FIELD;
  if (map_list != (chart->earth_map_mode != 0)) return -1;
  int v = 0;
  if (chart->earth_map_mode) {
    v = id == CMD_OBJECTS_ON_MAP ? 1 : 0;
  } else {
    // A typed limit in tenths; below 0 (or not a number) lists from 0.
    const double limit = std::clamp(text_decimal(text), 0.0, 100.0);
    v = static_cast<int>(10.0 * limit + 0.5);
    if (id == CMD_OBJECTS_BY_MAGNITUDE) v = -1;
    if (id == CMD_OBJECTS_ON_CHART) v = -2;
  }
  if (CHART_PASSES.list_chart_objects(chart, v, with_count) != 0) return kListNotWritten;
  if (chart->list_pass_count == 0) {
    return id == CMD_OBJECTS_BY_MAGNITUDE || id == CMD_OBJECTS_ON_CHART ? kNothingToList : -1;
  }
  if (!chart->earth_map_mode && v >= 0) return head_object_listing() == 0 ? 0 : kListNotWritten;
  sort_remarks_listing(v);
  return 0;
}

// ------------------------------------------------------------ images

// The image's name in the found object's text, and the list that holds it
// (the second text, after the name's terminating NUL).
struct ListedImage {
  std::string name;
  std::string list;
};

ListedImage found_image(const FoundObject& found) {
  const size_t size = sizeof found.text;
  const size_t name_length = strnlen(found.text, size);
  ListedImage image;
  image.name.assign(found.text, name_length);
  if (name_length + 1 < size) image.list.assign(found.text + name_length + 1, strnlen(found.text + name_length + 1, size - name_length - 1));
  return image;
}

// An image file of the working folder or below it: not in a data folder
// ('!') and not a compressed plate ('#').
bool is_plain_image_name(const std::string& name) { return !name.empty() && name[0] != '!' && name[0] != '#'; }

// The image file's new name: the text in the image's own folder.  Empty
// when the text is not a plain file name or a file of that name exists.
std::string renamed_image(const std::string& old_name, const std::string& text) {
  if (!is_plain_image_name(old_name) || !is_bare_file_name(text) || text.find('"') != std::string::npos) return {};
  const size_t folder_end = old_name.find_last_of("/\\");
  const std::string name = folder_end == std::string::npos ? text : old_name.substr(0, folder_end + 1) + text;
  if (platform::path_exists(name)) return {};
  return name;
}

enum ImageEdit { IMAGE_RENAME = 0, IMAGE_DELETE = 1, IMAGE_TO_TOP = 2, IMAGE_RANGE = 3 };

// What a command asks of the found image's line of its list.
struct ImageEditRequest {
  ImageEdit mode = IMAGE_RENAME;
  std::string new_name;  // IMAGE_RENAME: the image's new file name
  bool typed_range = false;  // IMAGE_RANGE: the text gives the low and high values ...
  long typed_low = 0, typed_high = 0;
  int id = 0;  // ... else the display range command steps them
};

// The list entry's text renames the image: 0, or the text that says why not.
int rename_to_text(const ListedImage& image, const char* text, ImageEditRequest& request) {
  request.new_name = renamed_image(image.name, text);
  return request.new_name.empty() ? kBadImageName : 0;
}

int step_display_range(const ListedImage&, const char*, ImageEditRequest& request) {
  request.mode = IMAGE_RANGE;
  return 0;
}

// The edit of a text that names none of its own ("del", "top", "low,high"),
// by the command; any other id steps the range.
using ImageEditReader = int (*)(const ListedImage& image, const char* text, ImageEditRequest& request);
constexpr CommandHandler<ImageEditReader> kImageEditCommands[] = {
    {CMD_IMAGE_LIST_ENTRY, rename_to_text},
    {CMD_DISPLAY_RANGE_FIRST, CMD_DISPLAY_RANGE_LAST, step_display_range},
};
static_assert(handlers_of_executor_family(kImageEditCommands, ACTION_CATALOGUE));

// What command id with text asks of the found image: 0, or the text that
// says why it cannot be done.
int read_image_edit(const ListedImage& image, int id, const char* text, ImageEditRequest& request) {
  request.id = id;
  const char* rest = text;
  if (strncasecmp(rest, "con ", 4) == 0) rest += 4;
  if (strcasecmp(text, "del") == 0) {
    request.mode = IMAGE_DELETE;
  } else if (strcasecmp(text, "top") == 0) {
    request.mode = IMAGE_TO_TOP;
  } else if (std::sscanf(rest, "%ld,%ld", &request.typed_low, &request.typed_high) == 2) {
    request.mode = IMAGE_RANGE;
    request.typed_range = true;
  } else {
    const ImageEditReader reader = find_command_handler(kImageEditCommands, id);
    return (reader ? reader : step_display_range)(image, text, request);
  }
  return 0;
}

// The lines of an image list, right-trimmed: false when it does not open
// (failure: the text that says so) or has a line too long to keep whole,
// which is said and leaves the list alone (failure 0).
bool read_image_list(const std::string& list, std::vector<std::string>& lines, int& failure) {
  std::FILE* in = platform::open_file(list, "rb");
  if (!in) {
    failure = kFileDoesNotOpen;
    return false;
  }
  std::string line;
  bool too_long = false, cut = false;
  while (lines.size() < kImageListLineLimit && read_line_capped(in, line, kImageLineLimit, &cut)) {
    too_long = too_long || cut;
    trim_right(line);
    lines.push_back(line);
  }
  std::fclose(in);
  if (!too_long) return true;
  debug_log("Image list %s has a line longer than %d characters; it is left as it is", list.c_str(), kImageLineLimit);
  const auto message = format_text(kLineTooLong, "%s", list.c_str());
  ShowMessageBox(kMessageTitle, message ? message->c_str() : list.c_str());
  failure = 0;
  return false;
}

// The image's line as each edit writes it into out (the lines before it
// are there already): 1 when the list changes, else 0.
int rename_line(const ImageEditRequest& request, const std::string& entry, size_t at,
                std::vector<std::string>& out) {
  out.push_back(entry.substr(0, at) + request.new_name);
  return 0;
}

int drop_line(const ImageEditRequest&, const std::string&, size_t, std::vector<std::string>&) { return 1; }

int line_to_top(const ImageEditRequest&, const std::string& entry, size_t, std::vector<std::string>& out) {
  out.insert(out.begin(), entry);
  return 1;
}

// The typed values, or the line's own stepped by the command; a line
// without two values stays as it is.
int range_line(const ImageEditRequest& request, const std::string& entry, size_t, std::vector<std::string>& out) {
  std::string changed = entry;
  if (changed.size() < kDisplayRangeColumn + 12) changed.resize(kDisplayRangeColumn + 12, ' ');
  int32_t low = 0, high = 0;
  if (request.typed_range) {
    low = static_cast<int32_t>(std::clamp<long>(request.typed_low, 0, kDisplayValueLimit));
    high = static_cast<int32_t>(std::clamp<long>(request.typed_high, 0, kDisplayValueLimit));
  } else {
    unsigned a = 0, b = 0;
    if (std::sscanf(changed.c_str() + kDisplayRangeColumn, "%u %u", &a, &b) != 2) {
      out.push_back(entry);
      return 0;
    }
    low = static_cast<int32_t>(std::min<unsigned>(a, kDisplayValueLimit));
    high = static_cast<int32_t>(std::min<unsigned>(b, kDisplayValueLimit));
    adjust_display_range(&low, &high, request.id);
  }
  char values[16];
  std::snprintf(values, sizeof values, "%5u %5u ", static_cast<unsigned>(low), static_cast<unsigned>(high));
  changed.replace(kDisplayRangeColumn, 12, values);
  out.push_back(changed);
  return 1;
}

// A deleted image goes with its line (a file of the working folder only);
// one moved to the top is found there.
void forget_deleted_image(FoundObject& found, const ListedImage& image) {
  found.type = 0;
  if (is_plain_image_name(image.name)) platform::remove_file(image.name);
}

void found_at_top(FoundObject& found, const ListedImage&) { found.aux[2] = 0; }

struct ImageEditSteps {
  bool needs_name;  // nothing is done unless the line still names the image
  int (*edit_line)(const ImageEditRequest& request, const std::string& entry, size_t at,
                   std::vector<std::string>& out);
  void (*after_written)(FoundObject& found, const ListedImage& image);  // null: nothing
};

// By ImageEdit.
constexpr ImageEditSteps kImageEdits[] = {
    {true, rename_line, nullptr},
    {true, drop_line, forget_deleted_image},
    {false, line_to_top, found_at_top},
    {false, range_line, nullptr},
};
static_assert(std::size(kImageEdits) == IMAGE_RANGE + 1);

// Writes the edited lines over the list: false when it cannot (logged).
bool write_image_list(const std::string& list, const std::vector<std::string>& lines) {
  std::string error;
  const bool written = platform::rewrite_file(
      list,
      [&](std::FILE* file) {
        for (const std::string& l : lines) std::fprintf(file, "%s\n", l.c_str());
        return true;
      },
      &error);
  if (!written) debug_log("Image list %s cannot be rewritten: %s", list.c_str(), error.c_str());
  return written;
}

// 2053, 2401-2404: the found image's line of its list: renamed, deleted,
// moved to the top, or given a new or stepped display range.
int edit_image_entry(ChartInfo* chart, int id, const char* text) {
  FoundObject& found = chart->found;
  if (found.type != FOUND_IMAGE) {
    return adjust_display_range(&chart->planet_contrast[0], &chart->planet_contrast[1], id);
  }
  const ListedImage image = found_image(found);
  if (strcasestr(image.list.c_str(), ".idx")) {
    return adjust_display_range(&chart->image_limits[0], &chart->image_limits[1], id);
  }
  if (image.list.empty()) return 0;

  ImageEditRequest request;
  if (const int refused = read_image_edit(image, id, text, request)) return refused;
  std::vector<std::string> lines;
  if (int failure = 0; !read_image_list(image.list, lines, failure)) return failure;
  const int index = found.aux[2];
  if (index < 0 || static_cast<size_t>(index) >= lines.size()) return 0;
  const std::string& entry = lines[static_cast<size_t>(index)];
  const size_t at = image.name.empty() ? std::string::npos : entry.find(image.name);
  const ImageEditSteps& steps = kImageEdits[request.mode];
  if (steps.needs_name && at == std::string::npos) return kImageNotInLine;

  int result = 0;
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == static_cast<size_t>(index)) {
      result = steps.edit_line(request, entry, at, out);
    } else {
      out.push_back(lines[i]);
    }
  }

  // A renamed image is renamed before its list names it so.
  const auto from = platform::map_path(image.name);
  const auto to = platform::map_path(request.new_name);
  if (request.mode == IMAGE_RENAME && (!from || !to || std::rename(from->c_str(), to->c_str()) != 0)) {
    debug_log("Image %s cannot be renamed to %s", image.name.c_str(), request.new_name.c_str());
    return kBadImageName;
  }
  if (!write_image_list(image.list, out)) {
    if (request.mode == IMAGE_RENAME) std::rename(to->c_str(), from->c_str());
    report_unwritten_file(image.list.c_str());
    return 0;
  }
  if (steps.after_written) steps.after_written(found, image);
  return result;
}

// The files the sky-survey image requests take from the data folders.
void copy_survey_files() {
  static const char* const kFiles[] = {
      "realsky\\hi_comp.lis", "realsky\\hi_coms.lis", "realsky\\lo_comp.lis", "realsky\\hhh.dat",
      "realsky\\hh2.dat",     "realsky\\environ.dat", "realsky\\copyrght",    "realsky\\get_dsse.dat",
  };
  for (const char* file : kFiles) copy_from_data_path(file);
  if (LANGUAGE_LETTER != 'e') {
    std::string own = "realsky\\get_dss";
    own += static_cast<char>(LANGUAGE_LETTER);
    copy_from_data_path(own + ".dat");
  }
}

// A size typed as "W", "WxH", with a 'd' (degrees) or '"' (arcseconds)
// after it: arcminutes.  False when no width reads.
bool read_field_size(const char* text, double* width, double* height) {
  char* end = nullptr;
  const double w = std::strtod(text, &end);
  if (end == text || !std::isfinite(w) || w < 0.0) return false;
  double h = w;
  const char* after = end;
  if (*end == 'x') {
    char* end2 = nullptr;
    const double typed = std::strtod(end + 1, &end2);
    if (end2 != end + 1) {
      if (!std::isfinite(typed) || typed < 0.0) return false;
      h = typed;
      after = end2;
    }
  }
  double factor = 1.0;
  if (*after == 'd') factor = 60.0;
  else if (*after == '"') factor = 1.0 / 60.0;
  *width = w * factor;
  *height = h * factor;
  return true;
}

// 2035, 2161, 2410: a sky-survey image of the chart centre.
int request_survey_image(ChartInfo* chart, int id, char* text) {
  copy_survey_files();
  if (id == CMD_IMAGE_LIST_REQUEST || id == CMD_SURVEY_DOWNLOAD) std::snprintf(text, ACTION_TEXT_SIZE, "0,0");
  if (id == CMD_SURVEY_DOWNLOAD) {
    const double most = setting_or("MAX_DSS_DOWNLOAD", 15.0);
    double w = 0.0, h = 0.0;
    get_field_size_arcmin(chart, &w, &h);
    std::snprintf(text, ACTION_TEXT_SIZE, "%.4lfx%.4lf -1", std::min(w, most), std::min(h, most));
  }
  double width = 0.0, height = 0.0;
  if (!read_field_size(text, &width, &height)) return 0;
  if (width == 0.0 && (id == CMD_IMAGE_PANEL_REQUEST || id == CMD_SURVEY_DOWNLOAD)) return 0;
  const char* blank = std::strchr(text, ' ');
  const double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
  // Without the extractor's files no request can be written.
  if (CATALOGUE_SERVICES.request_dss_image(chart, centre, blank ? blank : "", width, height) != 0)
    return kExtractorNotInstalled;
  return 1;
}

// ------------------------------------------------------------ USNO-A

// 2057: a field of a typed size; the text 0 deletes the extracted stars.
int extract_typed_field(ChartInfo* chart, const char* text) {
  copy_usno_a_indexes();
  int result = 0;
  double width = 0.0, height = 0.0;
  if (read_field_size(text, &width, &height) && width != 0.0) {
    if (const int message = extract_usno_a_field(chart, width, height); message != 0) return message;
    result = 1;
  }
  if (std::strcmp(text, "0") == 0) {
    platform::remove_file(kUsnoAFile);
    return 1;
  }
  return result;
}

// 2413, 2414: the chart's field from edition A1.0 or A2.0.
int extract_chart_field(ChartInfo* chart, int id) {
  const double most = setting_or("MAX_Ax0_EXTRACT", 150.0);
  double w = 0.0, h = 0.0;
  get_field_size_arcmin(chart, &w, &h);
  USNO_A2_FLAG = id == CMD_USNO_A2_FIELD_EXTRACTION ? 1 : 0;
  copy_usno_a_indexes();
  if (const int message = extract_usno_a_field(chart, std::min(w, most), std::min(h, most)); message != 0)
    return message;
  return 1;
}

// 2052: comet and asteroid elements merged into the element file.
int import_elements(const char* text) {
  if (is_blank_text(text)) return kFileDoesNotOpen;
  std::FILE* file = platform::open_file(text, "rb");
  if (!file) return kFileDoesNotOpen;
  std::fclose(file);
  const int merged = MOVING_BODIES.merge_orbital_elements(kCometElements, text);
  if (merged == MERGE_NO_RECORD) {
    // Nothing to import: said, and the element file is as it was.
    const auto said = format_text(kNoElementRecord, "%s", text);
    const std::string shown =
        said && !said->empty() ? *said : std::string("No element record was found in ") + text + ": nothing was imported.";
    ShowMessageBox(kMessageTitle, shown.c_str());
    return 0;
  }
  if (merged != 0) return kElementsNotMerged;
  set_setting("MPC_PATH", text);
  return 1;
}

// 2146: the astrometry of an observation file for the found asteroid.
int run_astrometry(ChartInfo* chart, const char* text) {
  double offsets[2] = {0.0, 0.0};
  const int used = MOVING_BODIES.run_last_minute_astrometry(chart, text, chart->found.number, offsets);
  if (used >= 1 && std::isfinite(offsets[0]) && std::isfinite(offsets[1])) {
    chart->astrometry_offsets = {offsets[0], offsets[1]};
  } else {
    chart->astrometry_offsets = {0.0, 0.0};
  }
  return 0;
}

// ------------------------------------------------------------ outside programs

// 2054: the asteroid program for the found asteroid at the chart's time.
int start_asteroid_program(ChartInfo* chart) {
  if (chart->found.type != FOUND_ASTEROID) return 0;
  char command[SPAWN_LINE_SIZE];
  std::snprintf(command, sizeof command, "mpg -a%ld -j%.5lf -s%.5lf", static_cast<long>(chart->found.number),
                chart->jd, chart->time_step);
  if (spawn_program(chart, command, 0) != 0) return kAsteroidProgramNotStarted;
  return 1;
}

// A name written into a command line: the '"' that would end its quoted
// stretch left out.
std::string quoted_name(const char* name) {
  std::string plain;
  for (const char* p = name; *p; ++p) {
    if (*p != '"' && static_cast<unsigned char>(*p) >= ' ') plain += *p;
  }
  return plain;
}

// 2355: the astrometry companion program with the chosen image.
int start_companion(ChartInfo* chart, const char* text) {
  std::string command = "tolvan " + quote_command_word(quoted_name(text)) + " -zorva";
  char part[160];
  if (chart->ccd2_ints[0] && chart->ccd2_ints[1] && chart->ccd2_value != 0.0) {
    const double x = chart->frame_values[2] / chart->ccd2_ints[0] * chart->ccd2_value * kFrameScale;
    const double y = chart->frame_values[3] / chart->ccd2_ints[1] * chart->ccd2_value * kFrameScale;
    std::snprintf(part, sizeof part, " -y%lf,%lf -f%lf ", x, y, chart->ccd2_value);
    command += part;
  }
  const FoundObject& found = chart->found;
  char name[sizeof found.text + 1];
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof found.text), found.text);
  if (found.type == FOUND_ASTEROID) {
    const char kind = chart->asteroid_epoch > kMpcorbEpochs ? 'A' : 'a';
    if (found.number < numbered_asteroid_count) {
      std::snprintf(part, sizeof part, " -o%c%ld", kind, static_cast<long>(found.number));
      command += part;
    } else {
      command += " " + quote_command_word(std::string("-o") + kind + quoted_name(name));
    }
  } else if (found.type == FOUND_COMET) {
    command += " " + quote_command_word("-oc" + quoted_name(name));
  } else {
    std::snprintf(part, sizeof part, " -p%lf,%lf -o ", centre_ra_degrees(chart), centre_dec_degrees(chart));
    command += part;
  }
  spawn_program(chart, command.c_str(), 0);
  return 1;
}

// A device option of the interpreter list: an option word that neither
// turns the interpreter's safe mode off nor names an output file.
bool is_safe_device_option(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && word.find("SAFER") == std::string::npos &&
         word.find("OutputFile") == std::string::npos && word.find('"') == std::string::npos &&
         word.find('%') == std::string::npos;
}

// 2090: the chart through the PostScript interpreter into the printer
// device of the interpreter list, written to the file the command names.
int print_through_interpreter(ChartInfo* chart, const char* text) {
  const int d = chart->printer_extra[1];
  if (d < 0) return 0;
  std::string output = is_blank_text(text) ? std::string(kPrinterOutput) : std::string(text);
  trim_right(output);
  // A name the interpreter would read as an option, a pipe or a page
  // pattern is no file name.
  if (output.empty() || output[0] == '-' || output[0] == '|' || output.find('%') != std::string::npos ||
      output.find('"') != std::string::npos) {
    return kBadOutputFile;
  }
  std::FILE* list = open_local_copy(kPostScriptDevices, "rb");
  if (!list) return kFileDoesNotOpen;
  std::string line;
  bool found = false;
  for (int i = 0; i < d + 2; ++i) {
    found = read_line_capped(list, line, kDeviceLineLimit);
    if (!found) break;
  }
  std::fclose(list);
  if (!found) return kNoSuchDevice;
  trim_right(line);
  std::string device = line.substr(0, std::min(line.size(), kDeviceNameWidth));
  trim_right(device);
  const std::string options = line.size() > kDeviceOptionsColumn ? line.substr(kDeviceOptionsColumn) : std::string();
  if (device.empty() || !std::all_of(device.begin(), device.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
      })) {
    return kNoSuchDevice;
  }
  std::string command = "gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device;
  for (const std::string& word : platform::split_command_line(options)) {
    if (!is_safe_device_option(word)) {
      debug_log("PostScript device %s: the option '%s' is not used", device.c_str(), word.c_str());
      continue;
    }
    command += " " + word;
  }
  command += " " + quote_command_word("-sOutputFile=" + output) + " " + kPostScriptPage;
  if (CHART_PASSES.write_postscript_page(chart, kPostScriptPage, chart->printer_box[0]) != 0) return kListNotWritten;
  spawn_program(chart, command.c_str(), 0);
  return 1;
}

// 2378, 2411: the catalogue fetcher for the stars around the chart centre.
int start_fetcher(ChartInfo* chart, int id) {
  // skyfetch has no built-in server: without one it would only refuse.
  const char* server = get_setting(id == CMD_FETCH_REGION ? GSC_SERVER_SETTING : USNOA_SERVER_SETTING);
  if (!server || !*server) return id == CMD_FETCH_REGION ? kNoRegionServer : kNoUsnoAServer;
  const double ra = centre_ra_degrees(chart);
  const double dec = centre_dec_degrees(chart);
  const double field = zoom_field_size(chart, chart->zoom_level) * 60.0;  // arcminutes
  std::vector<std::string> arguments;
  char number[64];
  if (id == CMD_FETCH_REGION) {
    for (const double v : {ra, dec, field}) {
      std::snprintf(number, sizeof number, "%.3lf", v);
      arguments.push_back(number);
    }
  } else {
    char ra_text[32], dec_text[32];
    format_ra(ra_text, sizeof ra_text, chart->projection.centre_ra * angles::DEGREES_PER_RADIAN, kQueryStyle,
              kQueryRaPrecision);
    ra_text[10] = '\0';
    format_angle(dec_text, sizeof dec_text, dec, kQueryStyle, kQueryDecPrecision);
    std::string query = "!ra=";
    query += ra_text;
    query += "&dec=%2";
    query += dec_text[0] == '-' ? 'D' : 'B';
    query += dec_text + 1;
    std::snprintf(number, sizeof number, "&object=&radmax=%.2lf", field);
    query += number;
    std::replace(query.begin(), query.end(), ' ', '+');
    arguments = {"-ga", query, kFetchedStarsFile};
    debug_log("skyfetch -ga %s %s\n", query.c_str(), kFetchedStarsFile);
  }
  if (!StartSkyfetch(arguments)) {
    debug_log("skyfetch did not start\n");
    return kFetcherNotStarted;
  }
  return 0;
}

// The object, image, user-catalogue, comet and outside-program commands.
int run_other_catalogue_command(ChartInfo* chart, int id, char* text) {
  if (id >= CMD_DISPLAY_RANGE_FIRST && id <= CMD_DISPLAY_RANGE_LAST) return edit_image_entry(chart, id, text);
  switch (id) {
    case CMD_OBJECT_LIST:
    case CMD_OBJECTS_ON_MAP:
    case CMD_OBJECTS_IN_FIELD:
    case CMD_OBJECTS_BY_MAGNITUDE:
    case CMD_OBJECTS_ON_CHART: return list_objects(chart, id, text);
    case CMD_IMAGE_LIST_ENTRY:
      if (std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && text[2] == '\0') {
        chart->data_drive = static_cast<unsigned char>(text[0]);
        return 0;
      }
      return edit_image_entry(chart, id, text);
    case CMD_SURVEY_REQUEST:
      if (CATALOGUE_SERVICES.cycle_image_list(chart, "images.dat") >= 2) return 1;
      return CATALOGUE_SERVICES.cycle_image_list(chart, "realsky.dat") >= 2 ? 1 : kNoImageToCycle;
    case CMD_SURVEY_PLATE: CATALOGUE_SERVICES.purge_realsky_cache(); return 1;
    case CMD_SURVEY_IMAGE_FILE: {
      if (is_blank_text(text)) return kPlateNotAdded;
      double centre[2] = {chart->projection.centre_ra, chart->projection.centre_dec};
      if (CATALOGUE_SERVICES.add_plate_to_realsky_index(text, 0, centre) != 0) return kPlateNotAdded;
      set_setting("DSS_PATH", text);
      chart->projection.centre_ra = angles::wrap_two_pi(-centre[0]);
      chart->projection.centre_dec = centre[1];
      return 1;
    }
    case CMD_IMAGE_PANEL_REQUEST:
    case CMD_IMAGE_LIST_REQUEST:
    case CMD_SURVEY_DOWNLOAD: return request_survey_image(chart, id, text);
    case CMD_CATALOGUE_EXTRACTION: return extract_typed_field(chart, text);
    case CMD_USNO_A2_EXTRACTION:
    case CMD_USNO_A2_FIELD_EXTRACTION: return extract_chart_field(chart, id);
    case CMD_SHOW_FETCHED_STARS:
      platform::remove_file(kUsnoAFile);
      platform::remove_file(kFetchedStarsFile);
      return 1;
    case CMD_USER_CATALOGUE_LIST:
      if (!is_blank_text(text)) CATALOGUE_SERVICES.rebuild_tdf_list(text, "*.tdf", 1);
      return 0;
    case CMD_IMPORT_ELEMENTS: return import_elements(text);
    case CMD_ASTROMETRY: return run_astrometry(chart, text);
    case CMD_ASTEROID_PROGRAM: return start_asteroid_program(chart);
    case CMD_POSTSCRIPT_FILE:
      if (static_cast<unsigned char>(text[0]) <= ' ') return 0;
      return CHART_PASSES.write_postscript_page(chart, text, 1) == 0 ? 0 : kListNotWritten;
    case CMD_PRINT_POSTSCRIPT: return print_through_interpreter(chart, text);
    case CMD_IMAGE_TO_COMPANION: return start_companion(chart, text);
    case CMD_FETCH_REGION:
    case CMD_FETCH_FIELD: return start_fetcher(chart, id);
    default: return 0;
  }
}

}  // namespace

int run_catalogue_command(ChartInfo* chart, int id, char* text) {
  switch (id) {
    case CMD_FIND_SATELLITE: return centre_on_satellite(chart, text);
    // The searches move the chart's centre to what they find.
    case CMD_FIND_BY_NAME: return CATALOGUE_SERVICES.find_object_by_name(chart, text, nullptr) == 0 ? 1 : 0;
    case CMD_FIND_VARIABLE_STAR: {
      const int r = CATALOGUE_SERVICES.find_object(chart, FIND_VARIABLE_STAR, text, nullptr);
      if (r == 0) return 1;
      if (r == -3) return kUnknownConstellation;
      if (r == -4) return kVariableNotListed;
      return kNotAVariableName;
    }
    case CMD_FIND_ASTEROID_OR_COMET:
      return CATALOGUE_SERVICES.find_object(chart, FIND_MINOR_BODY, text, nullptr) == 0 ? 1 : kMinorBodyNotFound;
    default: return run_other_catalogue_command(chart, id, text);
  }
}

int write_errata_line(ChartInfo* chart, const char* text) {
  const FoundObject& found = chart->found;
  char designation[40];
  switch (found.type) {
    case FOUND_GSC_STAR: std::snprintf(designation, sizeof designation, "GSC %4d%5d ", found.aux[0], found.number); break;
    case FOUND_TYCHO_STAR:
      std::snprintf(designation, sizeof designation, "GSC %4d%5d ", found.aux[0], found.aux[1]);
      break;
    case FOUND_NGC2000_OBJECT:
      std::snprintf(designation, sizeof designation, "NGC %4ld%c    ", static_cast<long>(found.number),
                    found.suffix > ' ' ? found.suffix : ' ');
      break;
    default: return 0;
  }
  char ra[40], dec[40];
  format_ra(ra, sizeof ra, found.ra * angles::DEGREES_PER_RADIAN, kErrataStyle, kErrataPrecision);
  format_angle(dec, sizeof dec, found.dec * angles::DEGREES_PER_RADIAN, kErrataStyle, kErrataPrecision);
  std::FILE* file = platform::open_file(kErrataFile, "ab");
  if (!file) {
    report_unwritten_file(kErrataFile);
    return 0;
  }
  std::fprintf(file, "%s  %s %s %s\n", designation, ra, dec, text ? text : "");
  std::fclose(file);
  return 1;
}

int adjust_display_range(int32_t* low, int32_t* high, int id) {
  if (id < CMD_DISPLAY_RANGE_FIRST || id > CMD_DISPLAY_RANGE_LAST) return 0;
  int64_t lo = *low, hi = *high;
  const int64_t d = hi - lo;
  switch (id - CMD_DISPLAY_RANGE_FIRST) {
    case 0: lo -= d / 4; hi -= d / 4; break;
    case 1: lo += d / 4; hi += d / 4; break;
    case 2: lo += d / 7; hi -= d / 7; break;
    default: lo -= d / 5; hi += d / 5; break;
  }
  lo = std::clamp<int64_t>(lo, 0, kDisplayValueLimit);
  hi = std::clamp<int64_t>(hi, 0, kDisplayValueLimit);
  if (lo == hi) {
    if (lo > 0) --lo;
    else ++hi;
  }
  *low = static_cast<int32_t>(lo);
  *high = static_cast<int32_t>(hi);
  return 1;
}

void get_field_size_arcmin(const ChartInfo* chart, double* width, double* height) {
  const double f = std::fabs(angles::ARCMINUTES_PER_RADIAN / chart->projection.scale);
  if (width) *width = chart->width * f;
  if (height) *height = chart->height * f;
}

void copy_usno_a_indexes() {
  const char* const names[2][2] = {{"realsky\\a10.idx", "realsky\\sa10.idx"}, {"realsky\\a20.idx", "realsky\\sa20.idx"}};
  for (const char* name : names[USNO_A2_FLAG ? 1 : 0]) copy_from_data_path(name);
}

int extract_usno_a_field(ChartInfo* chart, double width, double height) {
  // The stars come from the zone folders that the settings name, else from
  // the catalogue discs in the chart's drive; with neither there is nothing
  // to ask for.
  const char* folders = get_setting(USNO_A2_FLAG ? "A2_PATH" : "A1_PATH");
  if (!folders) folders = "";
  const bool drive = chart->data_drive > ' ' && platform::map_path(std::string(1, char(chart->data_drive)) + ":\\");
  if (!*folders && !drive) return kUsnoANotInstalled;
  std::FILE* out = platform::open_file(kUsnoAFile, "ab");
  if (!out) {
    report_unwritten_file(kUsnoAFile);
    return 0;
  }
  char prompt[256];
  copy_text(kDiscPrompt, prompt, sizeof prompt);
  const double cos_dec = std::cos(chart->projection.centre_dec);
  // The box is never wider than the whole circle (at the pole it is that).
  double box_width = 360.0;
  if (cos_dec > 0.0) box_width = std::min(width / cos_dec / 60.0, 360.0);
  CATALOGUE_SERVICES.extract_usno_a_with_disc_prompts(drive ? chart->data_drive : 0, folders, centre_ra_degrees(chart),
                                                      centre_dec_degrees(chart), box_width, height / 60.0, out,
                                                      prompt);
  if (std::fclose(out) != 0) report_unwritten_file(kUsnoAFile);
  return 0;
}
