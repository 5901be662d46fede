// The application: start-up (window state, pending toolbar additions, the
// one document with its main frame and view, the caption) and the end of
// the run.  Made, it fills shell_services (ui/window/shell_services.h), through which
// the levels below ui/ reach its main frame, document, printer, dialog
// colours and commands.
#pragma once

#include <QApplication>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class WorkingFolderLock;
}

class CMainFrame;
class FetchNoticeListener;
class CZorva7Doc;
class QPrinter;

// The caption of the main window; other programs find the window by it.
constexpr const char* MAIN_WINDOW_CAPTION = "ZORVA 7.0";

// Replaces "toolbar.dat" by its merge with the pending additions of
// "tool_add.dat" (done at start-up); on any failure the files stay for the
// next start, and additions that found no button stay pending.
void merge_pending_toolbar_additions();

class CZorva7App final : public QApplication {
 public:
  CZorva7App(int& argc, char** argv);
  ~CZorva7App() override;

  // The start-up sequence.  Always true; when the document cannot be opened
  // no main frame exists afterwards and the program ends.  It first takes
  // the working folder (the current one): with its lock held, the temporary
  // files that an interrupted rewrite left there go; when another program
  // holds the lock, this one says so and runs without saving, in a private
  // folder that reads through to the other's (platform/files/working_folder.h), so that
  // it writes nothing into it.
  bool InitInstance();
  // The end of the run: the window state and the start-up mark file are
  // saved (unless the folder is another program's), a failure of either
  // said once in a message that names the folder; then the main frame and
  // the document go, a private folder with them, and the folder's lock is
  // let go.
  void CloseDocument();

  // False while another program holds the working folder.
  bool saving() const { return saving_; }

  CMainFrame* main_frame() const { return frame_; }
  CZorva7Doc* document() const { return document_.get(); }

  // The command line that InitInstance hands on (the arguments after the
  // program name, joined by blanks).
  void set_command_line(std::string text) { command_line_ = std::move(text); }

  // The colours of dialogs and message boxes, 0x00BBGGRR.
  void SetDialogColors(uint32_t background, uint32_t text);

  // The application's commands; true when id is one of them.
  bool OnCmdMsg(int id);
  void OnFileNew();
  void OnFilePrintSetup();

  // The printer of the print set-up, used for printing and its preview.
  QPrinter* printer();

 private:
  bool open_new_document();
  void take_working_folder();

  std::string command_line_;
  std::unique_ptr<CZorva7Doc> document_;
  CMainFrame* frame_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
  // Redraw requests of a skyfetch started by hand, while a main frame exists.
  std::unique_ptr<FetchNoticeListener> fetch_notices_;
  bool maximised_ = false;
  // The working folder while a document is open: its name, its lock, and
  // whether this program saves there.
  std::string folder_;
  std::unique_ptr<platform::WorkingFolderLock> folder_lock_;
  bool saving_ = true;
};

// The application object of the process, or null.
CZorva7App* the_app();
