/*
 * Turns the arguments into one command by tests whose order matters: help, an empty line, a raw
 * query, an unknown option, and last a region. A refusal goes through bad(), which leaves the kind
 * at its default of BAD and adds the reason. Region values pass read_number first, so the range
 * checks see only finite numbers.
 */
#include "fetcher/command_line.h"

#include "fetcher/decimal_number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// The whole text as a finite decimal number (not hexadecimal), or nothing.
std::optional<double> read_number(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  // strtod sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const std::optional<double> value = decimal_number(text, &end);
  // The value is tested before *end, because decimal_number leaves end null when it finds no
  // number. "12abc" stops at the a and is refused.
  if (!value || *end != '\0' || errno == ERANGE || !std::isfinite(*value)) return std::nullopt;
  return value;
}

SkyfetchCommand bad(std::string why) {
  SkyfetchCommand command;
  command.error = std::move(why);
  return command;
}

}  // namespace

SkyfetchCommand read_command_line(int argc, const char* const* argv) {
  const int count = argc - 1;
  const char* first = count >= 1 ? argv[1] : nullptr;
  if (count == 1 && (std::strcmp(first, "-h") == 0 || std::strcmp(first, "--help") == 0)) {
    SkyfetchCommand command;
    command.kind = SkyfetchCommand::HELP;
    return command;
  }
  // This has to come before the comparisons below, since first is null when there are no
  // arguments.
  if (count == 0) return bad("no region and no query given");
  if (std::strcmp(first, "-g") == 0 || std::strcmp(first, "-ga") == 0) {
    if (count != 3) return bad(std::string(first) + " needs a URL (or !query) and an output file");
    if (!*argv[2] || !*argv[3]) return bad(std::string(first) + " needs a URL (or !query) and an output file");
    SkyfetchCommand command;
    command.kind = SkyfetchCommand::RAW;
    command.option = first;
    command.target = argv[2];
    command.output = argv[3];
    return command;
  }
  // A leading '-' that does not start a number is an option we do not have.
  if (first[0] == '-' && !read_number(first)) return bad(std::string("unknown option ") + first);
  // A negative number gets this far: "-5 10 30" is refused below for its RA, not as an unknown
  // option.
  if (count != 3) return bad("a region needs three numbers: ra dec radius");
  const auto ra = read_number(argv[1]);
  const auto dec = read_number(argv[2]);
  const auto radius = read_number(argv[3]);
  if (!ra) return bad(std::string("the RA \"") + argv[1] + "\" is not a number");
  if (!dec) return bad(std::string("the dec \"") + argv[2] + "\" is not a number");
  if (!radius || *radius <= 0.0) return bad(std::string("the radius \"") + argv[3] + "\" is not a positive number");
  if (*ra < 0.0 || *ra > REGION_RA_LIMIT)
    return bad(std::string("the RA ") + argv[1] + " is not within 0 to 360 degrees");
  if (*dec < -REGION_DEC_LIMIT || *dec > REGION_DEC_LIMIT)
    return bad(std::string("the dec ") + argv[2] + " is not within -90 to 90 degrees");
  if (*radius > REGION_RADIUS_LIMIT)
    return bad(std::string("the radius ") + argv[3] + " is larger than the sky (10800 arcminutes)");
  SkyfetchCommand command;
  command.kind = SkyfetchCommand::REGION;
  // The values stand in the order of RegionRequest's fields. The radius is passed on only as
  // typed; its number served for the checks.
  command.region = {*ra, *dec, argv[1], argv[2], argv[3]};
  return command;
}
