// The file and output commands of the view: PostScript and bitmap files,
// the chart fonts and print margins, files handed to the engine (satellite
// elements, sky-survey plates, orbit files, images for the companion
// program), the catalogue extraction and the data components.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_table.h"
#include "engine/drawing/labels.h"
#include "engine/files/data_components.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/drawing/raster_context.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/file_menu_dialogs.h"
#include "ui/dialogs/image_dialogs.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/view/file_name_box.h"
#include "ui/commands/view_commands.h"
#include "ui/window/window_state.h"

namespace {

constexpr int kPostScriptFailed = TEXT_POSTSCRIPT_FAILED;
constexpr int kPlateQuestion = TEXT_PLATE_QUESTION;
constexpr int kNameTooLong = TEXT_NAME_TOO_LONG;
constexpr int kBitmapFailed = TEXT_BITMAP_FAILED;
constexpr int kNoFreeBitmapName = TEXT_NO_FREE_BITMAP_NAME;
constexpr int kNoBitmapYet = TEXT_NO_BITMAP_YET;
constexpr int kComponentsTitle = TEXT_COMPONENTS_TITLE;
constexpr int kPlateRefused = TEXT_PLATE_REFUSED;
constexpr int kPlateAddedLayerOn = TEXT_PLATE_ADDED_LAYER_ON;
constexpr int kPlateAdded = TEXT_PLATE_ADDED;
constexpr int kImagePanelRequest = CMD_IMAGE_LIST_REQUEST;
constexpr int kLandscape = 1;
constexpr int kComponentColumn = 7, kComponentWidth = 42;
constexpr uint32_t kAllGroups = 255;
constexpr int kPointsPerInch = 72;
// The installer keeps the bits of the installed data components in the
// chart's first galaxy-size value.
constexpr int kInstalledComponents = PARAM_GALAXY_SIZE_VALUE_1;

std::string setting_text(const char* key) {
  const char* value = get_setting(key);
  return value ? value : "";
}

void show_text(QWidget* owner, const std::string& text) {
  show_message_box(owner, MESSAGE_BOX_TITLE, QString::fromStdString(text));
}

// A language text with one file name in its "%s".
void show_with_name(QWidget* owner, int text, const std::string& name) {
  std::optional<std::string> shown;
  switch (text) {
    case kNameTooLong: shown = format_text(3012, "%s", name.c_str()); break;
    case kBitmapFailed: shown = format_text(3013, "%s", name.c_str()); break;
    case kNoFreeBitmapName: shown = format_text(3014, "%s", name.c_str()); break;
    default: break;
  }
  show_text(owner, shown.value_or(name));
}

// A chosen file name as the engine can take it: the engine keeps only 79
// characters of a command's text, so a longer path is made relative to the
// working folder; one that is still too long is refused (empty result)
// with a message, rather than cut into the name of another file.
std::string engine_file_name(QWidget* owner, const std::string& name) {
  if (name.size() <= ENGINE_TEXT_LIMIT) return name;
  const std::string relative =
      QDir::current().relativeFilePath(QString::fromStdString(name)).toStdString();
  if (relative.size() <= ENGINE_TEXT_LIMIT) return relative;
  show_with_name(owner, kNameTooLong, name);
  return "";
}

// The font dialog on a chart font record: face, height (pixels), weight and
// italic.  True on OK with the record changed.
bool run_font_dialog(ChartLogFont& font, bool printer, QWidget* parent) {
  DialogRequest request;
  const char* topic = printer ? "@PrinterFontDlg" : "@ScreenFontDlg";
  request.dialog = topic;
  request.fields = {
      {1, ControlKind::EDIT, font.face_name, -1, {}, true},
      {2, ControlKind::EDIT, std::to_string(font.height), -1, {}, true},
      {3, ControlKind::EDIT, std::to_string(font.weight), -1, {}, true},
      {4, ControlKind::CHECK, "", font.italic ? 1 : 0, {}, true},
  };
  HelpTopic = topic;
  const DialogAnswer answer = run_dialog(request, [parent, &font](const DialogRequest&) {
    QFont start = QApplication::font();
    if (font.face_name[0]) start.setFamily(QString::fromLatin1(font.face_name));
    if (font.height != 0) start.setPixelSize(std::abs(font.height));
    if (font.weight > 0) start.setWeight(QFont::Weight(std::clamp(font.weight, 1, 1000)));
    start.setItalic(font.italic != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, parent);
    DialogAnswer out;
    out.ok = ok;
    if (!ok) return out;
    const QFontInfo info(chosen);
    out.fields = {
        {1, ControlKind::EDIT, info.family().toStdString(), -1, {}, true},
        {2, ControlKind::EDIT, std::to_string(info.pixelSize()), -1, {}, true},
        {3, ControlKind::EDIT, std::to_string(static_cast<int>(info.weight())), -1, {}, true},
        {4, ControlKind::CHECK, "", info.italic() ? 1 : 0, {}, true},
    };
    return out;
  });
  HelpTopic = nullptr;
  if (!answer.ok) return false;
  for (const DialogField& field : answer.fields) {
    switch (field.id) {
      case 1: std::snprintf(font.face_name, sizeof font.face_name, "%s", field.text.c_str()); break;
      case 2: font.height = std::atoi(field.text.c_str()); break;
      case 3: font.weight = std::atoi(field.text.c_str()); break;
      case 4: font.italic = field.value == 1 ? 1 : 0; break;
      default: break;
    }
  }
  return true;
}

bool font_is_empty(const ChartLogFont& font) {
  const ChartLogFont empty{};
  return std::memcmp(&font, &empty, sizeof font) == 0;
}

// An empty printer font record starts from the program's font at the
// printer's resolution; no print job is opened for it.
void fill_printer_font_info(ChartLogFont& font, int printer_dpi) {
  if (!font_is_empty(font) || printer_dpi <= 0) return;
  const QFont base = QApplication::font();
  const double points = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
  std::snprintf(font.face_name, sizeof font.face_name, "%s", QFontInfo(base).family().toLatin1().constData());
  font.height = static_cast<int32_t>(points * printer_dpi / kPointsPerInch + 0.5);
  font.weight = QFont::Normal;
}

// What became of a plate file handed to the survey image list. A refusal
// names the file and what the list needs of it. An added plate is made to
// show: the image layer is ticked when it was off (the user asked to see
// the image), and the fields at which images are drawn are said.
void report_added_plate(int h, const std::string& name, CommandRun& run) {
  if (run.message > 1) {
    run.message = 0;
    run.shown = format_text(kPlateRefused, "%s", name.c_str()).value_or(name);
    return;
  }
  if (run.message != 1) return;
  const bool was_off = (chart_param_int(h, PARAM_LAYER_FLAGS) & LAYER_IMAGES) == 0;
  if (was_off) toggle_chart_param_bits(h, PARAM_LAYER_FLAGS, static_cast<int32_t>(LAYER_IMAGES));
  // The three (low, high) field ranges: the images' is the second.
  const auto* limits = static_cast<const double*>(chart_param_ptr(h, PARAM_DISPLAY_LIMITS));
  const double low = limits ? limits[2] : 0.0, high = limits ? limits[3] : 0.0;
  run.note = format_text(was_off ? kPlateAddedLayerOn : kPlateAdded, "%lf %lf", low, high).value_or(std::string());
}

}  // namespace

