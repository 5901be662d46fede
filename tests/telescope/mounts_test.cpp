// The encoder box, Ultima, binary, coded-command, SkyComm upload and modem
// exchanges against the simulated devices, in each of their modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/runtime/trace.h"
#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "ephix/ephix.h"
#include "platform/system/keyboard.h"
#include "telescope/encoders.h"
#include "telescope/modem.h"
#include "telescope/serial_exchange.h"
#include "telescope/upload_and_stream.h"
#include "tests/telescope/scope_fixture.h"

namespace {

using testing_support::angle_gap;
using testing_support::messages;
using testing_support::received_when;
using testing_support::ScopeSimulator;
using testing_support::ScopeTest;
using testing_support::sky;
using Protocol = ScopeSimulator::Protocol;
using Mode = ScopeSimulator::Mode;

// The message box of a language text: the tests' language file holds
// "text n" at line n.
std::string box(int text) { return "ZORVA|text " + std::to_string(text); }
// The message box of a device on port 1 that does not answer: it names the
// device and its setting (the tests' language file has no text for it, so
// the program's own words stand).
std::string no_answer(const ScopeSimulator& device) {
  return "ZORVA|No telescope answers on " + device.path() + " (setting SERIAL_PORT_1).";
}

// A list file of the user objects: the count, then lines with the RA at
// columns 34, 37, 40 and the dec's sign and numbers at 48, 49, 52, 55.
std::string object_line(const char* name, int h, int m, double s, char sign, int d, int dm, int ds) {
  // The name is padded to 34 characters, so one longer than that would push the numbers out of
  // their columns. The seconds take columns 40 to 43 and four blanks lead to the sign at 48. A
  // line is therefore 57 characters before its LF, the length at which UploadLines cuts one.
  char line[96];
  std::snprintf(line, sizeof line, "%-34s%02d %02d %04.1f    %c%02d %02d %02d", name, h, m, s, sign, d, dm, ds);
  return std::string(line) + "\n";
}

// Fixture for tests that check message boxes or upload a list. SetUp writes a language file whose
// texts carry their own line number, so box(n) can state the expected message without the real
// wording.
class MountTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    std::string file;
    // The file must reach past the highest text number that a test expects, such as 2642 for the
    // missing dial number.
    for (int n = 1; n <= 2700; ++n) file += "text " + std::to_string(n) + "\n";
    work_.make_folder("text");
    work_.write("text/strings.dat", file);
    std::strcpy(DATA_DIR_LIST, (work_.path() + "/").c_str());
    get_text_ptr(-1);
  }
  // The list file, opened for the upload as the dialog opens it.
  std::FILE* open_list(const std::string& text) {
    work_.write("objects.lst", text);
    list_ = std::fopen(work_.file("objects.lst").c_str(), "rb");
    return list_;
  }
  void TearDown() override {
    if (list_) std::fclose(list_);
    ScopeTest::TearDown();
    get_text_ptr(-1);
  }
  // The list opened last, closed by TearDown. A test that closes it earlier has to set this to
  // null, or it would be closed twice.
  std::FILE* list_ = nullptr;
};

// One exchange against one device in one mode.
struct ProtocolCase {
  // Picks the exchange in run_table by comparison with the names there, and labels the row in
  // failure messages. A new name needs a branch of its own.
  const char* name;
  Protocol protocol;
  Mode mode;
  int result;
  // What the device received (empty: not checked).
  std::string sent;
};

// Holds one table for all protocols. Each test below runs the rows of one protocol, so the test's
// name already tells which device failed.
class ProtocolTable : public MountTest {
 protected:
  void run_table(Protocol which);
};

