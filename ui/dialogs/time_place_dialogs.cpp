/*
 * Runs the dialogs that set a chart's date and time, observing site and centre, and the modeless
 * panel that drives its animation. The openers of the modal dialogs pass chart values in through
 * public members where there are any to show; after a confirmed run they put the outcome into the
 * chart and return 1, and a cancelled run returns 0. The panel has no such final step: it acts at
 * once, changing chart parameters directly or posting commands to the main frame. Each constructor
 * hangs the dialog's behaviour on handlers of FormDialog.
 */
#include "ui/dialogs/time_place_dialogs.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/sky/chart_time.h"
#include "engine/chart/layer_tables.h"
#include "engine/commands/command_strings.h"
#include "engine/commands/menu_labels.h"
#include "engine/files/data_files.h"
#include "engine/text/language_texts.h"
#include "engine/text/object_names.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"
#include "ephix/epochs.h"
#include "ui/forms/checked_number.h"
#include "ui/window/dispatch_services.h"
#include "ui/window/posted_commands.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/list_picker.h"
#include "ui/forms/message_box.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_files.h"
#include "ui/view/chart_view.h"
#include "ui/window/shell_services.h"

namespace {

using K = ControlKind;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// ---------------------------------------------------------------- date and time

constexpr int kFirstPlus = 187, kFirstMinus = 200, kFields = 13;
constexpr int kFirstCell = 217, kFirstMonth = 267;
constexpr int kZone = 279, kJd = 280, kCalendar = 281, kNow = 282;
constexpr int kYear = 308, kHour = 309, kMinute = 310, kSeconds = 311;
constexpr int kFirstWeekday = 300, kDate = 312;
// What the "+" and "-" of the fields 0..12 add, in seconds (fields 2..6
// change the month and the year instead).
constexpr double kFieldSeconds[kFields] = {
    10.0 * epochs::SECONDS_PER_DAY, epochs::SECONDS_PER_DAY, 0, 0, 0, 0, 0, 36000, 3600, 600, 60, 10, 1};
constexpr int kYearSteps[4] = {1000, 100, 10, 1};
constexpr size_t kZoneNameColumn = 6, kZoneNameEnd = 17;

// The columns of the +/- rows above and below the fields: the 10-day and
// day digits, the month, four year digits, hours, minutes and seconds.
constexpr uint8_t kFieldColumns[kFields] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Builds the table from the id ranges: plus row, fields, minus row, weekdays, then the day grid on
// the left and the months in two columns on the right. Day cell i goes to row 4 + i / 7 and column
// i % 7, so cell 9 stands in row 5, column 2.
std::vector<DialogControl> time_controls() {
  std::vector<DialogControl> c;
  for (int k = 0; k < kFields; ++k) {
    c.push_back({kFirstPlus + k, K::BUTTON, 0, kFieldColumns[k], 1, 0});
    c.push_back({kFirstMinus + k, K::BUTTON, 2, kFieldColumns[k], 1, 0});
  }
  c.push_back({kDate, K::LABEL, 1, 0, 3, 0});
  c.push_back({kYear, K::BUTTON, 1, 3, 4, 0});
  c.push_back({kHour, K::BUTTON, 1, 7, 2, 0});
  c.push_back({kMinute, K::BUTTON, 1, 9, 2, 0});
  c.push_back({kSeconds, K::BUTTON, 1, 11, 2, 0});
  for (int d = 0; d < 7; ++d) c.push_back({kFirstWeekday + d, K::LABEL, 3, static_cast<uint8_t>(d), 1, 0});
  for (int i = 0; i < DateTimeDialog::CELLS; ++i)
    c.push_back({kFirstCell + i, K::BUTTON, static_cast<uint8_t>(4 + i / 7), static_cast<uint8_t>(i % 7), 1, 0});
  for (int m = 0; m < 12; ++m)
    c.push_back(
        {kFirstMonth + m, K::BUTTON, static_cast<uint8_t>(4 + m / 2), static_cast<uint8_t>(8 + 2 * (m % 2)), 2, 0});
  c.push_back({kZone, K::BUTTON, 10, 0, 4, 0});
  c.push_back({kJd, K::BUTTON, 10, 4, 4, 0});
  c.push_back({kCalendar, K::BUTTON, 10, 8, 3, 0});
  c.push_back({kNow, K::BUTTON, 10, 11, 2, 0});
  c.push_back({IDOK, K::OK, 11, 0, 4, 0});
  c.push_back({IDCANCEL, K::CANCEL, 11, 9, 4, 0});
  // The entry with id 0 ends the table; the form gets a pointer and no count.
  c.push_back({0, K::LABEL, 0, 0, 0, 0});
  return c;
}
// TIME_FORM keeps a pointer into this vector, so the vector has to be defined above it: within one
// source file these objects are initialised in order of definition.
const std::vector<DialogControl> TIME_CONTROLS = time_controls();

const DialogForm TIME_FORM{.topic = "@TimeDlg", .controls = TIME_CONTROLS.data()};
int time_place[2] = {-1, 0};

// A zone in hours as the zone button shows it: "%lf" without its trailing
// zeros and point.
std::string zone_text(double zone) {
  // "%lf" gives six decimals: 5.5 prints as 5.500000 and ends as 5.5. The point stops the removal
  // of zeros before it reaches the whole part, so 10.000000 becomes 10 and not 1.
  std::string text = printf_text("%lf", zone);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

DateTimeDialog::DateTimeDialog(int chart, QWidget* parent) : FormDialog(TIME_FORM, parent), chart_(chart) {
  use_own_place(time_place, true);
  on_init = [this](FormDialog&) {
    setWindowTitle(qt(language_text(TEXT_DATE_AND_TIME_TITLE)));
    // The digit buttons and the calendar cells stay narrow.
    constexpr int kDigitWidth = 28, kCellWidth = 40;
    for (int k = 0; k < kFields; ++k) {
      set_text(kFirstPlus + k, "+");
      set_text(kFirstMinus + k, "-");
      for (int id : {kFirstPlus + k, kFirstMinus + k})
        if (QWidget* w = control(id)) w->setMaximumWidth(kDigitWidth);
    }
    for (int i = 0; i < CELLS; ++i)
      if (QWidget* w = control(kFirstCell + i)) w->setMaximumWidth(kCellWidth);
    // The form starts from jd, which the opener has set; the shown fields are derived from it.
    refresh_from_jd();
  };
  on_button = [this](FormDialog&, int id) { on_press(id); };
}

// The day number shown in cell i. Day numbers divisible by 7 are Mondays, so this steps back to
// the Monday on or before the last day of the previous month, then one day more to a Sunday for
// cell 0. For 1 January 2000, d0 is 2451545 and first is 2451544; 2451544 % 7 is 4, so cell 0 is
// 2451539, Sunday 26 December 1999, and the 1st falls in cell 6.
long DateTimeDialog::cell_day_number(int i) const {
  // Julian dates begin at noon; the added half makes the day number change at midnight of the
  // shown time.
  const long d0 = static_cast<long>(std::floor(display_time + 0.5));
  const long first = d0 - day;
  return first - first % 7 + i - 1;
}

// Makes the fields agree with display_time. Seconds that a press left at 65 are already summed
// into display_time, and come back here as one minute more and 5 seconds.
void DateTimeDialog::fields_from_display_time() {
  seconds = jd_to_date_time(display_time, &year, &month, &day, &hour, &minute, calendar & 1);
}

// The way from jd to the screen, for a change of jd or of the zone: the instant is given and the
// clock fields follow.
void DateTimeDialog::refresh_from_jd() {
  display_time = jd_to_zone_time(chart_, jd, zone);
  fields_from_display_time();
  show();
}

// The way from the fields to jd, for a change of a date or time field or of the calendar. Seconds
// may be out of range on entry, since the fields are summed into one number and read back from it.
// The zone must be set already, because it turns display_time into jd.
void DateTimeDialog::refresh_from_fields() {
  const long n = ephix::date_to_day_number(day, month, year, calendar & 1);
  // The day number belongs to noon, hence the -0.5: at 18:00 the sum is n + 0.75 - 0.5 = n + 0.25,
  // a quarter of a day after noon.
  display_time = static_cast<double>(n) + hour / epochs::HOURS_PER_DAY + minute / epochs::MINUTES_PER_DAY +
                 seconds / epochs::SECONDS_PER_DAY - 0.5;
  jd = zone_time_to_jd(chart_, display_time, zone);
  fields_from_display_time();
  show();
}

// Compares with what the control shows, so a refresh touches just the controls whose text differs.
void DateTimeDialog::set_text_if_changed(int id, const std::string& text) {
  if (this->text(id) != text) set_text(id, text);
}

// Rewrites the texts from the members and finds current_cell on the way, which on_press needs for
// the day cells. It does not correct the date fields, so they must be consistent before the call.
void DateTimeDialog::show() {
  const std::string month_name =
      month >= 1 && month <= 12 ? language_text(TEXT_MONTHS_FIRST - 1 + month) : std::string();
  set_text_if_changed(kDate, printf_text("%2d %s", day, month_name.c_str()));
  set_text_if_changed(kHour, printf_text("%02d", hour));
  set_text_if_changed(kMinute, printf_text("%02d", minute));
  // Cut, not rounded: 59.7 shows as 59, where rounding would show 60.
  set_text_if_changed(kSeconds, printf_text("%02d", static_cast<int>(seconds)));
  set_text_if_changed(kYear, printf_text("%4ld", static_cast<long>(year)));
  const std::string weekdays = language_text(TEXT_WEEKDAY_ABBREVIATIONS);
  for (int d = 0; d < 7; ++d) {
    // The abbreviations lie three characters apart and two characters of each are shown, so d = 2
    // takes characters 6 and 7. The length test keeps substr from throwing on a short text.
    const size_t at = static_cast<size_t>(3 * d);
    set_text_if_changed(kFirstWeekday + d, at < weekdays.size() ? weekdays.substr(at, 2) : std::string());
  }
  const std::string zone_shown = zone_name.empty() ? zone_text(zone) : zone_name;
  // The language file cannot keep the blank at the end of text 173.
  std::string zone_label = unmarked_text(TEXT_ZONE_LABEL);
  if (!zone_label.empty() && zone_label.back() != ' ') zone_label += ' ';
  set_text_if_changed(kZone, zone_label + zone_shown);
  set_text_if_changed(kJd, format_text(TEXT_JULIAN_DATE_VALUE, "%lf", jd).value_or(std::string()));
  set_text_if_changed(kCalendar, unmarked_text((calendar & 1) ? TEXT_JULIAN_CALENDAR : TEXT_GREGORIAN_CALENDAR));
  set_text_if_changed(kNow, unmarked_text(TEXT_NOW_BUTTON));
  for (int m = 0; m < 12; ++m) set_text_if_changed(kFirstMonth + m, language_text(TEXT_MONTHS_FIRST + m));
  current_cell = -1;
  for (int i = 0; i < CELLS; ++i) {
    int d = 0, m = 0;
    long y = 0;
    ephix::day_number_to_date(cell_day_number(i), calendar & 1, &d, &m, &y);
    // Day and month are enough to pick the cell: the grid covers a few weeks, in which no date
    // comes twice.
    const bool today = d == day && m == month;
    if (today) current_cell = i;
    set_text_if_changed(kFirstCell + i, today ? printf_text("[%d]", d) : printf_text("%2d", d));
  }
}

namespace {

// The hours a time zone may be from UT.
constexpr double kZoneLimit = 24.0;

}  // namespace

// Turns a press into a change of members followed by one of two refreshes: refresh_from_fields for
// a changed clock or calendar figure, refresh_from_jd for a changed jd or zone. A cancelled or
// rejected prompt returns before either, with date, time and zone as they were.
void DateTimeDialog::on_press(int id) {
  if (id >= kFirstPlus && id < kFirstMinus + kFields) {
    // Both rows fold to the same field number: 192 gives 5 % 13 = 5 and 205 gives 18 % 13 = 5, the
    // tens of the year. The sign comes from the row.
    const int k = (id - kFirstPlus) % kFields;
    const int sign = id < kFirstMinus ? 1 : -1;
    if (k == 2) {
      // The month is wrapped here together with the year, so it stays in 1..12: one step back from
      // January 2000 is December 1999.
      month += sign;
      if (month < 1) {
        month = 12;
        --year;
      } else if (month > 12) {
        month = 1;
        ++year;
      }
    } else if (k >= 3 && k <= 6) {
      year += sign * kYearSteps[k - 3];
    } else {
      // Days are added as seconds too, 864000 for the 10-day button. The sum may lie far outside a
      // minute; refresh_from_fields carries it over.
      seconds += sign * kFieldSeconds[k];
    }
    refresh_from_fields();
  } else if (id >= kFirstCell && id < kFirstCell + CELLS) {
    // Moves jd by whole days and so keeps its fraction. With current_cell at 15, a press on cell
    // 18 adds 3 days; cells of the neighbouring months work the same way.
    if (current_cell >= 0) jd += id - kFirstCell - current_cell;
    refresh_from_jd();
  } else if (id >= kFirstMonth && id < kFirstMonth + 12) {
    month = id - kFirstMonth + 1;
    refresh_from_fields();
  } else if (id == kZone) {
    // The picker runs under its own help topic, and the old one is put back before the cancel is
    // tested, so each way out restores it.
    const char* topic = help_topic;
    help_topic = "@TimeZoneDlg";
    std::string line;
    const int picked = pick_line_from_list_file(language_text(TEXT_TIME_ZONE_TITLE), "timezone.nam", line, 17, 80);
    help_topic = topic;
    if (picked < 0) return;
    // A line with something in column 6 names a zone: the hours are read from its start and the
    // name from columns 6 to 16. A line that is too short or blank there leads to a prompt for the
    // hours, and the name is then cleared so that show() prints the number.
    if (line.size() > kZoneNameColumn && line[kZoneNameColumn] != ' ') {
      zone = std::atof(line.c_str());
      std::string name = line.substr(kZoneNameColumn, kZoneNameEnd - kZoneNameColumn);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      zone_name = name;
    } else {
      std::string typed;
      if (ask_string(typed, TEXT_TIME_ZONE_PROMPT, TEXT_TIME_ZONE_PROMPT) != 0) return;
      const std::optional<double> hours =
          checked_number(this, language_text(TEXT_TIME_ZONE_PROMPT), typed, -kZoneLimit, kZoneLimit);
      if (!hours) return;
      zone_name.clear();
      zone = *hours;
    }
    refresh_from_jd();
  } else if (id == kJd) {
    std::string typed;
    if (ask_string(typed, TEXT_JULIAN_DATE_PROMPT, TEXT_JULIAN_DATE_PROMPT) != 0) return;
    // The widest range is given here, so this test sorts out what is not a usable number; the
    // limits of the date follow with a message of their own.
    const std::optional<double> value = number_in_range(typed, -DBL_MAX, DBL_MAX);
    if (!value) {
      tell(this, language_text(TEXT_DATE_NOT_UNDERSTOOD));
      return;
    }
    if (!chart_date_in_range(*value)) {
      tell(this, language_text(TEXT_DATE_YEAR_RANGE));
      return;
    }
    jd = *value;
    refresh_from_jd();
  } else if (id == kCalendar) {
    // The figures on the screen stay and are read in the other calendar, so jd moves: 1 January
    // 2000 taken as a Julian date is 13 days later than the Gregorian one.
    calendar ^= 1;
    refresh_from_fields();
  } else if (id == kNow) {
    jd = get_current_jd();
    refresh_from_jd();
  } else if (id == kYear) {
    std::string typed;
    if (ask_string(typed, TEXT_YEAR_PROMPT, TEXT_YEAR_PROMPT) != 0) return;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would be
    // taken for a fault of this number.
    errno = 0;
    const long y = std::strtol(typed.c_str(), &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == typed.c_str() || !end || *end) {
      tell(this, language_text(TEXT_DATE_NOT_UNDERSTOOD));
      return;
    }
    // Tested on the long, before the cast to int, so a huge year is refused and not cut down to
    // some other one.
    if (errno == ERANGE || y > epochs::YEAR_LIMIT || y < -epochs::YEAR_LIMIT) {
      tell(this, language_text(TEXT_DATE_YEAR_RANGE));
      return;
    }
    year = static_cast<int>(y);
    refresh_from_fields();
  } else if (id == kHour || id == kMinute || id == kSeconds) {
    // "h:m:s" typed for the hour, "m:s" for the minutes, seconds alone:
    // each field within its range, or the user is told which is not.
    const int prompt = id == kHour ? TEXT_TIME_PROMPT : id == kMinute ? TEXT_MINUTES_PROMPT : TEXT_SECONDS_PROMPT;
    std::string typed;
    if (ask_string(typed, prompt, prompt) != 0) return;
    // Copies take the typed values, so a fault leaves the shown time as it was.
    int h = hour, m = minute;
    double s = seconds;
    DateTextFault fault = DateTextFault::NONE;
    if (id == kHour) {
      fault = read_time_of_day(typed.c_str(), &h, &m, &s);
    } else if (id == kMinute) {
      // The "0:" in front turns "5:30" into "0:5:30" for the common reader. The hour that comes
      // back is that 0, so the present hour replaces it.
      fault = read_time_of_day(("0:" + typed).c_str(), &h, &m, &s);
      h = hour;
    } else if (const std::optional<double> typed_seconds = number_in_range(typed, -DBL_MAX, DBL_MAX); !typed_seconds) {
      // Text that is no number is a fault of form, while a number outside the minute is a fault of
      // the seconds: 59.9 is taken and 60 refused.
      fault = DateTextFault::FORM;
    } else if (!(*typed_seconds >= 0.0 && *typed_seconds < 60.0)) {
      fault = DateTextFault::SECOND;
    } else {
      s = *typed_seconds;
    }
    if (fault != DateTextFault::NONE) {
      tell(this, language_text(date_text_fault_text(fault)));
      return;
    }
    hour = h;
    minute = m;
    seconds = s;
    refresh_from_fields();
  }
}

// Just jd, the zone with its name and the calendar flag go back to the chart; year, month, day and
// time are a view of jd and need no storing.
int open_time_dialog(int h, QWidget* parent) {
  DateTimeDialog dialog(h, parent);
  dialog.jd = chart_param_double(h, PARAM_JD);
  dialog.zone = chart_param_double(h, PARAM_TIME_ZONE);
  dialog.calendar = chart_param_int(h, PARAM_JULIAN_FLAG);
  auto* name = static_cast<char*>(chart_param_ptr(h, PARAM_ZONE_NAME));
  constexpr size_t kNameSize = 10;
  // strnlen stops at the size of the buffer, so a name that fills all 10 bytes without a closing
  // zero is still read within bounds.
  if (name) dialog.zone_name = std::string(name, strnlen(name, kNameSize));
  if (dialog.run() != IDOK) return 0;
  set_chart_param_double(h, PARAM_JD, dialog.jd);
  set_chart_param_double(h, PARAM_TIME_ZONE, dialog.zone);
  set_chart_param_int(h, PARAM_JULIAN_FLAG, dialog.calendar);
  if (name) {
    // Clearing all 10 bytes and copying at most 9 leaves a closing zero. A picked name of 11
    // characters is cut to its first 9.
    std::memset(name, 0, kNameSize);
    std::memcpy(name, dialog.zone_name.data(), std::min(dialog.zone_name.size(), kNameSize - 1));
  }
  return 1;
}

// ---------------------------------------------------------------- observing site

namespace {

constexpr int kBodyList = 313, kLongitude = 471, kLatitude = 472, kHeight = 473;
constexpr int kHumidity = 474, kTemperature = 475, kPressure = 476, kGeocentric = 501, kLookUp = 327;
constexpr int kEarth = 3;

constexpr DialogControl LOCATION_CONTROLS[] = {
    {kBodyList, K::COMBO, 0, 0, 2, 0}, {kLookUp, K::BUTTON, 0, 2, 1, 0},  {351, K::LABEL, 1, 0, 1, 0},
    {kLongitude, K::EDIT, 1, 1, 2, 0}, {352, K::LABEL, 2, 0, 1, 0},       {kLatitude, K::EDIT, 2, 1, 2, 0},
    {353, K::LABEL, 3, 0, 1, 0},       {kHeight, K::EDIT, 3, 1, 2, 0},    {354, K::LABEL, 4, 0, 1, 0},
    {kHumidity, K::EDIT, 4, 1, 2, 0},  {355, K::LABEL, 5, 0, 1, 0},       {kTemperature, K::EDIT, 5, 1, 2, 0},
    {356, K::LABEL, 6, 0, 1, 0},       {kPressure, K::EDIT, 6, 1, 2, 0},  {kGeocentric, K::CHECK, 7, 0, 3, 0},
    {IDOK, K::OK, 8, 0, 1, 0},         {IDCANCEL, K::CANCEL, 8, 2, 1, 0}, {0, K::LABEL, 0, 0, 0, 0},
};
// texts: 1290, 1391, 1292-1294, 1296-1298, 1291
constexpr DialogText LOCATION_TEXTS[] = {{-1, 1290},  {kLookUp, 1391}, {351, 1292}, {352, 1293}, {353, 1294},
                                         {354, 1296}, {355, 1297},     {356, 1298}, {501, 1291}, {0, 0}};

const DialogForm LOCATION_FORM{.controls = LOCATION_CONTROLS, .texts = LOCATION_TEXTS};
int location_place[2] = {-1, 0};

// What observer setting `setting` (ObserverSetting) is, with its unit, as
// the chart's formats show it.
std::string observer_setting(int h, int setting) {
  // The buffer counts only when the call returns 0; otherwise the setting is shown as an empty
  // text.
  char text[MENU_LABEL_SIZE] = {};
  return observer_setting_text(h, text, setting) == 0 ? std::string(text) : std::string();
}

}  // namespace

ObservingSiteDialog::ObservingSiteDialog(int chart, QWidget* parent)
    : FormDialog(LOCATION_FORM, parent), chart_(chart) {
  use_own_place(location_place, true);
  on_init = [this](FormDialog&) {
    std::vector<std::string> bodies;
    // Bodies are added from number 0 up without gaps, so a position in the list is the body's
    // number. home_body and kEarth are used as positions on that ground.
    for (int b = 0;; ++b) {
      const char* name = get_solar_body_name(b);
      if (!name) break;
      bodies.emplace_back(name);
    }
    set_items(kBodyList, bodies);
    set_selection(kBodyList, home_body);
    set_check(kGeocentric, geocentric);
    set_text(kHumidity, humidity);
    set_text(kTemperature, temperature);
    set_text(kPressure, pressure);
    fill_site_texts();
  };
  on_button = [this](FormDialog&, int id) {
    if (id != kLookUp) return;
    std::string typed;
    if (ask_string(typed, TEXT_PLACE_NAME_PROMPT, TEXT_PLACE_NAME_PROMPT) != 0) return;
    // The place command's own move: the observer goes down on the Earth,
    // off any object ridden, and is no longer geocentric.
    if (move_site_to_place(chart_, typed.c_str()) == 1) {
      // The move was made on the chart itself, so the site entries are filled again from there,
      // while the body and the check are controls that have to be set here.
      set_selection(kBodyList, kEarth);
      set_check(kGeocentric, false);
      fill_site_texts();
    } else {
      tell(this, language_text(TEXT_NO_SUCH_PLACE));
    }
  };
  on_ok = [this](FormDialog&) {
    const std::string lon_text = text(kLongitude);
    const std::string lat_text = text(kLatitude);
    int lon_status = 0, lat_status = 0;
    // The parsed values are dropped and just the statuses used, because the opener hands on the
    // texts. The last argument is 0 for the longitude and 1 for the latitude.
    parse_lat_lon(lon_text.c_str(), &lon_status, 0);
    parse_lat_lon(lat_text.c_str(), &lat_status, 1);
    int message = 0;
    // A status of -1 in either entry is reported first, then the longitude before the latitude, so
    // two faults still give a single message.
    if (lon_status == -1 || lat_status == -1) message = TEXT_BEGIN_WITH_HEMISPHERE_LETTER;
    else if (lon_status != 0) message = TEXT_NOT_A_VALID_LONGITUDE;
    else if (lat_status != 0) message = TEXT_NOT_A_VALID_LATITUDE;
    if (message) {
      tell(this, language_text(message));
      return false;
    }
    longitude = lon_text;
    latitude = lat_text;
    height = text(kHeight);
    humidity = text(kHumidity);
    temperature = text(kTemperature);
    pressure = text(kPressure);
    geocentric = check(kGeocentric);
    // A negative position means no selection and leaves home_body as the opener set it.
    if (const int b = selection(kBodyList); b >= 0) home_body = b;
    return true;
  };
}

void ObservingSiteDialog::fill_site_texts() {
  set_text(kLongitude, observer_setting(chart_, OBSERVER_LONGITUDE));
  set_text(kLatitude, observer_setting(chart_, OBSERVER_LATITUDE));
  set_text(kHeight, observer_setting(chart_, OBSERVER_HEIGHT));
}

int open_location_dialog(int h, QWidget* parent) {
  ObservingSiteDialog dialog(h, parent);
  dialog.geocentric = chart_param_int(h, PARAM_GEOCENTRIC) != 0;
  dialog.home_body = chart_param_int(h, PARAM_HOME_BODY);
  dialog.humidity = observer_setting(h, OBSERVER_HUMIDITY);
  dialog.temperature = observer_setting(h, OBSERVER_TEMPERATURE);
  dialog.pressure = observer_setting(h, OBSERVER_PRESSURE);
  if (dialog.run() != IDOK) return 0;
  set_chart_param_int(h, PARAM_GEOCENTRIC, dialog.geocentric ? 1 : 0);
  dispatch_services.set_home_body(h, dialog.home_body);
  // The texts are passed to the commands as they were typed. The pointers refer to members of
  // dialog, which lives until the function returns.
  const std::pair<int, const std::string*> texts[] = {
      {CMD_SITE_LONGITUDE, &dialog.longitude},
      {CMD_SITE_LATITUDE, &dialog.latitude},
      {CMD_SITE_HEIGHT, &dialog.height},
      {CMD_ATMOSPHERE_FIRST, &dialog.humidity},
      {CMD_ATMOSPHERE_FIRST + 1, &dialog.temperature},
      {CMD_ATMOSPHERE_LAST, &dialog.pressure},
  };
  for (const auto& [command, text] : texts) dispatch_services.execute_action(h, command, text->c_str());
  return 1;
}

// ---------------------------------------------------------------- view direction

namespace {

constexpr int kNorth = 113, kNadir = 122;
// The controls that the '^' pairs of texts 885-890 name, in order.
constexpr int kDirectionOrder[11] = {113, 120, 114, 119, 121, 115, 118, 116, 117, 122, IDCANCEL};
constexpr double kZenithAltitude = 1.5707914786580854;  // one arcsecond short of 90 degrees
constexpr double kViewHeightShare = 0.4;

constexpr DialogControl HORIZ_CONTROLS[] = {
    {120, K::BUTTON, 0, 0, 1, 0}, {113, K::BUTTON, 0, 1, 1, 0},      {114, K::BUTTON, 0, 2, 1, 0},
    {119, K::BUTTON, 1, 0, 1, 0}, {121, K::BUTTON, 1, 1, 1, 0},      {115, K::BUTTON, 1, 2, 1, 0},
    {118, K::BUTTON, 2, 0, 1, 0}, {117, K::BUTTON, 2, 1, 1, 0},      {116, K::BUTTON, 2, 2, 1, 0},
    {122, K::BUTTON, 3, 1, 1, 0}, {IDCANCEL, K::CANCEL, 4, 1, 1, 0}, {0, K::LABEL, 0, 0, 0, 0},
};

const DialogForm HORIZ_FORM{.topic = "@HorizDlg", .controls = HORIZ_CONTROLS, .ok_cancel_mask = 0};
int horiz_place[2] = {-1, 0};

}  // namespace

ViewDirectionDialog::ViewDirectionDialog(QWidget* parent) : FormDialog(HORIZ_FORM, parent) {
  use_own_place(horiz_place, true);
  on_init = [this](FormDialog&) {
    setWindowTitle(qt(unmarked_text(TEXT_VIEW_DIRECTION_TITLE)));
    // The texts are joined before the search, so a '^' pair may begin in one and end in the next.
    // The pairs are dealt out in the order of kDirectionOrder: with "^A^ ^B^", 113 gets "A" and
    // 120 gets "B".
    std::string joined;
    for (int n = TEXT_VIEW_DIRECTION_BUTTONS_FIRST; n <= TEXT_VIEW_DIRECTION_BUTTONS_LAST; ++n)
      joined += language_text(n);
    size_t at = 0;
    for (int id : kDirectionOrder) {
      const size_t open = joined.find('^', at);
      const size_t close = open == std::string::npos ? open : joined.find('^', open + 1);
      // When the pairs run out, the remaining buttons keep the text they had.
      if (close == std::string::npos) break;
      set_text(id, joined.substr(open + 1, close - open - 1));
      at = close + 1;
    }
    // Stays -1 unless a direction button is pressed, which is how the opener knows a cancel.
    result = -1;
  };
  on_button = [this](FormDialog&, int id) {
    if (id < kNorth || id > kNadir) return;
    // Ids 113..122 become 0..9: eight directions along the horizon, then 8 for the zenith and 9
    // for the nadir.
    result = id - kNorth;
    accept();
  };
}

int open_horizon_dialog(int h, QWidget* parent) {
  ViewDirectionDialog dialog(parent);
  dialog.run();
  const int r = dialog.result;
  if (r < 0 || r > 9) return 0;
  double position[2] = {0.0, 0.0};
  if (r == 8) {
    position[1] = kZenithAltitude;
  } else if (r == 9) {
    position[1] = -kZenithAltitude;
  } else {
    // Steps of 45 degrees: button 115 gives r = 2 and 2 * PI / 4, a quarter turn.
    position[0] = r * angles::PI / 4.0;
    // Raises the centre above the horizon by 0.4 of the chart's height, which the scale turns into
    // radians: height 600 and scale 1200 give 0.4 * 600 / 1200 = 0.2. The horizon then lies in the
    // lower part of the chart.
    position[1] = kViewHeightShare * chart_param_int(h, PARAM_HEIGHT) / chart_param_double(h, PARAM_PROJECTION_SCALE);
  }
  position[0] += angles::RADIANS_PER_ARCSECOND;
  dispatch_services.set_chart_centre(h, position, 2);
  return 1;
}

// ---------------------------------------------------------------- RA and Dec

namespace {

constexpr int kRaEdit = 220, kDecEdit = 102, kEpochEdit = 103;

constexpr DialogControl RADEC_CONTROLS[] = {
    {104, K::LABEL, 0, 0, 1, 0},     {kRaEdit, K::EDIT, 0, 1, 1, 0},    {105, K::LABEL, 1, 0, 1, 0},
    {kDecEdit, K::EDIT, 1, 1, 1, 0}, {106, K::LABEL, 2, 0, 1, 0},       {kEpochEdit, K::EDIT, 2, 1, 1, 0},
    {IDOK, K::OK, 3, 0, 1, 0},       {IDCANCEL, K::CANCEL, 3, 1, 1, 0}, {0, K::LABEL, 0, 0, 0, 0},
};
constexpr DialogText RADEC_TEXTS[] = {
    {104, TEXT_RA_LABEL}, {105, TEXT_DEC_LABEL}, {106, TEXT_EPOCH_FIELD_LABEL}, {0, 0}};

const DialogForm RADEC_FORM{.topic = "@RADecDlg", .controls = RADEC_CONTROLS, .texts = RADEC_TEXTS};
int radec_place[2] = {-1, 0};

}  // namespace

EquatorialPositionDialog::EquatorialPositionDialog(QWidget* parent) : FormDialog(RADEC_FORM, parent) {
  use_own_place(radec_place, true);
  on_init = [this](FormDialog&) {
    setWindowTitle(qt(language_text(TEXT_GO_TO_RA_DEC_TITLE)));
    set_text(kRaEdit, ra_text);
    set_text(kDecEdit, dec_text);
    set_text(kEpochEdit, epoch_text);
  };
  on_ok = [this](FormDialog&) {
    // The texts are stored before they are checked, so they hold the last entry even when it is
    // refused.
    ra_text = text(kRaEdit);
    dec_text = text(kDecEdit);
    epoch_text = text(kEpochEdit);
    double hours = 0.0, degrees = 0.0;
    int ra_style = 0, dec_style = 0;
    const int ra_failed = parse_angle_text(ra_text.c_str(), 0, &hours, &ra_style);
    // With a bad right ascension the declination is not parsed, and the first fault alone is told.
    const int dec_failed = ra_failed ? 0 : parse_angle_text(dec_text.c_str(), 1, &degrees, &dec_style);
    // Packs both styles into one number: styles 2 and 3 give 2 * 64 + 3 = 131. They can be taken
    // apart again as long as the second stays below 64.
    input_style = ra_style * 64 + dec_style;
    if (ra_failed) {
      tell(this, "Not a valid RA!");
      return false;
    }
    if (dec_failed) {
      tell(this, "Not a valid declination!");
      return false;
    }
    // toupper needs a value in the range of unsigned char, hence the cast. A lower-case letter is
    // accepted, and an empty text gives '\0', which the next test refuses.
    const char first =
        epoch_text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(epoch_text[0])));
    if (first != 'B' && first != 'J') {
      tell(this, "Not a valid epoch!");
      return false;
    }
    epoch_kind = first;
    // The stored angle runs against right ascension: 6 hours are 90 degrees and give 270, and 0
    // hours give 360, a full turn and not 0.
    ra = (360.0 - 15.0 * hours) * angles::RADIANS_PER_DEGREE;
    dec = degrees * angles::RADIANS_PER_DEGREE;
    // Reads on behind the letter, so "J2000.0" gives the kind 'J' and the year 2000.
    epoch_year = std::atof(epoch_text.c_str() + 1);
    return true;
  };
}

