// The document: the user interface's one link to the chart engine.  It owns
// the chart handle for the whole run: creates the chart, loads the start-up
// mark file, sets the time to now, runs the command-line options, saves the
// start-up mark file when the application asks, and at the end frees the
// chart, shuts the engine down and reports checked-heap blocks that were
// never freed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CZorva7Doc {
 public:
  // Creates the chart (handle -1 when it cannot be had).
  CZorva7Doc();
  // Frees the chart and shuts the engine down; shows the leak message when
  // checked-heap blocks are still live.
  ~CZorva7Doc();
  CZorva7Doc(const CZorva7Doc&) = delete;
  CZorva7Doc& operator=(const CZorva7Doc&) = delete;

  // Reads "startup.mar" into the chart, sets its time to now (unless it is
  // an Earth map), runs the command line, rebuilds the palette and loads the
  // hotkey table once.  False, after the start-up failure message, when the
  // chart or "startup.mar" cannot be had.
  bool OnNewDocument();

  // Writes the chart into "startup.mar"; false, with the reason in *error,
  // when it cannot be written (the old file stays).  True without a chart.
  bool SaveStartupFile(std::string* error);

  int chart() const { return chart_; }

 private:
  // The one message of a start-up file that was found damaged.
  void ReportDamagedStartupFile();

  int chart_ = -1;
  // A damaged start-up file that could not be moved aside is not written
  // over at the end.
  bool keep_startup_file_ = false;
};

// A chart with the zenith up, seen from the ground, is a view of the sky
// above the horizon: a change of time keeps it looking the same way.  Kept
// before the change, put back after it.
class HorizonView {
 public:
  explicit HorizonView(int chart);
  void restore() const;

 private:
  int chart_;
  bool active_ = false;
  double horizon_[2] = {0.0, 0.0};
};

// One option of the command line: its letter and value.
struct CommandLineOption {
  char letter;
  std::string value;
};

// The longest option value; longer ones are cut.
constexpr size_t COMMAND_LINE_VALUE_LIMIT = 195;

// The options of a command-line text in the order they stand.  An option
// starts with a '-' and a letter, at the start of the text or after a
// blank; its value is what follows the letter up to the next option (" -"
// and a letter) or the end, trailing blanks removed (leading blanks kept),
// so that paths and dates with a '-' in them stay whole.  An option with
// nothing after its letter is passed over.
std::vector<CommandLineOption> parse_command_line(std::string_view text);

// Runs the options on the chart: -a<number>,<text> runs command number
// with the text (nothing without a ',' or for a number of 0 or less),
// -m<name> loads a mark file, -o<name> centres on the named object, -t<time>
// sets the time (a zenith chart then shows the zenith of that time, a chart
// centred by an earlier -o the object at that time).  Other
// letters are passed over; an option that fails says so in a message box
// (the engine's language text, or which option it was).
void run_command_line(int chart, std::string_view text);
