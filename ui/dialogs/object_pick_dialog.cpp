#include "ui/dialogs/object_pick_dialog.h"

#include <QFontInfo>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/chart/chart_parameters.h"
#include "engine/chart/handle_interface.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/name_lists.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "ui/dialogs/object_class_dialogs.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/toolbar_chooser_file.h"
#include "ui/window/window_state.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// ---------------------------------------------------------------- toolbar

constexpr const char* kToolbarFile = "toolbar.dat";
// The widest print margin, in the unit shown (inches or centimetres).
constexpr double kWidestMargin = 100;
constexpr int kList = 109, kOn = 3, kOff = 4, kShowButtons = 316, kSecondSet = 317, kTitleLength = 318;
constexpr int kNoTitleCut = 99;

constexpr DIALOG_CONTROL TOOLBAR_CONTROLS[] = {
    {351, CONTROL_KIND::LABEL, 0, 0, 3, 0},       {109, CONTROL_KIND::LIST, 1, 0, 3, 0},
    {3, CONTROL_KIND::BUTTON, 2, 0, 1, 0},        {4, CONTROL_KIND::BUTTON, 2, 1, 1, 0},
    {316, CONTROL_KIND::CHECK, 3, 0, 3, 0},       {317, CONTROL_KIND::CHECK, 4, 0, 3, 0},
    {318, CONTROL_KIND::EDIT, 5, 0, 1, 0},        {IDOK, CONTROL_KIND::OK, 6, 0, 1, 0},
    {IDCANCEL, CONTROL_KIND::CANCEL, 6, 2, 1, 0}, {0, CONTROL_KIND::LABEL, 0, 0, 0, 0},
};
// texts: 1332-1335, 1363, 1366
constexpr DIALOG_TEXT TOOLBAR_TEXTS[] = {
    {-1, 1332}, {3, 1333}, {4, 1334}, {316, 1335}, {317, 1363}, {351, 1366}, {0, 0},
};

DIALOG_FORM toolbar_form() {
  DIALOG_FORM form;
  form.controls = TOOLBAR_CONTROLS;
  return form;
}
const DIALOG_FORM TOOLBAR_FORM = toolbar_form();

QListWidget* list_of(const CFormDlg& dialog) { return qobject_cast<QListWidget*>(dialog.control(kList)); }

}  // namespace

CToolbarDlg::CToolbarDlg(QWidget* parent) : CFormDlg(TOOLBAR_FORM, parent) {
  on_init = [this](CFormDlg&) {
    if (QListWidget* list = list_of(*this)) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    load_list();
    set_check(kShowButtons, show_buttons != 0);
    set_check(kSecondSet, second_set != 0);
    set_text(kTitleLength, std::to_string(title_length));
  };
  on_button = [this](CFormDlg&, int id) {
    if (id == kOn) mark_selected(1);
    if (id == kOff) mark_selected(0);
    if (id == kList) mark_selected(-1);
  };
  on_ok = [this](CFormDlg&) {
    const std::optional<double> value = checked_entry(*this, kTitleLength, 0, 255, true);
    if (!value) return false;
    if (!write_marks()) return false;
    title_length = static_cast<int>(*value);
    show_buttons = check(kShowButtons) ? 1 : 0;
    second_set = check(kSecondSet) ? 1 : 0;
    return true;
  };
}

void CToolbarDlg::load_list() {
  // The language's own button texts, when it has them, over the buttons of
  // "toolbar.dat" (copied into the working folder first when it is not
  // there).
  std::FILE* file = open_local_copy("text\\toolbar.dat", "rb");
  if (file) std::fclose(file);
  const std::string variant = std::string("text\\") + static_cast<char>(LANGUAGE_LETTER) + "toolbar.dat";
  bool merged = false;
  if (std::FILE* language = open_local_copy(variant, "rb")) {
    std::fclose(language);
    const std::string local(bare_name(variant));
    merged = merge_record_file(kToolbarFile, local.c_str()) == 0;
  }
  file = platform::open_file(merged ? MERGE_RESULT_FILE : kToolbarFile, "rb");
  if (!file) {
    debug_log("the toolbar chooser finds no %s\n", kToolbarFile);
    return;
  }
  const std::vector<std::string> items = read_toolbar_list(file);
  std::fclose(file);
  std::vector<std::string> shown(items.begin(), items.end());
  set_items(kList, shown);
  SetDialogTexts(this, TOOLBAR_TEXTS);
}

