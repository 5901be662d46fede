#include "engine/text/file_messages.h"

#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"

std::string file_fault_in_language(const FILE_FAULT_REPORT& report) {
  // The language file itself may be the file named: then the message has no
  // text of its own to come from, and the English words serve.
  const std::string name(report.name);
  const std::string detail(report.detail);
  const long first = report.first, second = report.second;
  switch (report.fault) {
    case FILE_FAULT::kNone:
      break;
    case FILE_FAULT::kFolderInPlace: return get_text(TEXT_FILE_IS_A_FOLDER).value_or("it is a folder, not a file");
    case FILE_FAULT::kNotPlainFile: return get_text(TEXT_FILE_IS_NOT_PLAIN).value_or("it is not a plain file");
    case FILE_FAULT::kFarTooLarge:
      return format_text(TEXT_SETTINGS_FILE_TOO_LARGE, "%ld", first)
          .value_or(std::to_string(first) + " bytes are far too many");
    case FILE_FAULT::kOverSizeLimit:
      return format_text(TEXT_FILE_OVER_SIZE_LIMIT, "%ld %ld", first, second)
          .value_or(std::to_string(first) + " bytes are more than the " + std::to_string(second) +
                    " bytes this file may hold");
    case FILE_FAULT::kLineOfAnotherLength:
      return format_text(TEXT_LIST_LINE_LENGTH_DIFFERS, "%ld", first)
          .value_or("line " + std::to_string(first) + " is of another length");
    case FILE_FAULT::kRefused:
      return format_text(TEXT_FILE_REFUSED_WITH_REASON, "%s %s", name.c_str(), detail.c_str())
          .value_or("The file " + name + " is not read: " + detail + ".");
    case FILE_FAULT::kCopyNotReplaced:
      return format_text(TEXT_WORKING_COPY_NOT_REPLACED, "%s", name.c_str())
          .value_or("The working copy " + name +
                    " cannot be replaced in the working folder; the data folder's file is read.");
    case FILE_FAULT::kCopyReplaced:
      return format_text(TEXT_WORKING_COPY_REPLACED, "%s", name.c_str())
          .value_or("The working copy " + name + " was cut or damaged; it has been replaced.");
    case FILE_FAULT::kCopyDamaged:
      return format_text(TEXT_WORKING_COPY_DAMAGED, "%s", name.c_str())
          .value_or("The working copy " + name + " is cut or damaged, and it cannot be replaced.");
    case FILE_FAULT::kCopyFilledAgain:
      return format_text(TEXT_WORKING_COPY_FILLED_AGAIN, "%s", name.c_str())
          .value_or("The working copy " + name + " was cut short or empty: the lines it lost are taken again.");
    case FILE_FAULT::kDeltaTOutOfRange:
      return format_text(TEXT_DELTA_T_RANGE, "%s %s", detail.c_str(), name.c_str())
          .value_or("The setting DELTA_T=" + detail + " in " + name +
                    " is not used: it must be a number of seconds from -1000000 to 1000000.");
    case FILE_FAULT::kEarthOrientationUnread:
      return format_text(TEXT_EARTH_ORIENTATION_FILE_UNREAD, "%s", name.c_str()).value_or(name);
  }
  return name;
}
