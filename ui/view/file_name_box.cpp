#include "ui/view/file_name_box.h"

#include <QDir>
#include <QFileDialog>
#include <QMainWindow>

#include <optional>

#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "ui/forms/dialog_services.h"
#include "ui/view/chart_view.h"
#include "ui/window/shell_services.h"

namespace {

// The folder part of a program file name or path: up to its last '\' or
// '/', mapped to a Linux path; empty without one.
std::string folder_of(const char* path) {
  if (!path) return {};
  const std::string text = path;
  const size_t cut = text.find_last_of("\\/");
  if (cut == std::string::npos) return {};
  const std::string folder = cut == 0 ? text.substr(0, 1) : text.substr(0, cut);
  const std::optional<std::string> mapped = platform::map_path(folder);
  if (!mapped) return {};
  return QDir(QString::fromStdString(*mapped)).absolutePath().toStdString();
}

}  // namespace

void AskFileName(bool open, const std::string& extension, const std::string& name, std::string& out,
                 const char* folder) {
  out.clear();
  std::string start = folder_of(folder);
  // The user's working folder: the shared one while this program works in
  // a private folder of its own.
  if (start.empty()) start = platform::shared_working_folder();
  if (start.empty()) start = QDir::currentPath().toStdString();
  DialogRequest request;
  request.dialog = open ? "@FileOpenDlg" : "@FileSaveDlg";
  request.text = name;
  request.lines = {start, extension};
  const DialogAnswer answer = run_dialog(request, [&](const DialogRequest&) {
    QWidget* owner = SHELL.main_frame();
    QFileDialog dialog(owner, QString::fromStdString(dialog_caption()), QString::fromStdString(start));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    std::string suffix = extension;
    suffix.erase(0, suffix.find_first_not_of("*."));
    if (!suffix.empty() && suffix.find_first_of("*?") == std::string::npos)
      dialog.setDefaultSuffix(QString::fromStdString(suffix));
    // A pattern shows the folder's files that match it, a name is offered
    // as the file.
    if (name.find_first_of("*?") != std::string::npos) {
      dialog.setNameFilter(QString::fromStdString(name));
    } else if (!name.empty()) {
      dialog.selectFile(QString::fromStdString(name));
    }
    DialogAnswer a;
    a.ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (a.ok) a.text = dialog.selectedFiles().front().toStdString();
    return a;
  });
  // The engine's relative names mean the working folder again.
  RestoreStartDirectory();
  if (!answer.ok || answer.text.empty()) return;
  // A relative answer names a file of the start folder.
  out = QDir(QString::fromStdString(start)).absoluteFilePath(QString::fromStdString(answer.text)).toStdString();
}
