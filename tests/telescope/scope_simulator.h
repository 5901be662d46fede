// A telescope on the far side of a pseudo-terminal: it answers as an LX200
// mount, a SkyComm controller, an MGIII encoder box, an Ultima controller, a
// binary-protocol mount, a send-only coded-command mount or a modem dialling
// the time service, the way a real one does or slowly, not at all, with
// garbled or with cut-short replies.  Everything it receives is recorded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class ScopeSimulator {
 public:
  enum class Protocol { LX200, SKYCOMM, MGIII, ULTIMA, BINARY, CODED, MODEM };
  enum class Mode {
    NORMAL,
    SLOW,          // every reply byte after a pause
    SILENT,        // nothing is answered
    GARBLE,        // the digits of a position are replaced by junk
    CUT_SHORT,     // a position reply stops half way, with its end mark
    UNTERMINATED,  // a position reply stops half way, without its end mark
    OVERLONG,      // a position reply runs on, longer than any reply, without its end mark
    TRICKLE,       // nothing is answered; a '0' is sent every trickle interval, never an end mark
  };

  explicit ScopeSimulator(Protocol protocol);
  ~ScopeSimulator();
  ScopeSimulator(const ScopeSimulator&) = delete;
  ScopeSimulator& operator=(const ScopeSimulator&) = delete;

  // The device a program opens to talk to the mount.
  const std::string& path() const { return path_; }

  void set_mode(Mode mode) { mode_ = mode; }
  // TRICKLE: the milliseconds between two bytes (300 unless set).
  void set_trickle_ms(int ms) { trickle_ms_ = ms; }
  // The position the mount reports, in the frame it works in.
  void set_position(double ra_hours, double dec_degrees);
  // LX200: replies with seconds.
  void set_long_format(bool on) { long_format_ = on; }
  // LX200: a sync (:CM#) is answered with a line ended by '#', garbled with
  // a '?'.  A go-to whose target dec lies below this is refused with '1'.
  void set_horizon_dec(int degrees) { horizon_dec_ = degrees; }
  // SkyComm: the characters sent for a bus request.
  void set_bus_grant(const std::string& reply);
  // MGIII: the two encoder counts it reports, and the separator between them.
  void set_encoders(int first, int second, char separator = '\t');
  // MGIII: the reply to a resolution command.
  void set_resolution_reply(char reply) { resolution_reply_ = reply; }
  // Ultima and binary: the two 16-bit angles reported.
  void set_angles(uint16_t first, uint16_t second);
  // Modem: what the time service sends once connected (CONNECT comes
  // first).  Marks, garbled, are sent as 'x'; cut short, it stops half way.
  void set_service(const std::string& text);

  // Everything received so far.
  std::string received() const;
  // Everything sent to the device before this call, once the device has
  // read and answered it all: a marker is written into the line behind it
  // and waited for (at most `limit_ms`, only so that a device that stopped
  // cannot hold the test; a marker not seen throws).  The marker itself is
  // not recorded; the device takes it as line noise, so this is the last
  // thing asked of it.
  std::string received_in_full(int limit_ms = 30000);
  // The line speed (bits per second) the device is set to now.
  int line_speed() const;
  // Modem: true once a hang-up command came after the escape "+++".
  bool hung_up() const { return hung_up_; }

 private:
  void run();
  void handle(unsigned char c);
  void reply(const std::string& text);
  std::string position_reply(const std::string& whole) const;
  void lx200_command(const std::string& command);
  void skycomm(unsigned char c);
  void mgiii(unsigned char c);
  void ultima(unsigned char c);
  void binary(unsigned char c);
  void modem(unsigned char c);

  Protocol protocol_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::atomic<Mode> mode_{Mode::NORMAL};
  std::atomic<bool> long_format_{false};
  std::atomic<int> horizon_dec_{-90};
  std::atomic<bool> stop_{false};
  std::atomic<int> trickle_ms_{300};
  mutable std::mutex mutex_;
  std::condition_variable marker_seen_;
  bool awaiting_marker_ = false;
  double ra_hours_ = 0;
  double dec_degrees_ = 0;
  std::string bus_grant_ = "A";
  std::string received_;
  std::string pending_;  // the command being received
  int target_dec_ = 0;
  int encoders_[2] = {0, 0};
  char separator_ = '\t';
  std::atomic<char> resolution_reply_{'R'};
  uint16_t angles_[2] = {0, 0};
  int binary_data_left_ = 0;  // bytes of a binary go-to still to come
  std::string service_;
  std::atomic<bool> hung_up_{false};
  int lines_acknowledged_ = 0;
  std::thread thread_;
};

}  // namespace testing_support
