// The rises and sets of the Sun and the Moon in 2026 at four high-latitude
// sites, from python3-ephem (tools/rise-set-reference/year_of_events.py).
#pragma once

namespace rise_set_reference {

struct YearEventSite {
  double lat, lon;
  const char* name;
};
struct YearEvent {
  int site, body, kind;  // body 0 Sun, 1 Moon; kind 1 rise, 0 set, 2 a near miss
  double seconds;        // UT from 2026-01-01 0h
  double rate, margin;   // arcseconds of altitude per second; arcseconds
};
struct GrazingEvent {
  double lat, lon;
  int body, kind;        // body 0 Sun, 1 Moon; kind 1 rise, 0 set
  double seconds, rate;  // UT from 2026-01-01 0h; arcseconds of altitude per second
  double transit;        // the upper transit of its passage, seconds from the same origin
};
#include "tests/solar/events/high_latitude_year_events.inc"
constexpr double kYearOrigin = 2461041.5;  // 2026-01-01 0h UT

}  // namespace rise_set_reference