// Draws the chart into a bitmap of the view's size and writes it as the
// BMP file `name`, which becomes BMP_PATH; the status bar names the file.
void CZorva7View::write_bitmap_file(const std::string& name) {
  fit_image_to_view();
  int result = 0;
  {
    platform::RasterContext dc(&image_);
    result = DrawChart(&dc, 0, 0, name.c_str());
  }
  if (result != 0) {
    show_with_name(this, kBitmapFailed, name);
    return;
  }
  store_setting("BMP_PATH", name.c_str());
  ShowNote(QString::fromStdString(format_text(TEXT_CHART_WRITTEN_TO, "%s", name.c_str()).value_or(name)));
}

// The file commands, a handler an id.  They are members of a friend of the
// view, since some draw on the view's image or write it as a bitmap file.
struct FileCommandHandlers {
  static void margins(CZorva7View& view, CommandRun& run) { run.redraw = OpenMarginsDialog(view.chart(), &view); }

  static void write_postscript_file(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    std::string name;
    AskFileName(false, "", "*.ps", name, nullptr);
    if (name.empty()) return;
    BeginWaitCursor();
    if (DISPATCH.write_postscript_page(h, name.c_str(), kLandscape) != 0) {
      run.message = kPostScriptFailed;
    } else {
      run.note = format_text(3035, "%s", name.c_str()).value_or(name);
    }
    SetArrowCursor();
  }

  // The PostScript interpreter writes the page for its printer device into
  // the file chosen here.
  static void print_through_postscript(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    std::string name;
    AskFileName(false, "", "chart.pdf", name, nullptr);
    name = name.empty() ? name : engine_file_name(&view, name);
    if (name.empty()) return;
    BeginWaitCursor();
    const int r = DISPATCH.execute_action(h, run.n, name.c_str());
    SetArrowCursor();
    if (r > 1) run.message = r;
    else if (r == 1) run.note = format_text(TEXT_POSTSCRIPT_WRITING_TO, "%s", name.c_str()).value_or(name);
  }

