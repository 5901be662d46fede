/*
 * Turns a report of a file fault into one message for the user. The fault picks a text number and
 * the report's fields that fill it; value_or puts in an English wording when the lookup yields no
 * text. The faults of kind, size and line length give a clause without the file's name, while the
 * later ones name the file.
 */
#include "engine/text/file_messages.h"

#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"

std::string file_fault_in_language(const FileFaultReport& report) {
  // The language file itself may be the file named: then the message has no
  // text of its own to come from, and the English words serve.
  const std::string name(report.name);
  const std::string detail(report.detail);
  // Held as long to agree with the %ld conversions they are passed to.
  const long first = report.first, second = report.second;
  switch (report.fault) {
    case FileFault::kNone:
      break;
    case FileFault::kFolderInPlace:
      return get_text(3064).value_or("it is a folder, not a file");
    case FileFault::kNotPlainFile:
      return get_text(3065).value_or("it is not a plain file");
    case FileFault::kFarTooLarge:
      return format_text(2566, "%ld", first).value_or(std::to_string(first) + " bytes are far too many");
    // A first of 5000 and a second of 4096 read "5000 bytes are more than the 4096 bytes this file
    // may hold".
    case FileFault::kOverSizeLimit:
      return format_text(TEXT_FILE_OVER_SIZE_LIMIT, "%ld %ld", first, second)
          .value_or(std::to_string(first) + " bytes are more than the " + std::to_string(second) +
                    " bytes this file may hold");
    case FileFault::kLineOfAnotherLength:
      return format_text(2572, "%ld", first).value_or("line " + std::to_string(first) + " is of another length");
    // The detail ends the sentence after a colon, so it has to be a clause without its own full
    // stop.
    case FileFault::kRefused:
      return format_text(TEXT_FILE_REFUSED_WITH_REASON, "%s %s", name.c_str(), detail.c_str())
          .value_or("The file " + name + " is not read: " + detail + ".");
    case FileFault::kCopyNotReplaced:
      return format_text(TEXT_WORKING_COPY_NOT_REPLACED, "%s", name.c_str())
          .value_or("The working copy " + name +
                    " cannot be replaced in the working folder; the data folder's file is read.");
    case FileFault::kCopyReplaced:
      return format_text(TEXT_WORKING_COPY_REPLACED, "%s", name.c_str())
          .value_or("The working copy " + name + " was cut or damaged; it has been replaced.");
    case FileFault::kCopyDamaged:
      return format_text(TEXT_WORKING_COPY_DAMAGED, "%s", name.c_str())
          .value_or("The working copy " + name + " is cut or damaged, and it cannot be replaced.");
    case FileFault::kCopyFilledAgain:
      return format_text(TEXT_WORKING_COPY_FILLED_AGAIN, "%s", name.c_str())
          .value_or("The working copy " + name + " was cut short or empty: the lines it lost are taken again.");
    // Here the detail, the rejected setting, comes before the name; a text in another language
    // must take its two %s in that order.
    case FileFault::kDeltaTOutOfRange:
      return format_text(TEXT_DELTA_T_RANGE, "%s %s", detail.c_str(), name.c_str())
          .value_or("The setting DELTA_T=" + detail + " in " + name +
                    " is not used: it must be a number of seconds from -1000000 to 1000000.");
    case FileFault::kEarthOrientationUnread:
      return format_text(2451, "%s", name.c_str()).value_or(name);
  }
  // Reached by kNone and by a fault that has no case above: the message is then the bare file
  // name.
  return name;
}
