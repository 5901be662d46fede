// Support for the tests of the view's command families: a DISPATCH table
// and a chart-parameter table that record the calls of a family and hand the
// chart's own calls on to the engine (the telescope is answered by the
// recorder), and the items of the shipped menu files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_table.h"
#include "ui/commands/dispatcher.h"
#include "ui/menus/menu_files.h"

namespace family_testing {

// One recorded call: what, two numbers and a text.
struct Call {
  std::string what;
  int a = 0, b = 0;
  std::string text;
  bool operator==(const Call&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Call& c) {
  return out << c.what << "(" << c.a << ", " << c.b << ", \"" << c.text << "\")";
}

inline std::vector<Call> calls;
// What the telescope answers: read_scope_position and slew_scope, setup_modem.
inline int scope_result = 0;
inline int modem_result = 0;
inline double scope_position[2] = {-1.25, 0.5};

// Language text n as the program has it (empty when missing).
inline std::string text_of(int n) {
  const char* t = guarded_get_text_ptr(n);
  return t ? t : "";
}

// The calls of one kind.
inline std::vector<Call> calls_of(const std::string& what) {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.what == what) out.push_back(c);
  return out;
}

// DISPATCH and CHART_PARAMS as the engine's, with the family's calls
// recorded.
inline void record_families() {
  calls.clear();
  scope_result = 0;
  modem_result = 0;
  DISPATCH = ENGINE_DISPATCH_SERVICES;
  CHART_PARAMS = ENGINE_CHART_PARAMS;
  DISPATCH.execute_action = [](int h, int id, const char* text) {
    calls.push_back({"action", id, 0, text ? text : ""});
    return ENGINE_DISPATCH_SERVICES.execute_action(h, id, text);
  };
  CHART_PARAMS.set_int = [](int h, int id, int32_t v) {
    calls.push_back({"set", id, v, ""});
    return ENGINE_CHART_PARAMS.set_int(h, id, v);
  };
  DISPATCH.set_chart_centre = [](int h, const double position[2], int frame) {
    calls.push_back({"centre", frame, 0, ""});
    return ENGINE_DISPATCH_SERVICES.set_chart_centre(h, position, frame);
  };
  DISPATCH.read_mar_file = [](int h, const char* name) {
    calls.push_back({"read_mark", 0, 0, name});
    return ENGINE_DISPATCH_SERVICES.read_mar_file(h, name);
  };
  DISPATCH.draw_ccd_frames = [](int h, platform::DrawContext* dc) {
    calls.push_back({"draw_ccd", 0, 0, ""});
    return ENGINE_DISPATCH_SERVICES.draw_ccd_frames(h, dc);
  };
  DISPATCH.screen_to_sky = [](int h, double radec[2], const double screen[2]) {
    calls.push_back({"screen_to_sky", static_cast<int>(screen[0]), static_cast<int>(screen[1]), ""});
    return ENGINE_DISPATCH_SERVICES.screen_to_sky(h, radec, screen);
  };
  DISPATCH.read_scope_position = [](int h, double position[2]) {
    calls.push_back({"scope_read", chart_param_int(h, PARAM_SCOPE_PORT), chart_param_int(h, PARAM_SCOPE_TYPE), ""});
    position[0] = scope_position[0];
    position[1] = scope_position[1];
    return scope_result;
  };
  DISPATCH.slew_scope = [](int port, int type, const double[2]) {
    calls.push_back({"scope_slew", port, type, ""});
    return scope_result;
  };
  DISPATCH.stream_scope_position = [](int port) {
    calls.push_back({"scope_stream", port, 0, ""});
    return 0;
  };
  DISPATCH.setup_modem = [](int port) {
    calls.push_back({"modem", port, 0, ""});
    return modem_result;
  };
  DISPATCH.send_scope_command = [](int, const char* text) {
    calls.push_back({"scope_send", 0, 0, text});
    return scope_result;
  };
}

// The command ids of the items of a shipped menu file (data/text/...) that
// `wanted` picks.
inline std::vector<int> menu_items(const std::string& file, const std::function<bool(int)>& wanted) {
  std::vector<int> ids;
  std::FILE* f = std::fopen((std::string(ZORVA_SOURCE_DIR) + "/data/text/" + file).c_str(), "rb");
  EXPECT_NE(f, nullptr) << file;
  if (!f) return ids;
  MenuFileSource source;
  source.text = [](int) { return std::string("Item"); };
  source.language_present = [](int) { return false; };
  for (const MenuEntry& e : read_menu_file(f, source))
    if (e.kind == MENU_COMMAND && wanted(e.id)) ids.push_back(e.id);
  std::fclose(f);
  return ids;
}

// The items of both shipped menu files that `wanted` picks, each once.
inline std::set<int> shipped_menu_items(const std::function<bool(int)>& wanted) {
  std::set<int> ids;
  for (const char* file : {"win_menu.dat", "win_meng.dat"})
    for (int id : menu_items(file, wanted)) ids.insert(id);
  return ids;
}

}  // namespace family_testing
