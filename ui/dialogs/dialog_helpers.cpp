/*
 * Supplies the dialogs with shared access to the shell's chart and window, bare label texts, and
 * number conversions. An entry's text becomes a double in read_scaled and then a rounded, clamped
 * integer in scaled_value; tenths_text and double_text go the other way, to text. Nothing is
 * stored between calls.
 */
#include "ui/dialogs/dialog_helpers.h"

#include <QMainWindow>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/pipeline/handle_interface.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/window/shell_services.h"
#include "ui/view/chart_document.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::string without_last_four(std::string text) {
  // The size test keeps the unsigned subtraction from wrapping; four characters or fewer leave an
  // empty text.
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
  if (menu_item_label(h, label, n) != 0) return {};
  const char* p = label;
  while (*p == '@' || *p == '$') ++p;
  return p;
}

void tell(QWidget* owner, const std::string& text) { show_message_box(owner, MESSAGE_BOX_TITLE, qt(text)); }

int document_chart() {
  CZorva7Doc* document = shell_services.document();
  return document ? document->chart() : 0;
}

QWidget* main_window() {
  return shell_services.main_frame();
}

// ---------------------------------------------------------------- shared pieces

int ObjectClassName(int object_class, std::string& out) {
  int n = -1;
  if (object_class >= 0 && object_class <= 10) {
    // Classes 0 to 10 have consecutive text numbers, so the class is the offset; the later classes
    // each name their own.
    n = TEXT_OBJECT_CLASS_LABELS_FIRST + object_class;
  } else if (object_class == 11) {
    n = TEXT_COMETS_LABEL;
  } else if (object_class == 12) {
    n = TEXT_QUASARS_LABEL;
  } else if (object_class == 13) {
    n = TEXT_GALAXY_CLUSTERS_LABEL;
  } else if (object_class == 14) {
    n = TEXT_SATELLITES_LABEL;
  } else {
    return -1;
  }
  out = without_last_four(language_text(n));
  strip_marks(out);
  return n;
}

std::string tenths_text(int32_t tenths) {
  // Widened so that the lowest 32-bit value can be negated. The sign is written apart because -5 /
  // 10 is 0 and would lose it.
  const int64_t v = tenths;
  const int64_t a = v < 0 ? -v : v;
  return (v < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

int32_t scaled_value(double value, double scale) {
  const double v = std::round(value * scale);
  // NaN alone differs from itself; it has to go before the clamp, which would pass it on to an
  // undefined integer conversion.
  if (!(v == v)) return 0;
  return static_cast<int32_t>(
      std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

int32_t read_scaled(const std::string& text, double scale) { return scaled_value(std::atof(text.c_str()), scale); }

std::string double_text(double value) { return QString::number(value, 'g', 15).toStdString(); }