  static void write_chosen_bitmap_file(CZorva7View& view, CommandRun&) {
    std::string name;
    const std::string last = setting_text("BMP_PATH");
    AskFileName(false, "", "*.bmp", name, last.c_str());
    if (!name.empty()) view.write_bitmap_file(name);
  }

  // The number after the last '\' of the bitmap file written before goes on
  // to the next name no file has.
  static void write_next_bitmap_file(CZorva7View& view, CommandRun& run) {
    std::string name = setting_text("BMP_PATH");
    if (name.empty()) {
      run.message = kNoBitmapYet;
      return;
    }
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    if (bump_to_free_file_number(buf.data()) != 0) {
      show_with_name(&view, kNoFreeBitmapName, name);
      return;
    }
    view.write_bitmap_file(buf.data());
  }

  static void toggle_draw_direct(CZorva7View&, CommandRun&) { DrawDirectFlag = DrawDirectFlag ? 0 : 1; }

  static void choose_screen_font(CZorva7View& view, CommandRun& run) {
    view.fit_image_to_view();
    {
      platform::RasterContext dc(&view.image_);
      FillFontInfo(&dc, CHART_LOGFONTS[CHART_FONT_SCREEN]);
    }
    if (run_font_dialog(CHART_LOGFONTS[CHART_FONT_SCREEN], false, &view)) run.redraw = 1;
  }

  // The printer font keeps its height in points; the dialog shows it in the
  // screen's pixels.
  static void choose_printer_font(CZorva7View& view, CommandRun&) {
    ChartLogFont& font = CHART_LOGFONTS[CHART_FONT_PRINTER];
    const int32_t kept = font.height;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
      QPrinter device(printer, QPrinter::HighResolution);
      fill_printer_font_info(font, device.resolution());
    }
    const int dpi = std::max(1, view.logicalDpiY());
    font.height = static_cast<int32_t>(std::fabs(static_cast<double>(dpi) * font.height / kPointsPerInch) + 0.5);
    if (run_font_dialog(font, true, &view)) {
      font.height = static_cast<int32_t>(std::fabs(font.height * static_cast<double>(kPointsPerInch) / dpi) + 0.5);
    } else {
      font.height = kept;
    }
  }

  // The satellite element file and the sky-survey plate: a file chosen
  // from the last one and handed to the engine.
  static void hand_chosen_file_to_engine(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    std::string start;
    if (run.n == CMD_SATELLITE_ELEMENTS) {
      const auto* file = static_cast<const char*>(chart_param_ptr(h, PARAM_TLE_FILE_NAME));
      if (file) start = file;
    } else {
      start = setting_text("DSS_PATH");
    }
    std::string name;
    AskFileName(true, "", run.n == CMD_SATELLITE_ELEMENTS ? "*.tle" : "*.fit*", name, start.c_str());
    name = name.empty() ? name : engine_file_name(&view, name);
    if (name.empty()) return;
    run.message = DISPATCH.execute_action(h, run.n, name.c_str());
    if (run.n == CMD_SURVEY_IMAGE_FILE) report_added_plate(h, name, run);
  }

  static void send_image_to_companion(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    std::string name;
    const std::string start = setting_text("IMG_PATH");
    AskFileName(true, "", "*.*", name, start.c_str());
    name = name.empty() ? name : engine_file_name(&view, name);
    if (name.empty()) return;
    store_setting("IMG_PATH", name.c_str());
    DISPATCH.execute_action(h, run.n, name.c_str());
  }

  // The image comes later from the extractor; what stops it from starting
  // is said now.
  static void request_panel_image(CZorva7View& view, CommandRun& run) {
    const int r = DISPATCH.execute_action(view.chart(), kImagePanelRequest, "");
    if (r > 1) run.message = r;
    else if (r == 1) run.note = language_text(TEXT_SURVEY_IMAGE_ASKED);
  }

  static void show_survey_plate(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    if (ask_ok_cancel(&view, MESSAGE_BOX_TITLE, QString::fromStdString(language_text(kPlateQuestion)))) {
      DISPATCH.execute_action(h, run.n, run.text.substr(0, ENGINE_TEXT_LIMIT).c_str());
      run.redraw = 1;
    }
  }

  // The element import and the astrometry: a file of elements chosen and
  // read; the astrometry's report is shown after a file was read, a
  // cancelled choice shows nothing.
  static void read_chosen_elements(CZorva7View& view, CommandRun& run) {
    const int h = view.chart();
    const int r = ChooseMpcorbFile(run.n == CMD_ASTROMETRY ? 1 : 0);
    if (r > 1) {
      run.message = r;
      return;
    }
    run.redraw = r;
    if (run.n == CMD_ASTROMETRY && r == 1) ShowHelp("!OBJ1", h, &run.redraw);
  }

  static void extract_catalogue_field(CZorva7View& view, CommandRun& run) {
    run.redraw = OpenUsnoExtractDialog(view.chart(), &view);
  }

  static void install_data(CZorva7View& view, CommandRun&) { view.install_data_components(); }
};

