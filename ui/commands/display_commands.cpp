// The display-setting and menu commands of the view: the display dialogs,
// the display options of user catalogues, the language, the Earth-map mode
// with its own menu file, the second menu set, the toolbar pictures and the
// settings line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogues/user/user_catalogue_layer.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/files/paths.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/comet_elements_dialog.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/image_dialogs.h"
#include "ui/dialogs/legend_grid_dialogs.h"
#include "ui/dialogs/object_class_dialogs.h"
#include "ui/dialogs/planet_options_dialog.h"
#include "ui/dialogs/star_display_dialog.h"
#include "ui/dialogs/toolbar_dialog.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/list_picker.h"
#include "ui/menus/menu_bar.h"
#include "ui/view/chart_view.h"
#include "ui/window/window_state.h"

namespace {

constexpr const char* kCatalogueList = "z.nam";
constexpr int kListCatalogues = CMD_USER_CATALOGUE_LIST;
constexpr int kCatalogueListTitle = TEXT_CATALOGUE_LIST_TITLE;
constexpr size_t kListLineEnd = TDF_LIST_TITLE_COLUMN;
constexpr size_t kRecordNumberColumn = 81;
constexpr int kAutomaticMode = 3;
constexpr int kNoUserCatalogues = TEXT_NO_USER_CATALOGUES;
constexpr int kNoSecondToolbarSet = TEXT_NO_SECOND_TOOLBAR_SET;
constexpr int kNoToolbar = TEXT_NO_TOOLBAR;

// The count line of a user-catalogue list; -1 when it does not open.
int user_catalogue_count(const char* list) {
  std::FILE* file = platform::open_file(list, "rb");
  if (!file) return -1;
  char line[32] = {};
  const int count = std::fgets(line, sizeof line, file) ? std::atoi(line) : -1;
  std::fclose(file);
  return count;
}

// The menu-file letters.
constexpr char kNormalMenus = 'u', kEarthMapMenus = 'g', kSecondMenus = '2';

char menu_letter() { return MenuFileName.size() > MENU_LETTER_INDEX ? MenuFileName[MENU_LETTER_INDEX] : kNormalMenus; }

void set_menu_letter(char letter) {
  if (MenuFileName.size() <= MENU_LETTER_INDEX) MenuFileName = DEFAULT_MENU_FILE;
  MenuFileName[MENU_LETTER_INDEX] = letter;
}

bool is_language_command(int n) {
  switch (n) {
    case CMD_LANGUAGE_1:
    case CMD_LANGUAGE_2:
    case CMD_LANGUAGE_3:
    case CMD_LANGUAGE_4:
    case CMD_LANGUAGE_5:
    case CMD_LANGUAGE_6:
    case CMD_LANGUAGE_7:
    case CMD_LANGUAGE_8:
    case CMD_TEXT_VARIANT: return true;
    default: return n >= CMD_LANGUAGE_LETTER_FIRST && n <= CMD_LANGUAGE_LETTER_LAST;
  }
}

// The line of the catalogue that the found object belongs to, as the
// catalogue list holds it: its definition file at column 56 and the
// definition's record at column 81.
std::string found_catalogue_line(int h) {
  std::string line(150, '\0');
  if (const auto* found = static_cast<const char*>(chart_param_ptr(h, PARAM_FOUND_TEXT))) {
    // The catalogue's name follows the object's name and its zero.
    constexpr size_t kFoundText = sizeof(FOUND_OBJECT::text);
    const size_t name = strnlen(found, kFoundText);
    if (name + 1 < kFoundText) {
      const char* file = found + name + 1;
      const size_t chars = std::min(strnlen(file, kFoundText - name - 1), kListLineEnd - TDF_LIST_DEFINITION_COLUMN);
      line.replace(TDF_LIST_DEFINITION_COLUMN, chars, file, chars);
    }
  }
  char record[24];
  std::snprintf(record, sizeof record, "%8ld", static_cast<long>(chart_param_int(h, PARAM_FOUND_ID_2)));
  line.replace(kRecordNumberColumn, std::strlen(record), record);
  for (size_t c = 0; c < kListLineEnd; ++c) {
    const auto u = static_cast<unsigned char>(line[c]);
    if (u < ' ' || u > 127) line[c] = ' ';
  }
  return line;
}

}  // namespace

