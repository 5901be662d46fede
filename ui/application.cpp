#include "ui/application.h"

#include <QApplication>
#include <QColor>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPalette>
#include <QPrinter>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "catalogues/chart_layers.h"
#include "catalogues/images/image_layer.h"
#include "engine/commands/menu_labels.h"
#include "engine/files/data_components.h"
#include "engine/files/data_files.h"
#include "engine/text/name_lists.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/services/window_colours.h"
#include "engine/text/language_texts.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "platform/system/startup.h"
#include "solar/solar_system.h"
#include "telescope/scope_chart.h"
#include "telescope/scope_marker.h"
#include "ui/window/posted_commands.h"
#include "ui/window/shell_services.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/menus/menu_bar.h"
#include "ui/commands/view_commands.h"
#include "ui/view/keys.h"
#include "ui/view/chart_document.h"
#include "ui/fetch_link.h"
#include "ui/main_frame.h"
#include "ui/window/window_state.h"

namespace {

QColor to_qcolor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The engine's and the telescope's messages (language texts, UTF-8 once
// loaded), in the program's OK box.
void show_engine_message(const char* title, const char* text) {
  show_message_box(nullptr, QString::fromUtf8(title), QString::fromUtf8(text));
}

int ask_engine_question(const char* title, const char* text) {
  return ask_ok_cancel(nullptr, QString::fromUtf8(title), QString::fromUtf8(text)) ? 1 : 0;
}

// The telescope's one-line questions (typed encoder readings), in the
// program's string entry.
int ask_engine_string(char* text, size_t size, int prompt, int key) {
  std::string answer;
  if (AskString(answer, prompt, key) != 0) return -1;
  std::snprintf(text, size, "%s", answer.c_str());
  return 0;
}

// A file, folder or web address the engine lets a link open, with the
// desktop's viewer (a folder opens in the file manager).
int open_with_desktop(const char* target, int is_url) {
  const QUrl url = is_url ? QUrl(QString::fromUtf8(target)) : QUrl::fromLocalFile(QString::fromUtf8(target));
  return QDesktopServices::openUrl(url) ? 1 : 0;
}

// The colour scheme the toolbar pictures were made for; -1 none yet.
int toolbar_scheme = -1;

void apply_dialog_scheme(int scheme) {
  CZorva7App* app = the_app();
  if (!app) return;
  app->SetDialogColors(dialog_scheme_background(scheme), DIALOG_TEXT_COLOUR);
  // The toolbar pictures are tinted for night vision when they load: a new
  // scheme drops them, and the menu bar is built again with pictures made
  // anew (once the engine's call that changed the scheme has returned).
  if (scheme != toolbar_scheme) {
    const bool rebuild = toolbar_scheme != -1 && ToolbarMode != 0;
    toolbar_scheme = scheme;
    LoadToolbarBitmap(nullptr);
    if (rebuild && app->main_frame()) {
      CZorva7View* view = app->main_frame()->view();
      QTimer::singleShot(0, view, [view] { view->RebuildMenuBar(); });
    }
  }
}

int draw_direct() { return DrawDirectFlag; }

// ---------------------------------------------------------------- the telescope's chart

// The telescope works for the chart of the window's document (the first
// chart of the chart table while there is none).
int window_chart() {
  CZorva7App* app = the_app();
  return app && app->document() ? app->document()->chart() : 0;
}

// ---------------------------------------------------------------- night colours of the windows

// The window colour roles of the engine's night table in the application's
// palette: the menu bar, menus, status bar, tool bars, lists and buttons
// take them; the roles of the window manager (captions, borders, the
// desktop) are kept here only, so that switching back gives them back.
struct PaletteRoles {
  std::vector<QPalette::ColorRole> roles;
  bool disabled_only = false;  // the greyed text of items that cannot be chosen
};

PaletteRoles palette_roles_of(int role) {
  switch (role) {
    case COLOUR_MENU: return {{QPalette::Window}};
    case COLOUR_WINDOW: return {{QPalette::Base, QPalette::AlternateBase}};
    case COLOUR_MENU_TEXT: return {{QPalette::WindowText}};
    case COLOUR_WINDOW_TEXT: return {{QPalette::Text}};
    case COLOUR_HIGHLIGHT: return {{QPalette::Highlight}};
    case COLOUR_HIGHLIGHT_TEXT: return {{QPalette::HighlightedText}};
    case COLOUR_BUTTON_FACE: return {{QPalette::Button}};
    case COLOUR_BUTTON_SHADOW: return {{QPalette::Dark, QPalette::Shadow, QPalette::Mid}};
    case COLOUR_GREY_TEXT: return {{QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, true};
    case COLOUR_BUTTON_TEXT: return {{QPalette::ButtonText}};
    case COLOUR_BUTTON_HIGHLIGHT: return {{QPalette::Light, QPalette::Midlight}};
    default: return {};
  }
}

uint32_t kept_window_colours[WINDOW_COLOUR_ROLE_COUNT] = {};

uint32_t from_qcolor(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

uint32_t get_window_colour(int role) {
  if (role < 0 || role >= WINDOW_COLOUR_ROLE_COUNT) return 0;
  const PaletteRoles p = palette_roles_of(role);
  if (p.roles.empty()) return kept_window_colours[role];
  const QPalette palette = QApplication::palette();
  const QPalette::ColorGroup group = p.disabled_only ? QPalette::Disabled : QPalette::Active;
  return from_qcolor(palette.color(group, p.roles.front()));
}

void set_window_colour(int role, uint32_t colour) {
  if (role < 0 || role >= WINDOW_COLOUR_ROLE_COUNT) return;
  kept_window_colours[role] = colour;
  const PaletteRoles p = palette_roles_of(role);
  if (p.roles.empty()) return;
  QPalette palette = QApplication::palette();
  for (const QPalette::ColorRole r : p.roles) {
    if (p.disabled_only) {
      palette.setColor(QPalette::Disabled, r, to_qcolor(colour));
    } else {
      palette.setColor(QPalette::Active, r, to_qcolor(colour));
      palette.setColor(QPalette::Inactive, r, to_qcolor(colour));
      // Backgrounds stay the same when an item is grey; texts keep their
      // own grey.
      if (r != QPalette::WindowText && r != QPalette::Text && r != QPalette::ButtonText)
        palette.setColor(QPalette::Disabled, r, to_qcolor(colour));
    }
  }
  QApplication::setPalette(palette);
}

constexpr WindowColourHooks kWindowColourHooks = {get_window_colour, set_window_colour};

// The arguments after the program name, joined by blanks.
std::string command_line_of(const QStringList& arguments) {
  QStringList rest = arguments.mid(1);
  return rest.join(QLatin1Char(' ')).toStdString();
}

constexpr const char* kToolbarFile = "toolbar.dat";
constexpr const char* kToolbarAdditionsFile = "tool_add.dat";

// The files the program rewrites in its working folder (through a temporary
// file beside each): those it keeps by name, the working copies of data files
// it never changes, and the mark and overlay files the user names, which the
// lists marks.nam and overlays.nam keep.  Only the temporaries of these are
// the program's own to sweep.
bool own_rewritten_file(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      WINDOW_STATE_FILE, kToolbarFile, kToolbarAdditionsFile, "zorva.dat", "zorva2.dat", MARK_LIST_FILE,
      OVERLAY_LIST_FILE, USER_OBJECT_LIST_FILE, WORKING_COPY_SUMS, INSTALL_PICK_LIST, SCRATCH_FILE, IMAGE_CACHE_FILE,
      DSS_ENVIRONMENT_FILE, DSS_REQUEST_FILE, "now_comt.dat", "mpcorb.lim", "astnames.dat", "vsop.bin", "strings.dat",
      "sm_tycho.lmp", "bitfont", "bigfont", "hotkey.dat"};
  for (std::string_view own : kNames)
    if (name == own) return true;
  for (std::string_view extension : {std::string_view(".mar"), std::string_view(".uov")})
    if (name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension) return true;
  return false;
}

// True when the two paths name one folder.
bool same_folder(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

void merge_pending_toolbar_additions() {
  std::FILE* additions = platform::open_file(kToolbarAdditionsFile, "rb");
  if (!additions) return;
  std::fclose(additions);
  int unapplied = 0;
  if (merge_record_file(kToolbarFile, kToolbarAdditionsFile, &unapplied) != 0) return;
  const auto merged = platform::map_path(MERGE_RESULT_FILE);
  const auto toolbar = platform::map_path(kToolbarFile);
  // The rename replaces the old list in one step.
  if (!merged || !toolbar || std::rename(merged->c_str(), toolbar->c_str()) != 0) return;
  // A change that found no record stays pending.
  if (unapplied == 0) platform::remove_file(kToolbarAdditionsFile);
}

namespace {

// The name of the current folder as the user knows it.
std::string current_folder_name() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? platform::working_folder() : here.string();
}

// The one message of a save that failed: the folder and each reason.
void report_failed_saves(const std::string& folder, const std::vector<std::string>& reasons) {
  std::string joined;
  for (const std::string& reason : reasons) joined += (joined.empty() ? "" : "\n") + reason;
  const std::optional<std::string> text = format_text(2081, "%s %s", folder.c_str(), joined.c_str());
  show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(text ? *text : folder + ":\n" + joined));
}

}  // namespace

CZorva7App* the_app() { return dynamic_cast<CZorva7App*>(QCoreApplication::instance()); }

namespace {

// What the application lends the levels below it, read from the
// application object of the process when they ask.
QMainWindow* shell_main_frame() {
  CZorva7App* app = the_app();
  return app ? app->main_frame() : nullptr;
}

CZorva7Doc* shell_document() {
  CZorva7App* app = the_app();
  return app ? app->document() : nullptr;
}

QPrinter* shell_printer() {
  CZorva7App* app = the_app();
  return app ? app->printer() : nullptr;
}

void shell_dialog_colours(uint32_t background, uint32_t text) {
  if (CZorva7App* app = the_app()) app->SetDialogColors(background, text);
}

bool shell_application_command(int id) {
  CZorva7App* app = the_app();
  return app && app->OnCmdMsg(id);
}

constexpr ShellServices kApplicationShell = {shell_main_frame, shell_document, shell_printer, shell_dialog_colours,
                                             shell_application_command};

}  // namespace

CZorva7App::CZorva7App(int& argc, char** argv) : QApplication(argc, argv) {
  platform::use_c_number_format();
  // The engine reaches the layers above it through these tables; they are
  // filled before the first chart is made.
  register_catalogue_layers();
  register_solar_system();
  register_telescope();
  register_scope_chart(&scope_chart_of<window_chart>());
  // The levels of the user interface below this one reach the application
  // through SHELL.
  SHELL = kApplicationShell;
  MENU_LABEL_SERVICES.draw_direct = draw_direct;
  setApplicationName(QStringLiteral("Zorva7"));
  command_line_ = command_line_of(arguments());
  // The abort check of a long drawing reads Space and Esc through it.
  install_key_state_reader();
}

CZorva7App::~CZorva7App() {
  CloseDocument();
  // The day colours come back before the hooks go.
  set_night_colours(0);
  register_window_colours(nullptr);
  register_dialog_colour_scheme(nullptr);
  register_message_box(nullptr);
  register_ok_cancel(nullptr);
  register_ask_string(nullptr);
  register_open_document(nullptr);
  register_start_skyfetch(nullptr);
  register_scope_chart(nullptr);
  remove_key_state_reader();
}

bool CZorva7App::InitInstance() {
  SetDialogColors(DIALOG_BACKGROUND_COLOUR, DIALOG_TEXT_COLOUR);
  register_dialog_colour_scheme(apply_dialog_scheme);
  register_window_colours(&kWindowColourHooks);
  register_message_box(show_engine_message);
  register_ok_cancel(ask_engine_question);
  register_ask_string(ask_engine_string);
  register_open_document(open_with_desktop);
  register_start_skyfetch(start_skyfetch_for_engine);
  CommandLineText = command_line_;
  take_working_folder();
  // Told to end while the box about the folder was open.
  if (ending()) return true;
  MenuFileName = DEFAULT_MENU_FILE;
  maximised_ = read_window_state(WINDOW_STATE_FILE);
  merge_pending_toolbar_additions();
  if (open_new_document()) {
    frame_->setWindowTitle(QString::fromLatin1(MAIN_WINDOW_CAPTION));
    if (!fetch_notices_) {
      fetch_notices_ = std::make_unique<FetchNoticeListener>([this] {
        if (frame_) post_command(frame_->view(), ID_REDRAW_REQUEST);
      });
    }
  }
  return true;
}

void CZorva7App::take_working_folder() {
  if (folder_lock_) return;  // taken by this run already
  folder_ = current_folder_name();
  folder_lock_ = std::make_unique<platform::WorkingFolderLock>(".");
  saving_ = folder_lock_->state() != platform::FolderLock::IN_USE;
  if (folder_lock_->state() == platform::FolderLock::HELD) {
    // No other program of ours writes here now: what a killed one left goes,
    // in the working folder only (never in a folder the program was merely
    // started from) and only the temporaries of the program's own files.
    const std::string working = platform::working_folder();
    if (same_folder(".", working)) platform::remove_stale_temporary_files(working, own_rewritten_file);
    // What the last run could not say as it ended is said now.
    show_messages_of_last_end();
  } else if (!saving_) {
    // Nothing is written into the other program's folder, not even the
    // working copy of the language file the message below reads: this one
    // works in a private folder that reads through to it.
    std::string error;
    const bool apart = platform::enter_private_working_folder(&error);
    const std::optional<std::string> text = format_text(2082, "%s", folder_.c_str());
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(text ? *text : folder_));
    if (!apart) debug_log("The working folder %s is another program's, and %s", folder_.c_str(), error.c_str());
  } else if (folder_lock_->state() == platform::FolderLock::UNAVAILABLE) {
    // A folder that takes no file: the user hears it now, not first at the
    // end when nothing could be saved.  That says too why no copy of the
    // data folder's files is made there.
    working_folder_failure_told();
    const std::optional<std::string> text = format_text(2571, "%s", folder_.c_str());
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(text ? *text : folder_));
  }
}

