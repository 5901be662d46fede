// A test scope for the window program's shell, in the test process: the
// one application object (made once for the whole test program), a fresh
// working folder made current, the window state at its defaults, message
// boxes recorded instead of shown, and the engine's data folders as a first
// start finds them (the program's own data tree).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/services/window_colours.h"
#include "engine/text/language_texts.h"
#include "solar/minor_bodies/asteroid_elements.h"
#include "tests/support/temp_dir.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/message_box.h"
#include "ui/commands/view_commands.h"
#include "ui/application.h"
#include "ui/view/chart_document.h"
#include "ui/main_frame.h"
#include "ui/window/window_state.h"

namespace shell_testing {

// Takes the commands posted to the object it filters (a view or the main
// frame) instead of letting them run.
class CommandCatcher final : public QObject {
 public:
  std::vector<int> ids;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != CommandEvent::type_id()) return false;
    ids.push_back(static_cast<CommandEvent*>(event)->id());
    return true;
  }
};

// The application object of the test program.
CZorva7App* app();

// The program's own start-up mark file with the lines that start with the
// given prefixes replaced.
inline std::string startup_mar_with(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string text = testing_support::read_file(std::string(ZORVA_SOURCE_DIR) + "/data/startup.mar");
  for (const auto& [prefix, replacement] : lines) {
    const size_t at = text.find("\n" + prefix);
    EXPECT_NE(at, std::string::npos) << prefix;
    if (at == std::string::npos) continue;
    const size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, replacement + "\r");
  }
  return text;
}

struct Message {
  QString title;
  QString text;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(app(), nullptr);
    here_ = std::make_unique<testing_support::ScopedCurrentDir>(work_.path());
    set_data_dir_list("");
    reset_window_state();
    app()->set_command_line("");
    set_message_box_hook([this](const QString& title, const QString& text) { messages_.push_back({title, text}); });
    // Earlier tests may have left the settings or the language texts loaded
    // from their own folders, or remembered the asteroid elements copied into
    // them: a start reads all of them afresh in this folder.
    get_setting(nullptr);
    get_text_ptr(-1);
    reset_asteroid_file_cache();
    read_asteroid_name_record(nullptr, nullptr, 0);
    forget_checked_working_copies();
    start_blocks_ = heap_block_count;
    start_bytes_ = heap_byte_count;
  }
  void TearDown() override {
    app()->CloseDocument();
    set_night_colours(0);
    set_message_box_hook({});
    set_data_dir_list("");
    reset_window_state();
    here_.reset();
    // The settings and the language texts are caches that a test may have
    // loaded (a debug-log line reads the settings): they go, as at the start.
    get_setting(nullptr);
    get_text_ptr(-1);
    EXPECT_EQ(heap_block_count, start_blocks_) << "blocks left behind";
    EXPECT_EQ(heap_byte_count, start_bytes_) << "bytes left behind";
  }

  // Runs the start-up; true when a main frame exists afterwards.
  bool start(const std::string& command_line = "") {
    app()->set_command_line(command_line);
    app()->InitInstance();
    return app()->main_frame() != nullptr;
  }
  CMainFrame* frame() const { return app()->main_frame(); }
  CZorva7View* view() const { return frame() ? frame()->view() : nullptr; }
  int chart() const { return app()->document() ? app()->document()->chart() : -1; }

  // Runs the event loop until done() or the time-out; done()'s last answer.
  static bool wait_until(const std::function<bool()>& done, int timeout_ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > timeout_ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
  }
  // Waits for one more drawing of the chart than had been made.
  bool wait_for_drawing() {
    const int before = view() ? view()->drawn_count() : 0;
    return wait_until([&] { return view() && view()->drawn_count() > before; });
  }

  std::string work_file(const std::string& name) const { return work_.file(name); }
  // Marks every overlay of the working folder's overlay list as not shown
  // (the fresh list shows the constellation lines), for tests that look at
  // the stars alone.  The list is read at every drawing.
  void hide_overlays() {
    std::string list = read_work("overlays.nam");
    const size_t record = list.find('\n') + 1;
    for (size_t at = record; record > 0 && at + 13 < list.size(); at += record) list[at + 13] = ' ';
    std::FILE* f = std::fopen(work_file("overlays.nam").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(list.data(), 1, list.size(), f);
    std::fclose(f);
  }
  std::string read_work(const std::string& name) const { return testing_support::read_file(work_.file(name)); }

  testing_support::TempDir work_;
  std::unique_ptr<testing_support::ScopedCurrentDir> here_;
  std::vector<Message> messages_;
  uint32_t start_blocks_ = 0;
  uint32_t start_bytes_ = 0;
};

}  // namespace shell_testing
