/*
 * Lets the user pick a line of the comet list, edit its orbital elements in a form, and save, add
 * or delete the record. The opener parses the picked line into the dialog's entry and sets record,
 * the index to overwrite or -1 for a new one; both must be set before run(), because on_init fills
 * the form from them. on_ok checks the form and copies it into entry, which the opener then
 * writes, while deletion happens inside the dialog. Field labels and the help shown for the
 * focused field come from one help file, where entry.asteroid selects between alternative lines.
 */
#include "ui/dialogs/comet_elements_dialog.h"

#include <QEvent>
#include <QLabel>

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/chart/layer_tables.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "platform/files/atomic_file.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "ui/window/dispatch_services.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/view/chart_view.h"

namespace {

using K = ControlKind;
constexpr DialogControl END = {0, K::LABEL, 0, 0, 0, 0};
QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---------------------------------------------------------------- the element editor

namespace {

// Row k of the form pairs label 351 + k with entry 471 + k: row 0 is the name, row 1 the date, and
// rows 2 to 9 are the eight numbers.
constexpr int kFirstLabel = 351, kFirstEdit = 471, kHelpFrame = 361, kDelete = 3;
constexpr int kHelpFileLine = 180, kHelpSectionLine = 100;

constexpr DialogControl ADD_COMET_CONTROLS[] = {
    {351, K::LABEL, 0, 0, 1, 0},
    {471, K::EDIT, 0, 1, 1, 0},
    {352, K::LABEL, 1, 0, 1, 0},
    {472, K::EDIT, 1, 1, 1, 0},
    {353, K::LABEL, 2, 0, 1, 0},
    {473, K::EDIT, 2, 1, 1, 0},
    {354, K::LABEL, 3, 0, 1, 0},
    {474, K::EDIT, 3, 1, 1, 0},
    {355, K::LABEL, 4, 0, 1, 0},
    {475, K::EDIT, 4, 1, 1, 0},
    {356, K::LABEL, 5, 0, 1, 0},
    {476, K::EDIT, 5, 1, 1, 0},
    {357, K::LABEL, 6, 0, 1, 0},
    {477, K::EDIT, 6, 1, 1, 0},
    {358, K::LABEL, 7, 0, 1, 0},
    {478, K::EDIT, 7, 1, 1, 0},
    {359, K::LABEL, 8, 0, 1, 0},
    {479, K::EDIT, 8, 1, 1, 0},
    {360, K::LABEL, 9, 0, 1, 0},
    {480, K::EDIT, 9, 1, 1, 0},
    {361, K::LABEL, 10, 0, 3, 0},
    {IDOK, K::OK, 11, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 11, 1, 1, 0},
    {3, K::BUTTON, 11, 2, 1, 0},
    END,
};
constexpr DialogText ADD_COMET_TEXTS[] = {{-1, TEXT_ORBITAL_ELEMENTS_TITLE}, {0, 0}};

const DialogForm ADD_COMET_FORM = {.controls = ADD_COMET_CONTROLS, .texts = ADD_COMET_TEXTS};
int add_comet_place[2] = {-1, 0};

// The help file: its language variant first.
std::FILE* open_help_file() {
  std::string variant = "addcomet/addcomet.dat";
  // Position 9 is the first letter of the file name after the slash, so the letter 'd' opens
  // "addcomet/ddcomet.dat". The letter 'a' would spell the plain name again and is replaced by
  // 'e'.
  variant[9] = static_cast<char>(language_letter == 'a' ? 'e' : language_letter);
  std::FILE* file = open_data_file(variant, "rb");
  return file ? file : open_data_file("addcomet/addcomet.dat", "rb");
}

std::string decoded(const std::string& bytes) {
  return platform::decode_to_utf8(bytes, list_oem_to_ansi ? platform::CodePage::Oem437 : platform::CodePage::Ansi1252);
}

// Calls on_focus with the id of an entry that gets the focus.
class FocusWatch final : public QObject {
 public:
  FocusWatch(QObject* parent, std::function<void(int)> on_focus) : QObject(parent), on_focus_(std::move(on_focus)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Relies on the object name being the control's id. The event is not consumed, so the entry
    // still takes the focus.
    if (event->type() == QEvent::FocusIn) on_focus_(watched->objectName().toInt());
    return false;
  }