// Runs the rows of one protocol, each against a new simulated device. The branch for the row's
// name makes the call and checks its outputs and messages; the return value and the bytes sent are
// then compared for all rows alike.
void ProtocolTable::run_table(Protocol which) {
  // Alpha's RA is 5 + 7/60 + 22.8/3600 = 5.123 hours. Beta covers two special cases: an RA of 0 h
  // goes out as 24.000, and the sign 'S' counts as minus, giving -20.500.
  const std::string lines = "2\n" + object_line("Alpha", 5, 7, 22.8, '+', 10, 0, 0) +
                            object_line("Beta", 0, 0, 0, 'S', 20, 30, 0);
  // One mark of 1 and seven of 5: more than 30 ends the call.
  const std::string service = "12:00 *\r\n12:01 #######\r\n";
  // The sent texts are compared byte by byte. The binary go-to gives its length of 6 and has the
  // high byte of each angle first, so 0x1234 goes out as 12 34.
  const ProtocolCase cases[] = {
      // The encoder box reads +01234, tab, -00042.
      {"mgiii", Protocol::MGIII, Mode::NORMAL, 0, "Q"},
      {"mgiii", Protocol::MGIII, Mode::SLOW, 0, "Q"},
      {"mgiii", Protocol::MGIII, Mode::SILENT, SCOPE_NO_REPLY, "Q"},
      {"mgiii", Protocol::MGIII, Mode::GARBLE, MGIII_BAD_DIGIT, "Q"},
      {"mgiii", Protocol::MGIII, Mode::CUT_SHORT, MGIII_TIMED_OUT, "Q"},
      {"mgiii", Protocol::MGIII, Mode::UNTERMINATED, MGIII_TIMED_OUT, "Q"},
      // The Ultima answers 1234,FF4A#.
      {"ultima", Protocol::ULTIMA, Mode::NORMAL, 0, "E\r"},
      {"ultima", Protocol::ULTIMA, Mode::SLOW, 0, "E\r"},
      {"ultima", Protocol::ULTIMA, Mode::SILENT, SCOPE_NO_REPLY, "E\r"},
      {"ultima", Protocol::ULTIMA, Mode::GARBLE, SCOPE_NO_REPLY, "E\r"},
      {"ultima", Protocol::ULTIMA, Mode::CUT_SHORT, SCOPE_NO_REPLY, "E\r"},
      {"ultima", Protocol::ULTIMA, Mode::UNTERMINATED, SCOPE_NO_REPLY, "E\r"},
      {"ultima go-to", Protocol::ULTIMA, Mode::NORMAL, 0, "R1234,FF4A\r"},
      {"ultima go-to", Protocol::ULTIMA, Mode::SLOW, 0, "R1234,FF4A\r"},
      {"ultima go-to", Protocol::ULTIMA, Mode::SILENT, SCOPE_NO_REPLY, "R1234,FF4A\r"},
      // The binary mount: '?' woken, 'E' four bytes.
      {"binary", Protocol::BINARY, Mode::NORMAL, 0, "?E"},
      {"binary", Protocol::BINARY, Mode::SLOW, 0, "?E"},
      {"binary", Protocol::BINARY, Mode::SILENT, -1, "?"},
      {"binary", Protocol::BINARY, Mode::GARBLE, -1, "?"},
      {"binary", Protocol::BINARY, Mode::CUT_SHORT, -20, "?E"},
      {"binary", Protocol::BINARY, Mode::UNTERMINATED, -20, "?E"},
      {"binary go-to", Protocol::BINARY, Mode::NORMAL, 0, std::string("?R\x12\x34\xFF\x4A", 6)},
      {"binary go-to", Protocol::BINARY, Mode::SILENT, -1, "?"},
      {"binary go-to", Protocol::BINARY, Mode::GARBLE, -1, "?"},
      // The coded mount only listens: every mode takes the bytes.
      {"coded", Protocol::CODED, Mode::NORMAL, 0, "\x08\x03\x01"},
      {"coded", Protocol::CODED, Mode::SILENT, 0, "\x08\x03\x01"},
      {"coded", Protocol::CODED, Mode::GARBLE, 0, "\x08\x03\x01"},
      // The upload: two objects, each acknowledged.
      {"upload", Protocol::SKYCOMM, Mode::NORMAL, UPLOAD_DONE, "L00 05.123 +10.000\rL01 24.000 -20.500\r"},
      {"upload", Protocol::SKYCOMM, Mode::SLOW, UPLOAD_DONE, "L00 05.123 +10.000\rL01 24.000 -20.500\r"},
      {"upload", Protocol::SKYCOMM, Mode::SILENT, SCOPE_NO_REPLY, "L00 05.123 +10.000\r"},
      {"upload", Protocol::SKYCOMM, Mode::GARBLE, SCOPE_NO_REPLY, "L00 05.123 +10.000\r"},
      {"upload", Protocol::SKYCOMM, Mode::CUT_SHORT, SCOPE_NO_REPLY, "L00 05.123 +10.000\rL01 24.000 -20.500\r"},
      // The modem: the marks end the call before its time (what it sent is
      // checked below).
      {"modem", Protocol::MODEM, Mode::NORMAL, 0, ""},
      {"modem", Protocol::MODEM, Mode::SLOW, 0, ""},
      {"modem", Protocol::MODEM, Mode::SILENT, MODEM_NOT_ACKNOWLEDGED, ""},
      {"modem", Protocol::MODEM, Mode::GARBLE, 0, ""},
      {"modem", Protocol::MODEM, Mode::CUT_SHORT, 0, ""},
  };
  // The modem's waits: a device that answers is never waited out (its
  // answer, not a timer, moves the call on); the silent one waits the
  // acknowledgement out, and a call whose marks are too few waits out the
  // call.
  const ModemTiming marks_timing{60000, 60000, 50};
  // The numbers are acknowledge_ms, call_ms and guard_ms. Garbled and cut-short calls collect too
  // few marks and run to the end of call_ms, so it is 1500 here; with 60000 each such row would
  // last a minute.
  const ModemTiming no_marks_timing{60000, 1500, 50};
  const ModemTiming silent_timing{800, 60000, 50};
  // The two bytes of each angle differ, so a swapped byte order shows. 0xFF4A also has its top bit
  // set and needs hexadecimal letters in the Ultima's text form.
  const uint16_t angles[2] = {0x1234, 0xFF4A};
  for (const ProtocolCase& c : cases) {
    if (c.protocol != which) continue;
    SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(static_cast<int>(c.mode)));
    // A device for this row alone, so that bytes received in an earlier row can't count towards
    // this one.
    ScopeSimulator device(c.protocol);
    // A slow device's whole reply takes longer than the usual read time-out.
    use(device, std::string("TIME_SERVICE_NUMBER=5551234\n") + (c.mode == Mode::SLOW ? "SCOPE_TIMEOUT_MS=900\n" : ""));
    device.set_mode(c.mode);
    device.set_encoders(1234, -42);
    device.set_angles(angles[0], angles[1]);
    device.set_service(service);
    // Boxes collected by an earlier row would otherwise fail the exact comparisons below.
    messages().clear();
    const std::string what = c.name;
    // A name that matches no branch leaves this 99 for the comparison after the branches.
    int result = 99;
    if (what == "mgiii") {
      // The sevens are marks: if one is still there after a failed read, nothing was stored.
      int encoders[2] = {7, 7};
      result = get_mgiii_loc(1, encoders);
      if (result == 0) {
        EXPECT_EQ(encoders[0], 1234);
        EXPECT_EQ(encoders[1], -42);
      } else {
        EXPECT_EQ(encoders[0], 7) << "no values without a whole answer";
      }
      // Complete silence brings up the box. A bad digit or an answer that stops early gives its
      // own code and no message.
      EXPECT_EQ(messages(), result == SCOPE_NO_REPLY ? std::vector<std::string>{no_answer(device)}
                                                     : std::vector<std::string>{});
    } else if (what == "ultima" || what == "binary") {
      uint16_t got[2] = {7, 7};
      result = what == "ultima" ? get_ultima_loc(1, got) : get_binary_scope_loc(1, got);
      if (result == 0) {
        EXPECT_EQ(got[0], angles[0]);
        EXPECT_EQ(got[1], angles[1]);
      } else {
        EXPECT_EQ(got[0], 7) << "no angles without a whole answer";
      }
      // The binary rows run through this branch too, but their messages are not compared.
      if (what == "ultima") {
        // Unlike the encoder box, the Ultima shows the same box for a garbled or unfinished answer
        // as for silence.
        EXPECT_EQ(messages(), result == 0 ? std::vector<std::string>{} : std::vector<std::string>{no_answer(device)});
      }
    } else if (what == "ultima go-to") {
      result = slew_ultima(1, angles);
      EXPECT_EQ(messages(), result == 0 ? std::vector<std::string>{} : std::vector<std::string>{no_answer(device)});
    } else if (what == "binary go-to") {
      result = slew_binary_scope(1, angles);
    } else if (what == "coded") {
      // With null in place of a position the command has no target in it, and the same three bytes
      // are expected in each mode.
      result = send_coded_command(1, nullptr);
    } else if (what == "upload") {
      result = upload_user_objects(1, open_list(lines));
      EXPECT_TRUE(messages().empty()) << "the caller shows the result";
    } else if (what == "modem") {
      // The service text is worth 1 + 7 * 5 = 36 marks when it arrives whole, which is over the
      // limit of 30. The garbled and cut-short forms stay below it, and a silent device sends
      // none.
      const bool marks_enough = c.mode == Mode::NORMAL || c.mode == Mode::SLOW;
      const ModemTiming& timing = c.mode == Mode::SILENT ? silent_timing : marks_enough ? marks_timing : no_marks_timing;
      const int64_t start = platform::steady_ms();
      result = setup_modem(1, timing);
      const int64_t took = platform::steady_ms() - start;
      // All the device has read and answered, the program's port closed.
      const std::string heard = device.received_in_full();
      // rfind from position 0 can match only at the start, so this is a test for a prefix. ASSERT
      // leaves run_table, so a call that dialled wrongly also ends the rows after it.
      ASSERT_EQ(heard.rfind("ATDT5551234\r", 0), 0u) << heard;
      // Only a call that ended before its time hangs up.
      EXPECT_EQ(heard.find("+++ATH\r") != std::string::npos, marks_enough) << heard;
      EXPECT_EQ(device.hung_up(), marks_enough);
      // Success without enough marks is possible only because the call's time ran out, so the
      // whole of call_ms must have passed.
      if (result == 0 && !marks_enough) {
        EXPECT_GE(took, timing.call_ms);
      }
      if (c.mode == Mode::SILENT) {
        EXPECT_GE(took, timing.acknowledge_ms);
      }
      if (c.mode == Mode::GARBLE || c.mode == Mode::SILENT) {
        EXPECT_EQ(heard, "ATDT5551234\r") << "nothing is echoed before the first mark";
      }
      // The first mark counts 1 and each '#' counts 5, so the sixth '#' makes 1 + 6 * 5 = 31, the
      // first total above 30. That is why six of the seven '#' are echoed before the hang-up.
      if (marks_enough) {
        // The echo begins after the first mark and ends with the mark that
        // makes them enough.
        EXPECT_EQ(heard, "ATDT5551234\r\r\n12:01 ######+++ATH\r");
      }
    }
    EXPECT_EQ(result, c.result);
    // The modem rows leave this empty because their branch has already compared what was heard.
    if (!c.sent.empty()) {
      EXPECT_EQ(received_when(device, c.sent.size()), c.sent);
    }
  }
}

