// skyfetch's command line, read before anything is fetched: a region (three
// numbers), a raw query (-g or -ga, a URL or !query, an output file), a
// request for the usage, or a bad line with the reason.
#pragma once

#include <string>

struct REGION_REQUEST {
  double ra = 0.0;   // degrees
  double dec = 0.0;  // degrees
  std::string ra_text, dec_text;
  std::string radius_text;  // arcminutes, a positive number as typed
};

struct SKYFETCH_COMMAND {
  enum KIND { BAD, HELP, REGION, RAW } kind = BAD;
  std::string error;  // BAD: what is wrong
  REGION_REQUEST region;
  std::string option;  // RAW: "-g" or "-ga"
  std::string target;  // RAW: the URL or !query
  std::string output;  // RAW: the output file
};

SKYFETCH_COMMAND read_command_line(int argc, const char* const* argv);
