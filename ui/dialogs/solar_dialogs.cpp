/*
 * Holds the dialogs for solar-system objects and a few neighbours: comet and asteroid elements,
 * map options, ephemerides, tracks, satellite passes and a grid of buttons for zoom levels or
 * bodies. The form dialogs share one pattern: the opener fills public members, on_init copies them
 * into controls, on_ok checks the entries and copies them back, and the opener stores them after
 * IDOK. Some buttons act at once, so their effect stays after Cancel. Chart commands return 0, 1
 * for a redraw, or the number of a text to show. The time step travels as text through a chart
 * command, and it must be set before an ephemeris or track is made.
 */
#include "ui/dialogs/solar_dialogs.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/chart/chart_parameters.h"
#include "engine/chart/handle_interface.h"
#include "engine/chart/layer_driver.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_names.h"
#include "engine/text/text_formats.h"
#include "platform/files/atomic_file.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/display_dialogs.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_window.h"
#include "ui/view/chart_view.h"

namespace {

using K = CONTROL_KIND;
constexpr DIALOG_CONTROL END = {0, K::LABEL, 0, 0, 0, 0};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A language text without marks.
std::string plain_text(int n) {
  std::string text = language_text(n);
  strip_marks(text);
  return text;
}

// The most lines of an ephemeris, and the most steps of a track.
constexpr int kMostTableLines = 100000;

void message(QWidget* owner, const std::string& text) { show_message_box(owner, MESSAGE_BOX_TITLE, qt(text)); }
void message_text(QWidget* owner, int n) { message(owner, language_text(n)); }

}  // namespace

// ---------------------------------------------------------------- the element editor

