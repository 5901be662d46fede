/*
 * Reads typed text as a number and refuses it with a message when it does not fit. number_in_range
 * decides without any window, checked_number adds the message, and checked_entry takes the text
 * and the field's name from a dialog and puts the focus on a refused entry. The two read_
 * functions hand the number out through a reference, which a refusal leaves untouched.
 */
#include "ui/forms/checked_number.h"

#include <QString>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/form_dialog.h"
#include "ui/forms/message_box.h"

namespace {


bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A bound as the message shows it: without a fraction when it has none.
std::string bound_text(double v) {
  char text[32];
  // Fifteen significant digits show 180.0 as 180 and 0.1 as 0.1.
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// A label as a field's name: without its key mark, its colon and the blanks
// around it.
std::string field_name(std::string label) {
  // "&Depth: " loses its mark first, then the blank and the colon, and gives "Depth"; a label of
  // blanks and colons alone gives an empty name.
  std::erase(label, '&');
  while (!label.empty() && (label.back() == ':' || is_blank(label.back()))) label.pop_back();
  size_t start = 0;
  while (start < label.size() && is_blank(label[start])) ++start;
  return label.substr(start);
}

}  // namespace

std::optional<double> number_in_range(const std::string& text, double low, double high, bool whole) {
  const char* start = text.c_str();
  while (is_blank(*start)) ++start;
  if (!*start) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  if (end == start) return std::nullopt;
  while (is_blank(*end)) ++end;
  // Anything left after the number refuses the text, so "12 m" fails at the m. strtod also reads
  // "nan", which passes both range comparisons, so isfinite has to refuse it.
  if (*end || !std::isfinite(v) || v < low || v > high) return std::nullopt;
  if (whole && v != std::trunc(v)) return std::nullopt;
  return v;
}

std::optional<double> checked_number(QWidget* owner, const std::string& field, const std::string& text, double low,
                                     double high, bool whole) {
  if (const std::optional<double> v = number_in_range(text, low, high, whole)) return v;
  const std::string name = field_name(field);
  const std::string from = bound_text(low), to = bound_text(high);
  const std::optional<std::string> message =
      format_text(whole ? TEXT_NOT_A_WHOLE_NUMBER : TEXT_NOT_A_NUMBER, "%s %s %s %s", name.c_str(), from.c_str(),
                  to.c_str(), text.c_str());
  show_message_box(owner, QString::fromStdString(dialog_caption()),
                   QString::fromStdString(message.value_or(name + ": " + from + " .. " + to)));
  return std::nullopt;
}

std::optional<double> checked_entry(FormDialog& dialog, int id, double low, double high, bool whole, int label) {
  std::string field = label != 0 ? dialog.text(label) : dialog.label_of(id);
  // A label of only marks, blanks or colons names nothing, so the window title takes its place.
  if (field_name(field).empty()) field = dialog.windowTitle().toStdString();
  const std::optional<double> v = checked_number(&dialog, field, dialog.text(id), low, high, whole);
  if (!v) {
    if (QWidget* w = dialog.control(id)) w->setFocus();
  }
  return v;
}

bool read_number_entry(FormDialog& dialog, int id, double low, double high, double& out) {
  const std::optional<double> v = checked_entry(dialog, id, low, high);
  if (v) out = *v;
  return v.has_value();
}

bool read_whole_entry(FormDialog& dialog, int id, int low, int high, int& out) {
  const std::optional<double> v = checked_entry(dialog, id, low, high, true);
  // The cast loses nothing: the number is whole and lies between two ints.
  if (v) out = static_cast<int>(*v);
  return v.has_value();
}