// ---------------------------------------------------------------- two coordinates

namespace {

constexpr int kLatitudeLike = 121, kLongitudeLike = 122, kLatitudeLabel = 124, kLongitudeLabel = 123;
// These tables run in step by mode: command 2029 is mode 1, with frame 3 and caption 1010.
constexpr int kFrameCommands[3] = {2007, 2029, 2030};
constexpr int kFrames[3] = {2, 3, 4};
// texts: 592, 1010, 1011, 1012-1015
constexpr int kFrameCaptions[3] = {592, 1010, 1011};

constexpr DialogControl ALTAZ_CONTROLS[] = {
    {kLatitudeLabel, K::LABEL, 0, 0, 1, 0},
    {kLatitudeLike, K::EDIT, 0, 1, 1, 0},
    {kLongitudeLabel, K::LABEL, 1, 0, 1, 0},
    {kLongitudeLike, K::EDIT, 1, 1, 1, 0},
    {IDOK, K::OK, 2, 0, 1, 0},
    {IDCANCEL, K::CANCEL, 2, 1, 1, 0},
    {0, K::LABEL, 0, 0, 0, 0},
};

const DialogForm ALTAZ_FORM{.topic = "@AltAzDlg", .controls = ALTAZ_CONTROLS};
int altaz_place[2] = {-1, 0};

}  // namespace

