// A test scope for dialogs opened the way the program opens them and
// answered by a script: the started program, the requests each dialog made,
// the answers handed out in turn, OK/Cancel questions answered from a list,
// and one picture of each dialog kept in the build tree.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "tests/ui/shell_fixture.h"
#include "ui/commands/dispatcher.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/form_dialog.h"
#include "ui/forms/message_box.h"
#include "ui/view/chart_view.h"

namespace dialog_testing {

inline DialogField entry(int id, const std::string& text) {
  DialogField f;
  f.id = id;
  f.text = text;
  return f;
}
inline DialogField value(int id, int v) {
  DialogField f;
  f.id = id;
  f.value = v;
  return f;
}
inline DialogAnswer ok(std::vector<DialogField> fields = {}, std::vector<int> pressed = {}) {
  DialogAnswer a;
  a.ok = true;
  a.fields = std::move(fields);
  a.pressed = std::move(pressed);
  return a;
}
inline DialogAnswer cancel(std::vector<DialogField> fields = {}, std::vector<int> pressed = {}) {
  DialogAnswer a = ok(std::move(fields), std::move(pressed));
  a.ok = false;
  return a;
}
// The answer of a string entry.
inline DialogAnswer typed(const std::string& text) {
  DialogAnswer a;
  a.ok = true;
  a.text = text;
  return a;
}

inline const DialogField* field_of(const DialogRequest& r, int id) {
  for (const DialogField& f : r.fields)
    if (f.id == id) return &f;
  return nullptr;
}

// The chart commands the dialogs ran (the engine does not see them), and
// what each answers.
struct ChartCall {
  int id;
  std::string text;
};
inline std::vector<ChartCall> chart_calls;
inline int chart_action_result = 0;
inline void record_chart_actions() {
  chart_calls.clear();
  chart_action_result = 0;
  DISPATCH.execute_action = [](int, int id, const char* text) {
    chart_calls.push_back({id, text ? text : ""});
    return chart_action_result;
  };
}

class ScriptedDialogTest : public shell_testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    std::filesystem::create_directories(ZORVA_PICTURE_DIR);
    set_dialog_script([this](const DialogRequest& request) {
      asked_.push_back(request);
      keep_picture(request);
      if (on_ask_) on_ask_(request);
      if (answers_.empty()) return DialogAnswer{};
      DialogAnswer answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
    set_ok_cancel_hook([this](const QString&, const QString& text) {
      questions_.push_back(text.toStdString());
      if (yes_.empty()) return false;
      const bool yes = yes_.front();
      yes_.erase(yes_.begin());
      return yes;
    });
  }
  void TearDown() override {
    set_dialog_script({});
    set_ok_cancel_hook({});
    on_ask_ = {};
    DISPATCH = ENGINE_DISPATCH_SERVICES;
    ShellTest::TearDown();
  }

  bool started() {
    if (!start()) return false;
    return wait_for_drawing();
  }
  // Sets the answers (and the OK/Cancel replies) of the next openings.
  void script(std::vector<DialogAnswer> answers, std::vector<bool> yes = {}) {
    answers_ = std::move(answers);
    yes_ = std::move(yes);
    asked_.clear();
    messages_.clear();
    questions_.clear();
  }
  // Runs command n with these answers; the answers left over.
  size_t run(int n, std::vector<DialogAnswer> answers) {
    answers_ = std::move(answers);
    asked_.clear();
    messages_.clear();
    view()->ExecuteCommand(n, 0);
    return answers_.size();
  }
  // Runs a dialog of the caller's with these answers; the answers left over.
  size_t run_with(std::vector<DialogAnswer> answers, const std::function<void()>& open) {
    answers_ = std::move(answers);
    asked_.clear();
    messages_.clear();
    open();
    return answers_.size();
  }
  int32_t* block(int id) { return static_cast<int32_t*>(chart_param_ptr(chart(), id)); }
  static std::string text_of(int n) {
    const char* t = guarded_get_text_ptr(n);
    return t ? t : "";
  }
  bool said(const std::string& part) const {
    for (const auto& m : messages_)
      if (m.text.toStdString().find(part) != std::string::npos) return true;
    return false;
  }

  // The widget now open whose caption is the request's.
  static QWidget* open_dialog(const DialogRequest& request) {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (dynamic_cast<QDialog*>(w) && w->windowTitle().toStdString() == request.prompt) found = w;
    }
    return found;
  }
  // A picture of the widget at the size it wants, once per name.
  void picture(QWidget* w, std::string name) {
    if (!w || !first_picture(name)) return;
    w->adjustSize();
    save_picture(w, name);
  }
  // Each dialog once as a picture as it stands while it is asked, named by
  // its topic and caption (two dialogs may share a topic).  It is not
  // resized: a test may measure where its controls are.
  void keep_picture(const DialogRequest& request) {
    std::string name = request.dialog.empty() ? request.prompt : request.dialog.substr(1);
    if (!request.dialog.empty() && !request.prompt.empty()) name += "_" + request.prompt;
    QWidget* w = open_dialog(request);
    if (w && first_picture(name)) save_picture(w, name);
  }

  std::vector<DialogRequest> asked_;
  std::vector<DialogAnswer> answers_;
  // Runs while a dialog is open, after its picture and before its answer.
  std::function<void(const DialogRequest&)> on_ask_;
  std::vector<bool> yes_;
  std::vector<std::string> questions_;
  std::set<std::string> pictured_;

 private:
  // The name made fit for a file; false when it is empty or was pictured
  // already.
  bool first_picture(std::string& name) {
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return !name.empty() && pictured_.insert(name).second;
  }
  static void save_picture(QWidget* w, const std::string& name) {
    const std::string file = std::string(ZORVA_PICTURE_DIR) + "/dialog_" + name + ".png";
    EXPECT_TRUE(w->grab().save(QString::fromStdString(file), "PNG")) << file;
  }
};

}  // namespace dialog_testing