std::vector<std::string> CToolbarDlg::items() const {
  std::vector<std::string> out;
  if (QListWidget* list = list_of(*this)) {
    for (int k = 0; k < list->count(); ++k) out.push_back(list->item(k)->text().toStdString());
  }
  return out;
}

void CToolbarDlg::mark_selected(int how) {
  QListWidget* list = list_of(*this);
  if (!list) return;
  for (int k = 0; k < list->count(); ++k) {
    QListWidgetItem* item = list->item(k);
    if (!item->isSelected()) continue;
    const std::string line = item->text().toStdString();
    const bool shown = how < 0 ? !toolbar_item_shown(line) : how == 1;
    item->setText(qt(mark_toolbar_item(line, shown)));
    item->setSelected(false);
  }
}

bool CToolbarDlg::write_marks() {
  std::vector<bool> shown;
  for (const std::string& item : items()) shown.push_back(toolbar_item_shown(item));
  std::FILE* in = platform::open_file(kToolbarFile, "rb");
  if (!in) {
    debug_log("the toolbar chooser cannot read %s\n", kToolbarFile);
    return true;
  }
  // The new list replaces the old one in one step: a failure keeps the old.
  platform::AtomicFile out(kToolbarFile);
  const bool copied = out.ok() && write_toolbar_marks(in, out.file(), shown);
  std::fclose(in);
  if (!copied || !out.commit()) {
    debug_log("%s could not be written: %s\n", kToolbarFile, out.error().c_str());
    out.discard();
  }
  return true;
}

int OpenToolbarDialog(QWidget* parent, const std::function<void()>& rebuild_menu_bar) {
  CToolbarDlg dialog(parent);
  dialog.show_buttons = ToolbarMode != 0;
  dialog.second_set = ToolbarMode == 2;
  dialog.title_length = MenuTitleLength == 0 ? kNoTitleCut : MenuTitleLength;
  const int second_before = dialog.second_set;
  if (dialog.run() != IDOK) return 0;
  if (dialog.second_set != second_before) LoadToolbarBitmap(nullptr);
  ToolbarMode = dialog.show_buttons ? (dialog.second_set ? 2 : 1) : 0;
  MenuTitleLength = static_cast<uint8_t>(dialog.title_length);
  if (rebuild_menu_bar) rebuild_menu_bar();
  return 1;
}

// ---------------------------------------------------------------- margins

namespace {

constexpr int kFirstMargin = 471, kFirstSideLabel = 501, kDefaults = 187;
// The side-label bits of the printed page, which the chart keeps in its third
// legend value.
constexpr int kSideLabelsParam = PARAM_LEGEND_VALUE_3;

// The edits hold the margins left, top, right, bottom and the checks the
// sides bottom, right, top, left; the rows go left, right, top, bottom as
// the labels 351..354 do, each with the edit and the check of its side.
constexpr DIALOG_CONTROL MARGINS_CONTROLS[] = {
    {355, CONTROL_KIND::LABEL, 0, 2, 1, 0}, {351, CONTROL_KIND::LABEL, 1, 0, 1, 0},
    {471, CONTROL_KIND::EDIT, 1, 1, 1, 0},  {504, CONTROL_KIND::CHECK, 1, 2, 1, 0},
    {352, CONTROL_KIND::LABEL, 2, 0, 1, 0}, {473, CONTROL_KIND::EDIT, 2, 1, 1, 0},
    {502, CONTROL_KIND::CHECK, 2, 2, 1, 0}, {353, CONTROL_KIND::LABEL, 3, 0, 1, 0},
    {472, CONTROL_KIND::EDIT, 3, 1, 1, 0},  {503, CONTROL_KIND::CHECK, 3, 2, 1, 0},
    {354, CONTROL_KIND::LABEL, 4, 0, 1, 0}, {474, CONTROL_KIND::EDIT, 4, 1, 1, 0},
    {501, CONTROL_KIND::CHECK, 4, 2, 1, 0}, {187, CONTROL_KIND::BUTTON, 5, 0, 1, 0},
    {IDOK, CONTROL_KIND::OK, 6, 0, 1, 0},   {IDCANCEL, CONTROL_KIND::CANCEL, 6, 2, 1, 0},
    {0, CONTROL_KIND::LABEL, 0, 0, 0, 0},
};
// texts: 108-112, 1352, 71
constexpr DIALOG_TEXT MARGINS_TEXTS[] = {
    {351, 108}, {352, 109}, {353, 110}, {354, 111}, {355, 1352}, {187, 112}, {-1, 71}, {0, 0},
};

DIALOG_FORM margins_form() {
  DIALOG_FORM form;
  form.controls = MARGINS_CONTROLS;
  form.texts = MARGINS_TEXTS;
  return form;
}
const DIALOG_FORM MARGINS_FORM = margins_form();
int margins_place[2] = {-1, 0};

// Margins are in inches in English, else in centimetres (hundredths of an
// inch per unit).
double margin_divisor() { return LANGUAGE_LETTER == 'e' ? 100.0 : 40.0; }

}  // namespace

