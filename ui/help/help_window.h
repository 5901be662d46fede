// The help and information window: help pages and information texts with
// their links.
//
// A page is the text that the engine writes into "temphelp.txt".  Its
// lines: a line starting with '!' switches the fixed-pitch font on (or off
// again) and shows the rest; leading blanks indent by 8 pixels each; "@m",
// "@l" and "@c" with "x,y,r" in sixteenths of the line height move, draw a
// line and draw a circle; other text is shown in segments split at '^',
// every second segment a link.  A link that holds "//" runs the chart
// command string after it and closes the window; other links open the
// topic they name.
#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

class QMenuBar;
class QScrollBar;

// Runs the help window modally on topic (an '@' and a name, or "!OBJ1" for
// the information text of the found object) for chart h; changed is set
// when a link changed the chart.  The window's result; -1 when it cannot
// be shown.
int show_help_topic(const char* topic, int h, int* changed);

class HelpWindow final : public QDialog {
 public:
  HelpWindow(const char* topic, int h, QWidget* parent = nullptr);
  ~HelpWindow() override;
  HelpWindow(const HelpWindow&) = delete;
  HelpWindow& operator=(const HelpWindow&) = delete;

  static constexpr int HISTORY_SIZE = 10;

  // Sizes the window, labels it and extracts the first page.
  void on_init_dialog();
  // The menu commands, from close to edit.
  void on_command(int id);
  // Draws the page into the window's picture (x < 0) or, with link_out,
  // only finds the link under (x, y).  1 when a link was found.
  int draw_help_page(int x, int y, std::string* link_out);
  // A click at point: runs a command link or follows a topic link.
  void on_left_button_down(const QPoint& point);
  // Page navigation ("!p", "!n", a topic) and the actions "!r", "!s", "!e".
  void follow_link(const std::string& link);
  // Page Up/Down, Home, End, Up, Down; Left goes back a page.
  void on_key_down(int key);

  const std::string& topic() const { return topic_; }
  int line_count() const { return line_count_; }
  int top_line() const { return top_line_; }
  int lines_per_page() const { return lines_per_page_; }
  int line_height() const { return line_height_; }
  bool changed() const { return changed_ != 0; }
  // The topic shown k pages ago (0: now); empty when none.
  std::string history(int k) const;
  // The page as last drawn.
  const QImage& picture() const { return picture_; }
  // The colours: the page background and the palette entries that text,
  // links and command links are drawn in.
  uint32_t background_colour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void set_top_line(int line);
  // The scroll bar's range for the page and its position at the top line.
  void reset_scroll_bar();
  void show_page(const std::string& topic);
  void update_menu();
  void free_history();
  int client_height() const;
  void export_to(const char* path, int convert);

  std::string topic_;
  int colour_mode_ = 0;
  int chart_ = 0;
  int changed_ = 0;
  char* history_[HISTORY_SIZE] = {};
  int line_count_ = 0;
  int lines_per_page_ = 1;
  int top_line_ = 0;
  int line_height_ = 16;
  QMenuBar* menu_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QImage picture_;
  bool destroyed_ = false;
};

// While set, show_help_topic hands the opened window to the hook instead of
// running it (tests look at the page and click it); an empty function
// removes it.
void set_help_window_hook(std::function<void(HelpWindow&)> hook);