// A row of the table runs only if its protocol has a test here, so a new protocol needs a line as
// well as rows.
TEST_F(ProtocolTable, Mgiii) { run_table(Protocol::MGIII); }
TEST_F(ProtocolTable, Ultima) { run_table(Protocol::ULTIMA); }
TEST_F(ProtocolTable, Binary) { run_table(Protocol::BINARY); }
TEST_F(ProtocolTable, Coded) { run_table(Protocol::CODED); }
TEST_F(ProtocolTable, SkyCommUpload) { run_table(Protocol::SKYCOMM); }
TEST_F(ProtocolTable, Modem) { run_table(Protocol::MODEM); }

// An answer is 13 characters: a sign and five digits, a tab or blank, then a sign and five digits.
// Both numbers are stored together or not at all: with a bad second sign the first number, though
// good, stays 0. A 12-character answer counts as timed out, not as a bad digit.
TEST(MgiiiAnswer, CharacterRules) {
  struct Case {
    const char* answer;
    int result;
    int first, second;
  };
  const Case cases[] = {
      {"+01234\t-00042", 0, 1234, -42},     {"+01234 -00042", 0, 1234, -42},
      {"-99999\t+99999", 0, -99999, 99999}, {"x01234\t-00042", MGIII_BAD_SIGN, 0, 0},
      {"+01234\t*00042", MGIII_BAD_SIGN, 0, 0}, {"+01234,-00042", MGIII_BAD_SEPARATOR, 0, 0},
      {"+012a4\t-00042", MGIII_BAD_DIGIT, 0, 0}, {"+01234\t-0004", MGIII_TIMED_OUT, 0, 0},
  };
  for (const Case& c : cases) {
    int encoders[2] = {0, 0};
    EXPECT_EQ(parse_mgiii_answer(c.answer, static_cast<int>(std::strlen(c.answer)), encoders), c.result) << c.answer;
    EXPECT_EQ(encoders[0], c.first) << c.answer;
    EXPECT_EQ(encoders[1], c.second) << c.answer;
  }
}

// The offset is added to the reading and whole turns are taken off until the result lies within
// half a turn of zero: 1950 + 100 = 2050, less 2000, gives 50. Exactly half a turn, 1000 of 2000,
// stays positive. A resolution of zero or less is refused.
TEST(EncoderFold, OneTurnAroundZero) {
  struct Case {
    int value, offset, resolution;
    bool ok;
    int folded;
  };
  // The row with 2147483647 needs a sum wider than int: adding 100 gives 2147483747, whose
  // remainder by 2000 is 1747, and one turn less is -253.
  const Case cases[] = {
      {1950, 100, 2000, true, 50},   {1500, 0, 2000, true, -500}, {-1500, 0, 2000, true, 500},
      {999, 1, 2000, true, 1000},    {-3001, 0, 2000, true, -1001 + 2000}, {2147483647, 100, 2000, true, -253},
      {10, 5, 0, false, 0},          {10, 5, -4, false, 0},
  };
  for (const Case& c : cases) {
    int folded = 0;
    EXPECT_EQ(fold_encoder_value(c.value, c.offset, c.resolution, &folded), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(folded, c.folded) << c.value;
    }
  }
}

TEST_F(MountTest, ZeroOffsetsFoldTheReadingAndAZeroResolutionIsRefused) {
  ScopeSimulator box_device(Protocol::MGIII);
  use(box_device);
  box_device.set_encoders(1950, -10);
  set_chart_param_int(0, PARAM_ENCODER_RESOLUTION_1, 2000);
  set_chart_param_int(0, PARAM_ENCODER_RESOLUTION_2, 2000);
  // Only the first offset is set. The -10 expected for the second encoder relies on its offset
  // being 0.
  EncoderZeroOffsets[0] = 100;
  int encoders[2] = {0, 0};
  ASSERT_EQ(get_mgiii_loc(1, encoders), 0);
  EXPECT_EQ(encoders[0], 50);
  EXPECT_EQ(encoders[1], -10);
  // One unusable resolution refuses the whole reading, so the first encoder, which could still be
  // folded, keeps its 7 as well.
  set_chart_param_int(0, PARAM_ENCODER_RESOLUTION_2, 0);
  encoders[0] = 7;
  EXPECT_EQ(get_mgiii_loc(1, encoders), MGIII_BAD_RESOLUTION);
  EXPECT_EQ(encoders[0], 7);
}

