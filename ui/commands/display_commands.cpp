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
#include "engine/commands/command_table.h"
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
#include "ui/commands/view_commands.h"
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

// The line of the catalogue that the found object belongs to, as the
// catalogue list holds it: its definition file at column 56 and the
// definition's record at column 81.
std::string found_catalogue_line(int h) {
  std::string line(150, '\0');
  if (const auto* found = static_cast<const char*>(chart_param_ptr(h, PARAM_FOUND_TEXT))) {
    // The catalogue's name follows the object's name and its zero.
    constexpr size_t kFoundText = sizeof(FoundObject::text);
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

// A settings line that is no key=value: a letter with a value (the CCD
// frames, the drawing tests, the list conversion), else a layer bit by its
// number; one outside the word changes nothing.
void apply_settings_letter(int h, const std::string& line, CommandRun& run) {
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
      const int bit = std::atoi(line.c_str());
      if (bit >= 0 && bit < 32) {
        toggle_chart_param_bits(h, PARAM_LAYER_FLAGS, static_cast<int32_t>(1u << bit));
        run.redraw = 1;
      }
      break;
    }
  }
}

}  // namespace

// The display commands, a handler an id.  They are members of a friend of
// the view, since the user-catalogue options are a step of its own.
struct DisplayCommandHandlers {
  // A language, a language letter or the text variant: the menus follow.
  static void change_language(CZorva7View& view, CommandRun& run) {
    DISPATCH.execute_action(view.chart(), run.n, "");
    view.RebuildMenuBar();
    run.redraw = 1;
  }

  static void open_star_display(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenStarDisplayDialog(view.chart(), &view);
  }
  static void open_full_data(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenFullDataDialog(view.chart(), &view);
  }
  static void open_colour_scheme(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenColourSchemeDialog(view.chart(), &view, run.text);
  }
  static void open_legend(CZorva7View& view, CommandRun& run) { run.redraw = OpenLegendDialog(view.chart(), &view); }
  static void open_inversion(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenInversionDialog(view.chart(), &view);
  }
  static void open_measurements(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenMeasurementsDialog(view.chart(), &view);
  }
  static void open_formats(CZorva7View& view, CommandRun& run) { run.redraw = OpenFormatsDialog(view.chart(), &view); }
  static void open_toolbar(CZorva7View& view, CommandRun&) {
    OpenToolbarDialog(&view, [&view] { view.RebuildMenuBar(); });
  }
  static void edit_comet_elements(CZorva7View&, CommandRun& run) { run.redraw = EditCometElements() ? 1 : 0; }

  // Without a planet's disc there is nothing for the options to change.
  static void edit_planet_options(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    if (find_planet_on_chart(h) < 0) {
      run.message = TEXT_PLANET_OPTIONS_NEED_A_PLANET;
      return;
    }
    run.redraw = EditPlanetOptions(h);
  }

  static void edit_image_options(CZorva7View& view, CommandRun& run) {
    run.redraw = EditImageOptions(view.chart()) == 0 ? 1 : 0;
  }

  static void edit_user_catalogue_options(CZorva7View& view, CommandRun& run) { view.user_catalogue_options(run); }

  // The layer's list made again from the definitions of the working folder
  // now, so that one copied there while the program runs shows.
  static void list_user_catalogues_again(CZorva7View&, CommandRun& run) {
    rebuild_tdf_list(TDF_LIST_FILE, "*.tdf", 0);
    const int count = user_catalogue_count(TDF_LIST_FILE);
    if (count <= 0) {
      run.message = kNoUserCatalogues;
      return;
    }
    run.redraw = 1;
    run.note = format_text(TEXT_USER_CATALOGUES_LISTED_AGAIN, "%d", count).value_or(std::string());
  }

  // The eclipses, the Earth map and the approaches: entering or leaving
  // the Earth-map mode brings its own menus.
  static void show_earth_view(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    const int r = DISPATCH.execute_action(h, run.n, run.text.c_str());
    if (r > 1) {
      run.message = r;
    } else if (r == 1) {
      const char wanted = chart_param_int(h, PARAM_EARTH_MAP) != 0 ? kEarthMapMenus : kNormalMenus;
      if (wanted != menu_letter()) {
        set_menu_letter(wanted);
        view.RebuildMenuBar();
      }
      run.redraw = 1;
    } else if (r < 0) {
      debug_log("command %d: the chart engine failed (%d)\n", run.n, r);
    }
  }

  // The Earth-map menus stay while the map is shown.
  static void swap_menu_set(CZorva7View& view, CommandRun&) {
    const char letter = menu_letter();
    if (letter != kNormalMenus && letter != kSecondMenus) return;
    set_menu_letter(letter == kNormalMenus ? kSecondMenus : kNormalMenus);
    view.RebuildMenuBar();
  }

