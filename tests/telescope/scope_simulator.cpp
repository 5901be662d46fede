#include "tests/telescope/scope_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/system/clock.h"

namespace testing_support {

namespace {

// Bytes that no protocol here sends, and the modem's echo of the time
// service's text cannot hold.
constexpr std::string_view kMarker = "\x1d\x1e<end of what was sent>\x1e\x1d";

}  // namespace

ScopeSimulator::ScopeSimulator(Protocol protocol) : protocol_(protocol) {
  char name[256] = {};
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  // The device reached through the simulator's own descriptor, so that the
  // name is that of this very terminal wherever the pty folder is mounted.
  (void)name;
  path_ = "/proc/self/fd/" + std::to_string(slave_);
  thread_ = std::thread([this] { run(); });
}

ScopeSimulator::~ScopeSimulator() {
  stop_ = true;
  thread_.join();
  ::close(master_);
  ::close(slave_);
}

void ScopeSimulator::set_position(double ra_hours, double dec_degrees) {
  std::lock_guard<std::mutex> lock(mutex_);
  ra_hours_ = ra_hours;
  dec_degrees_ = dec_degrees;
}

void ScopeSimulator::set_bus_grant(const std::string& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  bus_grant_ = reply;
}

void ScopeSimulator::set_encoders(int first, int second, char separator) {
  std::lock_guard<std::mutex> lock(mutex_);
  encoders_[0] = first;
  encoders_[1] = second;
  separator_ = separator;
}

void ScopeSimulator::set_angles(uint16_t first, uint16_t second) {
  std::lock_guard<std::mutex> lock(mutex_);
  angles_[0] = first;
  angles_[1] = second;
}

void ScopeSimulator::set_service(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  service_ = text;
}

std::string ScopeSimulator::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::string ScopeSimulator::received_in_full(int limit_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  awaiting_marker_ = true;
  // Written on the device's own side of the line, after whatever the
  // program wrote there: the device reads it only after all of that.
  if (::write(slave_, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size()))
    throw std::runtime_error("the marker could not be written");
  if (!marker_seen_.wait_for(lock, std::chrono::milliseconds(limit_ms), [this] { return !awaiting_marker_; }))
    throw std::runtime_error("the device did not read the marker");
  return received_;
}

int ScopeSimulator::line_speed() const {
  termios t{};
  if (tcgetattr(slave_, &t) != 0) return -1;
  switch (cfgetospeed(&t)) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    default: return 0;
  }
}

void ScopeSimulator::run() {
  int64_t next_trickle = platform::steady_ms();
  while (!stop_) {
    if (mode_ == Mode::TRICKLE && platform::steady_ms() >= next_trickle) {
      const char c = '0';
      (void)::write(master_, &c, 1);
      next_trickle = platform::steady_ms() + trickle_ms_;
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
    unsigned char c = 0;
    if (::read(master_, &c, 1) != 1) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_ += static_cast<char>(c);
      if (awaiting_marker_ && received_.ends_with(kMarker)) {
        received_.resize(received_.size() - kMarker.size());
        awaiting_marker_ = false;
        marker_seen_.notify_all();
        continue;
      }
    }
    if (mode_ != Mode::SILENT && mode_ != Mode::TRICKLE) handle(c);
  }
}

void ScopeSimulator::reply(const std::string& text) {
  for (char c : text) {
    if (mode_ == Mode::SLOW) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    (void)::write(master_, &c, 1);
  }
}

// A whole position reply as the mode gives it.
std::string ScopeSimulator::position_reply(const std::string& whole) const {
  switch (mode_.load()) {
    case Mode::GARBLE: {
      std::string text = whole;
      for (char& c : text) {
        if (c >= '0' && c <= '9') c = static_cast<char>('a' + (c - '0'));
      }
      return text;
    }
    case Mode::CUT_SHORT:
      // Cut half way; the replies that end with a mark keep it.
      return whole.substr(0, whole.size() / 2) + (!whole.empty() && whole.back() == '#' ? "#" : "");
    case Mode::UNTERMINATED: return whole.substr(0, whole.size() / 2);
    case Mode::OVERLONG: {
      std::string text = whole.substr(0, whole.size() - 1);
      while (text.size() < 60) text += '0';
      return text;
    }
    default: return whole;
  }
}

void ScopeSimulator::lx200_command(const std::string& command) {
  double ra = 0, dec = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ra = ra_hours_;
    dec = dec_degrees_;
  }
  char text[40];
  if (command == "GD") {
    const long seconds = std::lround(std::fabs(dec) * 3600.0);
    const char sign = dec < 0 ? '-' : '+';
    if (long_format_) {
      std::snprintf(text, sizeof text, "%c%02ld*%02ld:%02ld#", sign, seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
      std::snprintf(text, sizeof text, "%c%02ld*%02ld#", sign, seconds / 3600, seconds / 60 % 60);
    }
    reply(position_reply(text));
  } else if (command == "GR") {
    if (long_format_) {
      const long seconds = std::lround(ra * 3600.0);
      std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld#", seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
      const long tenths = std::lround(ra * 600.0);
      std::snprintf(text, sizeof text, "%02ld:%02ld.%ld#", tenths / 600, tenths / 10 % 60, tenths % 10);
    }
    reply(position_reply(text));
  } else if (command.rfind("Sr", 0) == 0) {
    reply("1");
  } else if (command.rfind("Sd", 0) == 0) {
    // "Sd sDD\xDFMM", with the sign at 3.
    if (command.size() >= 6) {
      const int degrees = std::atoi(command.c_str() + 4);
      target_dec_ = command[3] == '-' ? -degrees : degrees;
    }
    reply("1");
  } else if (command == "MS") {
    reply(target_dec_ < horizon_dec_ ? "1" : "0");
  } else if (command == "CM") {
    // The sync's answer: a line of text; garbled, something else.
    reply(mode_ == Mode::GARBLE ? "?" : " Coordinates     matched.        #");
  }
}