namespace {

// Label 351+k and entry 471+k form row k of the editor, for k from 0 to 9. The help frame's id,
// 361, follows the last label, so loops over the labels must stop at ten.
constexpr int kFirstLabel = 351, kFirstEdit = 471, kHelpFrame = 361, kDelete = 3;
constexpr int kHelpFileLine = 180, kHelpSectionLine = 100;

constexpr DIALOG_CONTROL ADD_COMET_CONTROLS[] = {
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
constexpr DIALOG_TEXT ADD_COMET_TEXTS[] = {{-1, 971}, {0, 0}};  // texts: 971

const DIALOG_FORM ADD_COMET_FORM = {.controls = ADD_COMET_CONTROLS, .texts = ADD_COMET_TEXTS};
int add_comet_place[2] = {-1, 0};

// The help file: its language variant first.
std::FILE* open_help_file() {
  std::string variant = "addcomet\\addcomet.dat";
  // Index 9 is the first letter of the file name after the folder's eight letters and the
  // backslash. Letter 'd' gives "dddcomet.dat"; letter 'a' would only spell the plain name again,
  // so it becomes 'e'. When the variant does not open, the plain name is tried.
  variant[9] = static_cast<char>(LANGUAGE_LETTER == 'a' ? 'e' : LANGUAGE_LETTER);
  std::FILE* file = open_data_file(variant, "rb");
  return file ? file : open_data_file("addcomet\\addcomet.dat", "rb");
}

std::string decoded(const std::string& bytes) {
  return platform::decode_to_utf8(bytes, ListOemToAnsi ? platform::CodePage::Oem437 : platform::CodePage::Ansi1252);
}

// Calls on_focus with the id of an entry that gets the focus.
class FocusWatch final : public QObject {
 public:
  // The parent owns the watch. The dialog passes itself, so the callback, which captures the
  // dialog, goes away together with it.
  FocusWatch(QObject* parent, std::function<void(int)> on_focus) : QObject(parent), on_focus_(std::move(on_focus)) {}

 protected:
  // The object name of a control is its id in digits. Returning false passes the event on; true
  // would swallow it and the entry would not take the focus properly.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) on_focus_(watched->objectName().toInt());
    return false;
  }

 private:
  std::function<void(int)> on_focus_;
};

// Text 826's sixth item, leading blanks skipped.
std::string delete_label() {
  const std::string items = language_text(826);  // texts: 826
  size_t start = 0;
  // Five hops over '^' lead to the sixth item: in "A^B^C^D^E^ F" start ends at 10 and the result
  // is "F". With fewer than five marks the label is empty. A missing closing mark is no problem,
  // as the count is then large enough to reach the end of the text.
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

CAddCometDlg::CAddCometDlg(QWidget* parent) : CFormDlg(ADD_COMET_FORM, parent) {
  use_own_place(add_comet_place, true);
  if (auto* frame = qobject_cast<QLabel*>(control(kHelpFrame))) {
    frame->setAutoFillBackground(true);
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(colours);
    frame->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frame->setWordWrap(false);
    // Reserves room for eight lines of about sixty characters, so the dialog has space for the
    // longer help sections before one is shown.
    const int line = frame->fontMetrics().height();
    frame->setMinimumSize(frame->fontMetrics().averageCharWidth() * 60, line * 8 + 2);
    frame->setIndent(frame->fontMetrics().averageCharWidth());
  }
  // The labels are short lines of the help file: one line each.
  for (int id = kFirstLabel; id < kFirstLabel + 10; ++id) {
    if (auto* label = qobject_cast<QLabel*>(control(id))) label->setWordWrap(false);
  }
  // Moving into an entry shows its help section. The test on k drops ids outside the ten entries,
  // for which help_section_of gives -1.
  auto* watch = new FocusWatch(this, [this](int id) {
    const int k = help_section_of(id);
    if (k > 0) show_help(k);
  });
  for (int id = kFirstEdit; id < kFirstEdit + 10; ++id) {
    if (QWidget* w = control(id)) w->installEventFilter(watch);
  }
  on_init = [this](CFormDlg&) {
    // The element files are put in the working folder by the caller that
    // opens the editor.
    load_labels();
    set_text(kFirstEdit, entry.name);
    set_text(kFirstEdit + 1, entry.date);
    // This order is that of entries 473 to 480 and is repeated in ranges and values in on_ok. The
    // three lists have to change together, or numbers land in the wrong element.
    const double values[8] = {entry.m, entry.q, entry.e, entry.i, entry.peri, entry.node, entry.h, entry.g};
    for (int k = 0; k < 8; ++k) set_text(kFirstEdit + 2 + k, double_text(values[k]));
    // The first number applies to asteroids only; for a comet its entry is grey and on_ok keeps
    // the old value.
    enable(kFirstEdit + 2, entry.asteroid);
    // A negative record means the elements are not in the file yet, so there is nothing to delete.
    enable(kDelete, record >= 0);
    set_text(kDelete, delete_label());
    show_help(1);
  };
  on_button = [this](CFormDlg&, int id) {
    if (id != kDelete || record < 0) return;
    std::string line;
    std::string name = entry.name;
    // The question names the record as the file has it, not as the user may have retyped it: its
    // first 41 characters without trailing blanks. If the record cannot be read, the name the
    // editor opened with serves.
    if (read_comet_record(record, line)) {
      name = line.substr(0, 41);
      name.erase(name.find_last_not_of(' ') + 1);
    }
    const std::optional<std::string> question = format_text(763, "%s", name.c_str());
    if (!ask_ok_cancel(this, MESSAGE_BOX_TITLE, qt(question ? *question : name))) return;
    if (delete_comet_record(record) == 0) {
      // Set before reject(), so that the caller can tell a deletion from a plain Cancel, which
      // also ends in reject().
      ended_with = DELETED;
      reject();
    }
  };
  on_ok = [this](CFormDlg&) {
    std::string name = text(kFirstEdit);
    // 41 is also the width that the delete question cuts from a stored record.
    if (name.size() > 41) name.resize(41);
    const std::string date = text(kFirstEdit + 1);
    double day = 0.0;
    int month = 0;
    long year = 0;
    // The parsed day, month and year are only a test; what is kept is the text as typed. A bad
    // date puts the focus back in its entry and leaves the dialog open.
    if (!parse_comet_date(date, day, month, year)) {
      message_text(this, 2481);  // texts: 2481
      if (QWidget* w = control(kFirstEdit + 1)) w->setFocus();
      return false;
    }
    struct RANGE {
      double low, high;
    };
    constexpr double kOpen = 1e30;
    // One range for each number, in the order of values: ranges[3], 0 to 180, checks entry 476 for
    // entry.i. The limits of plus and minus 1e30 leave an element practically open.
    const RANGE ranges[8] = {{0, 360}, {-kOpen, kOpen}, {0, 10},         {0, 180},
                             {0, 360}, {0, 360},        {-kOpen, kOpen}, {0, 15}};
    double values[8];
    for (int k = 0; k < 8; ++k) {
      // The mean anomaly of a comet is not shown and stays as it was.
      if (k == 0 && !entry.asteroid) {
        values[k] = entry.m;
        continue;
      }
      if (!read_number_entry(*this, kFirstEdit + 2 + k, ranges[k].low, ranges[k].high, values[k])) return false;
    }
    // Reached only when date and numbers have all passed, so a refused OK leaves entry as it was.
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

// Takes the row labels from the help file: three lines are skipped, then one line per row follows,
// except that rows 1 and 3 have two. In row 1 the asteroid's line comes first and the comet's
// second; in row 3 it is the other way round. The unused line is read past before or after the
// wanted one, so later rows stay in step.
void CAddCometDlg::load_labels() {
  std::FILE* file = open_help_file();
  if (!file) return;
  std::string line;
  auto next = [&] {
    // At the end of the file the line is emptied, so a short file gives blank labels and does not
    // repeat its last line.
    if (!read_line(file, line, kHelpFileLine)) line.clear();
    chop_line_end(line);
  };
  for (int k = 0; k < 3; ++k) next();
  for (int k = 0; k < 10; ++k) {
    if ((k == 1 && !entry.asteroid) || (k == 3 && entry.asteroid)) next();
    next();
    // The label is the part before '%', with trailing blanks cut; a line without '%' is taken
    // whole.
    std::string label = line.substr(0, line.find('%'));
    label.erase(label.find_last_not_of(' ') + 1);
    set_text(kFirstLabel + k, decoded(label));
    if ((k == 1 && entry.asteroid) || (k == 3 && !entry.asteroid)) next();
  }
  std::fclose(file);
}

int CAddCometDlg::help_section_of(int id) const {
  // Sections 3 and 6 are missing from the table because they are the second variants of rows 1 and
  // 3: the comet's for row 1, the asteroid's for row 3. Entry 472 thus gives section 2 for an
  // asteroid and 3 for a comet, matching the line pairs in load_labels.
  static constexpr int kSections[10] = {1, 2, 4, 5, 7, 8, 9, 10, 11, 12};
  const int k = id - kFirstEdit;
  if (k < 0 || k >= 10) return -1;
  if (k == 1 && !entry.asteroid) return 3;
  if (k == 3 && entry.asteroid) return 6;
  return kSections[k];
}

void CAddCometDlg::show_help(int k) {
  help_field = k;
  std::string shown;
  // Section k is the text between the k-th line that starts with '~' and the next such line. For k
  // = 3 the third mark sets section to 3, lines are gathered, and the fourth mark ends the loop.
  // Lines before the first mark belong to section 0 and are not shown. Without a file the frame is
  // cleared.
  if (std::FILE* file = open_help_file()) {
    int section = 0;
    std::string line;
    while (read_line(file, line, kHelpSectionLine)) {
      if (line[0] == '~') {
        if (++section > k) break;
        continue;
      }
      if (section != k) continue;
      // Each line up to its first control character.
      size_t end = 0;
      while (end < line.size() && static_cast<unsigned char>(line[end]) >= ' ') ++end;
      // The break goes in only after some text, so blank lines at the head of a section are
      // dropped while those inside it stay.
      if (!shown.empty()) shown += '\n';
      shown += decoded(line.substr(0, end));
    }
    std::fclose(file);
  }
  set_text(kHelpFrame, shown);
}

// ---------------------------------------------------------------- asteroid and comet options

namespace {

enum : int { kLineCheck = 502, kDays = 471, kDaysLabel = 353, kMpcorb = 319, kChooseMpcorb = 320, kEditElements = 321 };
constexpr int kOptionsPlaceSlot = 5;
constexpr int kMpcorbCommand = 2182;

constexpr DIALOG_CONTROL ASTEROID_OPTS_CONTROLS[] = {
    {551, K::RADIO, 0, 0, 2, 1},
    {552, K::RADIO, 1, 0, 2, 1},
    {553, K::RADIO, 2, 0, 2, 1},
    {502, K::CHECK, 3, 0, 2, 0},
    {353, K::LABEL, 4, 0, 1, 0},
    {471, K::EDIT, 4, 1, 1, 0},
    {319, K::CHECK, 5, 0, 2, 0},
    {351, K::LABEL, 6, 0, 2, 0},
    {320, K::BUTTON, 7, 0, 1, 0},
    {321, K::BUTTON, 7, 1, 1, 0},
    {IDOK, K::OK, 8, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 8, 1, 1, 0},
    END,
};
constexpr DIALOG_CONTROL COMET_OPTS_CONTROLS[] = {
    {502, K::CHECK, 0, 0, 2, 0},       {353, K::LABEL, 1, 0, 1, 0},
    {471, K::EDIT, 1, 1, 1, 0},        {320, K::BUTTON, 2, 0, 1, 0},
    {321, K::BUTTON, 2, 1, 1, 0},      {IDOK, K::OK, 3, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 3, 1, 1, 0}, END,
};
// texts: 1022, 1338, 1067, 920-922, 976, 1061, 239
constexpr DIALOG_TEXT ASTEROID_OPTS_TEXTS[] = {
    {321, 1022}, {319, 1338}, {502, 1067}, {551, 920}, {552, 921},
    {553, 922},  {351, 976},  {320, 1061}, {-1, 239},  {0, 0},
};
constexpr DIALOG_TEXT COMET_OPTS_TEXTS[] = {{321, 1022}, {502, 1067}, {351, 976}, {320, 1061}, {0, 0}};

const DIALOG_FORM ASTEROID_OPTS_FORM = {.controls = ASTEROID_OPTS_CONTROLS, .texts = ASTEROID_OPTS_TEXTS};
// The comet dialog's caption is the template's.
const DIALOG_FORM COMET_OPTS_FORM = {
    .caption = "Comet options", .controls = COMET_OPTS_CONTROLS, .texts = COMET_OPTS_TEXTS};

// The part of text 1034 between its first '(' and the next ')'.
std::string days_unit() {
  const std::string t = plain_text(1034);  // texts: 1034
  const size_t open = t.find('(');
  if (open == std::string::npos) return {};
  // Without '(' the unit is empty; without ')' it runs to the end of the text. "Line (days)" would
  // give "days".
  const size_t close = t.find(')', open + 1);
  return t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

}  // namespace

CMinorBodyOptsDlg::CMinorBodyOptsDlg(bool is_asteroid, QWidget* parent)
    : CFormDlg(is_asteroid ? ASTEROID_OPTS_FORM : COMET_OPTS_FORM, parent), asteroid(is_asteroid) {
  on_init = [this](CFormDlg&) {
    if (asteroid) {
      adjustSize();
      PlaceDialog(this, kOptionsPlaceSlot, 1);
      if (label_style >= 0 && label_style <= 2) set_check(551 + label_style, true);
      set_check(kMpcorb, use_mpcorb);
      // The file is opened only to learn whether it can be; the check is grey without it.
      std::FILE* mpcorb = open_mpcorb();
      enable(kMpcorb, mpcorb != nullptr);
      if (mpcorb) std::fclose(mpcorb);
    }
    set_text(kDaysLabel, days_unit());
    set_check(kLineCheck, line_shown);
    set_text(kDays, double_text(days));
    set_days_state();
    // Set last, so that ticking kMpcorb while the dialog fills does not send the command below.
    opened_ = true;
  };
  on_change = [this](CFormDlg&, int id) {
    PlaceDialog(this, kOptionsPlaceSlot, 0);
    if (id == kLineCheck) set_days_state();
    // This check acts on the chart as soon as the user changes it, not at OK.
    if (id == kMpcorb && asteroid && opened_) DISPATCH.chart_action(document_chart(), kMpcorbCommand, "");
  };
  on_button = [this](CFormDlg&, int id) {
    PlaceDialog(this, kOptionsPlaceSlot, 0);
    if (id == kChooseMpcorb) {
      const int r = ChooseMpcorbFile(0);
      // Results above 1 are numbers of texts to show; 0 and 1 need no message.
      if (r > 1) message_text(this, r);
    }
    if (id == kEditElements) EditCometElements();
  };
  on_ok = [this](CFormDlg&) {
    double d = days;
    // The days are read only while the line is on. With it off the entry is grey, its content is
    // ignored and the former number stays.
    if (check(kLineCheck) && !read_number_entry(*this, kDays, -1e6, 1e6, d)) return false;
    days = d;
    line_shown = check(kLineCheck);
    // The asteroid test in the loop condition skips the label radios, which the comet form does
    // not have.
    for (int k = 0; k < 3 && asteroid; ++k) {
      if (check(551 + k)) label_style = k;
    }
    if (asteroid) use_mpcorb = check(kMpcorb);
    return true;
  };
}

void CMinorBodyOptsDlg::set_days_state() {
  const bool on = check(kLineCheck);
  enable(kDays, on);
  enable(kDaysLabel, on);
}

int EditAsteroidOptions(QWidget* parent, int& label_style, double& line_days, bool& line_shown, bool epoch_flag) {
  CMinorBodyOptsDlg dialog(true, parent);
  dialog.label_style = label_style;
  dialog.days = line_days;
  dialog.line_shown = line_shown;
  dialog.use_mpcorb = epoch_flag;
  if (dialog.run() != IDOK) return IDCANCEL;
  // The three references change only after OK. The kMpcorb choice is not handed back, because the
  // dialog has already sent it to the chart.
  label_style = dialog.label_style;
  line_days = dialog.days;
  line_shown = dialog.line_shown;
  return IDOK;
}

int EditCometOptions(QWidget* parent, double& line_days, bool& line_shown) {
  CMinorBodyOptsDlg dialog(false, parent);
  dialog.days = line_days;
  dialog.line_shown = line_shown;
  if (dialog.run() != IDOK) return IDCANCEL;
  line_days = dialog.days;
  line_shown = dialog.line_shown;
  return IDOK;
}

// ---------------------------------------------------------------- galaxy clusters

namespace {

constexpr DIALOG_CONTROL GAL_CLUSTER_CONTROLS[] = {
    {551, K::RADIO, 0, 0, 2, 1}, {552, K::RADIO, 1, 0, 2, 1},       {553, K::RADIO, 2, 0, 2, 1},
    {IDOK, K::OK, 3, 0, 1, 0},   {IDCANCEL, K::CANCEL, 3, 1, 1, 0}, END,
};
// texts: 218-220, 977
constexpr DIALOG_TEXT GAL_CLUSTER_TEXTS[] = {{551, 218}, {552, 219}, {553, 220}, {-1, 977}, {0, 0}};

const DIALOG_FORM GAL_CLUSTER_FORM = {.controls = GAL_CLUSTER_CONTROLS, .texts = GAL_CLUSTER_TEXTS};

}  // namespace

CGalClusterOptsDlg::CGalClusterOptsDlg(QWidget* parent) : CFormDlg(GAL_CLUSTER_FORM, parent) {
  on_init = [this](CFormDlg&) {
    // Choice 0 (none set) ticks no radio.
    if (choice >= 1 && choice <= 3) set_check(550 + choice, true);
  };
  on_ok = [this](CFormDlg&) {
    // With no radio ticked choice keeps its value, so an unset choice stays unset after OK.
    for (int k = 1; k <= 3; ++k) {
      if (check(550 + k)) choice = k;
    }
    return true;
  };
}

int EditGalaxyClusterOptions(QWidget* parent, int& choice) {
  // The class dialog passes the setting less one.
  CGalClusterOptsDlg dialog(parent);
  // The caller counts from 0 with -1 for none, the dialog from 1 with 0 for none. A setting of 2
  // becomes 3, ticks radio 553 and comes back as 2.
  dialog.choice = choice + 1;
  if (dialog.run() != IDOK) return IDCANCEL;
  choice = dialog.choice - 1;
  return IDOK;
}

// ---------------------------------------------------------------- planet maps

namespace {

// Rows 11 and 12 are left free between the colour buttons and OK; the constructor puts the two
// scroll bars there.
constexpr DIALOG_CONTROL PLANET_MAP_CONTROLS[] = {
    {354, K::GROUP, 0, 0, 3, 1},        {551, K::RADIO, 0, 0, 1, 1},
    {552, K::RADIO, 1, 0, 1, 1},        {553, K::RADIO, 2, 0, 1, 1},
    {554, K::RADIO, 3, 0, 1, 1},        {555, K::RADIO, 4, 0, 1, 1},
    {501, K::CHECK, 1, 0, 3, 0},        {502, K::CHECK, 2, 0, 3, 0},
    {503, K::CHECK, 3, 0, 3, 0},        {504, K::CHECK, 4, 0, 3, 0},
    {505, K::CHECK, 5, 0, 3, 0},        {351, K::LABEL, 6, 0, 1, 0},
    {471, K::EDIT, 6, 1, 1, 0},         {352, K::LABEL, 7, 0, 1, 0},
    {472, K::EDIT, 7, 1, 1, 0},         {353, K::LABEL, 6, 2, 1, 0},
    {355, K::LABEL, 8, 0, 1, 0},        {473, K::EDIT, 8, 1, 1, 0},
    {335, K::LABEL, 9, 0, 1, 0},        {334, K::EDIT, 9, 1, 1, 0},
    {187, K::BUTTON, 10, 0, 1, 0},      {188, K::BUTTON, 10, 1, 1, 0},
    {189, K::BUTTON, 10, 2, 1, 0},      {IDOK, K::OK, 13, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 13, 1, 1, 0}, END,
};
// texts: 1356-1358, 1360, 1361, 806, 1100, 1102, 1382, 1383, 1408
constexpr DIALOG_TEXT PLANET_MAP_TEXTS[] = {
    {501, 1356 + TEXT_KEEPS_MARKS},
    {502, 1357 + TEXT_KEEPS_MARKS},
    {503, 1358 + TEXT_KEEPS_MARKS},
    {351, 1360},
    {352, 1361},
    {353, 806},
    {504, 1100 + TEXT_KEEPS_MARKS},
    {505, 1102 + TEXT_KEEPS_MARKS},
    {552, 1382 + TEXT_KEEPS_MARKS},
    {551, 1383 + TEXT_KEEPS_MARKS},
    {335, 1408},
    {0, 0},
};

const DIALOG_FORM PLANET_MAP_FORM = {.controls = PLANET_MAP_CONTROLS, .texts = PLANET_MAP_TEXTS};
int planet_map_place[2] = {-1, 0};

constexpr int kScrollMax = 256;
constexpr int kContrastBar = 317, kBrightnessBar = 318;

}  // namespace

CPlanetMapDlg::CPlanetMapDlg(QWidget* parent) : CFormDlg(PLANET_MAP_FORM, parent) {
  use_own_place(planet_map_place, true);
  // The two scroll bars are no table controls: they go below the checks.
  for (int k = 0; k < 2; ++k) {
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    // The name is the bar's id in digits, by which on_init and OnHScroll find it again.
    bar->setObjectName(QString::number(kContrastBar + k));
    bar->setRange(0, kScrollMax);
    bar->setPageStep(32);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(bar, 11 + k, 0, 1, 3);
    // positions_ follows each move of the bar, and on_ok reads positions_ alone, not the bars.
    connect(bar, &QScrollBar::valueChanged, this, [this, k](int v) { positions_[k] = std::clamp(v, 0, kScrollMax); });
  }
  on_init = [this](CFormDlg&) {
    for (int k = 0; k < 3; ++k) {
      // texts: 1359
      const std::optional<std::string> t = format_text(1359, "%d", k + 1);
      set_text(553 + k, t ? *t : std::string());
      // Radios 553 to 555 stand for maps 1 to 3. With usable_maps at 2, the first two are enabled
      // and 555 is grey.
      enable(553 + k, usable_maps > k);
    }
    const char* name = get_solar_body_name(body);
    setWindowTitle(qt(name ? name : ""));
    set_text(354, name ? name : "");
    // Entry 473 serves two bodies only, with a label and an upper limit of its own for each. For
    // the others it is hidden and on_ok keeps its value unread.
    if (body == 5) {
      // A static shows no marks; the value's format is the entry's.
      std::string t = plain_text(1087);  // texts: 1087
      // The label ends at the first '=' or '%', whichever comes sooner. If neither occurs, both
      // searches give npos and the text is taken whole.
      set_text(355, t.substr(0, std::min(t.find('='), t.find('%'))));
    } else if (body == 10) {
      set_text(355, plain_text(1456));  // texts: 1456
    } else {
      if (QWidget* w = control(473)) w->hide();
      if (QWidget* w = control(355)) w->hide();
    }
    for (int k = 0; k < 5; ++k) set_check(501 + k, checks[k] != 0);
    set_text(471, double_text(numbers[0]));
    set_text(472, double_text(numbers[1]));
    if (radio >= 0 && radio <= 4) set_check(551 + radio, true);
    set_text(473, double_text(value_473));
    set_text(334, double_text(value_334));
    for (int k = 0; k < 3; ++k) PaintSwatchIndex(control(187 + k), colours[k], 0);
    // Both bars run against their values: the first holds 256 less the width from lo to hi, the
    // second 256 less the middle. With lo 40 and hi 200 the width is 160 and the middle 120, so
    // the positions are 96 and 136.
    positions_[0] = std::clamp(kScrollMax - (hi - lo), 0, kScrollMax);
    positions_[1] = std::clamp(kScrollMax - (lo + hi) / 2, 0, kScrollMax);
    for (int k = 0; k < 2; ++k) {
      // A bar that already has this value sends no signal, which is why positions_ is set directly
      // above.
      if (auto* bar = findChild<QScrollBar*>(QString::number(kContrastBar + k))) bar->setValue(positions_[k]);
    }
  };
  on_button = [this](CFormDlg&, int id) {
    // Ids 187 to 189 index colours 0 to 2. The swatch is repainted only when the user chose a
    // colour.
    if (id >= 187 && id <= 189 && ChooseSystemColour(this, colours[id - 187]))
      PaintSwatchIndex(control(id), colours[id - 187], 0);
  };
  on_ok = [this](CFormDlg&) {
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    if (!read_number_entry(*this, 471, 0, 180, a) || !read_number_entry(*this, 472, 0, 180, b)) return false;
    if (body == 5 || body == 10) {
      if (!read_number_entry(*this, 473, 0, body == 5 ? 360 : 100, c)) return false;
    } else {
      c = value_473;
    }
    if (!read_number_entry(*this, 334, -1e30, 1e30, d)) return false;
    // Stored only after the last entry has passed, so a refused OK leaves the numbers alone.
    numbers[0] = a;
    numbers[1] = b;
    value_473 = c;
    value_334 = d;
    for (int k = 0; k < 5; ++k) checks[k] = check(501 + k) ? 1 : 0;
    for (int k = 0; k < 5; ++k) {
      if (check(551 + k)) radio = k;
    }
    // Undoes the sums of on_init: positions 96 and 136 give contrast 160 and brightness 120, hence
    // lo 40 and hi 200. Change both places together.
    const int contrast = kScrollMax - positions_[0];
    const int brightness = kScrollMax - positions_[1];
    lo = brightness - contrast / 2;
    hi = brightness + contrast / 2;
    return true;
  };
}

int CPlanetMapDlg::scroll_position(int id) const {
  return id == kContrastBar ? positions_[0] : id == kBrightnessBar ? positions_[1] : 0;
}

// Moves a bar as the matching scroll action would, for callers without a mouse event. The result
// is held within 0 to 256: PAGE_RIGHT from 250 gives 282, cut to 256. Ids other than the two bars
// are ignored, which also keeps the index into positions_ valid.
void CPlanetMapDlg::OnHScroll(int id, SCROLL_CODE code, int thumb) {
  if (id != kContrastBar && id != kBrightnessBar) return;
  int& p = positions_[id - kContrastBar];
  switch (code) {
    case LINE_LEFT: p -= 1; break;
    case LINE_RIGHT: p += 1; break;
    case PAGE_LEFT: p -= 32; break;
    case PAGE_RIGHT: p += 32; break;
    case THUMB: p = thumb; break;
    case FAR_LEFT: p = 0; break;
    case FAR_RIGHT: p = kScrollMax; break;
  }
  p = std::clamp(p, 0, kScrollMax);
  // The bar's signal writes the same position back, so bar and member agree.
  if (auto* bar = findChild<QScrollBar*>(QString::number(id))) bar->setValue(p);
}

// ---------------------------------------------------------------- ephemeris columns

namespace {

// Ties one bit of the column mask to its check and caption. In the table the control is 501 plus
// the bit, so bit 28 has check 529; bits 15 to 27 have no check.
struct COLUMN_CHECK {
  int bit;
  int control;
  int text;
};
// texts: 1218-1231, 1327, 1236-1238
constexpr COLUMN_CHECK COLUMN_CHECKS[] = {
    {0, 501, 1218},  {1, 502, 1219},  {2, 503, 1220},  {3, 504, 1221},  {4, 505, 1222},  {5, 506, 1223},
    {6, 507, 1224},  {7, 508, 1225},  {8, 509, 1226},  {9, 510, 1227},  {10, 511, 1228}, {11, 512, 1229},
    {12, 513, 1230}, {13, 514, 1231}, {14, 515, 1327}, {28, 529, 1236}, {29, 530, 1237}, {30, 531, 1238},
};

constexpr DIALOG_CONTROL EPHEM_COLUMNS_CONTROLS[] = {
    {501, K::CHECK, 0, 0, 1, 0}, {502, K::CHECK, 1, 0, 1, 0},        {503, K::CHECK, 2, 0, 1, 0},
    {504, K::CHECK, 3, 0, 1, 0}, {505, K::CHECK, 4, 0, 1, 0},        {506, K::CHECK, 5, 0, 1, 0},
    {507, K::CHECK, 6, 0, 1, 0}, {508, K::CHECK, 7, 0, 1, 0},        {509, K::CHECK, 8, 0, 1, 0},
    {510, K::CHECK, 0, 1, 1, 0}, {511, K::CHECK, 1, 1, 1, 0},        {512, K::CHECK, 2, 1, 1, 0},
    {513, K::CHECK, 3, 1, 1, 0}, {514, K::CHECK, 4, 1, 1, 0},        {515, K::CHECK, 5, 1, 1, 0},
    {529, K::CHECK, 6, 1, 1, 0}, {530, K::CHECK, 7, 1, 1, 0},        {531, K::CHECK, 8, 1, 1, 0},
    {351, K::LABEL, 9, 0, 1, 0}, {471, K::EDIT, 9, 1, 1, 0},         {352, K::LABEL, 10, 0, 2, 0},
    {IDOK, K::OK, 11, 0, 1, 0},  {IDCANCEL, K::CANCEL, 11, 1, 1, 0}, END,
};
constexpr DIALOG_TEXT EPHEM_COLUMNS_TEXTS[] = {{-1, 1217}, {0, 0}};  // texts: 1217

const DIALOG_FORM EPHEM_COLUMNS_FORM = {.controls = EPHEM_COLUMNS_CONTROLS, .texts = EPHEM_COLUMNS_TEXTS};

}  // namespace

CEphemColumnsDlg::CEphemColumnsDlg(QWidget* parent) : CFormDlg(EPHEM_COLUMNS_FORM, parent) {
  on_init = [this](CFormDlg&) {
    for (const COLUMN_CHECK& c : COLUMN_CHECKS) {
      set_text(c.control, language_text(c.text));
      // Bit 3 set in the mask, for instance, ticks check 504.
      set_check(c.control, (mask >> c.bit) & 1);
    }
    set_text(351, plain_text(1239));  // texts: 1239
    set_text(352, plain_text(1240));  // texts: 1240
    set_text(471, double_text(value));
  };
  on_ok = [this](CFormDlg&) {
    double v = 0.0;
    // Read before the mask is gathered, so a refused number changes neither member.
    if (!read_number_entry(*this, 471, -2e7, 2e7, v)) return false;
    value = v;
    // Gathered from zero, so after OK the mask holds bits from the table only.
    uint32_t m = 0;
    for (const COLUMN_CHECK& c : COLUMN_CHECKS) {
      // A check missing from the form is reported by its bit number and counts as not ticked; the
      // loop goes on with the others.
      if (!control(c.control)) {
        char t[32];
        std::snprintf(t, sizeof t, "Flag %d\n", c.bit);
        message(this, t);
        continue;
      }
      if (check(c.control)) m |= 1u << c.bit;
    }
    mask = m;
    return true;
  };
}

int OpenEphemColumnsDialog(int h, QWidget* parent) {
  CEphemColumnsDlg dialog(parent);
  dialog.mask = static_cast<uint32_t>(GetChartParam(h, PARAM_EPHEM_COLUMNS));
  dialog.value = GetChartParam(h, PARAM_EPHEM_VALUE_2) * 0.01;
  if (dialog.run() != IDOK) return 0;
  SetChartParam(h, PARAM_EPHEM_COLUMNS, static_cast<int32_t>(dialog.mask));
  // The chart keeps the number in whole hundredths, rounded to the nearest: 12.34 is stored as
  // 1234 and shown again as 1234 * 0.01. The entry's limit of 2e7 becomes 2e9 at most, which still
  // fits in 32 bits.
  SetChartParam(h, PARAM_EPHEM_VALUE_2, static_cast<int32_t>(std::floor(100.0 * dialog.value + 0.5)));
  return 1;
}

// ---------------------------------------------------------------- ephemeris run

namespace {

constexpr int kStepCommand = 181;
constexpr int kNoObject = 25, kEphemerisFailed = 216;

constexpr DIALOG_CONTROL MAKE_EPHEM_CONTROLS[] = {
    {351, K::LABEL, 0, 0, 1, 0},       {471, K::EDIT, 0, 1, 1, 0},
    {352, K::LABEL, 1, 0, 1, 0},       {472, K::EDIT, 1, 1, 1, 0},
    {325, K::BUTTON, 2, 0, 2, 0},      {IDOK, K::OK, 3, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 3, 1, 1, 0}, END,
};
// texts: 1384, 217, 1365, 211
constexpr DIALOG_TEXT MAKE_EPHEM_TEXTS[] = {
    {351, 1384}, {352, 217}, {325, 1365 + TEXT_KEEPS_MARKS}, {-1, 211}, {0, 0},
};

const DIALOG_FORM MAKE_EPHEM_FORM = {.controls = MAKE_EPHEM_CONTROLS, .texts = MAKE_EPHEM_TEXTS};

std::string time_step_text(int h) {
  char buf[64] = "";
  // The chart holds the step in days and the formatter takes seconds: half a day goes in as 43200.
  // Leading blanks are cut so that the entry starts with the text.
  format_time_span(buf, sizeof buf, GetChartParamDouble(h, PARAM_TIME_STEP) * 86400.0);
  std::string t = buf;
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

// The ephemeris or the pass list in the help window.
void show_object_text(int h) {
  int changed = 0;
  ShowHelp("!OBJ1", h, &changed);
}

}  // namespace

CMakeEphemDlg::CMakeEphemDlg(int h, QWidget* parent) : CFormDlg(MAKE_EPHEM_FORM, parent) {
  on_init = [this](CFormDlg&) {
    set_text(471, step);
    set_text(472, std::to_string(count));
  };
  on_button = [this, h](CFormDlg&, int id) {
    // The column dialog stores its own answer in the chart, so chosen columns stay even if this
    // dialog is then cancelled.
    if (id == 325) OpenEphemColumnsDialog(h, this);
  };
  on_ok = [this](CFormDlg&) {
    int n = 0;
    if (!read_whole_entry(*this, 472, 1, kMostTableLines, n)) return false;
    count = n;
    // The step is taken as typed, without a check; the chart command that OpenMakeEphemDialog
    // sends interprets it.
    step = text(471);
    return true;
  };
}

int OpenMakeEphemDialog(int h, QWidget* parent) {
  // A call with no lines asks in advance whether there is an object to compute: -2 means none, and
  // the user gets text 25 instead of a dialog.
  if (DISPATCH.make_ephemeris(h, 0, 0) == -2) return kNoObject;
  CMakeEphemDlg dialog(h, parent);
  dialog.step = time_step_text(h);
  dialog.count = GetChartParam(h, PARAM_ANIM_COUNT_1);
  if (dialog.run() != IDOK) return 0;
  SetChartParam(h, PARAM_ANIM_COUNT_1, dialog.count);
  // make_ephemeris is given the count but no step, so the step has to be in the chart before the
  // run.
  DISPATCH.chart_action(h, kStepCommand, dialog.step.c_str());
  BeginWaitCursor();
  const int r = DISPATCH.make_ephemeris(h, 1, dialog.count);
  SetArrowCursor();
  // The new count and step stay in the chart even when the run fails.
  if (r != 0) return kEphemerisFailed;
  show_object_text(h);
  return 0;
}

// ---------------------------------------------------------------- tracks

namespace {

constexpr int kAddTrack = 324, kClearTracks = 325;
constexpr int kTrackColour = 13;

constexpr DIALOG_CONTROL TRACKS_CONTROLS[] = {
    {351, K::LABEL, 0, 0, 1, 0},       {471, K::EDIT, 0, 1, 1, 0},
    {353, K::LABEL, 1, 0, 1, 0},       {473, K::EDIT, 1, 1, 1, 0},
    {501, K::CHECK, 2, 0, 2, 0},       {352, K::LABEL, 3, 0, 1, 0},
    {472, K::EDIT, 3, 1, 1, 0},        {502, K::CHECK, 4, 0, 2, 0},
    {354, K::LABEL, 5, 0, 1, 0},       {474, K::EDIT, 5, 1, 1, 0},
    {187, K::BUTTON, 6, 0, 1, 0},      {324, K::BUTTON, 7, 0, 1, 0},
    {325, K::BUTTON, 7, 1, 1, 0},      {IDOK, K::OK, 8, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 8, 1, 1, 0}, END,
};
// texts: 1384, 94, 217, 1449, 1385, 1450, 210, 209
constexpr DIALOG_TEXT TRACKS_TEXTS[] = {
    {351, 1384},
    {352, 94},
    {353, 217},
    {354, 1449},
    {501, 1385 + TEXT_KEEPS_MARKS},
    {502, 1450 + TEXT_KEEPS_MARKS},
    {324, 210 + TEXT_KEEPS_MARKS},
    {325, 209 + TEXT_KEEPS_MARKS},
    {-1, 210},
    {0, 0},
};

const DIALOG_FORM TRACKS_FORM = {.controls = TRACKS_CONTROLS, .texts = TRACKS_TEXTS};

}  // namespace

CTracksDlg::CTracksDlg(QWidget* parent) : CFormDlg(TRACKS_FORM, parent) {
  // Makes Add, not OK, the default button of the dialog.
  if (auto* add = qobject_cast<QPushButton*>(control(kAddTrack))) add->setDefault(true);
  on_init = [this](CFormDlg&) {
    set_text(471, step);
    set_text(472, std::to_string(index_frequency));
    set_text(473, std::to_string(steps));
    set_text(474, std::to_string(label_frequency));
    set_check(501, index_marks);
    set_check(502, labels);
    PaintSwatchIndex(control(187), SWATCH_FROM_PALETTE, colour);
    set_state();
  };
  on_change = [this](CFormDlg&, int id) {
    if (id == 501 || id == 502) set_state();
  };
  on_button = [this](CFormDlg&, int id) {
    if (id == 187) {
      const int chosen = ChooseColourIndex(this);
      // A negative index means that no colour was chosen, and the old one stays.
      if (chosen >= 0) {
        colour = chosen;
        PaintSwatchIndex(control(187), SWATCH_FROM_PALETTE, colour);
      }
    } else if (id == kAddTrack || id == kClearTracks) {
      // The button is noted before accept(), since the opener tells Add, Clear and OK apart by it.
      // If an entry is refused the dialog stays open and the note is cleared; otherwise a later
      // plain OK would pass for Add.
      ended_with = id;
      accept();
      if (result() != QDialog::Accepted) ended_with = 0;
    }
  };
  on_ok = [this](CFormDlg&) {
    int a = 0, b = 0, c = 0;
    // The two frequencies may be 0 (every step); a track has a step at least.
    if (!read_whole_entry(*this, 472, 0, kMostTableLines, a) || !read_whole_entry(*this, 473, 1, kMostTableLines, b) ||
        !read_whole_entry(*this, 474, 0, kMostTableLines, c)) {
      // Cleared here too, so that a refused entry leaves no button noted.
      ended_with = 0;
      return false;
    }
    step = text(471);
    index_frequency = a;
    steps = b;
    label_frequency = c;
    index_marks = check(501);
    labels = check(502);
    return true;
  };
}

// Each frequency entry follows its check, and Clear is enabled only while the overlay file exists.
void CTracksDlg::set_state() {
  enable(472, check(501));
  enable(474, check(502));
  enable(kClearTracks, platform::path_exists(TRACK_OVERLAY_FILE));
}

int OpenTracksDialog(int h, QWidget* parent) {
  // The same advance question as for an ephemeris: without an object no dialog opens.
  if (DISPATCH.make_ephemeris(h, 0, 0) == -2) return kNoObject;
  // Points into the chart's own colour table, so the assignment after OK changes the chart
  // directly.
  auto* colours = static_cast<int32_t*>(GetChartParamPtr(h, PARAM_ELEMENT_COLOURS));
  if (!colours) return 0;
  CTracksDlg dialog(parent);
  dialog.colour = colours[kTrackColour];
  dialog.step = time_step_text(h);
  const int32_t index = GetChartParam(h, PARAM_TRACK_FREQUENCY_1);
  const int32_t labels = GetChartParam(h, PARAM_TRACK_FREQUENCY_2);
  // One number holds frequency and switch: the size is the frequency, the sign says whether marks
  // are drawn. 5 opens as 5 with the check ticked, -5 as 5 with it off, so a frequency survives
  // being switched off. Label frequencies work the same way.
  dialog.index_frequency = index < 0 ? -index : index;
  dialog.index_marks = index > 0;
  dialog.steps = GetChartParam(h, PARAM_ANIM_COUNT_2);
  dialog.label_frequency = labels < 0 ? -labels : labels;
  dialog.labels = labels > 0;
  const int r = dialog.run();
  // Tested before the outcome of run(): Clear removes the overlay file and returns 1 for a redraw,
  // and the dialog's other values are dropped.
  if (dialog.ended_with == kClearTracks) {
    platform::remove_file(TRACK_OVERLAY_FILE);
    return 1;
  }
  if (r != IDOK) return 0;
  colours[kTrackColour] = dialog.colour;
  // Puts the sign back: 5 with the check off is stored as -5.
  SetChartParam(h, PARAM_TRACK_FREQUENCY_1, dialog.index_marks ? dialog.index_frequency : -dialog.index_frequency);
  SetChartParam(h, PARAM_TRACK_FREQUENCY_2, dialog.labels ? dialog.label_frequency : -dialog.label_frequency);
  SetChartParam(h, PARAM_ANIM_COUNT_2, dialog.steps);
  DISPATCH.chart_action(h, kStepCommand, dialog.step.c_str());
  // A plain OK only stores the settings; the track itself is made for Add alone. The step command
  // above must come first, because make_ephemeris takes only the number of steps.
  if (dialog.ended_with == kAddTrack) {
    BeginWaitCursor();
    const int made = DISPATCH.make_ephemeris(h, 0, dialog.steps);
    SetArrowCursor();
    if (made != 0) return kEphemerisFailed;
  }
  return 1;
}

// ---------------------------------------------------------------- satellite passes

namespace {

constexpr int kSatPassPlaceSlot = 7;
constexpr int kSatelliteType = 10013;
constexpr int kNoPasses = 1402;

constexpr DIALOG_CONTROL SAT_PASS_CONTROLS[] = {
    {351, K::LABEL, 0, 0, 1, 0}, {329, K::EDIT, 0, 1, 1, 0},        {352, K::LABEL, 1, 0, 1, 0},
    {328, K::EDIT, 1, 1, 1, 0},  {353, K::LABEL, 2, 0, 1, 0},       {330, K::EDIT, 2, 1, 1, 0},
    {354, K::LABEL, 3, 0, 1, 0}, {331, K::EDIT, 3, 1, 1, 0},        {356, K::LABEL, 4, 0, 1, 0},
    {332, K::EDIT, 4, 1, 1, 0},  {355, K::CHECK, 5, 0, 2, 0},       {501, K::CHECK, 6, 0, 2, 0},
    {IDOK, K::OK, 7, 0, 1, 0},   {IDCANCEL, K::CANCEL, 7, 1, 1, 0}, END,
};
// The Sun's altitude a pass at any time of day has: below 90 degrees.
constexpr double kAnySunAltitude = 90.0;
// texts: 2301, 1191, 1081, 1240, 1238, 1401, 1236, 1280
constexpr DIALOG_TEXT SAT_PASS_TEXTS[] = {
    {-1, 2301}, {351, 1191}, {352, 1081}, {353, 1240}, {501, 1238}, {354, 1401}, {355, 1236}, {356, 1280}, {0, 0},
};

const DIALOG_FORM SAT_PASS_FORM = {
    .controls = SAT_PASS_CONTROLS, .texts = SAT_PASS_TEXTS, .place_slot = kSatPassPlaceSlot};

}  // namespace

CSatPassDlg::CSatPassDlg(QWidget* parent) : CFormDlg(SAT_PASS_FORM, parent) {
  on_init = [this](CFormDlg&) {
    set_check(501, sunlit);
    // "Only at night" is the Sun-altitude limit in force: without it a pass
    // counts at any altitude of the Sun.
    set_check(355, sun_altitude < kAnySunAltitude);
    set_text(330, double_text(altitude));
    set_text(332, double_text(magnitude));
    set_text(328, double_text(days));
    set_text(329, names);
    set_text(331, double_text(sun_altitude));
  };
  on_change = [this](CFormDlg&, int) { PlaceDialog(this, kSatPassPlaceSlot, 0); };
  on_button = [this](CFormDlg&, int) { PlaceDialog(this, kSatPassPlaceSlot, 0); };
  on_ok = [this](CFormDlg&) {
    double a = 0, m = 0, d = 0, s = 0;
    // The four numbers must pass together before a member changes. The Sun's altitude is checked
    // even while "Only at night" is off and its entry goes unused.
    if (!read_number_entry(*this, 330, -90, 90, a) || !read_number_entry(*this, 332, -30, 30, m) ||
        !read_number_entry(*this, 328, 0, 366, d) || !read_number_entry(*this, 331, -90, 90, s))
      return false;
    altitude = a;
    magnitude = m;
    days = d;
    // An unticked check is expressed as the limit 90, so the search needs no separate flag for it.
    sun_altitude = check(355) ? s : kAnySunAltitude;
    names = text(329);
    sunlit = check(501);
    return true;
  };
}

int OpenSatPassDialog(int h, QWidget* parent) {
  CSatPassDlg dialog(parent);
  // The chart's found satellite is offered as the name to search; for other found types, or an
  // empty text, "*" remains.
  if (GetChartParam(h, PARAM_FOUND_TYPE) == kSatelliteType) {
    const auto* name = static_cast<const char*>(GetChartParamPtr(h, PARAM_FOUND_TEXT));
    if (name && *name) dialog.names = name;
  }
  if (dialog.run() != IDOK) return 0;
  BeginWaitCursor();
  const int r = DISPATCH.search_satellite_passes(h, dialog.names.c_str(), dialog.days, dialog.altitude, dialog.sun_altitude,
                                      dialog.magnitude, dialog.sunlit ? 1 : 0);
  SetArrowCursor();
  // The opener returns 0 after a successful search, because showing the list does not change the
  // chart.
  if (r != 0) return kNoPasses;
  show_object_text(h);
  return 0;
}

// ---------------------------------------------------------------- the button grid

namespace {

// Button ids are 2000 plus the index. Cancel sits just below, at the id that index -1 gives, and
// run() makes use of this.
constexpr int kFirstGridButton = 2000, kGridCancel = 1999;
// Bodies 0 to 43, followed by Cancel as the last cell.
constexpr int kBodyButtons = 45;
// (column, row) of each body button.
constexpr int8_t BODY_CELLS[kBodyButtons][2] = {
    {15, 0},  {8, 3},   {8, 5},   {8, 7},   {22, 3},  {22, 5},  {22, 7},  {36, 3},  {36, 5},
    {36, 7},  {30, 0},  {7, 10},  {7, 12},  {7, 14},  {7, 16},  {7, 19},  {7, 21},  {7, 23},
    {23, 19}, {23, 21}, {23, 23}, {37, 19}, {37, 21}, {23, 26}, {23, 28}, {23, 30}, {23, 32},
    {23, 34}, {7, 26},  {7, 28},  {7, 31},  {37, 31}, {23, 10}, {23, 12}, {23, 14}, {23, 16},
    {37, 10}, {37, 12}, {37, 14}, {37, 16}, {37, 23}, {37, 26}, {37, 28}, {7, 33},  {37, 34},
};
int grid_place[2] = {-1, 0};

// Text 801 (Cancel) with its blanks trimmed.  Its padding differs between
// language files, so no fixed number of characters is cut off.
std::string cancel_label() {
  // If the text is blank throughout, both erasures are still valid and the label is empty.
  std::string t = language_text(801);  // texts: 801
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

}  // namespace

void CButtonGridDlg::body_cell(int i, int& column, int& row) {
  // An index outside the table gives cell (0, 0) rather than a read past its end.
  column = i >= 0 && i < kBodyButtons ? BODY_CELLS[i][0] : 0;
  row = i >= 0 && i < kBodyButtons ? BODY_CELLS[i][1] : 0;
}

CButtonGridDlg::CButtonGridDlg(int grid_mode, int current_index, QWidget* parent)
    : QDialog(parent), mode(grid_mode), current(current_index) {
  // texts: 961, 960, 1103
  const int caption = mode == 0 ? 961 : mode == 1 ? 960 : 1103;
  setWindowTitle(qt(language_text(caption)));
  const QFontMetrics metrics(font());
  const int w = std::max(1, metrics.averageCharWidth());
  const int h = metrics.height() * 4 / 3;
  // Adds one button named by its id, so that run() can find it and list it. The id is captured by
  // value because the signal fires long after this call has returned.
  auto add = [this](int id, const std::string& label, int left, int top, int width, int height) {
    auto* button = new QPushButton(qt(label), this);
    button->setObjectName(QString::number(id));
    // Keeps Enter from pressing a button just because it is in the dialog.
    button->setAutoDefault(false);
    button->setGeometry(left, top, width, height);
    connect(button, &QPushButton::clicked, this, [this, id] { choose(id); });
  };
  if (mode == 0) {
    // Twenty levels in four rows of five. Index 7 is column 2 of row 1, starts at 13 character
    // widths and reads "8", since levels count from 1. The Cancel button follows below the last
    // row.
    for (int i = 0; i < 20; ++i) {
      const int column = i % 5, row = i / 5;
      const int centre = (row + 1) * (h + 2);
      add(kFirstGridButton + i, std::to_string(i + 1), (6 * column + 1) * w, centre - h / 2, 5 * w, h);
    }
    add(kGridCancel, cancel_label(), 10 * w, 5 * (h + 2) + (h + 2) / 2, 12 * w, h);
    setFixedSize(32 * w, 7 * (h + 2));
  } else {
    int widest = 0, lowest = 0;
    for (int i = 0; i < kBodyButtons; ++i) {
      // Columns count in character widths and rows in half button rows. Cell (7, 10) puts a button
      // 12 widths wide at 3 widths from the left and 11 half rows from the top. The largest column
      // and row are gathered on the way and give the window its size.
      int c = 0, r = 0;
      body_cell(i, c, r);
      widest = std::max(widest, c);
      lowest = std::max(lowest, r);
      std::string label;
      int id = kGridCancel;
      if (i < 44) {
        const char* name = get_solar_body_name(i);
        label = name ? name : "";
        // A name is cut at " (", which drops an addition in brackets; a name without one stays
        // whole.
        label = label.substr(0, label.find(" ("));
        id = kFirstGridButton + i;
      } else {
        label = cancel_label();
      }
      add(id, label, (c + 2 - 6) * w, (r + 1) * (h + 2) / 2, 12 * w, h);
    }
    setFixedSize((widest + 2 + 8) * w, ((lowest + 1 + 5) / 2) * (h + 2));
  }
}

// Turns a button id into result and closes the dialog: 2007 gives 7, Cancel gives -1. Other ids
// are ignored and the dialog stays open. The value passed to done() has no meaning here, as run()
// returns result.
void CButtonGridDlg::choose(int id) {
  if (id == kGridCancel) {
    result = -1;
  } else if (id >= kFirstGridButton && id <= kFirstGridButton + 99) {
    result = id - kFirstGridButton;
  } else {
    return;
  }
  done(0);
}

int CButtonGridDlg::run() {
  // Preset to Cancel, so closing the window without a button gives -1, also when the dialog runs a
  // second time.
  result = -1;
  const char* saved_topic = HelpTopic;
  HelpTopic = mode == 0 ? "@SelLevelDlg" : mode == 1 ? "@FindPlDlg" : "@HomeDlg";
  CentreDialogOnParent(this, grid_place[0], grid_place[1]);
  // Focus goes to the current choice. With current at -1 the id is 1999, so Cancel gets it.
  if (auto* button = findChild<QPushButton*>(QString::number(kFirstGridButton + current))) button->setFocus();
  DIALOG_REQUEST request;
  request.dialog = HelpTopic;
  request.prompt = windowTitle().toStdString();
  // The buttons are listed as fields, so that a script can see what there is to press without the
  // window.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    DIALOG_FIELD f;
    f.id = button->objectName().toInt();
    f.kind = CONTROL_KIND::BUTTON;
    f.text = button->text().toStdString();
    request.fields.push_back(f);
  }
  // The callback shows the window for a user. A click has then already set result through
  // choose(), and the answer carries no pressed buttons.
  const DIALOG_ANSWER answer = run_dialog(request, [this](const DIALOG_REQUEST&) {
    exec();
    DIALOG_ANSWER a;
    a.ok = true;
    return a;
  });
  // A script answers with the button it pressed.
  for (int id : answer.pressed) choose(id);
  HelpTopic = saved_topic;
  return result;
}

int OpenButtonGridDialog(int h, int command, QWidget* parent) {
  constexpr int kZoomCommand = 19, kGoToBodyCommand = 29, kHomeCommand = 106;
  constexpr int kBodyCatalogue = 4142;
  int mode = 0, current = -1;
  if (command == kZoomCommand) {
    // The level is rounded to the nearest whole one and counted from 0 for the grid: 4.6 becomes 5
    // and focuses button 2004, labelled "5".
    current = static_cast<int>(std::lround(DISPATCH.get_param_double(h, PARAM_ZOOM_LEVEL))) - 1;
  } else if (command == kGoToBodyCommand) {
    mode = 1;
  } else if (command == kHomeCommand) {
    mode = 2;
    current = DISPATCH.get_param(h, PARAM_HOME_BODY);
  } else {
    return 0;
  }
  CButtonGridDlg dialog(mode, current, parent);
  const int r = dialog.run();
  // Cancel leaves the chart alone and asks for no redraw.
  if (r < 0) return 0;
  if (mode == 0) {
    // The grid's index is one less than the level, so index 4 sets level 5.
    DISPATCH.set_zoom_level(h, r + 1, 0);
  } else if (mode == 1) {
    double position[2] = {};
    const std::string number = std::to_string(r);
    // The body is looked up by its number, written as text, in the catalogue of solar-system
    // bodies. When it has no position the chart stays where it is.
    if (DISPATCH.get_object_position(h, kBodyCatalogue, number.c_str(), position) != 0) return 0;
    DISPATCH.set_chart_centre(h, position, 1);
  } else {
    DISPATCH.set_home_body(h, r);
  }
  return 1;
}