// SCOPE_DATA_FILE makes the reading come from a file, so no simulated device is needed. Numbers
// padded with blanks and without a plus sign are accepted there. A missing file gives the same
// code as an answer that stops early.
TEST_F(MountTest, StandInAnswerFile) {
  struct Case {
    const char* contents;  // null: no file
    int result;
  };
  const Case cases[] = {{"  1234    -42\n", 0}, {"12 34", MGIII_BAD_SIGN}, {nullptr, MGIII_TIMED_OUT},
                        {"abcdefghijklmn", MGIII_BAD_DIGIT}};
  for (const Case& c : cases) {
    // The file of the row before must go first, or the row without contents would read it.
    std::remove(work_.file("box.dat").c_str());
    if (c.contents) work_.write("box.dat", c.contents);
    work_.write("zorva.dat", "SCOPE_DATA_FILE=" + work_.file("box.dat") + "\n");
    // The settings have just been rewritten, and the code under test has to see the new ones.
    // Tests that write "zorva.dat" themselves make this call before going on.
    get_setting(nullptr);
    int encoders[2] = {0, 0};
    EXPECT_EQ(get_mgiii_loc(1, encoders), c.result) << (c.contents ? c.contents : "none");
    if (c.result == 0) {
      EXPECT_EQ(encoders[0], 1234);
      EXPECT_EQ(encoders[1], -42);
    }
  }
  EXPECT_EQ(set_encoder_resolution(1, 2000, 2000), 0) << "a resolution set is only pretended";
}

// The offsets come from the park location less the reading at that moment: 100 - 40 = 60 and 200 -
// 50 = 150. Without a park location they become 0.
TEST_F(MountTest, ResolutionCommandAndParkOffsets) {
  struct Case {
    const char* settings;
    char reply;
    int result;
    const char* sent;  // the resolution command
    int offsets[2];
    const char* message;  // null: text 1337
  };
  // The replies 'R' and '?' both count as success. The row with 'x' fails and shows the reply with
  // its character code 120, yet its park offsets are still set.
  const Case cases[] = {
      {"", 'R', 0, "R2000\t4000\r", {0, 0}, nullptr},
      {"", '?', 0, "R2000\t4000\r", {0, 0}, nullptr},
      {"PARK_LOCATION=100,200\n", 'R', 0, "R2000\t4000\r", {60, 150}, nullptr},
      {"PARK_LOCATION=100,200\n", 'x', -1, "R2000\t4000\r", {60, 150},
       "ZORVA|Sent 'R2000\t4000\r' for resolution; got back '120' (x)\n"},
      {"RESOLUTION_COMMAND=R%d,%d\\x0D\n", 'R', 0, "R2000,4000\r", {0, 0}, nullptr},
  };
  for (const Case& c : cases) {
    ScopeSimulator device(Protocol::MGIII);
    use(device, c.settings);
    device.set_encoders(40, 50);
    device.set_resolution_reply(c.reply);
    messages().clear();
    // Starting from 9 shows that the call itself puts the offsets to 0 in the rows without a park
    // location.
    EncoderZeroOffsets[0] = EncoderZeroOffsets[1] = 9;
    EXPECT_EQ(set_encoder_resolution(1, 2000, 4000), c.result) << c.sent;
    // Finding the offsets takes a reading, so a 'Q' follows the resolution command when a park
    // location is set. A first offset that isn't 0 marks those rows, so a new park row must not
    // expect 0 there.
    const std::string park = c.offsets[0] ? "Q" : "";
    EXPECT_EQ(received_when(device, std::strlen(c.sent) + park.size()), c.sent + park);
    EXPECT_EQ(EncoderZeroOffsets[0], c.offsets[0]);
    EXPECT_EQ(EncoderZeroOffsets[1], c.offsets[1]);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message ? c.message : box(1337)});
  }
  // A template that would format anything but the two numbers is not used:
  // the built-in command goes instead.
  for (const char* templ : {"R%s\t%d\r", "R%d", "R%d%d%d", "R%d %n%d", "R%d%"}) {
    ScopeSimulator device(Protocol::MGIII);
    use(device, std::string("RESOLUTION_COMMAND=") + templ + "\n");
    messages().clear();
    EXPECT_EQ(set_encoder_resolution(1, 2000, 4000), 0) << templ;
    // 11 is the length of the built-in command: 'R', four digits, a tab, four digits and a CR.
    EXPECT_EQ(received_when(device, 11), "R2000\t4000\r") << templ;
  }
  ScopeSimulator device(Protocol::MGIII);
  // The doubled percent prints as one and takes no number, so the template still has exactly two
  // fields. The setting spells the CR as the four characters \x0D, which become one byte, making
  // 10 in all.
  use(device, "RESOLUTION_COMMAND=R%d%%%d\\x0D\n");
  EXPECT_EQ(set_encoder_resolution(1, 2000, 4000), 0);
  EXPECT_EQ(received_when(device, 10), "R2000%4000\r") << "a percent sign is no field";
}

