/*
 * Shows a short text and one to four buttons, and turns the button clicked into an id. The
 * constructor cuts the message into lines and bounds the labels; once the form starts, the window
 * is sized from the font and the buttons are created. A real click and a prepared answer both end
 * in the same handler, which stores the id and accepts, so choose() can read it after run()
 * returns. Painting borrows the chart's text drawing and, for that time, two entries of the shared
 * display palette.
 */
#include "ui/dialogs/object_pick_dialog.h"

#include <QFontInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/palette.h"
#include "engine/files/data_files.h"
#include "engine/text/text_ids.h"
#include "platform/drawing/raster_context.h"
#include "platform/files/atomic_file.h"
#include "platform/files/paths.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/menus/toolbar_chooser_file.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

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
      // The first control character of a run ends the line and the rest add nothing:
      // "M31\r\nGalaxy" gives "M31" and "Galaxy", while a leading "\n" gives an empty first line.
      if (!in_break) lines.push_back(line);
      line.clear();
      in_break = true;
    } else {
      line.push_back(ch);
      in_break = false;
    }
  }
  // Text after the last break still has to be stored. "A\n" stays one line, and an empty message
  // gives one empty line, so the result has at least one entry.
  if (!in_break || lines.empty()) lines.push_back(line);
  return lines;
}

DialogForm pick_form() {
  DialogForm form;
  form.caption = MESSAGE_BOX_TITLE;
  form.place_slot = ObjectPickDialog::PLACE_SLOT;
  return form;
}
const DialogForm PICK_FORM = pick_form();

}  // namespace

ObjectPickDialog::ObjectPickDialog(const std::string& message, const std::vector<std::string>& labels, int h,
                                   QWidget* parent)
    : FormDialog(PICK_FORM, parent), lines_(split_lines(message)), labels_(labels), chart_(h) {
  if (labels_.size() > 4) labels_.resize(4);
  // lay_out() divides by a column count taken from the labels, so there must be at least one.
  if (labels_.empty()) labels_.push_back(std::string());
  on_init = [this](FormDialog&) {
    lay_out();
    // Titled by what it shows, not by the program.
    setWindowTitle(QString::fromStdString(language_text(TEXT_IDENTIFIED_OBJECT)));
  };
}

void ObjectPickDialog::lay_out() {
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
  // Three lines and three labels make two button rows: h * (3 + 1 + 2 + 4) + h / 2, or 10.5 text
  // heights.
  resize(width + 4 * w, h * (lines + 1 + 2 * ((n - 1) / c) + 4) + h / 2);
  const int wide = width + w;
  // With w = 10 and width = 200, wide is 210 and b is 95; two columns then start at 10 and 115 and
  // end at 105 and 210, inside a window 240 wide.
  const int b = wide / 2 - w;
  for (int k = 0; k < n; ++k) {
    auto* button = new QPushButton(qt(labels_[static_cast<size_t>(k)]), this);
    const int id = FIRST_BUTTON + k;
    button->setObjectName(QString::number(id));
    // Qt would otherwise let Enter press a push button in a dialog.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    int left = (k % c) * wide / c + w;
    // A last button without a partner is centred: with the numbers above it starts at 57 + 10 =
    // 67.
    if (k == n - 1 && k % 2 == 0) left = (wide - b) / 2 + w;
    // Rows are two text heights apart and a button is one and a half high, which leaves half a
    // height between rows.
    const int top = h * (lines + 1 + 2 * (k / c) + 1);
    button->setGeometry(left, top, b, 3 * h / 2);
    button->show();
    connect(button, &QPushButton::clicked, this, [this, id] { click(id); });
  }
}

void ObjectPickDialog::click(int id) {
  // Stored before accept(), because choose() reads it as soon as run() ends.
  result_ = id;
  // OK of the framework, which also remembers the place.
  accept();
}

int ObjectPickDialog::choose() {
  result_ = IDCANCEL;
  return run() == IDOK ? result_ : IDCANCEL;
}

DialogRequest ObjectPickDialog::make_request() const {
  DialogRequest request = FormDialog::make_request();
  request.dialog = HelpTopic ? HelpTopic : "";
  request.prompt = windowTitle().toStdString();
  request.lines = lines_;
  for (size_t k = 0; k < labels_.size(); ++k) {
    DialogField field;
    // The same numbering as the real buttons, so apply_answer() can hand a pressed id straight to
    // click().
    field.id = FIRST_BUTTON + static_cast<int>(k);
    field.kind = ControlKind::BUTTON;
    field.text = labels_[k];
    request.fields.push_back(field);
  }
  return request;
}

void ObjectPickDialog::apply_answer(const DialogAnswer& answer) {
  // The first id that belongs to an existing button wins; with two labels, 103 is passed over.
  for (int id : answer.pressed) {
    if (id >= FIRST_BUTTON && id < FIRST_BUTTON + static_cast<int>(labels_.size())) {
      click(id);
      return;
    }
  }
  // No button: Escape.
  reject();
}

void ObjectPickDialog::paintEvent(QPaintEvent* event) {
  FormDialog::paintEvent(event);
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
      const int32_t glyphs = chart_param_int(chart_, kGlyphParam);
      set_chart_param_int(chart_, kGlyphParam, 1);
      // The first line is placed at y = h, not 0, matching the extra line height that lay_out()
      // reserves above the buttons.
      draw_chart_text(chart_, &dc, lines_[k].c_str(), w, static_cast<int>(k + 1) * h, kTextColour, 0);
      set_chart_param_int(chart_, kGlyphParam, glyphs);
    }
    DISPLAY_PALETTE[0] = saved_background;
    DISPLAY_PALETTE[kTextColour] = saved_text;
  }
  QPainter painter(this);
  // The image covers the whole dialog; the buttons are child widgets and are painted over it.
  painter.drawImage(0, 0, image);
}
