// skyfetch's command line, read before anything is fetched: a region (three
// numbers), a raw query (-g or -ga, a URL or !query, an output file), a
// request for the usage, or a bad line with the reason.
#pragma once

#include <string>

// The region a query may ask for: an RA from 0 to 360 degrees, a dec from
// -90 to 90 degrees, and a radius above 0 of at most 180 degrees (a circle
// round the whole sky), in arcminutes.
constexpr double REGION_RA_LIMIT = 360.0;
constexpr double REGION_DEC_LIMIT = 90.0;
constexpr double REGION_RADIUS_LIMIT = 10800.0;

struct RegionRequest {
  double ra = 0.0;   // degrees
  double dec = 0.0;  // degrees
  std::string ra_text, dec_text;
  std::string radius_text;  // arcminutes, a positive number as typed
};

struct SkyfetchCommand {
  enum Kind { BAD, HELP, REGION, RAW } kind = BAD;
  std::string error;  // BAD: what is wrong
  RegionRequest region;
  std::string option;  // RAW: "-g" or "-ga"
  std::string target;  // RAW: the URL or !query
  std::string output;  // RAW: the output file
};

SkyfetchCommand read_command_line(int argc, const char* const* argv);