// The user types the encoder readings.
TEST_F(MountTest, TypedEncoderReadings) {
  // These are static because the callback below captures nothing and can reach only variables that
  // outlive an ordinary local.
  static std::string answer;
  static int asked_prompt = 0;
  register_ask_string([](char* text, size_t size, int prompt, int key) {
    // Packs both arguments into one number: the expected 21021 is prompt 21 and key 21.
    asked_prompt = prompt * 1000 + key;
    if (answer == "cancel") return -1;
    std::snprintf(text, size, "%s", answer.c_str());
    return 0;
  });
  set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_USER_ENCODERS);
  struct Case {
    const char* typed;
    int result;
  };
  // One number, a cancelled question and letters all give -1 and leave the sevens in place. The
  // prompt is checked for those rows too, since the question is asked before the answer can fail.
  for (const Case& c : {Case{"12,-34", 0}, Case{"12", -1}, Case{"cancel", -1}, Case{"a,b", -1}}) {
    answer = c.typed;
    int encoders[2] = {7, 7};
    EXPECT_EQ(read_encoders(0, encoders), c.result) << c.typed;
    EXPECT_EQ(asked_prompt, 21021);
    if (c.result == 0) {
      EXPECT_EQ(encoders[0], 12);
      EXPECT_EQ(encoders[1], -34);
    } else {
      EXPECT_EQ(encoders[0], 7);
    }
  }
  // The callback is shared by the whole program and would answer in later tests if it stayed
  // registered.
  register_ask_string(nullptr);
  int encoders[2] = {7, 7};
  EXPECT_EQ(read_encoders(0, encoders), -1) << "nobody to answer";
  set_chart_param_int(0, PARAM_SCOPE_TYPE, SCOPE_ULTIMA);
  EXPECT_EQ(read_encoders(0, encoders), -1) << "no encoders on this type";
}

// Digits are collected up to '#', and what follows it is ignored. NUL, CR, blanks and lower-case
// letters are dropped, and the comma is put in after four digits whether or not it was received.
// Exactly eight digits and the end mark are needed for angles.
TEST(UltimaAnswer, EightDigitsAndTheEndMark) {
  struct Case {
    std::string received;
    int result;
    const char* kept;
    uint16_t first, second;
  };
  // The third row gives its length of 16 because it starts with a NUL, which would end a plain C
  // string. Its literal is split so that the digits 12 aren't read as part of \x00. In the fourth
  // row, dropping f, f and a leaves "1234,4".
  const Case cases[] = {
      {"1234,FF4A#", 0, "1234,FF4A", 0x1234, 0xFF4A},
      {"1234FF4A#", 0, "1234,FF4A", 0x1234, 0xFF4A},
      {std::string("\x00" "12\r34 FF4A#junk", 16), 0, "1234,FF4A", 0x1234, 0xFF4A},
      {"1234,ff4a#", -1, "1234,4", 0, 0},  // lower-case digits are lost
      {"1234,FF4A", -1, "1234,FF4A", 0, 0},  // no end mark
      {"1234,FF4A0#", -1, "1234,FF4A", 0, 0},  // nine digits
      {"#1234,FF4A", -1, "", 0, 0},
  };
  for (const Case& c : cases) {
    char kept[ULTIMA_ANSWER_KEPT + 1];
    uint16_t angles[2] = {0, 0};
    EXPECT_EQ(parse_ultima_answer(c.received.data(), c.received.size(), kept, angles), c.result) << c.received;
    EXPECT_STREQ(kept, c.kept) << c.received;
    EXPECT_EQ(angles[0], c.first) << c.received;
    EXPECT_EQ(angles[1], c.second) << c.received;
  }
}

// Both numbers go out in hundredths of a degree, cut off and not rounded: 359.9999 gives 35999,
// which keeps it below a full turn, and 59.995 gives 5999. No leading zeros fill them up, so the
// length varies with the position.
TEST(CodedGoto, DigitsAndSignsAreCoded) {
  struct Case {
    double ra_degrees, dec_degrees;
    std::vector<int> bytes;
  };
  const Case cases[] = {
      // "18000" and "-1000"
      {180.0, -10.0, {12, 3, 4, 14, 3, 3, 3, 1, 10, 4, 3, 3, 3, 1}},
      // "0" and "5999": the RA 0 and 360 the same
      {360.0, 59.995, {12, 3, 3, 1, 11, 15, 15, 15, 1}},
      {0.0, 0.0, {12, 3, 3, 1, 3, 1}},
      // "35999" and "9000"
      {359.9999, 90.0, {12, 3, 6, 11, 15, 15, 15, 1, 15, 3, 3, 3, 1}},
  };
  for (const Case& c : cases) {
    // Positions hold the RA reversed, hence the minus. An RA of 360 enters as a full negative turn
    // and must come out as 0.
    const double position[2] = {-c.ra_degrees * angles::RADIANS_PER_DEGREE, c.dec_degrees * angles::RADIANS_PER_DEGREE};
    char buffer[CODED_GOTO_BUFFER];
    const int n = format_coded_goto(position, buffer);
    std::vector<int> got;
    for (int i = 0; i < n; ++i) got.push_back(static_cast<unsigned char>(buffer[i]));
    EXPECT_EQ(got, c.bytes) << c.ra_degrees << " " << c.dec_degrees;
  }
}

// A turn is 65536 units, so 45 degrees is 8192. An RA of 360 wraps to 0, while 359.999 is cut to
// 65535. A negative dec is stored as 65536 less its size: -182 becomes 65354 and -90 degrees
// becomes 49152.
TEST(SixteenBitAngles, BothWays) {
  struct Case {
    double ra_degrees, dec_degrees;
    uint16_t first, second;
  };
  const Case cases[] = {
      {0.0, -1.0, 0, 65354},  // -182.04 units, truncated toward zero
      {180.0, 45.0, 32768, 8192},
      {359.999, 90.0, 65535, 16384},
      {360.0, -90.0, 0, 49152},
  };
  for (const Case& c : cases) {
    const double position[2] = {-c.ra_degrees * angles::RADIANS_PER_DEGREE, c.dec_degrees * angles::RADIANS_PER_DEGREE};
    uint16_t got[2] = {1, 1};
    position_to_angles(position, got);
    EXPECT_EQ(got[0], c.first) << c.ra_degrees;
    EXPECT_EQ(got[1], c.second) << c.dec_degrees;
    double back[2] = {0, 0};
    angles_to_position(got, back);
    // Cutting off the fraction can lose almost one unit, so one unit is the closest tolerance that
    // the way there and back allows.
    EXPECT_NEAR(angle_gap(back[0], position[0]), 0, angles::TWO_PI / 65536) << c.ra_degrees;
    EXPECT_NEAR(back[1], position[1], angles::TWO_PI / 65536) << c.dec_degrees;
  }
  // Read back, the dec's word must be taken as signed: 65354 is -182 units, not almost a full
  // turn.
  const uint16_t minus_182[2] = {0, 65354};
  double back[2] = {0, 0};
  angles_to_position(minus_182, back);
  EXPECT_DOUBLE_EQ(back[1], -182 * angles::TWO_PI / 65536);
}