void CZorva7View::DisplayCommand(COMMAND_RUN& run) {
  const int h = chart();
  if (is_language_command(run.n)) {
    DISPATCH.execute_action(h, run.n, "");
    RebuildMenuBar();
    run.redraw = 1;
    return;
  }
  switch (run.n) {
    case CMD_STAR_DISPLAY: run.redraw = OpenStarDisplayDialog(h, this); break;
    case CMD_FULL_DATA: run.redraw = OpenFullDataDialog(h, this); break;
    case CMD_COLOUR_SCHEME: run.redraw = OpenColourSchemeDialog(h, this, run.text); break;
    case CMD_LEGEND_DIALOG: run.redraw = OpenLegendDialog(h, this); break;
    case CMD_INVERSION_DIALOG: run.redraw = OpenInversionDialog(h, this); break;
    case CMD_MEASUREMENTS: run.redraw = OpenMeasurementsDialog(h, this); break;
    case CMD_FORMATS: run.redraw = OpenFormatsDialog(h, this); break;
    case CMD_TOOLBAR_DIALOG: OpenToolbarDialog(this, [this] { RebuildMenuBar(); }); break;
    case CMD_COMET_ELEMENTS: run.redraw = EditCometElements() ? 1 : 0; break;
    case CMD_PLANET_OPTIONS:
      // Without a planet's disc there is nothing for the options to change.
      if (find_planet_on_chart(h) < 0) {
        run.message = TEXT_PLANET_OPTIONS_NEED_A_PLANET;
        break;
      }
      run.redraw = EditPlanetOptions(h);
      break;
    case CMD_IMAGE_OPTIONS: run.redraw = EditImageOptions(h) == 0 ? 1 : 0; break;
    case CMD_USER_CATALOGUES:
    case CMD_USER_CATALOGUE_OPTIONS: user_catalogue_options(run); break;
    case CMD_USER_CATALOGUE_LIST: {
      // The layer's list made again from the definitions of the working
      // folder now, so that one copied there while the program runs shows.
      rebuild_tdf_list(TDF_LIST_FILE, "*.tdf", 0);
      const int count = user_catalogue_count(TDF_LIST_FILE);
      if (count <= 0) {
        run.message = kNoUserCatalogues;
        break;
      }
      run.redraw = 1;
      run.note = format_text(TEXT_USER_CATALOGUES_LISTED_AGAIN, "%d", count).value_or(std::string());
      break;
    }
    case CMD_ECLIPSE:
    case CMD_EARTH_MAP:
    case CMD_APPROACH_PREVIOUS:
    case CMD_APPROACH_NEXT:
    case CMD_ECLIPSE_MAP: {
      const int r = DISPATCH.execute_action(h, run.n, run.text.c_str());
      if (r > 1) {
        run.message = r;
      } else if (r == 1) {
        // Entering or leaving the Earth-map mode brings its own menus.
        const char wanted = chart_param_int(h, PARAM_EARTH_MAP) != 0 ? kEarthMapMenus : kNormalMenus;
        if (wanted != menu_letter()) {
          set_menu_letter(wanted);
          RebuildMenuBar();
        }
        run.redraw = 1;
      } else if (r < 0) {
        debug_log("command %d: the chart engine failed (%d)\n", run.n, r);
      }
      break;
    }
    case CMD_SECOND_MENU_SET: {
      // The Earth-map menus stay while the map is shown.
      const char letter = menu_letter();
      if (letter != kNormalMenus && letter != kSecondMenus) break;
      set_menu_letter(letter == kNormalMenus ? kSecondMenus : kNormalMenus);
      RebuildMenuBar();
      break;
    }
    case CMD_TOOLBAR_PICTURE_SET:
      if (ToolbarMode == 0) {
        run.message = kNoToolbar;
      } else if (ToolbarMode == 1 && !second_toolbar_set_installed()) {
        run.message = kNoSecondToolbarSet;
      } else if (ToolbarMode == 1 || ToolbarMode == 2) {
        LoadToolbarBitmap(nullptr);
        ToolbarMode = static_cast<uint8_t>(3 - ToolbarMode);
        RebuildMenuBar();
      }
      break;
    case CMD_SETTINGS_LINE: {
      const std::string& line = run.text;
      if (line.empty()) break;
      if (const size_t equals = line.find('='); equals != std::string::npos) {
        const std::string key = line.substr(0, equals);
        if (DISPATCH.set_setting(key.c_str(), line.substr(equals + 1).c_str()) != 0)
          run.shown = unsaved_setting_text(key.c_str());
        run.redraw = 1;
        break;
      }
      const int value = std::atoi(line.c_str() + 1);
      switch (line[0]) {
        case 'F':
        case 'f':
          set_chart_param_int(h, PARAM_CCD_FRAME_FLAGS, value * 2 + (chart_param_int(h, PARAM_CCD_FRAME_FLAGS) & 1));
          run.redraw = 1;
          break;
        case 'P':
        case 'p': draw_test_flags ^= 0x1; break;
        case 'S':
        case 's': draw_test_flags ^= 0x2; break;
        case 'C':
        case 'c': draw_test_flags ^= 0x4; break;
        case 'J':
        case 'j': ListOemToAnsi = ListOemToAnsi ? 0 : 1; break;
        default: {
          // A layer bit by its number; one outside the word changes nothing.
          const int bit = std::atoi(line.c_str());
          if (bit >= 0 && bit < 32) {
            toggle_chart_param_bits(h, PARAM_LAYER_FLAGS, static_cast<int32_t>(1u << bit));
            run.redraw = 1;
          }
          break;
        }
      }
      break;
    }
    default: break;
  }
}

