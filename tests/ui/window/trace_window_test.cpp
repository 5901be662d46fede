// The trace screen in the window program: P switches the trace flag, and
// the trace window shows the screen while the flag is set.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>

#include <filesystem>
#include <string>

#include "engine/runtime/trace.h"
#include "tests/ui/shell_fixture.h"

namespace {

using shell_testing::ShellTest;

class TraceWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_for_drawing());
    trace_flag = 0;
  }
  void TearDown() override {
    trace_flag = 0;
    ShellTest::TearDown();
  }
  void type(const char* letter) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, letter);
    QCoreApplication::sendEvent(view(), &key);
  }
  QWidget* trace_window() const { return frame()->findChild<QWidget*>(QStringLiteral("trace")); }
};

TEST_F(TraceWindowTest, PShowsTheTraceScreenAndHidesItAgain) {
  ASSERT_NE(trace_window(), nullptr);
  EXPECT_FALSE(trace_window()->isVisible());
  type("p");
  EXPECT_EQ(trace_flag, 9);
  ASSERT_TRUE(wait_until([&] { return trace_window()->isVisible(); }, 5000));

  clear_trace_screen();
  for (int i = 0; i < 30; ++i) debug_trace("Trace line %d of the development trace\n", i);
  QCoreApplication::processEvents();
  const QImage picture = trace_window()->grab().toImage();
  std::filesystem::create_directories(ZORVA_PICTURE_DIR);
  picture.save(QString::fromStdString(std::string(ZORVA_PICTURE_DIR) + "/trace_window.png"));
  // White text on black: the top rows hold text, the blank last row none.
  auto lit_in_rows = [&](int top, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < picture.width(); ++x) lit += qGray(picture.pixel(x, y)) > 128;
    }
    return lit;
  };
  const int row = picture.height() / TRACE_ROWS;
  EXPECT_GT(lit_in_rows(0, row), 20);
  EXPECT_EQ(lit_in_rows(24 * row, 25 * row - 3), 0);  // above the cursor bar

  type("P");
  EXPECT_EQ(trace_flag, 0);
  EXPECT_TRUE(wait_until([&] { return !trace_window()->isVisible(); }, 5000));
}

}  // namespace