// Keeps three decimals by cutting, not rounding: 12.34567 becomes 12.345. A text with an exponent
// is left whole, since a cut would drop the power of ten.
std::string FramePositionDialog::shown_value(double value) {
  std::string text = double_text(value);
  const size_t point = text.find('.');
  const bool exponent = text.find_first_of("eE") != std::string::npos;
  if (point != std::string::npos && !exponent && text.size() > point + 4) text.resize(point + 4);
  return text;
}

FramePositionDialog::FramePositionDialog(int mode, QWidget* parent) : FormDialog(ALTAZ_FORM, parent), mode_(mode) {
  use_own_place(altaz_place, true);
  on_init = [this](FormDialog&) {
    // A mode outside 0..2 is treated as 0, so the index into the captions stays in range.
    const int m = mode_ >= 0 && mode_ <= 2 ? mode_ : 0;
    setWindowTitle(qt(unmarked_text(kFrameCaptions[m])));
    set_text(kLatitudeLabel, unmarked_text(m == 0 ? 1012 : 1014));
    set_text(kLongitudeLabel, unmarked_text(m == 0 ? 1013 : 1015));
    set_text(kLatitudeLike, shown_value(latitude_like));
    set_text(kLongitudeLike, shown_value(longitude_like));
  };
  on_ok = [this](FormDialog&) {
    // Both entries must pass before either member changes; when the first fails, the second is not
    // read.
    double lat = 0.0, lon = 0.0;
    if (!read_number_entry(*this, kLatitudeLike, -90, 90, lat) || !read_number_entry(*this, kLongitudeLike, -360, 360, lon))
      return false;
    latitude_like = lat;
    longitude_like = lon;
    set_text(kLatitudeLike, shown_value(lat));
    set_text(kLongitudeLike, shown_value(lon));
    return true;
  };
}