void ScopeSimulator::handle(unsigned char c) {
  switch (protocol_) {
    case Protocol::LX200:
      if (c == '#') {
        if (!pending_.empty() && pending_[0] == ':') lx200_command(pending_.substr(1));
        pending_.clear();
      } else {
        pending_ += static_cast<char>(c);
      }
      return;
    case Protocol::SKYCOMM: skycomm(c); return;
    case Protocol::MGIII: mgiii(c); return;
    case Protocol::ULTIMA: ultima(c); return;
    case Protocol::BINARY: binary(c); return;
    case Protocol::CODED: return;  // it only listens
    case Protocol::MODEM: modem(c); return;
  }
}

void ScopeSimulator::skycomm(unsigned char c) {
  // Single characters, and the target line from 'L' to CR.
  if (!pending_.empty()) {
    if (c == '\r') {
      pending_.clear();
      // Garbled, a line is answered with junk; cut short, only the first
      // line of an upload is acknowledged.
      const Mode mode = mode_;
      if (mode == Mode::GARBLE) {
        reply("?");
      } else if ((mode != Mode::CUT_SHORT && mode != Mode::UNTERMINATED) || lines_acknowledged_ == 0) {
        ++lines_acknowledged_;
        reply("A");
      }
    } else {
      pending_ += static_cast<char>(c);
    }
    return;
  }
  if (c == 'L') {
    pending_ = "L";
  } else if (c == 'Q') {
    std::string grant;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      grant = bus_grant_;
    }
    reply(grant);
  } else if (c == '\r') {
    double ra = 0, dec = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ra = ra_hours_;
      dec = dec_degrees_;
    }
    char text[40];
    std::snprintf(text, sizeof text, "R%06.3f %+07.3f", ra, dec);
    reply(position_reply(text));
  }
}

void ScopeSimulator::mgiii(unsigned char c) {
  // 'Q' asks for the counts; a resolution command runs from 'R' to CR.
  if (!pending_.empty()) {
    if (c == '\r') {
      pending_.clear();
      reply(std::string(1, resolution_reply_.load()));
    } else {
      pending_ += static_cast<char>(c);
    }
    return;
  }
  if (c == 'R') {
    pending_ = "R";
  } else if (c == 'Q') {
    char text[40];
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::snprintf(text, sizeof text, "%+06d%c%+06d", encoders_[0], separator_, encoders_[1]);
    }
    reply(position_reply(text));
  }
}

void ScopeSimulator::ultima(unsigned char c) {
  // "E" and "Rhhhh,hhhh", each ended by CR.
  if (c != '\r') {
    pending_ += static_cast<char>(c);
    return;
  }
  const std::string command = pending_;
  pending_.clear();
  if (command == "E") {
    char text[40];
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::snprintf(text, sizeof text, "%04X,%04X#", angles_[0], angles_[1]);
    }
    reply(position_reply(text));
  } else if (!command.empty() && command[0] == 'R') {
    reply("#");
  }
}

void ScopeSimulator::binary(unsigned char c) {
  // '?' wakes the mount; 'E' asks for the angles, high bytes first; 'R' is
  // followed by the four bytes of a target.
  if (binary_data_left_ > 0) {
    --binary_data_left_;
    return;
  }
  if (c == '?') {
    // Garbled, the wake-up is answered by a zero byte, which is no answer.
    reply(std::string(1, mode_ == Mode::GARBLE ? '\0' : '\x06'));
  } else if (c == 'E') {
    std::string bytes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (uint16_t a : angles_) {
        bytes += static_cast<char>(a >> 8);
        bytes += static_cast<char>(a & 0xFF);
      }
    }
    const Mode mode = mode_;
    reply(mode == Mode::CUT_SHORT || mode == Mode::UNTERMINATED ? bytes.substr(0, 2) : bytes);
  } else if (c == 'R') {
    binary_data_left_ = 4;
  }
}

void ScopeSimulator::modem(unsigned char c) {
  // Hayes commands from "AT" to CR; everything else is the caller's echo.
  if (c != '\r') {
    pending_ += static_cast<char>(c);
    return;
  }
  const std::string line = pending_;
  pending_.clear();
  const size_t at = line.rfind("AT");
  if (at == std::string::npos) return;
  const std::string command = line.substr(at);
  if (command == "ATH") {
    // Heard only after the escape into command mode.
    if (line.find("+++") != std::string::npos) hung_up_ = true;
    return;
  }
  if (command.rfind("ATDT", 0) != 0) return;
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text = service_;
  }
  switch (mode_.load()) {
    case Mode::GARBLE:
      for (char& m : text) {
        if (m == '*' || m == '#') m = 'x';
      }
      break;
    case Mode::CUT_SHORT:
    case Mode::UNTERMINATED: text = text.substr(0, text.size() / 2); break;
    default: break;
  }
  reply("CONNECT 1200\r\n" + text);
}

}  // namespace testing_support
