/*
 * Runs the image options, the CCD frame panel and the USNO-A extraction. The image options and the
 * extraction are modal: an opener fills the fields from the chart, runs the dialog and writes back
 * after OK. The CCD panel stays open beside the chart; its edits go into its fields through
 * exchange and refresh_camera, a command is then posted to the main window, and copy_to_chart
 * writes the fields to a chart. The extraction also shares the global usno_catalogue_choice, which
 * has to match the radio buttons before the discs are counted.
 */
#include "ui/dialogs/image_dialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "catalogues/stars/usno_layer.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ui/window/dispatch_services.h"
#include "ui/window/posted_commands.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/message_box.h"
#include "ui/window/shell_services.h"

// 0 stands for A1.0 and 1 for A2.0. show_discs sets it as soon as a radio button is chosen,
// without waiting for OK, and the next extraction dialog starts from it.
int usno_catalogue_choice = 0;

namespace {

using K = ControlKind;
constexpr DialogControl END = {0, K::LABEL, 0, 0, 0, 0};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Posts a command to the main window, which runs it at the view.
void post_to_main(int id) {
  // Without a main window the command is dropped.
  if (QMainWindow* frame = shell_services.main_frame()) post_command(frame, id);
}

// Calls back with the id of an entry that loses the focus.
class FocusLoss final : public QObject {
 public:
  // The parent owns the filter, so one created by a dialog goes away with it and the callback may
  // hold the dialog's pointer.
  FocusLoss(QObject* parent, std::function<void(int)> lost) : QObject(parent), lost_(std::move(lost)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The id is read from the control's object name, so a watched control has to carry its number
    // there; a name that is no number gives 0.
    if (event->type() == QEvent::FocusOut) lost_(watched->objectName().toInt());
    // The event is observed, not consumed: the entry still has to handle its own loss of focus.
    return false;
  }

 private:
  std::function<void(int)> lost_;
};

}  // namespace

// ---------------------------------------------------------------- images

namespace {

constexpr DialogControl IMAGES_CONTROLS[] = {
    {501, K::CHECK, 0, 0, 2, 0},  {502, K::CHECK, 1, 0, 2, 0},       {353, K::LABEL, 2, 0, 2, 0},
    {472, K::EDIT, 3, 0, 1, 0},   {473, K::EDIT, 3, 1, 1, 0},        {222, K::BUTTON, 4, 0, 1, 0},
    {336, K::BUTTON, 4, 1, 1, 0}, {337, K::BUTTON, 5, 0, 1, 0},      {223, K::BUTTON, 5, 1, 1, 0},
    {IDOK, K::OK, 6, 0, 1, 0},    {IDCANCEL, K::CANCEL, 6, 1, 1, 0}, END,
};
// texts: 1364, 1196, 1063, 1043, 1453, 1454, 1455, 1457
constexpr DialogText IMAGES_TEXTS[] = {
    {353, 1364}, {222, 1196}, {336, 1063}, {337, 1043}, {-1, 1453}, {501, 1454}, {502, 1455}, {223, 1457}, {0, 0},
};

const DialogForm IMAGES_FORM = {.controls = IMAGES_CONTROLS, .texts = IMAGES_TEXTS};

}  // namespace

ImageOptionsDialog::ImageOptionsDialog(QWidget* parent) : FormDialog(IMAGES_FORM, parent) {
  on_init = [this](FormDialog&) {
    set_check(501, show_images);
    set_check(502, check_502);
    set_text(472, double_text(show_low));
    set_text(473, double_text(show_high));
  };
  on_button = [](FormDialog&, int id) {
    // Add an image, clear, get, download from the sky survey: the view runs
    // them while the dialog stays open.
    const int command = id == 222   ? CMD_SURVEY_IMAGE_FILE
                        : id == 336 ? CMD_SURVEY_PLATE
                        : id == 337 ? CMD_IMAGE_PANEL_REQUEST
                        : id == 223 ? CMD_SURVEY_DOWNLOAD
                                    : 0;
    // A button outside the four gives 0 and posts nothing.
    if (command) post_to_main(command);
  };
  on_ok = [this](FormDialog&) {
    double low = 0.0, high = 0.0;
    // Both limits have to be read before either is kept; a refused second one leaves the first
    // unchanged as well.
    if (!read_number_entry(*this, 472, -1e9, 1e9, low) || !read_number_entry(*this, 473, -1e9, 1e9, high))
      return false;
    show_low = low;
    show_high = high;
    show_images = check(501);
    check_502 = check(502);
    return true;
  };
}

