#include "ui/dialogs/object_class_dialogs.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/chart/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "platform/drawing/draw_context.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "solar/positions/body_services.h"
#include "ui/commands/dispatcher.h"
#include "ui/dialogs/image_dialogs.h"
#include "ui/dialogs/object_files.h"
#include "ui/dialogs/comet_elements_dialog.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/view/chart_view.h"
#include "ui/window/application.h"
#include "ui/window/chart_document.h"
#include "ui/window/main_frame.h"

namespace {

// The widest field a class is shown for, degrees (999, the widest the
// overlay list holds, shows it at every field).
constexpr double kWidestField = 999;

// The view helpers' files, columns and values.
constexpr int kCometListTitle = 901;    // texts: 901
constexpr const char* kCometFile = "comets.dat";
constexpr int kCometListWidth = 42;
constexpr int kJupiter = 5;
constexpr int kFullContrast = 256;
constexpr int32_t kImagesShown = 0x10;
constexpr int kFourthOverlayColour = 13;
constexpr int32_t kNormalWeight = 400;
constexpr uint8_t kTrueTypeOnly = 7, kProofQuality = 2;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A language text with its marks as it stands; empty when there is none.
std::string marked_text(int n) { return language_text(n); }

// A language text without marks, cut at its first '%'.
std::string label_text(int n) {
  std::string text = language_text(n);
  strip_marks(text);
  const size_t cut = text.find('%');
  if (cut != std::string::npos) text.resize(cut);
  return text;
}

}  // namespace

std::string without_last_four(std::string text) {
  text.resize(text.size() > 4 ? text.size() - 4 : 0);
  return text;
}

std::string unmarked_text(int n) {
  std::string text = language_text(n);
  strip_marks(text);
  return text;
}

std::string menu_label_text(int h, int n) {
  char label[256] = {};
  if (GetMenuItemLabel(h, label, n) != 0) return {};
  const char* p = label;
  while (*p == '@' || *p == '$') ++p;
  return p;
}

void tell(QWidget* owner, const std::string& text) { show_message_box(owner, MESSAGE_BOX_TITLE, qt(text)); }

int document_chart() {
  CZorva7App* app = the_app();
  return app && app->document() ? app->document()->chart() : 0;
}

namespace {

// ---------------------------------------------------------------- swatches

class SwatchPainter final : public QObject {
 public:
  explicit SwatchPainter(QObject* parent) : QObject(parent) {}
  uint32_t colour = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* button = qobject_cast<QWidget*>(watched);
    if (!button) return false;
    // The button draws itself first; the swatch goes over it.
    static_cast<QObject*>(button)->event(event);
    QPainter painter(button);
    const QRect r = button->rect().adjusted(3, 3, -4, -4);
    painter.fillRect(r, QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    painter.setPen(Qt::black);
    painter.drawRect(r);
    return true;
  }
};

// The least size of a swatch button, which has no text.
constexpr int kSwatchWidth = 40;
constexpr int kSwatchHeight = 24;

}  // namespace

void PaintColorSwatch(QWidget* control, uint32_t colour) {
  if (!control) return;
  auto* painter = control->findChild<SwatchPainter*>(QString(), Qt::FindDirectChildrenOnly);
  if (!painter) {
    painter = new SwatchPainter(control);
    control->installEventFilter(painter);
    control->setMinimumSize(kSwatchWidth, kSwatchHeight);
  }
  painter->colour = colour & 0xFFFFFFu;
  control->update();
}

void PaintSwatchIndex(QWidget* control, uint32_t colour, int index) {
  if (!control) return;
  if (colour == SWATCH_FROM_PALETTE) {
    colour = index >= 0 && index < PALETTE_SIZE ? DISPLAY_PALETTE[index] : 0u;
  }
  PaintColorSwatch(control, colour);
}

// ---------------------------------------------------------------- shared pieces

int ObjectClassName(int object_class, std::string& out) {
  int n = -1;
  if (object_class >= 0 && object_class <= 10) {
    n = 390 + object_class;  // texts: 390-400
  } else if (object_class == 11) {
    n = 1007;  // texts: 1007
  } else if (object_class == 12) {
    n = 1162;  // texts: 1162
  } else if (object_class == 13) {
    n = 1163;  // texts: 1163
  } else if (object_class == 14) {
    n = 1187;  // texts: 1187
  } else {
    return -1;
  }
  out = without_last_four(language_text(n));
  strip_marks(out);
  return n;
}

