#include "ui/forms/list_picker.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "engine/files/data_files.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/runtime/heap.h"
#include "engine/text/language_texts.h"
#include "engine/text/name_lists.h"
#include "platform/files/codepage.h"
#include "ui/forms/dialog_services.h"

int ListOemToAnsi = 1;
int ListTopIndex = -1;
int ListDoubleClicked = 0;
int ListDlgPlace[2] = {-1, 0};

namespace {

// The template's size in dialog units, at about two pixels a unit.
constexpr int kWidth = 138 * 2;
constexpr int kHeight = 138 * 2;

// A line as the list shows it.  List files are code page text, but the
// lists the program writes from UTF-8 sources (the place names of the
// Earth map) hold UTF-8: a line that reads whole as UTF-8 is shown as
// such, for code page text with letters above 127 hardly ever does.
QString shown_line(const std::string& line) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8(QByteArray::fromStdString(line));
  if (!utf8.hasError()) return decoded.left(LIST_SHOWN_LINE);
  const std::string part = line.substr(0, LIST_SHOWN_LINE);
  const auto page = ListOemToAnsi ? platform::CodePage::Oem437 : platform::CodePage::Ansi1252;
  return QString::fromStdString(platform::decode_to_utf8(part, page));
}

DialogAnswer show_list(const DialogRequest& request) {
  ListPickerDialog dialog;
  dialog.lines = request.lines;
  dialog.title = request.prompt;
  DialogAnswer answer;
  answer.ok = dialog.exec() == QDialog::Accepted;
  answer.selection = dialog.result;
  answer.double_clicked = dialog.double_clicked != 0;
  answer.top_index = ListTopIndex;
  return answer;
}

}  // namespace

ListPickerDialog::ListPickerDialog(QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)), title_label_(new QLabel(this)) {
  setWindowTitle(QString::fromStdString(dialog_caption()));
  resize(kWidth, kHeight);
  list_->setObjectName("109");
  title_label_->setObjectName("111");
  title_label_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_label_);
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkList(); });
}

int ListPickerDialog::exec() {
  OnInitDialog();
  const int code = QDialog::exec();
  ListDlgPlace[0] = pos().x();
  ListDlgPlace[1] = pos().y();
  return code;
}

void ListPickerDialog::OnInitDialog() {
  list_->clear();
  for (const std::string& line : lines) list_->addItem(shown_line(line));
  // Keyboard selection: the list has the focus, the arrows and Home/End
  // move the selection, Enter takes it.  It opens with its first shown
  // line chosen, so that OK or Enter takes the line that looks chosen.
  list_->setFocus();
  if (!lines.empty()) {
    const int first = ListTopIndex >= 0 && ListTopIndex < list_->count() ? ListTopIndex : 0;
    list_->setCurrentRow(first, QItemSelectionModel::ClearAndSelect);
  }
  if (ListTopIndex >= 0 && ListTopIndex < list_->count()) {
    list_->scrollToItem(list_->item(ListTopIndex), QAbstractItemView::PositionAtTop);
  }
  result = -1;
  title_label_->setText(QString::fromStdString(title));
  if (auto* buttons = findChild<QDialogButtonBox*>()) label_ok_cancel(buttons);
  if (ListDlgPlace[0] >= 0) {
    move(ListDlgPlace[0], ListDlgPlace[1]);
  } else if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void ListPickerDialog::OnOK() {
  accept();
  result = list_->currentRow();
  if (!list_->currentItem() || !list_->currentItem()->isSelected()) result = -1;
  if (ListTopIndex >= 0) ListTopIndex = std::max(0, list_->indexAt(QPoint(1, 1)).row());
}

void ListPickerDialog::OnDblclkList() {
  result = list_->currentRow();
  double_clicked = 1;
  if (ListTopIndex >= 0) ListTopIndex = std::max(0, list_->indexAt(QPoint(1, 1)).row());
  accept();
}

DialogAnswer RunListDialog(const std::string& title, const std::vector<std::string>& lines) {
  DialogRequest request;
  request.dialog = HelpTopic ? HelpTopic : "@ListDlg";
  request.prompt = title;
  request.lines = lines;
  request.top_index = ListTopIndex;
  DialogAnswer answer = run_dialog(request, show_list);
  if (ListTopIndex >= 0 && answer.ok && answer.top_index >= 0) ListTopIndex = answer.top_index;
  return answer;
}

int PickLineFromListFile(const std::string& title, const std::string& file, std::string& out, int column, int width) {
  out.clear();
  int count = 0;
  bool indexed = false;
  char** entries = guarded_load_name_list(file.c_str(), column, width, &count, &indexed);
  if (!entries) return -2;
  std::vector<std::string> lines(entries, entries + count);
  std::vector<int> records(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) records[k] = indexed ? name_list_index(entries[k]) : k;
  MEM_FREE(entries);

  const DialogAnswer answer = RunListDialog(title, lines);
  ListDoubleClicked = answer.double_clicked ? 1 : 0;
  if (!answer.ok) return -2;
  if (answer.selection < 0 || answer.selection >= count) return -1;
  // A comet list ("scratch.nam" among them) is sorted and its lines carry
  // the record each came from; any other list's lines stand in record order.
  const int i = records[static_cast<size_t>(answer.selection)];
  if (std::FILE* in = open_text_file(file)) {
    std::string line;
    bool found = false;
    for (int k = 0; k <= i + 1 && (found = read_list_line(in, line, LIST_RECORD_LINE)); ++k) {}
    std::fclose(in);
    // The file changed while the list was open: the index is still the one
    // chosen, with no record.
    if (found) out = line;
  }
  return i;
}