// ---------------------------------------------------------------- the CCD frame

namespace {

// The entries' ranges: the frame's turn (degrees) and the focal length (in
// the unit shown, millimetres or inches).
constexpr double kFullTurn = 360;
constexpr double kShortestFocal = 0.1;
constexpr double kLongestFocal = 1e6;

enum : int {
  kRotation = 230,
  kTurnLeft = 231,
  kTurnRight = 232,
  kFrameOn = 233,
  kFocal = 235,
  kRotationLabel = 236,
  kFocalLabel = 237,
  kCheck238 = 238,
  kFramesShown = 308,
  kCameras = 321,
  kFieldText = 323,
  kColour = 3,
};
constexpr int kCcdPlaceSlot = 6;
constexpr int kFrameColour = 14;
constexpr int kFrameChanged = CMD_CCD_FRAME_PANEL, kFrameCommand = CMD_CCD_FRAMES;
// The first two are bits of the extra marking flags and the third is a bit of the place format, so
// the repeated 0x10 is no clash.
constexpr int32_t kFramesShownBit = 0x10, kCheck238Bit = 0x40, kMetricBit = 0x10;
constexpr double kMillimetresPerInch = 25.4;

constexpr DialogControl CCD_CONTROLS[] = {
    {kCameras, K::COMBO, 0, 0, 3, 0},
    {kFieldText, K::LABEL, 1, 0, 3, 0},
    {kFocalLabel, K::LABEL, 2, 0, 1, 0},
    {kFocal, K::EDIT, 2, 1, 2, 0},
    {kRotationLabel, K::LABEL, 3, 0, 1, 0},
    {kRotation, K::EDIT, 3, 1, 2, 0},
    {kTurnRight, K::BUTTON, 4, 0, 1, 0},
    {kTurnLeft, K::BUTTON, 4, 1, 1, 0},
    {kFrameOn, K::CHECK, 5, 0, 3, 0},
    {kFramesShown, K::CHECK, 6, 0, 3, 0},
    {kCheck238, K::CHECK, 7, 0, 3, 0},
    {234, K::LABEL, 8, 0, 1, 0},
    {kColour, K::BUTTON, 8, 1, 1, 0},
    {IDOK, K::OK, 9, 0, 1, 0},
    END,
};
// texts: 980, 281, 282, 796, 1161, 1368, 1451
constexpr DialogText CCD_TEXTS[] = {
    {-1, 980}, {232, 281}, {231, 282}, {233, 796}, {308, 1161}, {234, 1368}, {238, 1451}, {0, 0},
};

const DialogForm CCD_FORM = {.topic = "@CCDFrameDlg",
                             .controls = CCD_CONTROLS,
                             .texts = CCD_TEXTS,
                             .place_slot = kCcdPlaceSlot,
                             .ok_cancel_mask = 1};

}  // namespace