namespace {

using FileHandler = void (*)(CZorva7View& view, CommandRun& run);

constexpr CommandHandler<FileHandler> kFileCommands[] = {
    {CMD_MARGINS, FileCommandHandlers::margins},
    {CMD_POSTSCRIPT_FILE, FileCommandHandlers::write_postscript_file},
    {CMD_PRINT_POSTSCRIPT, FileCommandHandlers::print_through_postscript},
    {CMD_BITMAP_FILE, FileCommandHandlers::write_chosen_bitmap_file},
    {CMD_NEXT_BITMAP_FILE, FileCommandHandlers::write_next_bitmap_file},
    {CMD_DRAW_DIRECT, FileCommandHandlers::toggle_draw_direct},
    {CMD_SCREEN_FONT, FileCommandHandlers::choose_screen_font},
    {CMD_PRINTER_FONT, FileCommandHandlers::choose_printer_font},
    {CMD_SATELLITE_ELEMENTS, FileCommandHandlers::hand_chosen_file_to_engine},
    {CMD_SURVEY_IMAGE_FILE, FileCommandHandlers::hand_chosen_file_to_engine},
    {CMD_IMAGE_TO_COMPANION, FileCommandHandlers::send_image_to_companion},
    {CMD_IMAGE_PANEL_REQUEST, FileCommandHandlers::request_panel_image},
    {CMD_SURVEY_PLATE, FileCommandHandlers::show_survey_plate},
    {CMD_IMPORT_ELEMENTS, FileCommandHandlers::read_chosen_elements},
    {CMD_ASTROMETRY, FileCommandHandlers::read_chosen_elements},
    {CMD_CATALOGUE_EXTRACTION, FileCommandHandlers::extract_catalogue_field},
    {CMD_INSTALL_DATA, FileCommandHandlers::install_data},
};
static_assert(handlers_of_view_family(kFileCommands, FAMILY_FILES));

}  // namespace

void CZorva7View::FileCommand(CommandRun& run) {
  if (const FileHandler handler = find_command_handler(kFileCommands, run.n)) {
    handler(*this, run);
  } else {
    debug_log("command %d is not a file command\n", run.n);
  }
}

// Command 2376: the list of data components; a double-click chooses or
// drops one, OK installs the changed choice.
void CZorva7View::install_data_components() {
  const int h = chart();
  const uint32_t groups = static_cast<uint32_t>(find_ephemeris_files());
  const uint32_t installed = static_cast<uint32_t>(chart_param_int(h, kInstalledComponents));
  uint32_t chosen = installed;
  if (build_install_list(chosen, nullptr, groups) != 0) {
    debug_log("the component list could not be written\n");
    return;
  }
  int i = -2;
  std::string line;
  // Each double-click shows the list again; the number of components
  // bounds the loop only through the user.
  for (;;) {
    ListDoubleClicked = 0;
    i = PickLineFromListFile(language_text(kComponentsTitle), "z.nam", line, kComponentColumn, kComponentWidth);
    if (!ListDoubleClicked || i < 0) break;
    chosen ^= 1u << (install_item_number(line.c_str()) % 32);
    if (build_install_list(chosen, nullptr, groups) != 0) return;
  }
  if (i < -1 || chosen == installed) return;
  std::string letters;
  build_install_list(chosen, &letters, kAllGroups);
  const std::string mode = setting_text("INSTALL");
  if (mode.starts_with('T')) {
    show_text(this, letters);
  } else {
    const int32_t drive = chart_param_int(h, PARAM_DATA_DRIVE);
    const std::string source = std::string(1, static_cast<char>(drive > ' ' && drive < 127 ? drive : 'A')) + ":\\";
    const int r = DISPATCH.install_components(source.c_str(), letters.c_str());
    if (mode.starts_with('I')) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "Rval = %d\n", r);
      show_text(this, buf);
    }
  }
  set_chart_param_int(h, kInstalledComponents, static_cast<int32_t>(chosen));
}