 private:
  std::function<void(int)> on_focus_;
};

// Text 826's sixth item, leading blanks skipped.
std::string delete_label() {
  // Items are separated by '^'. In "a^b^c^d^e^f^g" five separators are passed, start is 10 and the
  // item is "f". With fewer than five separators the label is empty; a last item without a closing
  // '^' runs to the end.
  const std::string items = language_text(TEXT_OVERLAY_MENU_LABELS);
  size_t start = 0;
  for (int k = 0; k < 5 && start != std::string::npos; ++k) {
    start = items.find('^', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return {};
  std::string item = items.substr(start, items.find('^', start) - start);
  item.erase(0, item.find_first_not_of(' '));
  strip_marks(item);
  return item;
}

}  // namespace

CometElementsDialog::CometElementsDialog(QWidget* parent) : FormDialog(ADD_COMET_FORM, parent) {
  use_own_place(add_comet_place, true);
  if (auto* frame = qobject_cast<QLabel*>(control(kHelpFrame))) {
    frame->setAutoFillBackground(true);
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(colours);
    frame->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frame->setWordWrap(false);
    const int line = frame->fontMetrics().height();
    // Room for eight lines of about 60 characters: a line height of 15 gives 8 * 15 + 2 = 122.
    frame->setMinimumSize(frame->fontMetrics().averageCharWidth() * 60, line * 8 + 2);
    frame->setIndent(frame->fontMetrics().averageCharWidth());
  }
  // The labels are short lines of the help file: one line each.
  for (int id = kFirstLabel; id < kFirstLabel + 10; ++id) {
    if (auto* label = qobject_cast<QLabel*>(control(id))) label->setWordWrap(false);
  }
  // The dialog owns the watch as its parent, so the filter lives as long as the entries it is
  // installed on. Ids that are not entries give -1 and leave the help as it is.
  auto* watch = new FocusWatch(this, [this](int id) {
    const int k = help_section_of(id);
    if (k > 0) show_help(k);
  });
  for (int id = kFirstEdit; id < kFirstEdit + 10; ++id) {
    if (QWidget* w = control(id)) w->installEventFilter(watch);
  }
  on_init = [this](FormDialog&) {
    // The element files are put in the working folder by the caller that
    // opens the editor.
    load_labels();
    set_text(kFirstEdit, entry.name);
    set_text(kFirstEdit + 1, entry.date);
    // The order fixes which row shows which element; the ranges and the assignments in on_ok use
    // the same order.
    const double values[8] = {entry.m, entry.q, entry.e, entry.i, entry.peri, entry.node, entry.h, entry.g};
    for (int k = 0; k < 8; ++k) set_text(kFirstEdit + 2 + k, double_text(values[k]));
    // The mean anomaly can be entered for an asteroid only.
    enable(kFirstEdit + 2, entry.asteroid);
    // A record still to be added has nothing to delete.
    enable(kDelete, record >= 0);
    set_text(kDelete, delete_label());
    show_help(1);
  };
  on_button = [this](FormDialog&, int id) {
    if (id != kDelete || record < 0) return;
    std::string line;
    std::string name = entry.name;
    // The question names the record as it stands in the file, not as edited in the form: its first
    // 41 characters without trailing blanks. If the record cannot be read, the name in entry is
    // used.
    if (read_comet_record(record, line)) {
      name = line.substr(0, 41);
      name.erase(name.find_last_not_of(' ') + 1);
    }
    const std::optional<std::string> question = format_text(TEXT_DELETE_QUESTION, "%s", name.c_str());
    // If the text could not be formatted, the bare name serves as the question.
    if (!ask_ok_cancel(this, MESSAGE_BOX_TITLE, qt(question ? *question : name))) return;
    // Zero means the record is gone. The dialog then closes as rejected, and ended_with tells the
    // opener that this was a deletion and not a cancel; after a failure the dialog stays open.
    if (delete_comet_record(record) == 0) {
      ended_with = DELETED;
      reject();
    }
  };
  on_ok = [this](FormDialog&) {
    std::string name = text(kFirstEdit);
    if (name.size() > 41) name.resize(41);
    const std::string date = text(kFirstEdit + 1);
    double day = 0.0;
    int month = 0;
    long year = 0;
    // The parsed day, month and year serve as a test only; the entry keeps the date as typed.
    if (!parse_comet_date(date, day, month, year)) {
      tell(this, language_text(TEXT_DATE_FORM_HINT));
      if (QWidget* w = control(kFirstEdit + 1)) w->setFocus();
      return false;
    }
    struct Range {
      double low, high;
    };
    constexpr double kOpen = 1e30;
    const Range ranges[8] = {{0, 360}, {-kOpen, kOpen}, {0, 10},         {0, 180},
                             {0, 360}, {0, 360},        {-kOpen, kOpen}, {0, 15}};
    // The numbers are collected here first, so a rejected one returns before any part of entry has
    // changed.
    double values[8];
    for (int k = 0; k < 8; ++k) {
      // The mean anomaly of a comet is not shown and stays as it was.
      if (k == 0 && !entry.asteroid) {
        values[k] = entry.m;
        continue;
      }
      if (!read_number_entry(*this, kFirstEdit + 2 + k, ranges[k].low, ranges[k].high, values[k])) return false;
    }
    entry.name = name;
    entry.date = date;
    entry.m = values[0];
    entry.q = values[1];
    entry.e = values[2];
    entry.i = values[3];
    entry.peri = values[4];
    entry.node = values[5];
    entry.h = values[6];
    entry.g = values[7];
    return true;
  };
}

// After three heading lines the file has twelve label lines for ten rows, because rows 1 and 3
// have two versions. In row 1 the asteroid's line comes first, in row 3 the comet's, so the
// unwanted line is skipped before or after the one used. Getting this wrong shifts all later
// labels by a line.
void CometElementsDialog::load_labels() {
  std::FILE* file = open_help_file();
  if (!file) return;
  std::string line;
  auto next = [&] {
    // Past the end of the file the line is emptied, so missing labels come out blank and do not
    // repeat the last one.
    if (!read_line(file, line, kHelpFileLine)) line.clear();
    chop_line_end(line);
  };
  for (int k = 0; k < 3; ++k) next();
  for (int k = 0; k < 10; ++k) {
    if ((k == 1 && !entry.asteroid) || (k == 3 && entry.asteroid)) next();
    next();
    // The label is the part before '%', or the whole line if there is none.
    std::string label = line.substr(0, line.find('%'));
    label.erase(label.find_last_not_of(' ') + 1);
    set_text(kFirstLabel + k, decoded(label));
    if ((k == 1 && entry.asteroid) || (k == 3 && !entry.asteroid)) next();
  }
  std::fclose(file);
}

// Sections are numbered like the label lines after the heading, so the two versions of rows 1 and
// 3 have sections of their own. Entry 474 is row 3 and gives section 5 for a comet and 6 for an
// asteroid; an id that is not one of the ten entries gives -1.
int CometElementsDialog::help_section_of(int id) const {
  static constexpr int kSections[10] = {1, 2, 4, 5, 7, 8, 9, 10, 11, 12};
  const int k = id - kFirstEdit;
  if (k < 0 || k >= 10) return -1;
  if (k == 1 && !entry.asteroid) return 3;
  if (k == 3 && entry.asteroid) return 6;
  return kSections[k];
}

// A line starting with '~' opens the next section, so section k is the text after the k-th such
// line and anything before the first is skipped. If the file cannot be opened, the frame is
// cleared.
void CometElementsDialog::show_help(int k) {
  help_field = k;
  std::string shown;
  if (std::FILE* file = open_help_file()) {
    int section = 0;
    std::string line;
    while (read_line(file, line, kHelpSectionLine)) {
      if (line[0] == '~') {
        // The section after the wanted one has begun, so the rest of the file need not be read.
        if (++section > k) break;
        continue;
      }
      if (section != k) continue;
      // Each line up to its first control character.
      size_t end = 0;
      while (end < line.size() && static_cast<unsigned char>(line[end]) >= ' ') ++end;
      // No break is added while nothing is shown yet, so blank lines at the top of a section
      // disappear.
      if (!shown.empty()) shown += '\n';
      shown += decoded(line.substr(0, end));
    }
    std::fclose(file);
  }
  set_text(kHelpFrame, shown);
}

// ---------------------------------------------------------------- the opener

namespace {

constexpr const char* kCometFile = "comets.dat";
constexpr int kCometListWidth = 42;

}  // namespace

// True means that a record was written or deleted. False covers a cancelled pick, a line that
// cannot be parsed, a cancelled edit and a failed write.
bool open_comet_elements_editor() {
  // The topic applies while the list is open and is cleared before the editor is created.
  help_topic = "@SelectAddCometDlg";
  std::string line;
  const int index =
      pick_line_from_list_file(language_text(TEXT_COMET_LIST_TITLE), kCometFile, line, 0, kCometListWidth);
  help_topic = nullptr;
  if (index < 0 || line.empty()) return false;
  CometElementsDialog dialog(main_window());
  if (!comet_entry_from_line(line, dialog.entry)) {
    debug_log("comets.dat: record %d cannot be edited: %s\n", index, line.c_str());
    return false;
  }
  // The "(new ...)" lines after the records stand for a record to add.
  dialog.record = line.rfind("(new ", 0) == 0 ? -1 : index;
  // A record of -1 adds the entry and another value replaces that record; zero from the write
  // means success.
  if (dialog.run() == IDOK) return write_comet_record(dialog.entry, dialog.record) == 0;
  return dialog.ended_with == CometElementsDialog::DELETED;
}