CMarginsDlg::CMarginsDlg(QWidget* parent) : CFormDlg(MARGINS_FORM, parent) {
  use_own_place(margins_place, false);
  on_init = [this](CFormDlg&) {
    for (int k = 0; k < 4; ++k) {
      set_text(kFirstMargin + k, double_text(margins[k]));
      set_check(kFirstSideLabel + k, labels[k] != 0);
    }
  };
  on_button = [this](CFormDlg&, int id) {
    if (id != kDefaults) return;
    const double value = LANGUAGE_LETTER == 'e' ? 0.5 : 1.25;
    for (int k = 0; k < 4; ++k) set_text(kFirstMargin + k, double_text(value));
  };
  on_ok = [this](CFormDlg&) {
    double values[4];
    for (int k = 0; k < 4; ++k) {
      const std::optional<double> v = checked_entry(*this, kFirstMargin + k, 0, kWidestMargin);
      if (!v) return false;
      values[k] = *v;
    }
    for (int k = 0; k < 4; ++k) {
      margins[k] = values[k];
      labels[k] = check(kFirstSideLabel + k) ? 1 : 0;
    }
    return true;
  };
}

int OpenMarginsDialog(int h, QWidget* parent) {
  auto* margins = static_cast<int32_t*>(GetChartParamPtr(h, PARAM_PRINT_MARGINS));
  if (!margins) {
    debug_log("print margins: chart %d has none\n", h);
    return 0;
  }
  const double divisor = margin_divisor();
  CMarginsDlg dialog(parent);
  const int32_t sides = GetChartParam(h, kSideLabelsParam);
  for (int k = 0; k < 4; ++k) {
    dialog.margins[k] = margins[k] / divisor;
    dialog.labels[k] = (sides >> k) & 1;
  }
  if (dialog.run() != IDOK) return 0;
  int32_t bits = sides & ~0xF;
  for (int k = 0; k < 4; ++k) {
    margins[k] = read_scaled(double_text(dialog.margins[k]), divisor);
    if (dialog.labels[k]) bits |= 1 << k;
  }
  SetChartParam(h, kSideLabelsParam, bits);
  return 0;
}

// ---------------------------------------------------------------- object pick

namespace {

constexpr int kTextColour = 15;
constexpr uint32_t kPickBackground = 0xC0C0C0u;
constexpr uint32_t kPickText = 0x000000u;
constexpr int kGlyphParam = 85;

// The message's lines: runs of control characters separate them.
std::vector<std::string> split_lines(const std::string& message) {
  std::vector<std::string> lines;
  std::string line;
  bool in_break = false;
  for (const char ch : message) {
    if (static_cast<unsigned char>(ch) < 0x20) {
      if (!in_break) lines.push_back(line);
      line.clear();
      in_break = true;
    } else {
      line.push_back(ch);
      in_break = false;
    }
  }
  if (!in_break || lines.empty()) lines.push_back(line);
  return lines;
}

DIALOG_FORM pick_form() {
  DIALOG_FORM form;
  form.caption = MESSAGE_BOX_TITLE;
  form.place_slot = CObjPickDlg::PLACE_SLOT;
  return form;
}
const DIALOG_FORM PICK_FORM = pick_form();

}  // namespace

CObjPickDlg::CObjPickDlg(const std::string& message, const std::vector<std::string>& labels, int h, QWidget* parent)
    : CFormDlg(PICK_FORM, parent), lines_(split_lines(message)), labels_(labels), chart_(h) {
  if (labels_.size() > 4) labels_.resize(4);
  if (labels_.empty()) labels_.push_back(std::string());
  on_init = [this](CFormDlg&) { lay_out(); };
}