std::string tenths_text(int32_t tenths) {
  const int64_t v = tenths;
  const int64_t a = v < 0 ? -v : v;
  return (v < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

namespace {

int32_t scaled_value(double value, double scale) {
  const double v = std::round(value * scale);
  if (!(v == v)) return 0;
  return static_cast<int32_t>(
      std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

}  // namespace

int32_t read_scaled(const std::string& text, double scale) { return scaled_value(std::atof(text.c_str()), scale); }

std::string double_text(double value) { return QString::number(value, 'g', 15).toStdString(); }

// ---------------------------------------------------------------- the colour pickers

namespace {

constexpr int kFirstSwatch = 187;
constexpr int kLastSwatch = 202;

constexpr DIALOG_CONTROL COLOR_DLG_CONTROLS[] = {
    {188, CONTROL_KIND::BUTTON, 0, 0, 1, 0},      {189, CONTROL_KIND::BUTTON, 0, 1, 1, 0},
    {190, CONTROL_KIND::BUTTON, 0, 2, 1, 0},      {191, CONTROL_KIND::BUTTON, 0, 3, 1, 0},
    {192, CONTROL_KIND::BUTTON, 1, 0, 1, 0},      {193, CONTROL_KIND::BUTTON, 1, 1, 1, 0},
    {194, CONTROL_KIND::BUTTON, 1, 2, 1, 0},      {195, CONTROL_KIND::BUTTON, 1, 3, 1, 0},
    {196, CONTROL_KIND::BUTTON, 2, 0, 1, 0},      {200, CONTROL_KIND::BUTTON, 2, 1, 1, 0},
    {201, CONTROL_KIND::BUTTON, 2, 2, 1, 0},      {202, CONTROL_KIND::BUTTON, 2, 3, 1, 0},
    {IDCANCEL, CONTROL_KIND::CANCEL, 3, 1, 2, 0}, {0, CONTROL_KIND::LABEL, 0, 0, 0, 0},
};
constexpr DIALOG_TEXT COLOR_DLG_TEXTS[] = {{-1, 974}, {0, 0}};  // texts: 974

DIALOG_FORM color_dlg_form(const char* topic) {
  DIALOG_FORM form;
  form.topic = topic;
  form.controls = COLOR_DLG_CONTROLS;
  form.texts = COLOR_DLG_TEXTS;
  form.ok_cancel_mask = 2;
  return form;
}

int color_dlg_place[2] = {-1, 0};

}  // namespace

int ChooseColourIndex(QWidget* parent, const char* topic) {
  const DIALOG_FORM form = color_dlg_form(topic);
  CFormDlg dialog(form, parent);
  dialog.use_own_place(color_dlg_place, false);
  int result = -1;
  dialog.on_init = [](CFormDlg& d) {
    for (int id = kFirstSwatch; id <= kLastSwatch; ++id) PaintSwatchIndex(d.control(id), SWATCH_FROM_PALETTE, id - 187);
  };
  dialog.on_button = [&result](CFormDlg& d, int id) {
    if (id < kFirstSwatch || id > kLastSwatch) return;
    result = id - kFirstSwatch;
    d.accept();
  };
  dialog.run();
  return result;
}

bool ChooseSystemColour(QWidget* parent, uint32_t& colour) {
  DIALOG_REQUEST request;
  request.dialog = "@SystemColorDlg";
  const QColor start(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
  request.text = start.name().toStdString();
  const DIALOG_ANSWER answer = run_dialog(request, [&](const DIALOG_REQUEST&) {
    DIALOG_ANSWER a;
    const QColor chosen = QColorDialog::getColor(start, parent);
    a.ok = chosen.isValid();
    if (a.ok) a.text = chosen.name().toStdString();
    return a;
  });
  if (!answer.ok) return false;
  const QColor chosen(QString::fromStdString(answer.text));
  if (!chosen.isValid()) return false;
  colour = uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16);
  return true;
}

// ---------------------------------------------------------------- object class

namespace {

enum : int {
  kMagLabel = 351,
  kShowLowLabel = 353,
  kShowHighLabel = 354,
  kMagEdit = 471,
  kShowLow = 472,
  kShowHigh = 473,
  kLabels = 501,
  kModeOff = 551,
  kOptions = 187,
  kClassColour = 188,
};

constexpr DIALOG_CONTROL OBJ_CLASS_CONTROLS[] = {
    {551, CONTROL_KIND::RADIO, 0, 0, 2, 1},       {552, CONTROL_KIND::RADIO, 1, 0, 2, 1},
    {553, CONTROL_KIND::RADIO, 2, 0, 2, 1},       {554, CONTROL_KIND::RADIO, 3, 0, 2, 1},
    {351, CONTROL_KIND::LABEL, 4, 0, 1, 0},       {471, CONTROL_KIND::EDIT, 4, 1, 1, 0},
    {501, CONTROL_KIND::CHECK, 5, 0, 2, 0},       {353, CONTROL_KIND::LABEL, 6, 0, 1, 0},
    {472, CONTROL_KIND::EDIT, 6, 1, 1, 0},        {354, CONTROL_KIND::LABEL, 7, 0, 1, 0},
    {473, CONTROL_KIND::EDIT, 7, 1, 1, 0},        {187, CONTROL_KIND::BUTTON, 8, 0, 1, 0},
    {188, CONTROL_KIND::BUTTON, 8, 1, 1, 0},      {IDOK, CONTROL_KIND::OK, 9, 0, 1, 0},
    {IDCANCEL, CONTROL_KIND::CANCEL, 9, 1, 1, 0}, {0, CONTROL_KIND::LABEL, 0, 0, 0, 0},
};
// texts: 76-78, 1351, 979, 1364, 1365
constexpr DIALOG_TEXT OBJ_CLASS_TEXTS[] = {
    {551, 76}, {552, 78}, {553, 1351}, {554, 77}, {501, 979}, {353, 1364}, {187, 1365}, {0, 0},
};

DIALOG_FORM obj_class_form() {
  DIALOG_FORM form;
  form.controls = OBJ_CLASS_CONTROLS;
  form.texts = OBJ_CLASS_TEXTS;
  form.place_slot = CObjClassDlg::PLACE_SLOT;
  return form;
}
const DIALOG_FORM OBJ_CLASS_FORM = obj_class_form();

constexpr int kElementFileLabel = 1189;  // texts: 1189

}  // namespace

CObjClassDlg::CObjClassDlg(QWidget* parent) : CFormDlg(OBJ_CLASS_FORM, parent) {
  on_init = [this](CFormDlg&) {
    // texts: 80, 1280
    set_text(kMagLabel, dialog_text(enable_flags & MAGNITUDE_ALWAYS ? 80 : 1280));
    if (options_kind == 5) set_text(kOptions, menu_label_text(document_chart(), kElementFileLabel));
    setWindowTitle(qt(caption));
    if (mode >= 0 && mode <= 3) set_check(kModeOff + mode, true);
    set_check(kLabels, labels != 0);
    set_text(kShowLow, double_text(show_low));
    set_text(kShowHigh, double_text(show_high));
    set_text(kMagEdit, magnitude);
    const bool fixed_auto = enable_flags & ENABLE_FIXED_AUTO;
    enable(kModeOff + 2, fixed_auto);
    enable(kModeOff + 3, fixed_auto);
    enable(kLabels, enable_flags & ENABLE_LABELS);
    const bool show_at = enable_flags & ENABLE_SHOW_AT;
    for (int id : {kShowLow, kShowHigh, kShowLowLabel, kShowHighLabel}) enable(id, show_at);
    enable(kOptions, enable_flags & ENABLE_OPTIONS);
    enable(kClassColour, enable_flags & ENABLE_COLOUR);
    if (enable_flags & ENABLE_COLOUR) PaintSwatchIndex(control(kClassColour), SWATCH_FROM_PALETTE, colour);
    set_magnitude_state();
  };
  on_change = [this](CFormDlg&, int id) {
    if (id >= kModeOff && id <= kModeOff + 3) {
      PlaceDialog(this, PLACE_SLOT, 0);
      set_magnitude_state();
    }
  };
  on_button = [this](CFormDlg&, int id) {
    PlaceDialog(this, PLACE_SLOT, 0);
    if (id == kClassColour && (enable_flags & ENABLE_COLOUR)) {
      const int chosen = ChooseColourIndex(this);
      if (chosen >= 0) {
        colour = chosen;
        PaintSwatchIndex(control(kClassColour), SWATCH_FROM_PALETTE, colour);
      }
    } else if (id == kOptions) {
      run_options();
    }
  };
  on_ok = [this](CFormDlg&) {
    // The range is read only where it can be typed; both of its ends are
    // named by the label before the first.
    if (enable_flags & ENABLE_SHOW_AT) {
      const std::optional<double> from = checked_entry(*this, kShowLow, 0, kWidestField, false, kShowLowLabel);
      const std::optional<double> to =
          from ? checked_entry(*this, kShowHigh, 0, kWidestField, false, kShowLowLabel) : std::nullopt;
      if (!to) return false;
      show_low = *from;
      show_high = *to;
    }
    for (int k = 0; k < 4; ++k) {
      if (check(kModeOff + k)) mode = k;
    }
    labels = check(kLabels) ? 1 : 0;
    magnitude = text(kMagEdit);
    return true;
  };
}

void CObjClassDlg::set_magnitude_state() {
  bool on = enable_flags & MAGNITUDE_ALWAYS;
  if (enable_flags & ENABLE_FIXED_AUTO) on = on || check(kModeOff + 2) || check(kModeOff + 3);
  enable(kMagEdit, on);
  enable(kMagLabel, on);
}

void CObjClassDlg::run_options() {
  const int h = document_chart();
  constexpr int kLabelStyle = 30, kLineDays = 127, kEpochFlag = 111, kClassModes = 51, kClusterClass = 9;
  switch (options_kind) {
    case 1:
    case 4: {
      int style = GetChartParam(h, kLabelStyle);
      double days = GetChartParamDouble(h, kLineDays);
      bool shown = days != 0.0;
      const int r = options_kind == 1 ? EditAsteroidOptions(this, style, days, shown, GetChartParam(h, kEpochFlag) != 0)
                                      : EditCometOptions(this, days, shown);
      if (r != IDOK) break;
      if (options_kind == 1) SetChartParam(h, kLabelStyle, style);
      SetChartParamDouble(h, kLineDays, shown ? days : 0.0);
      break;
    }
    case 2: EditPlanetOptions(h); break;
    case 3: {
      auto* modes = static_cast<int32_t*>(GetChartParamPtr(h, kClassModes));
      if (!modes) break;
      int choice = ((modes[kClusterClass] >> 3) & 3) - 1;
      if (EditGalaxyClusterOptions(this, choice) != IDOK) break;
      modes[kClusterClass] = (modes[kClusterClass] & ~0x18) | (((choice + 1) & 3) << 3);
      break;
    }
    case 5: {
      const char* current = static_cast<const char*>(GetChartParamPtr(h, PARAM_TLE_FILE_NAME));
      std::string name;
      AskFileName(true, "", "*.tle", name, current);
      if (name.empty()) break;
      ChartAction(h, CMD_SATELLITE_ELEMENTS, name.c_str());
      set_text(kOptions, menu_label_text(h, kElementFileLabel));
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------- data levels of all classes

namespace {

constexpr int kRowLabel = 351, kFirstModeRadio = 401, kFirstMagEdit = 471, kFirstLabelsCheck = 501;
constexpr int kNoMagnitudeRow = 13;
constexpr int kAsteroidRadio = 559, kClusterRadio = 562;
constexpr int kClusterClassRow = 9;

// The colour button of a row (rows 2-4 and 7-14), else 0.
int colour_button_of_row(int k) {
  if (k >= 2 && k <= 4) return 185 + k;
  if (k >= 7 && k <= 14) return 183 + k;
  return 0;
}

std::vector<DIALOG_CONTROL> full_data_controls() {
  using K = CONTROL_KIND;
  std::vector<DIALOG_CONTROL> c = {
      {271, K::LABEL, 0, 1, 1, 0}, {272, K::LABEL, 0, 2, 1, 0}, {274, K::LABEL, 0, 3, 1, 0},
      {273, K::LABEL, 0, 4, 1, 0}, {300, K::LABEL, 0, 5, 1, 0}, {315, K::LABEL, 0, 6, 1, 0},
      {301, K::LABEL, 0, 7, 1, 0},
  };
  for (int k = 0; k < CFullDataDlg::CLASSES; ++k) {
    const auto row = static_cast<uint8_t>(k + 1);
    const auto group = static_cast<uint8_t>(k + 1);
    c.push_back({kRowLabel + k, K::LABEL, row, 0, 1, 0});
    for (int m = 0; m < 4; ++m)
      c.push_back({kFirstModeRadio + 4 * k + m, K::RADIO, row, static_cast<uint8_t>(1 + m), 1, group});
    if (k != kNoMagnitudeRow) c.push_back({kFirstMagEdit + k, K::EDIT, row, 5, 1, 0});
    c.push_back({kFirstLabelsCheck + k, K::CHECK, row, 6, 1, 0});
    if (const int b = colour_button_of_row(k)) c.push_back({b, K::BUTTON, row, 7, 1, 0});
  }
  c.push_back({304, K::GROUP, 16, 0, 4, 16});
  for (int j = 0; j < 3; ++j) c.push_back({kAsteroidRadio + j, K::RADIO, static_cast<uint8_t>(j), 0, 1, 16});
  for (int j = 0; j < 3; ++j) c.push_back({kClusterRadio + j, K::RADIO, 16, static_cast<uint8_t>(4 + j), 1, 17});
  c.push_back({306, K::CHECK, 17, 0, 4, 0});
  c.push_back({307, K::CHECK, 17, 4, 4, 0});
  c.push_back({IDOK, K::OK, 18, 0, 2, 0});
  c.push_back({IDCANCEL, K::CANCEL, 18, 2, 2, 0});
  c.push_back({0, K::LABEL, 0, 0, 0, 0});
  return c;
}
const std::vector<DIALOG_CONTROL> FULL_DATA_CONTROLS = full_data_controls();

// texts: 920-922, 218-220, 76-78, 976-979, 1108, 1100, 1102, 1351
constexpr DIALOG_TEXT FULL_DATA_TEXTS[] = {
    {559, 920}, {560, 921}, {561, 922}, {562, 218},  {563, 219},  {564, 220},  {271, 76},   {273, 77}, {272, 78},
    {300, 976}, {301, 977}, {315, 979}, {304, 1108}, {306, 1100}, {307, 1102}, {274, 1351}, {-1, 978}, {0, 0},
};

DIALOG_FORM full_data_form() {
  DIALOG_FORM form;
  form.topic = "@FullData";
  form.controls = FULL_DATA_CONTROLS.data();
  form.texts = FULL_DATA_TEXTS;
  return form;
}
const DIALOG_FORM FULL_DATA_FORM = full_data_form();
int full_data_place[2] = {-1, 0};

}  // namespace

CFullDataDlg::CFullDataDlg(const int32_t* modes, const int32_t* mags, const int32_t* cols, QWidget* parent)
    : CFormDlg(FULL_DATA_FORM, parent) {
  std::memcpy(mode_words, modes, sizeof mode_words);
  std::memcpy(magnitudes, mags, sizeof magnitudes);
  std::memcpy(colours, cols, sizeof colours);
  use_own_place(full_data_place, false);
  on_init = [this](CFormDlg&) {
    for (int k = 0; k < CLASSES; ++k) {
      std::string name;
      ObjectClassName(k, name);
      set_text(kRowLabel + k, name);
      const int m = mode_words[k] & 3;
      set_check(kFirstModeRadio + 4 * k + m, true);
      if (k != kNoMagnitudeRow) {
        set_text(kFirstMagEdit + k, tenths_text(magnitudes[k]));
        enable(kFirstMagEdit + k, m >= 2);
      }
      set_check(kFirstLabelsCheck + k, mode_words[k] & 4);
      if (const int b = colour_button_of_row(k)) PaintSwatchIndex(control(b), SWATCH_FROM_PALETTE, colours[k]);
    }
    if (asteroid_labels >= 0 && asteroid_labels <= 2) set_check(kAsteroidRadio + asteroid_labels, true);
    // Catalogue choice 0 (none set) leaves the three radios clear.
    const int clusters = (mode_words[kClusterClassRow] >> 3) & 3;
    if (clusters >= 1) set_check(kClusterRadio + clusters - 1, true);
    set_check(306, check_306);
    set_check(307, check_307);
  };
  on_change = [this](CFormDlg&, int id) {
    const int n = id - kFirstModeRadio;
    if (n < 0 || n >= 4 * CLASSES || !check(id)) return;
    if (n / 4 != kNoMagnitudeRow) enable(kFirstMagEdit + n / 4, n % 4 >= 2);
  };
  on_button = [this](CFormDlg&, int id) {
    for (int k = 0; k < CLASSES; ++k) {
      if (colour_button_of_row(k) != id) continue;
      const int chosen = ChooseColourIndex(this);
      if (chosen >= 0) {
        colours[k] = chosen;
        PaintSwatchIndex(control(id), SWATCH_FROM_PALETTE, chosen);
      }
    }
  };
  on_ok = [this](CFormDlg&) {
    on_ok_read();
    return true;
  };
}

void CFullDataDlg::on_ok_read() {
  for (int n = 0; n < 4 * CLASSES; ++n) {
    if (check(kFirstModeRadio + n)) mode_words[n / 4] = (mode_words[n / 4] & ~3) | (n % 4);
  }
  for (int k = 0; k < CLASSES; ++k) {
    if (k != kNoMagnitudeRow) magnitudes[k] = read_scaled(text(kFirstMagEdit + k), 10.0);
    if (check(kFirstLabelsCheck + k)) {
      mode_words[k] |= 4;
    } else {
      mode_words[k] &= ~4;
    }
  }
  for (int j = 0; j < 3; ++j) {
    if (check(kAsteroidRadio + j)) asteroid_labels = j;
    if (check(kClusterRadio + j))
      mode_words[kClusterClassRow] = (mode_words[kClusterClassRow] & ~0x18) | ((j + 1) << 3);
  }
  check_306 = check(306) ? 1 : 0;
  check_307 = check(307) ? 1 : 0;
}

// ---------------------------------------------------------------- star display

namespace {

struct THREE_STATE_CHECK {
  int control;
  uint32_t bit;
  int text;
};
// texts: 1172, 60, 61, 62, 69, 70, 1168-1170
constexpr THREE_STATE_CHECK THREE_STATE_CHECKS[9] = {
    {151, 0x2000, 1172}, {145, 0x10, 60},   {146, 0x20, 61},   {147, 0x8, 62},     {148, 0x800, 69},
    {149, 0x1000, 70},   {152, 0x40, 1168}, {153, 0x80, 1169}, {154, 0x100, 1170},
};
constexpr int kStarChecks[3] = {137, 138, 287};
constexpr int kStarCheckTexts[3] = {135, 134, 700};  // texts: 135, 134, 700
constexpr int kStarEdits[6] = {155, 142, 143, 144, 150, 156};
constexpr int kStarLabels[6] = {312, 139, 140, 141, 235, 236};
constexpr int kStarLabelTexts[6] = {1280, 856, 857, 858, 964, 1355};  // texts: 1280, 856-858, 964, 1355
// Each entry is read back in units of 1/scale.
constexpr double kStarScales[6] = {10.0, 10.0, 100.0, 100.0, 10.0, 1.0};
// The range each entry takes: magnitudes, sizes, the two size laws, the
// magnitude of the labels, the outline width in pixels.
constexpr double kStarRanges[6][2] = {{-30, 30}, {0, 100}, {0, 100}, {0, 100}, {-30, 30}, {0, 100}};
constexpr int kStarCaption = 925;  // texts: 925
constexpr int kStarSwatches[3] = {187, 188, 189};

constexpr DIALOG_CONTROL STAR_DISP_CONTROLS[] = {
    {312, CONTROL_KIND::LABEL, 0, 0, 1, 0},       {155, CONTROL_KIND::EDIT, 0, 1, 1, 0},
    {139, CONTROL_KIND::LABEL, 1, 0, 1, 0},       {142, CONTROL_KIND::EDIT, 1, 1, 1, 0},
    {140, CONTROL_KIND::LABEL, 2, 0, 1, 0},       {143, CONTROL_KIND::EDIT, 2, 1, 1, 0},
    {141, CONTROL_KIND::LABEL, 3, 0, 1, 0},       {144, CONTROL_KIND::EDIT, 3, 1, 1, 0},
    {235, CONTROL_KIND::LABEL, 4, 0, 1, 0},       {150, CONTROL_KIND::EDIT, 4, 1, 1, 0},
    {236, CONTROL_KIND::LABEL, 5, 0, 1, 0},       {156, CONTROL_KIND::EDIT, 5, 1, 1, 0},
    {137, CONTROL_KIND::CHECK, 6, 0, 2, 0},       {138, CONTROL_KIND::CHECK, 7, 0, 2, 0},
    {287, CONTROL_KIND::CHECK, 8, 0, 2, 0},       {151, CONTROL_KIND::CHECK, 0, 2, 1, 0},
    {145, CONTROL_KIND::CHECK, 1, 2, 1, 0},       {146, CONTROL_KIND::CHECK, 2, 2, 1, 0},
    {147, CONTROL_KIND::CHECK, 3, 2, 1, 0},       {148, CONTROL_KIND::CHECK, 4, 2, 1, 0},
    {149, CONTROL_KIND::CHECK, 5, 2, 1, 0},       {152, CONTROL_KIND::CHECK, 6, 2, 1, 0},
    {153, CONTROL_KIND::CHECK, 7, 2, 1, 0},       {154, CONTROL_KIND::CHECK, 8, 2, 1, 0},
    {187, CONTROL_KIND::BUTTON, 0, 3, 1, 0},      {188, CONTROL_KIND::BUTTON, 1, 3, 1, 0},
    {189, CONTROL_KIND::BUTTON, 2, 3, 1, 0},      {IDOK, CONTROL_KIND::OK, 9, 0, 1, 0},
    {IDCANCEL, CONTROL_KIND::CANCEL, 9, 1, 1, 0}, {0, CONTROL_KIND::LABEL, 0, 0, 0, 0},
};

DIALOG_FORM star_disp_form() {
  DIALOG_FORM form;
  form.topic = "@StarDispDlg";
  form.controls = STAR_DISP_CONTROLS;
  return form;
}
const DIALOG_FORM STAR_DISP_FORM = star_disp_form();
int star_disp_place[2] = {-1, 0};

}  // namespace

CStarDispDlg::CStarDispDlg(QWidget* parent) : CFormDlg(STAR_DISP_FORM, parent) {
  use_own_place(star_disp_place, false);
  on_init = [this](CFormDlg&) {
    for (int k = 0; k < 3; ++k) {
      set_text(kStarChecks[k], marked_text(kStarCheckTexts[k]));
      set_check(kStarChecks[k], checks[k] != 0);
    }
    for (int k = 0; k < 6; ++k) {
      set_text(kStarLabels[k], label_text(kStarLabelTexts[k]));
      set_text(kStarEdits[k], double_text(numbers[k]));
    }
    setWindowTitle(qt(label_text(kStarCaption)));
    for (const THREE_STATE_CHECK& c : THREE_STATE_CHECKS) {
      if (auto* box = qobject_cast<QCheckBox*>(control(c.control))) box->setTristate(true);
    }
    show_flags();
    for (int k = 0; k < 3; ++k) PaintSwatchIndex(control(kStarSwatches[k]), SWATCH_FROM_PALETTE, colours[k]);
  };
  on_change = [this](CFormDlg&, int id) {
    if (showing_) return;
    for (const THREE_STATE_CHECK& c : THREE_STATE_CHECKS) {
      if (c.control != id) continue;
      read_flags();
      show_flags();
    }
  };
  on_button = [this](CFormDlg&, int id) {
    for (int k = 0; k < 3; ++k) {
      if (kStarSwatches[k] != id) continue;
      const int chosen = ChooseColourIndex(this);
      if (chosen >= 0) {
        colours[k] = chosen;
        PaintSwatchIndex(control(id), SWATCH_FROM_PALETTE, chosen);
      }
    }
  };
  on_ok = [this](CFormDlg&) {
    double values[6];
    for (int k = 0; k < 6; ++k) {
      const std::optional<double> v = checked_entry(*this, kStarEdits[k], kStarRanges[k][0], kStarRanges[k][1]);
      if (!v) return false;
      values[k] = *v;
    }
    read_flags();
    std::copy(std::begin(values), std::end(values), numbers);
    for (int k = 0; k < 3; ++k) checks[k] = check(kStarChecks[k]) ? 1 : 0;
    return true;
  };
}

void CStarDispDlg::show_flags() {
  // texts: 76-78
  const std::string words[3] = {language_text(76), language_text(78), language_text(77)};
  for (const THREE_STATE_CHECK& c : THREE_STATE_CHECKS) {
    const int state = !(shown & c.bit) ? 0 : ((automatic & c.bit) ? 2 : 1);
    // Setting the state reports a change, which must not read the words
    // back while they are being shown.
    showing_ = true;
    set_check_state(c.control, state);
    showing_ = false;
    set_text(c.control, without_last_four(marked_text(c.text)) + words[state]);
  }
}

void CStarDispDlg::read_flags() {
  for (const THREE_STATE_CHECK& c : THREE_STATE_CHECKS) {
    const int state = check_state(c.control);
    if (state == 0) {
      shown &= ~c.bit;
      automatic &= ~c.bit;
    } else if (state == 1) {
      shown |= c.bit;
      automatic &= ~c.bit;
    } else {
      shown |= c.bit;
      automatic |= c.bit;
    }
  }
}

// ---------------------------------------------------------------- colour scheme

namespace {

constexpr int kSchemeRadio = 551;
constexpr int kSchemeSwatches[3] = {187, 188, 189};
constexpr int kSchemePlaceSlot = 3;

constexpr DIALOG_CONTROL COLOR_SCHEME_CONTROLS[] = {
    {551, CONTROL_KIND::RADIO, 0, 0, 3, 1},  {552, CONTROL_KIND::RADIO, 1, 0, 3, 1},
    {553, CONTROL_KIND::RADIO, 2, 0, 3, 1},  {554, CONTROL_KIND::RADIO, 3, 0, 3, 1},
    {555, CONTROL_KIND::RADIO, 4, 0, 3, 1},  {501, CONTROL_KIND::CHECK, 5, 0, 3, 0},
    {502, CONTROL_KIND::CHECK, 6, 0, 3, 0},  {187, CONTROL_KIND::BUTTON, 7, 0, 1, 0},
    {188, CONTROL_KIND::BUTTON, 7, 1, 1, 0}, {189, CONTROL_KIND::BUTTON, 7, 2, 1, 0},
    {IDOK, CONTROL_KIND::OK, 8, 0, 1, 0},    {IDCANCEL, CONTROL_KIND::CANCEL, 8, 2, 1, 0},
    {0, CONTROL_KIND::LABEL, 0, 0, 0, 0},
};
// texts: 9, 1062, 17, 1259, 1260, 1251, 1252, 1261
constexpr DIALOG_TEXT COLOR_SCHEME_TEXTS[] = {
    {551, 9}, {552, 1062}, {553, 17}, {554, 1259}, {555, 1260}, {501, 1251}, {502, 1252}, {-1, 1261}, {0, 0},
};

DIALOG_FORM color_scheme_form() {
  DIALOG_FORM form;
  form.controls = COLOR_SCHEME_CONTROLS;
  form.texts = COLOR_SCHEME_TEXTS;
  return form;
}
const DIALOG_FORM COLOR_SCHEME_FORM = color_scheme_form();

}  // namespace

CColorSchemeDlg::CColorSchemeDlg(QWidget* parent) : CFormDlg(COLOR_SCHEME_FORM, parent) {
  on_init = [this](CFormDlg&) {
    if (scheme >= 0 && scheme <= 4) set_check(kSchemeRadio + scheme, true);
    set_check(501, check_501);
    set_check(502, check_502);
    for (int k = 0; k < 3; ++k) PaintSwatchIndex(control(kSchemeSwatches[k]), colours[k], 0);
    // The slot keeps the place where the dialog opened.
    adjustSize();
    PlaceDialog(this, kSchemePlaceSlot, 1);
  };
  on_button = [this](CFormDlg&, int id) {
    for (int k = 0; k < 3; ++k) {
      if (kSchemeSwatches[k] != id) continue;
      if (ChooseSystemColour(this, colours[k])) PaintSwatchIndex(control(id), colours[k], 0);
    }
  };
  on_ok = [this](CFormDlg&) {
    for (int k = 0; k < 5; ++k) {
      if (check(kSchemeRadio + k)) scheme = k;
    }
    check_501 = check(501) ? 1 : 0;
    check_502 = check(502) ? 1 : 0;
    return true;
  };
}

// ---------------------------------------------------------------- the openers

namespace {

enum : int {
  kMagLimit = 6,
  kStarSizes = 62,
  kSizeLaw1 = 26,
  kSizeLaw2 = 27,
  kMagText = 25,
  kOutlineValue = 121,
  kSpectrumColours = 16,
  kOutlines = 17,
  kMarks2 = 24,
  kShownFlags = 22,
  kAutoFlags = 23,
  kElementColours = 66,
  kClassModes = 51,
  kClassMags = 52,
  kClassColours = 74,
  kAsteroidLabels = 30,
  kPlanetFlags = 84,
  kColourMode = 63,
  kColourMode2 = 96,
  kBackground2 = 100,
  kBackground1 = 99,
  kBackground3 = 107,
  kSchemeChanged = 147,
};
constexpr int kStarParams[6] = {kMagLimit, kStarSizes, kSizeLaw1, kSizeLaw2, kMagText, kOutlineValue};
constexpr int kFirstStarColour = 8;

}  // namespace

int OpenStarDisplayDialog(int h, QWidget* parent) {
  CStarDispDlg dialog(parent);
  for (int k = 0; k < 6; ++k) dialog.numbers[k] = GetChartParam(h, kStarParams[k]) / kStarScales[k];
  dialog.checks[0] = GetChartParam(h, kSpectrumColours);
  dialog.checks[1] = GetChartParam(h, kOutlines);
  const int bit = GetChartParam(h, kMarks2) & 1;
  dialog.checks[2] = bit;
  dialog.shown = static_cast<uint32_t>(GetChartParam(h, kShownFlags));
  dialog.automatic = static_cast<uint32_t>(GetChartParam(h, kAutoFlags));
  auto* colours = static_cast<int32_t*>(GetChartParamPtr(h, kElementColours));
  if (!colours) {
    debug_log("star display: chart %d has no element colours\n", h);
    return 0;
  }
  std::copy(colours + kFirstStarColour, colours + kFirstStarColour + 3, dialog.colours);
  if (dialog.run() != IDOK) return 0;
  for (int k = 0; k < 6; ++k) {
    const double v = dialog.numbers[k] * kStarScales[k];
    // The last one keeps its whole part; the others are rounded.
    SetChartParam(h, kStarParams[k], k == 5 ? static_cast<int32_t>(std::trunc(v)) : scaled_value(v, 1.0));
  }
  SetChartParam(h, kSpectrumColours, dialog.checks[0]);
  SetChartParam(h, kOutlines, dialog.checks[1]);
  if (dialog.checks[2] != bit) XorChartParam(h, kMarks2, 1);
  SetChartParam(h, kShownFlags, static_cast<int32_t>(dialog.shown));
  SetChartParam(h, kAutoFlags, static_cast<int32_t>(dialog.automatic));
  std::copy(dialog.colours, dialog.colours + 3, colours + kFirstStarColour);
  return 1;
}

int OpenFullDataDialog(int h, QWidget* parent) {
  auto* modes = static_cast<int32_t*>(GetChartParamPtr(h, kClassModes));
  auto* mags = static_cast<int32_t*>(GetChartParamPtr(h, kClassMags));
  auto* colours = static_cast<int32_t*>(GetChartParamPtr(h, kClassColours));
  if (!modes || !mags || !colours) {
    debug_log("data levels: chart %d has no class tables\n", h);
    return 0;
  }
  CFullDataDlg dialog(modes, mags, colours, parent);
  dialog.asteroid_labels = GetChartParam(h, kAsteroidLabels);
  const int32_t planet_flags = GetChartParam(h, kPlanetFlags);
  dialog.check_306 = planet_flags & 1;
  dialog.check_307 = (planet_flags >> 1) & 1;
  if (dialog.run() != IDOK) return 0;
  std::memcpy(modes, dialog.mode_words, sizeof dialog.mode_words);
  std::memcpy(mags, dialog.magnitudes, sizeof dialog.magnitudes);
  std::memcpy(colours, dialog.colours, sizeof dialog.colours);
  SetChartParam(h, kAsteroidLabels, dialog.asteroid_labels);
  SetChartParam(h, kPlanetFlags, dialog.check_306 + 2 * dialog.check_307);
  return 1;
}

int OpenColourSchemeDialog(int h, QWidget* parent, std::string& command_text) {
  CColorSchemeDlg dialog(parent);
  dialog.scheme = GetChartParam(h, kColourMode);
  const int32_t mode2 = GetChartParam(h, kColourMode2);
  dialog.check_501 = mode2 & 1;
  dialog.check_502 = (mode2 >> 1) & 1;
  const int params[3] = {kBackground2, kBackground1, kBackground3};
  for (int k = 0; k < 3; ++k) dialog.colours[k] = static_cast<uint32_t>(GetChartParam(h, params[k]));
  if (dialog.run() != IDOK) return 0;
  SetChartParam(h, kColourMode, dialog.scheme);
  SetChartParam(h, kColourMode2, dialog.check_501 + 2 * dialog.check_502);
  for (int k = 0; k < 3; ++k) SetChartParam(h, params[k], static_cast<int32_t>(dialog.colours[k]));
  XorChartParam(h, kColourMode, 2);
  DISPATCH.chart_action(h, kSchemeChanged, command_text.c_str());
  return 1;
}

// ---------------------------------------------------------------- the file dialog

namespace {

// The folder part of a program file name or path: up to its last '\' or
// '/', mapped to a Linux path; empty without one.
std::string folder_of(const char* path) {
  if (!path) return {};
  const std::string text = path;
  const size_t cut = text.find_last_of("\\/");
  if (cut == std::string::npos) return {};
  const std::string folder = cut == 0 ? text.substr(0, 1) : text.substr(0, cut);
  const std::optional<std::string> mapped = platform::map_path(folder);
  if (!mapped) return {};
  return QDir(QString::fromStdString(*mapped)).absolutePath().toStdString();
}

QWidget* main_window() {
  CZorva7App* app = the_app();
  return app ? app->main_frame() : nullptr;
}

}  // namespace

void AskFileName(bool open, const std::string& extension, const std::string& name, std::string& out,
                 const char* folder) {
  out.clear();
  std::string start = folder_of(folder);
  // The user's working folder: the shared one while this program works in
  // a private folder of its own.
  if (start.empty()) start = platform::shared_working_folder();
  if (start.empty()) start = QDir::currentPath().toStdString();
  DIALOG_REQUEST request;
  request.dialog = open ? "@FileOpenDlg" : "@FileSaveDlg";
  request.text = name;
  request.lines = {start, extension};
  const DIALOG_ANSWER answer = run_dialog(request, [&](const DIALOG_REQUEST&) {
    QFileDialog dialog(main_window(), QString::fromStdString(dialog_caption()), QString::fromStdString(start));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    std::string suffix = extension;
    suffix.erase(0, suffix.find_first_not_of("*."));
    if (!suffix.empty() && suffix.find_first_of("*?") == std::string::npos)
      dialog.setDefaultSuffix(QString::fromStdString(suffix));
    // A pattern shows the folder's files that match it, a name is offered
    // as the file.
    if (name.find_first_of("*?") != std::string::npos) {
      dialog.setNameFilter(QString::fromStdString(name));
    } else if (!name.empty()) {
      dialog.selectFile(QString::fromStdString(name));
    }
    DIALOG_ANSWER a;
    a.ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (a.ok) a.text = dialog.selectedFiles().front().toStdString();
    return a;
  });
  // The engine's relative names mean the working folder again.
  RestoreStartDirectory();
  if (!answer.ok || answer.text.empty()) return;
  // A relative answer names a file of the start folder.
  out = QDir(QString::fromStdString(start)).absoluteFilePath(QString::fromStdString(answer.text)).toStdString();
}

int ChooseMpcorbFile(int which) {
  std::string path;
  AskFileName(true, "", "*.*", path, get_setting("MPC_PATH"));
  if (path.empty()) return 0;
  std::FILE* file = platform::open_regular_file(path, "rb");
  if (!file) {
    // The file is named: the user may have typed its name.
    const auto text = format_text(2569, "%s", path.c_str());
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(text.value_or(path)));
    return 0;
  }
  std::fclose(file);
  const int r = DISPATCH.chart_action(0, which ? CMD_ASTROMETRY : CMD_IMPORT_ELEMENTS, path.c_str());
  // The command's message (a file it could not read) is the caller's to show.
  return r == 0 || r == 1 ? 1 : r;
}

// ---------------------------------------------------------------- the element editor

bool EditCometElements() {
  HelpTopic = "@SelectAddCometDlg";
  std::string line;
  const int index = PickLineFromListFile(language_text(kCometListTitle), kCometFile, line, 0, kCometListWidth);
  HelpTopic = nullptr;
  if (index < 0 || line.empty()) return false;
  CAddCometDlg dialog(main_window());
  if (!comet_entry_from_line(line, dialog.entry)) {
    debug_log("comets.dat: record %d cannot be edited: %s\n", index, line.c_str());
    return false;
  }
  // The "(new ...)" lines after the records stand for a record to add.
  dialog.record = line.rfind("(new ", 0) == 0 ? -1 : index;
  if (dialog.run() == IDOK) return write_comet_record(dialog.entry, dialog.record) == 0;
  return dialog.ended_with == CAddCometDlg::DELETED;
}

// ---------------------------------------------------------------- planet maps

int EditPlanetOptions(int h) {
  const int body = FindBodyInView(h);
  if (body < 0 || body >= BODY_COUNT) return 0;
  uint8_t& byte = PLANET_MAP_OPTIONS[body];
  const uint8_t old_byte = byte;
  // The variants that exist: map files 0, 1, 2 ... up to the first that does
  // not open, and never beyond the 16 the four bits can name.
  int count = 0;
  for (; count <= PLANET_MAP_VARIANT_MASK; ++count) {
    byte = static_cast<uint8_t>(count);
    std::FILE* file = open_planet_map(body);
    if (!file) break;
    std::fclose(file);
  }
  byte = old_byte;

  auto* spacing = static_cast<double*>(GetChartParamPtr(h, PARAM_PLANET_VALUE_1));
  auto* rgb = static_cast<uint32_t*>(GetChartParamPtr(h, PARAM_PLANET_MAP_RGB));
  if (!spacing || !rgb) return 0;
  const int32_t flags = GetChartParam(h, PARAM_PLANET_FLAGS);
  const bool jupiter = body == kJupiter;

  CPlanetMapDlg dialog(main_window());
  dialog.body = body;
  dialog.usable_maps = count;
  dialog.checks[0] = (byte & PLANET_MAP_FEATURE_SYMBOLS) ? 1 : 0;
  dialog.checks[1] = (byte & PLANET_MAP_FEATURE_NAMES) ? 1 : 0;
  dialog.checks[2] = (byte & PLANET_MAP_GRID) ? 1 : 0;
  dialog.checks[3] = flags & 1;
  dialog.checks[4] = (flags >> 1) & 1;
  const int index = (byte + 2) & PLANET_MAP_VARIANT_MASK;
  dialog.radio = index < count + 2 ? index : 0;
  dialog.numbers[0] = spacing[0];
  dialog.numbers[1] = spacing[1];
  dialog.value_473 = jupiter ? GetChartParamDouble(h, PARAM_GRS_LONGITUDE) : GetChartParam(h, PARAM_PLANET_MAP_VALUE);
  dialog.lo = GetChartParam(h, PARAM_PLANET_CONTRAST_LOW);
  dialog.hi = GetChartParam(h, PARAM_PLANET_CONTRAST_HIGH);
  if (dialog.lo == 0 && dialog.hi == 0) dialog.hi = kFullContrast;
  const double density = std::round(GetChartParamDouble(h, PARAM_PLANET_CONTRAST_VALUE));
  SetChartParamDouble(h, PARAM_PLANET_CONTRAST_VALUE, density);
  dialog.value_334 = density;
  for (int k = 0; k < 3; ++k) dialog.colours[k] = rgb[k];
  const int old_lo = dialog.lo, old_hi = dialog.hi;
  const double old_473 = dialog.value_473;
  const uint32_t old_colours[3] = {rgb[0], rgb[1], rgb[2]};

  if (dialog.run() != IDOK) return 0;
  int changed = 0;
  const int new_byte = ((dialog.checks[2] * 2 + dialog.checks[1]) * 2 + dialog.checks[0]) * 16 +
                       ((dialog.radio - 2) & PLANET_MAP_VARIANT_MASK);
  if (new_byte != old_byte || dialog.numbers[0] != spacing[0] || dialog.numbers[1] != spacing[1] ||
      dialog.lo != old_lo || dialog.hi != old_hi || dialog.value_334 != density) {
    byte = static_cast<uint8_t>(new_byte);
    spacing[0] = dialog.numbers[0];
    spacing[1] = dialog.numbers[1];
    int lo = dialog.lo, hi = dialog.hi;
    if (lo < 0) {
      hi += lo;
      lo = 0;
    }
    SetChartParam(h, PARAM_PLANET_CONTRAST_LOW, lo);
    SetChartParam(h, PARAM_PLANET_CONTRAST_HIGH, hi);
    SetChartParamDouble(h, PARAM_PLANET_CONTRAST_VALUE, dialog.value_334);
    changed = 1;
  }
  if (dialog.value_473 != old_473) {
    if (jupiter) {
      SetChartParamDouble(h, PARAM_GRS_LONGITUDE, dialog.value_473);
      changed = 1;
    } else if (dialog.value_473 >= 0.0 && dialog.value_473 <= 100.0) {
      SetChartParam(h, PARAM_PLANET_MAP_VALUE, static_cast<int32_t>(dialog.value_473));
      changed = 1;
    }
  }
  const int32_t new_flags = (flags & ~3) | dialog.checks[3] | (dialog.checks[4] << 1);
  if (new_flags != flags) {
    SetChartParam(h, PARAM_PLANET_FLAGS, new_flags);
    changed = 1;
  }
  for (int k = 0; k < 3; ++k) {
    if (dialog.colours[k] == old_colours[k]) continue;
    rgb[k] = dialog.colours[k];
    changed = 1;
  }
  return changed;
}

// ---------------------------------------------------------------- classes, images and overlays

int EditClassDisplay(int h, int c) {
  if (c < 0 || c >= CFullDataDlg::CLASSES) return -2;
  auto* modes = static_cast<int32_t*>(GetChartParamPtr(h, PARAM_CLASS_MODE_WORDS));
  auto* mags = static_cast<int32_t*>(GetChartParamPtr(h, PARAM_CLASS_MAG_LIMITS));
  auto* colours = static_cast<int32_t*>(GetChartParamPtr(h, PARAM_CLASS_FIRST_COLOURS));
  if (!modes || !mags || !colours) return -1;
  CObjClassDlg dialog(main_window());
  dialog.mode = modes[c] & 3;
  dialog.labels = (modes[c] & 4) ? 1 : 0;
  dialog.magnitude = tenths_text(mags[c]);
  dialog.show_low = 0.0;
  dialog.show_high = 180.0;
  dialog.colour = colours[c];
  ObjectClassName(c, dialog.caption);
  switch (c) {
    case 8: dialog.options_kind = 1; break;
    case 4: dialog.options_kind = 2; break;
    case 9: dialog.options_kind = 3; break;
    case 10: dialog.options_kind = 4; break;
    case 14: dialog.options_kind = 5; break;
    default: dialog.options_kind = 0; break;
  }
  int mask = CObjClassDlg::ENABLE_LABELS | CObjClassDlg::ENABLE_FIXED_AUTO;
  if (dialog.options_kind) mask |= CObjClassDlg::ENABLE_OPTIONS;
  if (c > 1 && c != 5 && c != 6) mask |= CObjClassDlg::ENABLE_COLOUR;
  dialog.enable_flags = mask;
  if (dialog.run() != IDOK) return -1;
  modes[c] = (modes[c] & ~7) | (dialog.labels * 4 + dialog.mode);
  mags[c] = read_scaled(dialog.magnitude, 10.0);
  colours[c] = dialog.colour;
  return 0;
}

int EditImageOptions(int h) {
  auto* limits = static_cast<double*>(GetChartParamPtr(h, PARAM_DISPLAY_LIMITS));
  if (!limits) return -1;
  CImagesDlg dialog(main_window());
  const bool shown = (GetChartParam(h, PARAM_LAYER_FLAGS) & kImagesShown) != 0;
  const int32_t invert = GetChartParam(h, PARAM_IMAGE_INVERT);
  dialog.show_images = shown;
  dialog.check_502 = invert != 0;
  // The third and fourth doubles: the field sizes at which images show.
  dialog.show_low = limits[2];
  dialog.show_high = limits[3];
  if (dialog.run() != IDOK) return -1;
  if (dialog.show_images != shown) XorChartParam(h, PARAM_LAYER_FLAGS, kImagesShown);
  if (dialog.check_502 != (invert != 0)) SetChartParam(h, PARAM_IMAGE_INVERT, dialog.check_502 ? 1 : 0);
  limits[2] = dialog.show_low;
  limits[3] = dialog.show_high;
  return 0;
}

int EditOverlayList(const std::string& name) {
  std::string text;
  {
    std::FILE* file = platform::open_file(OVERLAY_LIST_FILE, "rb");
    if (!file) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  OVERLAY_LIST_RECORD record;
  if (!find_overlay_record(text, name, record)) return -1;
  const int k = record.position;
  CObjClassDlg dialog(main_window());
  dialog.mode = record.on ? 1 : 0;
  dialog.caption = record.title;
  dialog.show_low = record.low;
  dialog.show_high = record.high;
  dialog.enable_flags = CObjClassDlg::ENABLE_SHOW_AT;
  // The first four overlays have a colour of their own.
  int32_t* colour = nullptr;
  if (auto* colours = static_cast<int32_t*>(GetChartParamPtr(document_chart(), PARAM_ELEMENT_COLOURS))) {
    if (k >= 1 && k <= 3) colour = &colours[3 + k];
    if (k == 4) colour = &colours[kFourthOverlayColour];
  }
  if (colour) {
    dialog.enable_flags |= CObjClassDlg::ENABLE_COLOUR;
    dialog.colour = *colour;
  }
  if (dialog.run() != IDOK) return -1;
  set_overlay_record(text, record.offset, dialog.mode != 0, dialog.show_low, dialog.show_high);
  std::string error;
  if (!platform::write_whole_file(OVERLAY_LIST_FILE, text, &error)) {
    tell(main_window(), std::string(OVERLAY_LIST_FILE) + ": " + error);
    return -1;
  }
  if (colour) *colour = dialog.colour;
  return 0;
}

// ---------------------------------------------------------------- fonts

void FillFontInfo(platform::DrawContext* dc, CHART_LOGFONT& font) {
  static_assert(sizeof(CHART_LOGFONT) == 60, "the font record the font dialog starts from");
  CHART_LOGFONT empty{};
  if (!dc || std::memcmp(&font, &empty, sizeof font) != 0) return;
  const platform::FontSpec spec = dc->current_font();
  const platform::FontMetrics metrics = dc->font_metrics();
  std::snprintf(font.face_name, sizeof font.face_name, "%s", spec.face.c_str());
  font.height = metrics.height;
  font.weight = spec.weight ? spec.weight : kNormalWeight;
  font.char_set = 0;
  font.pitch_and_family = 0;
  font.out_precision = kTrueTypeOnly;
  font.clip_precision = 0;
  font.quality = kProofQuality;
}
