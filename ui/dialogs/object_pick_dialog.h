// The object-pick box: the objects under a click and a button for each.
#pragma once

#include <string>
#include <vector>

#include "ui/forms/form_dialog.h"

class QPaintEvent;
class QWidget;

// A box with a text of several lines (split at runs of control
// characters) and one to four buttons, made at run time.  choose() gives
// the id of the clicked button (101 for the first label .. 104), or
// IDCANCEL on Escape.  The lines are drawn through the chart's own text
// drawing (chart h).
class ObjectPickDialog final : public FormDialog {
 public:
  ObjectPickDialog(const std::string& message, const std::vector<std::string>& labels, int h,
                   QWidget* parent = nullptr);

  int choose();
  const std::vector<std::string>& lines() const { return lines_; }

  static constexpr int FIRST_BUTTON = 101;
  static constexpr int PLACE_SLOT = 1;

 protected:
  DialogRequest make_request() const override;
  void apply_answer(const DialogAnswer& answer) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void lay_out();
  void click(int id);

  std::vector<std::string> lines_;
  std::vector<std::string> labels_;
  int chart_;
  int result_ = IDCANCEL;
};