// Every mount on a port reports and takes positions in the scope epoch.
TEST_F(MountTest, AngleMountsWorkInTheScopeEpoch) {
  const std::vector<double> j2000 = sky(6.0, 20.0);
  std::vector<double> dated = j2000;
  // The device is given the place moved on to 2050, as the SCOPE_EPOCH setting asks. A reading
  // must then return to J2000, and a go-to must send these same angles.
  ephix::precess_ra_dec(dated.data(), 2000.0, 2050.0);
  uint16_t dated_angles[2] = {0, 0};
  position_to_angles(dated.data(), dated_angles);
  for (Protocol protocol : {Protocol::ULTIMA, Protocol::BINARY}) {
    ScopeSimulator device(protocol);
    use(device, "SCOPE_EPOCH=2050\n");
    device.set_angles(dated_angles[0], dated_angles[1]);
    const int type = protocol == Protocol::ULTIMA ? SCOPE_ULTIMA : SCOPE_BINARY;
    set_chart_param_int(0, PARAM_SCOPE_TYPE, type);
    double position[2] = {0, 0};
    ASSERT_EQ(read_scope_position(0, position), 0);
    // Two units leave room beyond the one that cutting to 16 bits can lose in each coordinate,
    // since precession mixes RA and dec.
    EXPECT_NEAR(angle_gap(position[0], j2000[0]), 0, 2 * angles::TWO_PI / 65536);
    EXPECT_NEAR(position[1], j2000[1], 2 * angles::TWO_PI / 65536);
    EXPECT_EQ(slew_scope(1, type, j2000.data()), 0);
  }
  ScopeSimulator ultima(Protocol::ULTIMA);
  use(ultima, "SCOPE_EPOCH=2050\n");
  ASSERT_EQ(slew_scope(1, SLEW_ULTIMA, j2000.data()), 0);
  char command[16];
  // Four upper-case digits with leading zeros for each angle, as the Ultima's own answers have
  // them. The command takes 11 characters and its terminator.
  std::snprintf(command, sizeof command, "R%04X,%04X\r", dated_angles[0], dated_angles[1]);
  EXPECT_EQ(received_when(ultima, std::strlen(command)), command);
  ultima.set_mode(Mode::SILENT);
  messages().clear();
  EXPECT_EQ(slew_scope(1, SLEW_ULTIMA, j2000.data()), -1) << "no reply is no success, its message shown";
  EXPECT_EQ(messages(), std::vector<std::string>{no_answer(ultima)});
}

TEST_F(MountTest, UploadLines) {
  struct Case {
    const char* name;
    std::string list;
    std::string settings;
    int result;
    std::string sent;  // on the port
    std::string file;  // in "sc_test"
  };
  const std::string one = "1\n" + object_line("Zero", 0, 0, 0, '+', 0, 0, 0);
  // 120 objects are more than the slots L00 to L98 can hold, so the end of the list isn't what
  // stops this upload.
  std::string many = "120\n";
  for (int i = 0; i < 120; ++i) many += object_line("Star", i % 24, 0, 0, '+', 1, 0, 0);
  // The slot number follows the line in the list, not the objects sent: the short line uses up 00,
  // so Sirius goes out as L01 with 6 + 45/60 + 9/3600 = 6.753. On the bus a 'Q' comes before the
  // objects and a 'q' after them. The test file gets an LF after each CR.
  const Case cases[] = {
      {"RA 0 h as 24.000", one, "", UPLOAD_DONE, "L00 24.000 +00.000\r", ""},
      {"on the bus", one, "SKY_TRACKER=1\n", UPLOAD_DONE, "QL00 24.000 +00.000\rq", ""},
      {"to the test file", one, "SC_TEST=1\n", UPLOAD_DONE, "", "L00 24.000 +00.000\r\n"},
      {"a line too short for its dec is not sent",
       "2\nshort line\n" + object_line("Sirius", 6, 45, 9, '-', 16, 43, 0), "", UPLOAD_DONE, "L01 06.753 -16.717\r",
       ""},
      {"a long line's rest is no object",
       "2\n" + object_line("Vega", 18, 36, 56.3, '+', 38, 47, 1).substr(0, 57) + std::string(60, ' ') +
           object_line("Deneb", 20, 41, 25.9, '+', 45, 16, 49) + object_line("Altair", 19, 50, 47.0, '+', 8, 52, 6),
       "", UPLOAD_DONE, "L00 18.616 +38.784\rL01 19.846 +08.868\r", ""},
      {"fewer lines than the count", "3\n" + object_line("Vega", 18, 36, 56.3, '+', 38, 47, 1), "", UPLOAD_DONE,
       "L00 18.616 +38.784\r", ""},
      {"empty list", "0\n" + object_line("Vega", 18, 36, 56.3, '+', 38, 47, 1), "", UPLOAD_EMPTY_LIST, "", ""},
      {"no count", "", "", UPLOAD_EMPTY_LIST, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopeSimulator device(Protocol::SKYCOMM);
    use(device, c.settings);
    // A file left by the row before would look like output of this one.
    std::remove("sc_test");
    EXPECT_EQ(upload_user_objects(1, open_list(c.list)), c.result);
    std::fclose(list_);
    // TearDown closes whatever is still held here, so the closed list must be forgotten.
    list_ = nullptr;
    EXPECT_EQ(received_when(device, c.sent.size()), c.sent);
    std::FILE* file = std::fopen("sc_test", "rb");
    std::string written;
    if (file) {
      char buffer[256];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) written.append(buffer, n);
      std::fclose(file);
    }
    // A file that wasn't made and an empty one both compare as "" here.
    EXPECT_EQ(written, c.file);
  }
  // Slots 00 to 98 only: 99 is the go-to's.
  ScopeSimulator device(Protocol::SKYCOMM);
  // Writing to the test file sends nothing to the device, so no acknowledgement is waited for and
  // the one deadline doesn't cut the list short.
  use(device, "SC_TEST=1\n");
  std::remove("sc_test");
  EXPECT_EQ(upload_user_objects(1, open_list(many)), UPLOAD_DONE);
  const std::string written = work_.read("sc_test");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), UPLOAD_SLOTS);
  EXPECT_NE(written.find("L98 "), std::string::npos);
  EXPECT_EQ(written.find("L99 "), std::string::npos);
}

