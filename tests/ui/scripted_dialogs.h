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

inline DIALOG_FIELD entry(int id, const std::string& text) {
  DIALOG_FIELD f;
  f.id = id;
  f.text = text;
  return f;
}
inline DIALOG_FIELD value(int id, int v) {
  DIALOG_FIELD f;
  f.id = id;
  f.value = v;
  return f;
}
inline DIALOG_ANSWER ok(std::vector<DIALOG_FIELD> fields = {}, std::vector<int> pressed = {}) {
  DIALOG_ANSWER a;
  a.ok = true;
  a.fields = std::move(fields);
  a.pressed = std::move(pressed);
  return a;
}
inline DIALOG_ANSWER cancel(std::vector<DIALOG_FIELD> fields = {}, std::vector<int> pressed = {}) {
  DIALOG_ANSWER a = ok(std::move(fields), std::move(pressed));
  a.ok = false;
  return a;
}
// The answer of a string entry.
inline DIALOG_ANSWER typed(const std::string& text) {
  DIALOG_ANSWER a;
  a.ok = true;
  a.text = text;
  return a;
}

inline const DIALOG_FIELD* field_of(const DIALOG_REQUEST& r, int id) {
  for (const DIALOG_FIELD& f : r.fields)
    if (f.id == id) return &f;
  return nullptr;
}

// The chart commands the dialogs ran (the engine does not see them), and
// what each answers.
struct CHART_CALL {
  int id;
  std::string text;
};
inline std::vector<CHART_CALL> chart_calls;
inline int chart_action_result = 0;
inline void record_chart_actions() {
  chart_calls.clear();
  chart_action_result = 0;
  dispatch_services.execute_action = [](int, int id, const char* text) {
    chart_calls.push_back({id, text ? text : ""});
    return chart_action_result;
  };
}

class ScriptedDialogTest : public shell_testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    dispatch_services = ENGINE_DISPATCH_SERVICES;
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
    dispatch_services = ENGINE_DISPATCH_SERVICES;
    ShellTest::TearDown();
  }

  bool started() {
    if (!start()) return false;
    return wait_for_drawing();
  }
  // Sets the answers (and the OK/Cancel replies) of the next openings.
  void script(std::vector<DIALOG_ANSWER> answers, std::vector<bool> yes = {}) {
    answers_ = std::move(answers);
    yes_ = std::move(yes);
    asked_.clear();
    messages_.clear();
    questions_.clear();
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
  static QWidget* open_dialog(const DIALOG_REQUEST& request) {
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
  void keep_picture(const DIALOG_REQUEST& request) {
    std::string name = request.dialog.empty() ? request.prompt : request.dialog.substr(1);
    if (!request.dialog.empty() && !request.prompt.empty()) name += "_" + request.prompt;
    QWidget* w = open_dialog(request);
    if (w && first_picture(name)) save_picture(w, name);
  }

  std::vector<DIALOG_REQUEST> asked_;
  std::vector<DIALOG_ANSWER> answers_;
  // Runs while a dialog is open, after its picture and before its answer.
  std::function<void(const DIALOG_REQUEST&)> on_ask_;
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