int open_frame_position_dialog(int h, int command, QWidget* parent) {
  int mode = -1;
  for (int m = 0; m < 3; ++m)
    if (kFrameCommands[m] == command) mode = m;
  if (mode < 0) return 0;
  const int frame = kFrames[mode];
  double centre[2] = {0.0, 0.0};
  if (dispatch_services.get_chart_centre(h, centre, frame) != 0) return 0;
  // Applies to mode 0 alone. The angle shown is then half a turn away from the chart's and brought
  // back above zero: 10 degrees is shown as 190, and 200 as 20.
  const bool turned = mode == 0 && chart_param_int(h, PARAM_AZIMUTH_CONVENTION) != 0;
  if (turned) {
    centre[0] -= angles::PI;
    if (centre[0] < 0.0) centre[0] += angles::TWO_PI;
  }
  FramePositionDialog dialog(mode, parent);
  dialog.longitude_like = centre[0] * angles::DEGREES_PER_RADIAN;
  dialog.latitude_like = centre[1] * angles::DEGREES_PER_RADIAN;
  if (dialog.run() != IDOK) return 0;
  double position[2] = {dialog.longitude_like * angles::RADIANS_PER_DEGREE,
                        dialog.latitude_like * angles::RADIANS_PER_DEGREE};
  // A second half turn the same way completes the circle: 190 goes back as 10, and 20 goes back as
  // -160, the same direction as 200.
  if (turned) position[0] -= angles::PI;
  dispatch_services.set_chart_centre(h, position, frame);
  return 1;
}