// One deadline serves the whole upload: a slow controller runs it out.
TEST_F(MountTest, UploadRunsOutOfTime) {
  // 90 lines fit into the slots, so only the deadline can end this upload early. At 40 ms each
  // they would need 3.6 s.
  std::string list = "90\n";
  for (int i = 0; i < 90; ++i) list += object_line("Star", 1, 0, 0, '+', 1, 0, 0);
  ScopeSimulator device(Protocol::SKYCOMM);
  use(device);
  device.set_mode(Mode::SLOW);  // 40 ms for each acknowledgement: about 25 lines in the second
  const int64_t start = platform::steady_ms();
  EXPECT_EQ(upload_user_objects(1, open_list(list)), SCOPE_NO_REPLY);
  EXPECT_LT(platform::steady_ms() - start, 1800);
  const std::string sent = device.received();
  const auto lines = std::count(sent.begin(), sent.end(), '\r');
  // The limits lie well to either side of the expected 25 lines, to allow for a busy machine.
  EXPECT_GT(lines, 5);
  EXPECT_LT(lines, 60) << "the lines after the unanswered one are not sent";
}

TEST_F(MountTest, UploadWithoutTheDeviceOrTheBus) {
  const std::string one = "1\n" + object_line("Zero", 0, 0, 0, '+', 0, 0, 0);
  work_.write("zorva.dat", "SERIAL_PORT_1=" + work_.file("no-such-device") + "\nSC_TEST=1\n");
  get_setting(nullptr);
  EXPECT_EQ(upload_user_objects(1, open_list(one)), SCOPE_PORT_NOT_OPENED) << "the test file still needs the port";
  EXPECT_EQ(upload_user_objects(1, open_list("0\n")), UPLOAD_EMPTY_LIST) << "before the port is opened";
  ScopeSimulator device(Protocol::SKYCOMM);
  use(device, "SKY_TRACKER=1\n");
  // The device answers the request for the bus with 'N'. The upload then shows that reply and
  // returns 0 without sending an object.
  device.set_bus_grant("N");
  messages().clear();
  EXPECT_EQ(upload_user_objects(1, open_list(one)), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"ZORVA|Reply for bus grant: 78 ('N')"});
  // A bus that wasn't granted isn't released either: there is no 'q' after the request.
  EXPECT_EQ(device.received(), "Q");
}