// The panel remembers its chart in h and reads its camera, focal length, unit and colour from
// there in on_init. The rotation and the three checks are set by the code that creates it.
CcdFrameDialog::CcdFrameDialog(int chart, QWidget* parent) : FormDialog(CCD_FORM, parent), h(chart) {
  auto* watch = new FocusLoss(this, [this](int id) {
    // Focus is also lost when the panel is hidden or closed; such a loss must neither read the
    // entries nor post a command.
    if (!isVisible()) return;
    exchange();
    // The focal length decides the size of the field, so the field and its text are worked out
    // anew; a rotation leaves them as they are.
    if (id == kFocal) refresh_camera(false);
    post_to_main(kFrameChanged);
  });
  for (int id : {kRotation, kFocal}) {
    if (QWidget* w = control(id)) w->installEventFilter(watch);
  }
  on_init = [this](FormDialog&) {
    std::string label = language_text(TEXT_ROTATION_LABEL);
    // Drops the first character and everything from the first percent sign, leaving the words of a
    // format text as a label. Without a percent sign, the rest is kept whole.
    label = label.size() > 1 ? label.substr(1) : std::string();
    set_text(kRotationLabel, label.substr(0, label.find('%')));
    camera = chart_param_int(h, PARAM_CCD_CAMERA_CODE);
    const double stored = chart_param_double(h, PARAM_CCD_FOCAL_LENGTH);
    // A clear bit means millimetres, a set bit inches.
    metric = !(chart_param_int(h, PARAM_PLACE_FORMAT) & kMetricBit);
    // The chart stores inches, and 0 stands for no value yet, replaced by 80. In millimetres that
    // shows as 80 times 25.4, or 2032.
    focal_length = (stored == 0.0 ? 80.0 : stored) * (metric ? kMillimetresPerInch : 1.0);
    if (const auto* colours = static_cast<const int32_t*>(chart_param_ptr(h, PARAM_ELEMENT_COLOURS)))
      colour = colours[kFrameColour];
    set_text(kFocalLabel, language_text(metric ? TEXT_FOCAL_LENGTH_MM_LABEL : TEXT_FOCAL_LENGTH_INCHES_LABEL));
    set_text(kFocal, double_text(focal_length));
    set_text(kRotation, std::to_string(rotation));
    set_check(kFrameOn, frame_on);
    set_check(kFramesShown, frames_shown);
    set_check(kCheck238, check_238);
    std::vector<std::string> names;
    int chosen = -1;
    const std::vector<CcdCamera> cameras = read_camera_list();
    for (size_t k = 0; k < cameras.size(); ++k) {
      names.push_back(cameras[k].name);
      // With repeated camera numbers the first one wins, as it does in refresh_camera. If none
      // matches, chosen stays -1 and no line is selected.
      if (cameras[k].number == camera && chosen < 0) chosen = static_cast<int>(k);
    }
    // The lines keep the order of the camera list, because refresh_camera later uses the selected
    // line as an index into it.
    set_items(kCameras, names);
    set_selection(kCameras, chosen);
    paint_swatch_index(control(kColour), SWATCH_FROM_PALETTE, colour);
    // Comes last because it needs the camera, the focal length and the unit set above.
    refresh_camera(true);
  };
  on_change = [this](FormDialog&, int id) {
    place_dialog(this, kCcdPlaceSlot, 0);
    if (id == kCameras) {
      refresh_camera(false);
    } else if (id == kFramesShown || id == kCheck238 || id == kFrameOn) {
      exchange();
      post_to_main(kFrameChanged);
    }
  };
  on_button = [this](FormDialog&, int id) {
    place_dialog(this, kCcdPlaceSlot, 0);
    if (id == kTurnLeft || id == kTurnRight) {
      // Takes in a rotation that was typed but not yet read, so the button turns from the number
      // on view.
      exchange();
      // Steps by 5 degrees and stays within 0 to 359. The remainder of a negative number is
      // negative in C++, hence the added turn: 3 - 5 is -2, which becomes 358, while 357 + 5
      // becomes 2.
      rotation = ((rotation + (id == kTurnLeft ? 5 : -5)) % 360 + 360) % 360;
      set_text(kRotation, std::to_string(rotation));
      post_to_main(kFrameChanged);
    } else if (id == kColour) {
      const int chosen = choose_colour_index(this, "@ColorDlg");
      if (chosen >= 0) {
        colour = chosen;
        paint_swatch_index(control(kColour), SWATCH_FROM_PALETTE, colour);
        refresh_camera(false);
      }
    }
  };
  on_ok = [this](FormDialog&) { return exchange(true); };
  // Qt emits finished for an accepted and a rejected dialog alike, so the command is posted after
  // OK and after a dismissal.
  connect(this, &QDialog::finished, this, [] { post_to_main(kFrameCommand); });
}

// Brings the fields up to date from the controls. A number that is refused leaves its field at the
// last good value, while the three checks are copied in any case. True means that both numbers
// were accepted.
bool CcdFrameDialog::exchange(bool tell) {
  const auto read = [&](int id, double low, double high, bool whole) {
    return tell ? checked_entry(*this, id, low, high, whole) : number_in_range(text(id), low, high, whole);
  };
  const std::optional<double> turned = read(kRotation, -kFullTurn, kFullTurn, true);
  // Brings the accepted range of -360 to 360 into 0 to 359: -90 becomes 270 and 360 becomes 0.
  if (turned) rotation = ((static_cast<int>(*turned) % 360) + 360) % 360;
  // With tell, a refused rotation skips the focal length, so one OK complains about one entry at
  // most. Without it, each number is read on its own and a good focal length still counts.
  const std::optional<double> focal = turned || !tell ? read(kFocal, kShortestFocal, kLongestFocal, false) : std::nullopt;
  if (focal) focal_length = *focal;
  frame_on = check(kFrameOn);
  frames_shown = check(kFramesShown);
  check_238 = check(kCheck238);
  return turned && focal;
}