// ---------------------------------------------------------------- animation panel

namespace {

constexpr int kStepLabel = TimeStepDialog::STEP_BUTTON, kRealTime = 501, kFirstFollow = 551;
constexpr int kFirstPicture = TimeStepDialog::RUN_BACK, kPictures = 5;
constexpr const char* kPictureNames[kPictures] = {"RR", "REV", "STOP", "FWD", "FF"};
constexpr int kRefresh = ID_TIME_STEP_REFRESH, kSetStep = CMD_TIME_STEP, kToggleClock = CMD_FOLLOW_CLOCK;
constexpr uint32_t kFollowsClock = 2;
constexpr int kTimeStepLabel = 221;
// Indexed by radio id minus 551. The entry for 552 is not read, because command() works out that
// value from the identified object.
constexpr int32_t kFollowValues[4] = {0, 0, -2, -3};
constexpr int32_t kFollowMinorBody = -1, kFollowSatellite = 999;
constexpr const char* kPicturePack = "text/bitmaps.lmp";

constexpr DialogControl TIME_STEP_CONTROLS[] = {
    {TimeStepDialog::RUN_LABEL, K::LABEL, 0, 0, 5, 0},
    {TimeStepDialog::RUN_BACK, K::BUTTON, 1, 0, 1, 0},
    {TimeStepDialog::STEP_BACK, K::BUTTON, 1, 1, 1, 0},
    {TimeStepDialog::STOP, K::BUTTON, 1, 2, 1, 0},
    {TimeStepDialog::STEP_FORWARD, K::BUTTON, 1, 3, 1, 0},
    {TimeStepDialog::RUN_FORWARD, K::BUTTON, 1, 4, 1, 0},
    {TimeStepDialog::STEP_SIZE_LABEL, K::LABEL, 2, 0, 2, 0},
    {TimeStepDialog::STEP_BUTTON, K::BUTTON, 2, 2, 3, 0},
    {501, K::CHECK, 3, 0, 5, 0},
    {351, K::GROUP, 4, 0, 5, 1},       {551, K::RADIO, 0, 0, 1, 1},  {552, K::RADIO, 1, 0, 1, 1},
    {553, K::RADIO, 2, 0, 1, 1},       {554, K::RADIO, 3, 0, 1, 1},  {IDOK, K::OK, 5, 0, 2, 0},
    {IDCANCEL, K::CANCEL, 5, 3, 2, 0}, {0, K::LABEL, 0, 0, 0, 0},
};
// texts: 207, 1158, 1159, 1182-1186, 1752
constexpr DialogText TIME_STEP_TEXTS[] = {
    // Titled by the item that opens it.
    {-1, 1752},
    {501, 207 + TEXT_KEEPS_MARKS},
    {TimeStepDialog::RUN_LABEL, 1158 + TEXT_KEEPS_MARKS},
    {TimeStepDialog::STEP_SIZE_LABEL, 1159 + TEXT_KEEPS_MARKS},
    {351, 1182},
    {551, 1183 + TEXT_KEEPS_MARKS},
    {552, 1184 + TEXT_KEEPS_MARKS},
    {553, 1185 + TEXT_KEEPS_MARKS},
    {554, 1186 + TEXT_KEEPS_MARKS},
    {0, 0},
};

const DialogForm TIME_STEP_FORM{
    .controls = TIME_STEP_CONTROLS, .texts = TIME_STEP_TEXTS, .place_slot = TimeStepDialog::PLACE_SLOT};

// A picture of the bitmap pack by name ("RRU"), or a null pixmap.
QPixmap pack_picture(const std::string& name) {
  QPixmap picture;
  std::FILE* pack = open_data_file(kPicturePack, "rb");
  if (!pack) return picture;
  long size = 0;
  const long offset = find_in_bitmap_pack(pack, (name + ".bmp").c_str(), &size);
  // Reads only after a positive size and a successful seek; otherwise the pixmap stays null, which
  // load_picture_button tests for.
  if (size > 0 && std::fseek(pack, offset, SEEK_SET) == 0) load_dib_bitmap(pack, &picture, size);
  std::fclose(pack);
  return picture;
}

// The picture buttons show their U picture, and the D picture while pressed.
void load_picture_button(QWidget* control, const std::string& name) {
  auto* button = qobject_cast<QPushButton*>(control);
  if (!button) return;
  const QPixmap up = pack_picture(name + "U");
  const QPixmap down = pack_picture(name + "D");
  // Without an up picture the button shows its plain name and no press handlers are connected.
  if (up.isNull()) {
    button->setText(qt(name));
    return;
  }
  constexpr int kScale = 2;
  const QSize size = up.size() * kScale;
  const QIcon up_icon(up.scaled(size));
  // A missing down picture is replaced by the up one, so the button does not go blank while
  // pressed.
  const QIcon down_icon(down.isNull() ? up.scaled(size) : down.scaled(size));
  button->setText(QString());
  button->setIcon(up_icon);
  button->setIconSize(size);
  QObject::connect(button, &QPushButton::pressed, button, [button, down_icon] { button->setIcon(down_icon); });
  QObject::connect(button, &QPushButton::released, button, [button, up_icon] { button->setIcon(up_icon); });
}

}  // namespace