TEST(UploadColumns, ReadInsideTheLineOnly) {
  struct Case {
    std::string line;
    bool ok;
    double ra_hours, dec_degrees;
  };
  // The first dec is 10 + 30/60 + 36/3600 = 10.51. A line may end after the dec's degrees, but one
  // that ends at the sign is refused. So are an RA of 25 hours and a dec of 95 degrees.
  const Case cases[] = {
      {object_line("Alpha", 5, 7, 22.8, '+', 10, 30, 36), true, 5 + 7 / 60.0 + 22.8 / 3600, 10.51},
      {object_line("South", 1, 0, 0, 'S', 5, 0, 0), true, 1.0, -5.0},
      {object_line("Minus", 1, 0, 0, '-', 5, 0, 0), true, 1.0, -5.0},
      // The line ends after the dec's degrees: the minutes and seconds are 0.
      {std::string(34, ' ') + "02 30 00.0    +07", true, 2.5, 7.0},
      {std::string(34, ' ') + "02 30 00.0    +", false, 0, 0},
      {object_line("Beyond", 25, 0, 0, '+', 5, 0, 0), false, 0, 0},
      {object_line("Pole", 1, 0, 0, '+', 95, 0, 0), false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    double ra = -1, dec = -1;
    EXPECT_EQ(parse_user_object_line(c.line.c_str(), &ra, &dec), c.ok) << c.line;
    if (c.ok) {
      EXPECT_NEAR(ra, c.ra_hours, 1e-9) << c.line;
      EXPECT_NEAR(dec, c.dec_degrees, 1e-9) << c.line;
    }
  }
}

// A sentence of the found object, as the ephemeris code makes it.
int fake_sentence(ChartInfo*, char* out, double seconds) {
  // The width of 5 includes the sign and is filled with zeros, so 5 seconds give "D+0005" and 0
  // gives "D+0000".
  std::snprintf(out, TRACKING_SENTENCE_SIZE, "D%+05.0f\r\n", seconds);
  return 0;
}

TEST_F(MountTest, PositionStreamUntilEscape) {
  // The table is global, so it is saved here and put back at the end.
  // TrackingSentenceThroughTheHandle expects that no sentence maker is registered.
  const MovingBodyTable saved = MOVING_BODIES;
  MOVING_BODIES.make_position_sentence = fake_sentence;
  // Esc comes about 0.6 s after each start.
  static int64_t escape_at = 0;
  // The stream runs in this thread until it sees Esc, so the key has to come from the clock. The
  // reader reports nothing before escape_at, then a key that is down and newly pressed.
  platform::set_key_state_reader([](int key) -> uint16_t {
    if (key != platform::KEY_ESCAPE || platform::steady_ms() < escape_at) return 0;
    return platform::KEY_DOWN | platform::KEY_PRESSED_SINCE_LAST;
  });
  struct Case {
    const char* sfim;
    bool sends;
  };
  // The number after the comma in SFIM_DATA is handed to the sentence maker as its seconds.
  // Without it, or without the setting, 0 is used.
  for (const Case& c : {Case{"SFIM_DATA=0,5\n", true}, Case{"SFIM_DATA=-3\n", true}, Case{"", false}}) {
    SCOPED_TRACE(c.sfim);
    ScopeSimulator device(Protocol::CODED);
    use(device, c.sfim);
    // Without STREAM_SENDS the sentence goes to the trace screen and the port stays quiet.
    set_chart_param_int(0, PARAM_LAYER_FLAGS, c.sends ? STREAM_SENDS : 0);
    clear_trace_screen();
    const int64_t began = platform::steady_ms();
    // Set before the stream starts, because that call returns only after Esc.
    escape_at = began + 600;
    EXPECT_EQ(stream_scope_position(1), 0);
    EXPECT_LT(platform::steady_ms() - began, 1500) << "Esc stops it";
    const std::string offset = std::string(c.sfim).find(",5") != std::string::npos ? "D+0005\r\n" : "D+0000\r\n";
    if (c.sends) {
      // Every 2 ticks (0.11 s): about five sentences in 0.6 s.
      const std::string got = received_when(device, offset.size() * 3);
      const size_t count = got.size() / offset.size();
      // Timing on a busy machine varies, so three to eight sentences are accepted. The start of
      // the text must still be a whole sentence with the right offset.
      EXPECT_GE(count, 3u) << got;
      EXPECT_LE(count, 8u) << got;
      EXPECT_EQ(got.substr(0, offset.size()), offset);
    } else {
      EXPECT_EQ(device.received(), "") << "only traced";
      // The LF ends the row of the trace screen, while the sentence's CR stays as its last
      // character.
      EXPECT_EQ(trace_screen_row(0), "D+0000\r") << "the sentence with its own line end";
    }
  }
  platform::set_key_state_reader(nullptr);
  MOVING_BODIES = saved;
}

TEST_F(MountTest, PositionStreamWithoutItsPort) {
  work_.write("zorva.dat", "SERIAL_PORT_1=" + work_.file("no-such-device") + "\n");
  get_setting(nullptr);
  EXPECT_EQ(stream_scope_position(1), SCOPE_PORT_NOT_OPENED);
  // The error code serves as the number of the text shown.
  EXPECT_EQ(messages(), std::vector<std::string>{box(SCOPE_PORT_NOT_OPENED)});
}

TEST_F(MountTest, TrackingSentenceThroughTheHandle) {
  char out[TRACKING_SENTENCE_SIZE] = "old";
  EXPECT_EQ(make_position_sentence(5, out, 0), -1) << "no such chart";
  EXPECT_STREQ(out, "");
  // The first call emptied the buffer, so it is filled again to show that this failure clears it
  // too.
  std::strcpy(out, "old");
  EXPECT_EQ(make_position_sentence(0, out, 0), -1) << "no solar system registered";
  EXPECT_STREQ(out, "");
}

TEST_F(MountTest, ModemCallDetails) {
  // The guard pause of 300 ms is long enough to be measured, and the 3000 ms for the call lie
  // above the 2000 ms in which it must have ended.
  const ModemTiming timing{800, 3000, 300};
  struct Case {
    const char* name;
    std::string service;
    std::string echo;  // from the character after the first mark to the call's end
  };
  // The first row collects only two marks, so it is NO CARRIER that ends the call. In the second
  // the 31st star is the first total above 30; as the first star isn't echoed, 30 are.
  const Case cases[] = {
      // NO CARRIER ends the call at once; the hang-up still goes out.
      {"no carrier", "12:00:00 UTC *\r\n12:00:01 UTC *\r\nNO CARRIER\r\n", "\r\n12:00:01 UTC *\r\nNO CARRIER"},
      // 31 single marks are enough too: the 31st ends the call.
      {"stars", std::string(32, '*') + "\r\n", std::string(30, '*')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopeSimulator device(Protocol::MODEM);
    use(device, "TIME_SERVICE_NUMBER=5551234\nDEBUG_FILENAME=" + work_.file("debug.log") + "\n");
    device.set_service(c.service);
    const int64_t start = platform::steady_ms();
    EXPECT_EQ(setup_modem(1, timing), 0);
    const int64_t took = platform::steady_ms() - start;
    EXPECT_LT(took, 2000) << "ended before the call's time";
    EXPECT_GE(took, 2 * timing.guard_ms) << "a pause before and after the escape";
    // 12 is the length of the dial command with its CR, and 7 that of the escape and hang-up with
    // theirs.
    const std::string got = received_when(device, 12 + c.echo.size() + 7);
    // The first mark is not echoed, everything after it is.
    EXPECT_EQ(got, "ATDT5551234\r" + c.echo + "+++ATH\r");
    EXPECT_TRUE(device.hung_up());
  }
  // The service's lines are in the debug log.
  EXPECT_NE(work_.read("debug.log").find("12:00:01 UTC *\n"), std::string::npos);
}

TEST_F(MountTest, ModemNeedsADialNumber) {
  struct Case {
    const char* number;
    bool ok;
  };
  // Digits, W, commas, blanks, brackets, hyphens, '*' and '#' may be dialled. A semicolon or a CR
  // is refused, since the text after it could reach the modem as a command of its own. An empty
  // number is refused too.
  for (const Case& c : {Case{"", false}, Case{"5551234", true}, Case{"9,W (030) 555-12 34", true},
                        Case{"5551234;ATZ", false}, Case{"555\r1234", false}, Case{"*70,555#", true}}) {
    EXPECT_EQ(is_dial_number(c.number), c.ok) << c.number;
  }
  ScopeSimulator device(Protocol::MODEM);
  use(device, "TIME_SERVICE_NUMBER=555;ATZ\n");
  EXPECT_EQ(setup_modem(1, ModemTiming{200, 200, 10}), MODEM_NO_NUMBER);
  EXPECT_EQ(messages(), std::vector<std::string>{box(2642)});
  EXPECT_EQ(device.received(), "") << "nothing dialled";
  // The number is a valid one here, so the failure can come only from the port.
  work_.write("zorva.dat", "TIME_SERVICE_NUMBER=1\nSERIAL_PORT_1=" + work_.file("no-such-device") + "\n");
  get_setting(nullptr);
  EXPECT_EQ(setup_modem(1, ModemTiming{200, 200, 10}), MODEM_PORT_NOT_OPENED);
}

TEST_F(MountTest, UltimaExchangesAreLogged) {
  ScopeSimulator device(Protocol::ULTIMA);
  use(device);
  device.set_angles(0x1234, 0xFF4A);
  uint16_t angles[2] = {0, 0};
  // The angles read here are the ones sent in the go-to that follows, so the log shows the same
  // 1234,FF4A in both directions.
  ASSERT_EQ(get_ultima_loc(1, angles), 0);
  ASSERT_EQ(slew_ultima(1, angles), 0);
  // Received bytes are logged as decimal codes: 49 is '1', 44 the comma and 35 the end mark '#'.
  // Both exchanges add to the same log in their order, and the last 35 is the reply to the go-to.
  EXPECT_EQ(work_.read("ultima.log"),
            "Sent 'E' (get scope RA/dec)\nReceived 49\nReceived 50\nReceived 51\nReceived 52\nReceived 44\n"
            "Received 70\nReceived 70\nReceived 52\nReceived 65\nReceived 35\nResulting string is '1234,FF4A'\n"
            "Slewing with command 'R1234,FF4A\r'\nCommand sent...\nReceived 35\n");
}

}  // namespace