// Finds the chosen camera, takes its pixel counts and number, and recalculates the field from the
// focal length last read. The list is read again at each call, so nothing holds on to a camera
// record between calls.
void CcdFrameDialog::refresh_camera(bool opening) {
  const std::vector<CcdCamera> cameras = read_camera_list();
  const CcdCamera* chosen = nullptr;
  // At the start the camera is matched by its stored number; afterwards the selected line decides.
  if (opening) {
    for (const CcdCamera& c : cameras) {
      if (c.number == camera) {
        chosen = &c;
        break;
      }
    }
  } else {
    const int k = selection(kCameras);
    // No selection gives -1, and the list just read may be shorter than the one the lines came
    // from; both cases leave chosen null.
    if (k >= 0 && k < static_cast<int>(cameras.size())) chosen = &cameras[static_cast<size_t>(k)];
  }
  // No line for the stored camera: the dialog keeps the values it holds.
  if (chosen) {
    across = chosen->across;
    down = chosen->down;
    camera = chosen->number;
    camera_field(*chosen, focal_length, metric, field_width, field_height);
  }
  // The pixel counts are divisors below, so a zero keeps the old text. A field width of 0.5 with
  // 1000 pixels across gives 30 for the field and 1.8 for the scale.
  if (field_width != 0.0 && field_height != 0.0 && across != 0 && down != 0) {
    const std::optional<std::string> shown =
        format_text(TEXT_IMAGE_FIELD_AND_PIXEL_SCALE, "%lf %lf %lf %lf", field_width * 60.0, field_height * 60.0, field_width * 3600.0 / across,
                    field_height * 3600.0 / down);
    std::string t = shown ? *shown : std::string();
    // A camera of 1 by 1 has no meaningful pixel scale, so the text ends before its first
    // semicolon.
    if (across == 1 && down == 1) t = t.substr(0, t.find(';'));
    set_text(kFieldText, t);
  }
  // Opening shows values the chart already has, so no change is announced.
  if (!opening) post_to_main(kFrameChanged);
}

// Writes the fields as they stand, without reading the controls, to whichever chart is named; it
// need not be the one the panel was opened on. Callers that want the latest typing need exchange
// first.
void CcdFrameDialog::copy_to_chart(int chart) const {
  if (auto* colours = static_cast<int32_t*>(chart_param_ptr(chart, PARAM_ELEMENT_COLOURS)))
    colours[kFrameColour] = colour;
  set_chart_param_int(chart, PARAM_CCD_CAMERA_COLUMNS, across);
  set_chart_param_int(chart, PARAM_CCD_CAMERA_ROWS, down);
  set_chart_param_int(chart, PARAM_CCD_CAMERA_CODE, camera);
  // The reverse of the conversion in on_init: 2032 millimetres go back as 80 inches.
  set_chart_param_double(chart, PARAM_CCD_FOCAL_LENGTH, metric ? focal_length / kMillimetresPerInch : focal_length);
  set_chart_param_double(chart, PARAM_CCD_FRAME_ANGLE, rotation * angles::RADIANS_PER_DEGREE);
  if (auto* field = static_cast<double*>(chart_param_ptr(chart, PARAM_CCD_FRAME_SIZE))) {
    field[0] = field_width;
    field[1] = field_height;
  }
  int32_t marks = chart_param_int(chart, PARAM_EXTRA_MARKING_FLAGS);
  // Each check sets or clears its own bit, so the other markings kept in the same parameter
  // survive.
  marks = frames_shown ? marks | kFramesShownBit : marks & ~kFramesShownBit;
  marks = check_238 ? marks | kCheck238Bit : marks & ~kCheck238Bit;
  set_chart_param_int(chart, PARAM_EXTRA_MARKING_FLAGS, marks);
  const int32_t flags = chart_param_int(chart, PARAM_CCD_FRAME_FLAGS);
  set_chart_param_int(chart, PARAM_CCD_FRAME_FLAGS, frame_on ? flags | 1 : flags & ~1);
}

