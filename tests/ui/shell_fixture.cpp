#include "tests/ui/shell_fixture.h"

namespace shell_testing {

namespace {

CZorva7App* the_test_app = nullptr;

// Makes the application object before the first test and removes it after
// the last one (there can be only one in a process).
class ApplicationEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    the_test_app = new CZorva7App(argc, argv);
  }
  void TearDown() override {
    delete the_test_app;
    the_test_app = nullptr;
  }
};

}  // namespace

CZorva7App* app() { return the_test_app; }

}  // namespace shell_testing

// Registered from the test program itself, so that it is never dropped.
[[maybe_unused]] static ::testing::Environment* const application_environment =
    ::testing::AddGlobalTestEnvironment(new shell_testing::ApplicationEnvironment);