void CZorva7View::user_catalogue_options(COMMAND_RUN& run) {
  const int h = chart();
  const bool from_list = run.n == CMD_USER_CATALOGUE_OPTIONS;
  ListTopIndex = 0;
  for (bool done = false; !done;) {
    std::string line;
    bool picked = true;
    if (from_list) {
      DISPATCH.execute_action(h, kListCatalogues, kCatalogueList);
      if (user_catalogue_count(kCatalogueList) <= 0) {
        run.message = kNoUserCatalogues;
        break;
      }
      if (PickLineFromListFile(language_text(kCatalogueListTitle), kCatalogueList, line, 90, 40) < 0 || line.empty()) {
        picked = false;
        done = true;
      }
    } else {
      line = found_catalogue_line(h);
      done = true;
    }
    if (!picked) break;
    line.resize(kListLineEnd, ' ');
    TDF_DISPLAY_OPTIONS o{};
    if (DISPATCH.get_user_catalogue_options(&line, &o) != 0) continue;
    const int32_t chart_limit = chart_param_int(h, PARAM_STAR_MAG_LIMIT);
    ObjectClassDialog dialog(this);
    dialog.enable_flags = ObjectClassDialog::ENABLE_SHOW_AT | (o.has_name ? ObjectClassDialog::ENABLE_LABELS : 0) |
                          (o.has_magnitude ? ObjectClassDialog::ENABLE_FIXED_AUTO : 0) |
                          (o.symbol_colour ? ObjectClassDialog::ENABLE_COLOUR : 0);
    dialog.colour = o.symbol_colour;
    dialog.mode = o.display_mode;
    dialog.labels = o.labels;
    dialog.magnitude = tenths_text(o.mag_limit + (o.display_mode == kAutomaticMode ? chart_limit : 0));
    dialog.show_low = o.smallest_field * 0.1;
    dialog.show_high = o.largest_field * 0.1;
    dialog.caption = line.size() > kListLineEnd ? line.substr(kListLineEnd) : std::string();
    if (dialog.run() != IDOK) continue;
    o.display_mode = dialog.mode;
    o.labels = dialog.labels;
    o.mag_limit = read_scaled(dialog.magnitude, 10.0) - (dialog.mode == kAutomaticMode ? chart_limit : 0);
    o.smallest_field = static_cast<int32_t>(std::lround(dialog.show_low * 10.0));
    o.largest_field = static_cast<int32_t>(std::lround(dialog.show_high * 10.0));
    if (o.symbol_colour) o.symbol_colour = dialog.colour;
    DISPATCH.set_user_catalogue_options(line, o);
    run.redraw = 1;
  }
  ListTopIndex = -1;
  std::remove(kCatalogueList);
}