void CObjPickDlg::lay_out() {
  const QFontMetrics metrics = fontMetrics();
  const int h = metrics.height();
  const int w = std::max(metrics.averageCharWidth(), 1);
  const int n = static_cast<int>(labels_.size());
  int widest_label = 0;
  for (const std::string& label : labels_) widest_label = std::max(widest_label, metrics.horizontalAdvance(qt(label)));
  int widest_line = 0;
  for (const std::string& line : lines_) widest_line = std::max(widest_line, metrics.horizontalAdvance(qt(line)));
  const int c = std::min(n, 2);
  const int width = std::max((widest_label + 2 * w) * c, widest_line);
  const int lines = static_cast<int>(lines_.size());
  resize(width + 4 * w, h * (lines + 1 + 2 * ((n - 1) / c) + 4) + h / 2);
  const int wide = width + w;
  const int b = wide / 2 - w;
  for (int k = 0; k < n; ++k) {
    auto* button = new QPushButton(qt(labels_[static_cast<size_t>(k)]), this);
    const int id = FIRST_BUTTON + k;
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    int left = (k % c) * wide / c + w;
    if (k == n - 1 && k % 2 == 0) left = (wide - b) / 2 + w;
    const int top = h * (lines + 1 + 2 * (k / c) + 1);
    button->setGeometry(left, top, b, 3 * h / 2);
    button->show();
    connect(button, &QPushButton::clicked, this, [this, id] { click(id); });
  }
}

void CObjPickDlg::click(int id) {
  result_ = id;
  // OK of the framework, which also remembers the place.
  accept();
}

int CObjPickDlg::choose() {
  result_ = IDCANCEL;
  return run() == IDOK ? result_ : IDCANCEL;
}

DIALOG_REQUEST CObjPickDlg::make_request() const {
  DIALOG_REQUEST request = CFormDlg::make_request();
  request.dialog = HelpTopic ? HelpTopic : "";
  request.prompt = windowTitle().toStdString();
  request.lines = lines_;
  for (size_t k = 0; k < labels_.size(); ++k) {
    DIALOG_FIELD field;
    field.id = FIRST_BUTTON + static_cast<int>(k);
    field.kind = CONTROL_KIND::BUTTON;
    field.text = labels_[k];
    request.fields.push_back(field);
  }
  return request;
}

void CObjPickDlg::apply_answer(const DIALOG_ANSWER& answer) {
  for (int id : answer.pressed) {
    if (id >= FIRST_BUTTON && id < FIRST_BUTTON + static_cast<int>(labels_.size())) {
      click(id);
      return;
    }
  }
  // No button: Escape.
  reject();
}

void CObjPickDlg::paintEvent(QPaintEvent* event) {
  CFormDlg::paintEvent(event);
  QImage image(size(), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  {
    platform::RasterContext dc(&image);
    // The lines are written in the dialog's font, the one the box was
    // measured with, so that the longest line fits.
    const QFontInfo info(font());
    platform::FontSpec spec;
    spec.face = info.family().toStdString();
    spec.height = -info.pixelSize();
    spec.weight = info.weight();
    spec.italic = info.italic();
    dc.select_font(spec);
    // Black on grey, in the chart's text drawing, whatever the chart's
    // colours are.
    const uint32_t saved_background = DISPLAY_PALETTE[0];
    const uint32_t saved_text = DISPLAY_PALETTE[kTextColour];
    DISPLAY_PALETTE[0] = kPickBackground;
    DISPLAY_PALETTE[kTextColour] = kPickText;
    const int h = fontMetrics().height();
    const int w = std::max(fontMetrics().averageCharWidth(), 1);
    for (size_t k = 0; k < lines_.size(); ++k) {
      const int32_t glyphs = GetChartParam(chart_, kGlyphParam);
      SetChartParam(chart_, kGlyphParam, 1);
      DrawChartText(chart_, &dc, lines_[k].c_str(), w, static_cast<int>(k + 1) * h, kTextColour, 0);
      SetChartParam(chart_, kGlyphParam, glyphs);
    }
    DISPLAY_PALETTE[0] = saved_background;
    DISPLAY_PALETTE[kTextColour] = saved_text;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}