int toggle_ccd_frame_panel(int h, QWidget* parent) {
  if (ccd_frame_panel) {
    // Deletion waits for the event loop, since the call may come from the panel's own events. The
    // pointer is cleared at once, so the next call makes a new panel.
    ccd_frame_panel->deleteLater();
    ccd_frame_panel = nullptr;
    return 0;
  }
  auto* dialog = new CcdFrameDialog(h, parent);
  // These fields are filled before the panel is shown, because on_init copies them into the
  // controls.
  const int32_t marks = chart_param_int(h, PARAM_EXTRA_MARKING_FLAGS);
  dialog->frames_shown = marks & kFramesShownBit;
  dialog->check_238 = marks & kCheck238Bit;
  dialog->frame_on = chart_param_int(h, PARAM_CCD_FRAME_FLAGS) & 1;
  dialog->rotation =
      static_cast<int>(std::lround(chart_param_double(h, PARAM_CCD_FRAME_ANGLE) * angles::DEGREES_PER_RADIAN));
  // The angle is rounded to whole degrees and wrapped as in exchange: minus a quarter turn gives
  // -90 and then 270.
  dialog->rotation = ((dialog->rotation % 360) + 360) % 360;
  dialog->camera = chart_param_int(h, PARAM_CCD_CAMERA_CODE);
  ccd_frame_panel = dialog;
  dialog->show_modeless();
  return 1;
}

// ---------------------------------------------------------------- USNO-A extraction

namespace {

enum : int { kWidth = 228, kHeight = 229, kDrive = 333, kUnits = 351, kDiscs = 352, kA1 = 551, kA2 = 552 };
constexpr int kExtractCommand = CMD_CATALOGUE_EXTRACTION;

constexpr DialogControl USNO_CONTROLS[] = {
    {kA1, K::RADIO, 0, 0, 4, 1},
    {kA2, K::RADIO, 1, 0, 4, 1},
    {kWidth, K::EDIT, 2, 0, 1, 0},
    {350, K::LABEL, 2, 1, 1, 0},
    {kHeight, K::EDIT, 2, 2, 1, 0},
    {kUnits, K::LABEL, 2, 3, 1, 0},
    {kDiscs, K::LABEL, 3, 0, 4, 0},
    {kDrive, K::EDIT, 4, 0, 1, 0},
    {IDOK, K::OK, 5, 0, 2, 0},
    {IDCANCEL, K::CANCEL, 5, 2, 2, 0},
    END,
};

const DialogForm USNO_FORM = {.caption = "USNO A1.0/A2.0", .controls = USNO_CONTROLS};

double number_of(const std::string& text) { return std::atof(text.c_str()); }

}  // namespace

UsnoExtractionDialog::UsnoExtractionDialog(QWidget* parent) : FormDialog(USNO_FORM, parent) {
  set_text(kA1, "A1.0/SA1.0");
  set_text(kA2, "A2.0/SA2.0");
  set_text(350, "X");
  for (int id : {kWidth, kHeight}) {
    // The disc list follows the typing, not just the end of an entry.
    if (auto* edit = qobject_cast<QLineEdit*>(control(id)))
      connect(edit, &QLineEdit::textChanged, this, [this] { show_discs(); });
  }
  on_init = [this](FormDialog&) {
    set_text(kWidth, width);
    set_text(kHeight, height);
    set_text(kDrive, drive);
    set_check(edition == 1 ? kA2 : kA1, true);
    // Setting the texts above can already trigger show_discs, before the radio buttons are right.
    // This call, made after they are set, leaves the list and the global agreeing with edition.
    show_discs();
  };
  on_change = [this](FormDialog&, int id) {
    if (id == kA1 || id == kA2) show_discs();
  };
  on_ok = [this](FormDialog&) {
    width = text(kWidth);
    height = text(kHeight);
    drive = text(kDrive);
    edition = check(kA2) ? 1 : 0;
    return true;
  };
}

void UsnoExtractionDialog::show_discs() {
  // The disc count below is not given the edition as an argument, so the global has to be set
  // first.
  if (check(kA1)) usno_catalogue_choice = 0;
  if (check(kA2)) usno_catalogue_choice = 1;
  // Arcminutes to degrees, the unit of declination: a height of 30 gives 0.5. Text that is no
  // number counts as 0, and the width plays no part.
  const double size = number_of(text(kHeight)) / 60.0;
  const int discs = usno_a_discs_needed(declination, size);
  char line[256] = "";
  usno_a_disc_list_text(discs, language_text(TEXT_CATALOGUE_DISC_IN_DRIVE).c_str(), 32, line, sizeof line);
  set_text(kDiscs, line);
  set_text(kUnits, language_text(TEXT_ARCMINUTES));
}