  static void swap_toolbar_pictures(CZorva7View& view, CommandRun& run) {
    if (ToolbarMode == 0) {
      run.message = kNoToolbar;
    } else if (ToolbarMode == 1 && !second_toolbar_set_installed()) {
      run.message = kNoSecondToolbarSet;
    } else if (ToolbarMode == 1 || ToolbarMode == 2) {
      LoadToolbarBitmap(nullptr);
      ToolbarMode = static_cast<uint8_t>(3 - ToolbarMode);
      view.RebuildMenuBar();
    }
  }

  // A setting as key=value, else a letter with a value or a layer bit.
  static void apply_settings_line(CZorva7View& view, CommandRun& run) {
    const std::string& line = run.text;
    if (line.empty()) return;
    if (const size_t equals = line.find('='); equals != std::string::npos) {
      const std::string key = line.substr(0, equals);
      if (DISPATCH.set_setting(key.c_str(), line.substr(equals + 1).c_str()) != 0)
        run.shown = unsaved_setting_text(key.c_str());
      run.redraw = 1;
      return;
    }
    apply_settings_letter(view.chart(), line, run);
  }
};

namespace {

using DisplayHandler = void (*)(CZorva7View& view, CommandRun& run);

// The language rows come first, as the languages were taken before every
// other display command.
constexpr CommandHandler<DisplayHandler> kDisplayCommands[] = {
    {CMD_LANGUAGE_1, DisplayCommandHandlers::change_language},
    {CMD_LANGUAGE_2, DisplayCommandHandlers::change_language},
    {CMD_LANGUAGE_3, DisplayCommandHandlers::change_language},
    {CMD_LANGUAGE_4, DisplayCommandHandlers::change_language},
    {CMD_LANGUAGE_5, DisplayCommandHandlers::change_language},
    {CMD_LANGUAGE_6, DisplayCommandHandlers::change_language},
    {CMD_LANGUAGE_7, DisplayCommandHandlers::change_language},
    {CMD_LANGUAGE_8, DisplayCommandHandlers::change_language},
    {CMD_TEXT_VARIANT, DisplayCommandHandlers::change_language},
    {CMD_LANGUAGE_LETTER_FIRST, CMD_LANGUAGE_LETTER_LAST, DisplayCommandHandlers::change_language},
    {CMD_STAR_DISPLAY, DisplayCommandHandlers::open_star_display},
    {CMD_FULL_DATA, DisplayCommandHandlers::open_full_data},
    {CMD_COLOUR_SCHEME, DisplayCommandHandlers::open_colour_scheme},
    {CMD_LEGEND_DIALOG, DisplayCommandHandlers::open_legend},
    {CMD_INVERSION_DIALOG, DisplayCommandHandlers::open_inversion},
    {CMD_MEASUREMENTS, DisplayCommandHandlers::open_measurements},
    {CMD_FORMATS, DisplayCommandHandlers::open_formats},
    {CMD_TOOLBAR_DIALOG, DisplayCommandHandlers::open_toolbar},
    {CMD_COMET_ELEMENTS, DisplayCommandHandlers::edit_comet_elements},
    {CMD_PLANET_OPTIONS, DisplayCommandHandlers::edit_planet_options},
    {CMD_IMAGE_OPTIONS, DisplayCommandHandlers::edit_image_options},
    {CMD_USER_CATALOGUES, DisplayCommandHandlers::edit_user_catalogue_options},
    {CMD_USER_CATALOGUE_OPTIONS, DisplayCommandHandlers::edit_user_catalogue_options},
    {CMD_USER_CATALOGUE_LIST, DisplayCommandHandlers::list_user_catalogues_again},
    {CMD_ECLIPSE, DisplayCommandHandlers::show_earth_view},
    {CMD_EARTH_MAP, DisplayCommandHandlers::show_earth_view},
    {CMD_APPROACH_PREVIOUS, DisplayCommandHandlers::show_earth_view},
    {CMD_APPROACH_NEXT, DisplayCommandHandlers::show_earth_view},
    {CMD_ECLIPSE_MAP, DisplayCommandHandlers::show_earth_view},
    {CMD_SECOND_MENU_SET, DisplayCommandHandlers::swap_menu_set},
    {CMD_TOOLBAR_PICTURE_SET, DisplayCommandHandlers::swap_toolbar_pictures},
    {CMD_SETTINGS_LINE, DisplayCommandHandlers::apply_settings_line},
};
static_assert(handlers_of_view_family(kDisplayCommands, FAMILY_DISPLAY));

}  // namespace

void CZorva7View::DisplayCommand(CommandRun& run) {
  if (const DisplayHandler handler = find_command_handler(kDisplayCommands, run.n)) handler(*this, run);
}

void CZorva7View::user_catalogue_options(CommandRun& run) {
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
    TdfDisplayOptions o{};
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