bool CZorva7App::open_new_document() {
  if (document_) {
    // The one document is used again: the start-up state is read anew.
    document_->OnNewDocument();
    if (frame_) frame_->view()->Invalidate();
    return frame_ != nullptr;
  }
  document_ = std::make_unique<CZorva7Doc>();
  frame_ = new CMainFrame(document_.get());
  if (!document_->OnNewDocument()) {
    CloseDocument();
    return false;
  }
  if (maximised_) {
    frame_->showMaximized();
  } else {
    frame_->show();
  }
  return true;
}

void CZorva7App::CloseDocument() {
  fetch_notices_.reset();
  if (saving_ && (frame_ || document_)) {
    std::vector<std::string> failures;
    std::string error;
    if (frame_ && !frame_->SaveWindowState(&error)) failures.push_back(error);
    if (document_ && !document_->SaveStartupFile(&error)) failures.push_back(error);
    if (!failures.empty()) report_failed_saves(folder_, failures);
  }
  delete frame_;
  frame_ = nullptr;
  document_.reset();
  // What this program wrote in a private folder goes with it.
  platform::leave_private_working_folder();
  folder_lock_.reset();
  saving_ = true;
}

void CZorva7App::SetDialogColors(uint32_t background, uint32_t text) {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, to_qcolor(background));
  palette.setColor(QPalette::WindowText, to_qcolor(text));
  QApplication::setPalette(palette, "QDialog");
  QApplication::setPalette(palette, "QMessageBox");
}

bool CZorva7App::OnCmdMsg(int id) {
  switch (id) {
    case ID_FILE_NEW: OnFileNew(); return true;
    case ID_FILE_PRINT_SETUP: OnFilePrintSetup(); return true;
    case ID_APP_EXIT:
      if (frame_) frame_->close();
      return true;
    default: return false;
  }
}

void CZorva7App::OnFileNew() { open_new_document(); }

void CZorva7App::OnFilePrintSetup() {
  QPageSetupDialog dialog(printer(), frame_);
  dialog.exec();
}

QPrinter* CZorva7App::printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}