// Returns 0 when cancelled and 1 after OK, whatever the command answered; its message, if there is
// one, has been shown by then.
int open_usno_extract_dialog(int h, QWidget* parent) {
  UsnoExtractionDialog dialog(parent);
  char number[64];
  std::snprintf(number, sizeof number, "%.1lf", chart_param_double(h, PARAM_USNO_EXTRACT_HEIGHT));
  dialog.height = number;
  std::snprintf(number, sizeof number, "%.1lf", chart_param_double(h, PARAM_USNO_EXTRACT_WIDTH));
  dialog.width = number;
  double centre[2] = {};
  get_chart_centre(h, centre, 1);
  dialog.declination = centre[1] * angles::DEGREES_PER_RADIAN;
  dialog.edition = usno_catalogue_choice;
  const int32_t letter = chart_param_int(h, PARAM_DATA_DRIVE);
  // A stored code that is not a printable character above the blank leaves the drive entry empty.
  dialog.drive = letter > ' ' && letter < 127 ? std::string(1, static_cast<char>(letter)) : std::string();
  if (dialog.run() != IDOK) return 0;
  std::string size = dialog.width;
  const double w = number_of(dialog.width), hgt = number_of(dialog.height);
  // The command takes the size as one text: a width of 10.0 and a height of 5.0 give 10.0x5.0, an
  // empty height gives the width alone, and a zero width gives just 0.
  if (!dialog.height.empty() && w != 0.0) size += "x" + dialog.height;
  if (w == 0.0) size = "0";
  // The sizes are remembered for next time when both are usable; the drive below needs a width and
  // a letter.
  if (w != 0.0 && hgt != 0.0) {
    set_chart_param_double(h, PARAM_USNO_EXTRACT_WIDTH, w);
    set_chart_param_double(h, PARAM_USNO_EXTRACT_HEIGHT, hgt);
  }
  const char drive_letter = dialog.drive.empty() ? '\0' : dialog.drive[0];
  if (w != 0.0 && drive_letter) set_chart_param_int(h, PARAM_DATA_DRIVE, static_cast<unsigned char>(drive_letter));
  const int r = dispatch_services.execute_action(h, kExtractCommand, size.c_str());
  if (r > 1) show_message_box(parent, MESSAGE_BOX_TITLE, qt(language_text(r)));
  const auto* list = static_cast<const char*>(chart_param_ptr(h, PARAM_DATA_DIR_LIST));
  // Compares the drive with the first letter of the data folder list, ignoring case. The casts
  // matter because toupper is undefined for negative char values.
  if (w != 0.0 && drive_letter && list &&
      std::toupper(static_cast<unsigned char>(list[0])) == std::toupper(static_cast<unsigned char>(drive_letter))) {
    show_message_box(parent, MESSAGE_BOX_TITLE, qt(language_text(TEXT_CATALOGUE_DISC_DRIVE_NOTE)));
  }
  return 1;
}

// ---------------------------------------------------------------- the image options

namespace {

constexpr int32_t kImagesShown = 0x10;

}  // namespace

// Returns 0 after OK, even if nothing was altered, and -1 when cancelled or when the chart has no
// limits.
int open_image_options_dialog(int h) {
  auto* limits = static_cast<double*>(chart_param_ptr(h, PARAM_DISPLAY_LIMITS));
  if (!limits) return -1;
  ImageOptionsDialog dialog(main_window());
  const bool shown = (chart_param_int(h, PARAM_LAYER_FLAGS) & kImagesShown) != 0;
  const int32_t invert = chart_param_int(h, PARAM_IMAGE_INVERT);
  dialog.show_images = shown;
  dialog.check_502 = invert != 0;
  // The third and fourth doubles: the field sizes at which images show.
  dialog.show_low = limits[2];
  dialog.show_high = limits[3];
  if (dialog.run() != IDOK) return -1;
  // The call flips the bit, so it may run only when the check differs from the state read at the
  // start; otherwise an unchanged OK would switch the images over.
  if (dialog.show_images != shown) toggle_chart_param_bits(h, PARAM_LAYER_FLAGS, kImagesShown);
  // Written just on a change, so a stored value other than 0 or 1 survives an OK that leaves the
  // check alone.
  if (dialog.check_502 != (invert != 0)) set_chart_param_int(h, PARAM_IMAGE_INVERT, dialog.check_502 ? 1 : 0);
  limits[2] = dialog.show_low;
  limits[3] = dialog.show_high;
  return 0;
}
