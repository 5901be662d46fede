// Dialogs opened the way the program opens them and answered by a script:
// the answers in order, every question kept, and each dialog once as a
// picture in the build tree.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/ui/shell_fixture.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/form_dialog.h"
#include "ui/view/chart_view.h"

namespace dialog_script {

// The scripted answers and their helpers are those of the dialog tests
// that record chart commands too.
using dialog_testing::cancel;
using dialog_testing::entry;
using dialog_testing::field_of;
using dialog_testing::ok;
using dialog_testing::typed;
using dialog_testing::value;

class DialogScriptTest : public shell_testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::filesystem::create_directories(ZORVA_PICTURE_DIR);
    set_dialog_script([this](const DIALOG_REQUEST& request) {
      asked_.push_back(request);
      keep_picture(request);
      if (on_ask_) on_ask_(request);
      if (answers_.empty()) return DIALOG_ANSWER{};
      DIALOG_ANSWER answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
  }
  void TearDown() override {
    set_dialog_script({});
    ShellTest::TearDown();
  }

  // The dialog now open whose caption is the request's.
  static QWidget* open_dialog(const DIALOG_REQUEST& request) {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (dynamic_cast<CFormDlg*>(w) && w->windowTitle().toStdString() == request.prompt) found = w;
    }
    return found;
  }
  // Each dialog once as a picture, named by its topic and caption (two
  // dialogs may share a topic).
  void keep_picture(const DIALOG_REQUEST& request) {
    std::string name = request.dialog.empty() ? request.prompt : request.dialog.substr(1);
    if (!request.dialog.empty() && !request.prompt.empty()) name += "_" + request.prompt;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    if (name.empty() || !pictured_.insert(name).second) return;
    if (QWidget* w = open_dialog(request)) {
      const std::string file = std::string(ZORVA_PICTURE_DIR) + "/dialog_" + name + ".png";
      EXPECT_TRUE(w->grab().save(QString::fromStdString(file), "PNG")) << file;
    }
  }

  bool started() {
    if (!start()) return false;
    return wait_for_drawing();
  }
  // Runs command n with these answers; the answers left over.
  size_t run(int n, std::vector<DIALOG_ANSWER> answers) {
    answers_ = std::move(answers);
    asked_.clear();
    messages_.clear();
    view()->ExecuteCommand(n, 0);
    return answers_.size();
  }
  // Runs a dialog of the caller's with these answers; the answers left over.
  size_t run_with(std::vector<DIALOG_ANSWER> answers, const std::function<void()>& open) {
    answers_ = std::move(answers);
    asked_.clear();
    messages_.clear();
    open();
    return answers_.size();
  }
  int32_t* block(int id) { return static_cast<int32_t*>(GetChartParamPtr(chart(), id)); }
  static std::string text_of(int n) {
    const char* t = GetText(n);
    return t ? t : "";
  }

  std::vector<DIALOG_REQUEST> asked_;
  std::vector<DIALOG_ANSWER> answers_;
  std::function<void(const DIALOG_REQUEST&)> on_ask_;
  std::set<std::string> pictured_;
};

}  // namespace dialog_script