TimeStepDialog::TimeStepDialog(int chart, QWidget* parent) : FormDialog(TIME_STEP_FORM, parent), chart_(chart) {
  // Shared by on_init and on_change, whose copies keep it alive after the constructor returns. It
  // starts true, so changes reported while the form is being filled are not taken for the user's;
  // on_init clears it at the end.
  auto showing = std::make_shared<bool>(true);
  on_init = [this, showing](FormDialog&) {
    for (int k = 0; k < kPictures; ++k) load_picture_button(control(kFirstPicture + k), kPictureNames[k]);
    show_follow();
    set_check(kRealTime, (chart_param_int(chart_, PARAM_ANIMATION_FLAGS) & kFollowsClock) != 0);
    *showing = false;
  };
  on_button = [this](FormDialog&, int id) { command(id); };
  on_change = [this, showing](FormDialog& d, int id) {
    if (*showing) return;
    // A radio acts only when it is turned on, so the one turned off by the same click is passed
    // over. The clock check acts both ways, since its command toggles. The flag stays set around
    // command(), because show_follow may move the radio from inside it.
    if (id == kRealTime || d.check(id)) {
      *showing = true;
      command(id);
      *showing = false;
    }
  };
}

void TimeStepDialog::show_follow() {
  const int32_t follow = chart_param_int(chart_, PARAM_FOLLOW_OBJECT);
  // The reverse of what command() stores: 0, -2 and -3 have radios of their own, and other values,
  // such as -1, 999 or a body number plus one, belong to 552.
  const int radio = follow == 0 ? 551 : follow == -2 ? 553 : follow == -3 ? 554 : 552;
  set_check(radio, true);
}

void TimeStepDialog::post_to_main(int id, int argument) {
  // Stored before the post, because the posted command is given the id alone. Without a main frame
  // nothing is posted.
  command_argument = argument;
  QObject* target = shell_services.main_frame();
  if (target) post_command(target, id);
}

// The common entry for presses, changes and commands posted to the panel. What to follow is
// written to the chart here; the step size, the clock and the run and step buttons are passed on
// to the main frame.
void TimeStepDialog::command(int id) {
  if (id == kRefresh) {
    const std::string label = menu_label_text(chart_, kTimeStepLabel);
    if (chart_param_int(chart_, PARAM_ANIMATION_FLAGS) & kFollowsClock) {
      set_text(kStepLabel, label);
    } else {
      // While the clock is not followed, the first word of the label is dropped: "Step 10 min"
      // would show "10 min". A label without a blank gives an empty text.
      const size_t blank = label.find(' ');
      set_text(kStepLabel, blank == std::string::npos ? std::string() : label.substr(blank + 1));
    }
  } else if (id == 551 || id == 553 || id == 554) {
    set_chart_param_int(chart_, PARAM_FOLLOW_OBJECT, kFollowValues[id - kFirstFollow]);
  } else if (id == 552) {
    const int32_t type = chart_param_int(chart_, PARAM_FOUND_TYPE);
    const int32_t before = chart_param_int(chart_, PARAM_FOLLOW_OBJECT);
    if (type == FOUND_ASTEROID || type == FOUND_COMET) {
      set_chart_param_int(chart_, PARAM_FOLLOW_OBJECT, kFollowMinorBody);
    } else if (type == FOUND_BODY) {
      // Zero already means that nothing is followed, so the number is stored one higher: body 4 as
      // 5.
      set_chart_param_int(chart_, PARAM_FOLLOW_OBJECT, chart_param_int(chart_, PARAM_FOUND_NUMBER) + 1);
    } else if (type == FOUND_ARTIFICIAL_SATELLITE) {
      set_chart_param_int(chart_, PARAM_FOLLOW_OBJECT, kFollowSatellite);
    } else if (before == 0 || before == -2 || before == -3) {
      // No body is identified and none was followed, so the radio goes back to the stored choice
      // and the user is told. If an object was followed already, no branch applies and the stored
      // value stands.
      show_follow();
      tell(this, language_text(TEXT_IDENTIFY_A_BODY_FIRST));
    }
  } else if (id == kStepLabel) {
    post_to_main(kSetStep, id);
  } else if (id == kRealTime) {
    post_to_main(kToggleClock, id);
  } else {
    post_to_main(STEP_COMMAND, id);
  }
  // Done after each command, refreshes included, so that the main window and not the panel is the
  // active one.
  if (QMainWindow* frame = shell_services.main_frame()) frame->activateWindow();
}

// OK and Cancel both end in reject(), so the closing command is posted whichever is pressed.
void TimeStepDialog::accept() { reject(); }

void TimeStepDialog::reject() {
  post_to_main(STEP_COMMAND, CLOSING);
  FormDialog::reject();
}

bool TimeStepDialog::event(QEvent* e) {
  // Commands posted to the panel, such as the refresh from show_time_step_panel, arrive as this
  // type, and the test is what makes the cast below valid. Other events go on to the form.
  if (e->type() == CommandEvent::type_id()) {
    command(static_cast<CommandEvent*>(e)->id());
    return true;
  }
  return FormDialog::event(e);
}

void show_time_step_panel(int h, QWidget* parent) {
  // One panel is kept in time_step_panel: while it is set, a further call makes no new one but
  // points the present one at chart h.
  if (!time_step_panel) {
    auto* panel = new TimeStepDialog(h, parent);
    panel->show_modeless();
    time_step_panel = panel;
  }
  if (auto* panel = dynamic_cast<TimeStepDialog*>(time_step_panel)) panel->set_chart(h);
  // Posted after set_chart, so the step label is read from the chart just set.
  post_command(time_step_panel, kRefresh);
}
