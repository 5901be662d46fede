// The name of the redraw notice socket: one per working folder, in a folder
// only the user can enter.
#include "platform/system/notify_socket.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(NotifySocket, OneSocketPerWorkingFolder) {
  TempDir runtime, a, b;
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
  ScopedEnv socket_folder("XDG_RUNTIME_DIR", runtime.path().c_str());
  ScopedEnv notify("ZORVA_NOTIFY", "");
  const std::string name_a = platform::notify_socket_name_for(a.path());
  EXPECT_EQ(name_a.rfind(runtime.path() + "/notify-", 0), 0u) << name_a;
  EXPECT_NE(name_a, platform::notify_socket_name_for(b.path())) << "another folder, another socket";
  // The same folder however it is named.
  std::filesystem::create_directory_symlink(a.path(), b.file("link"));
  EXPECT_EQ(platform::notify_socket_name_for(b.file("link")), name_a);
  EXPECT_EQ(platform::notify_socket_name_for(a.path() + "/."), name_a);
  // The program's own: that of the folder it works in.
  {
    testing_support::ScopedCurrentDir here(a.path());
    EXPECT_EQ(platform::notify_socket_name(), name_a);
  }
  // The tests' own name wins.
  ScopedEnv named("ZORVA_NOTIFY", "/tmp/elsewhere");
  EXPECT_EQ(platform::notify_socket_name(), "/tmp/elsewhere");
}

// A runtime folder others may enter is not used: the socket goes to a
// folder of the user's own that only the user can enter.
TEST(NotifySocket, TheSocketsFolderIsTheUsersAlone) {
  TempDir open, work;
  ASSERT_EQ(::chmod(open.path().c_str(), 0755), 0);
  ScopedEnv socket_folder("XDG_RUNTIME_DIR", open.path().c_str());
  const std::string name = platform::notify_socket_name_for(work.path());
  ASSERT_FALSE(name.empty());
  EXPECT_NE(name.rfind(open.path(), 0), 0u) << name;
  const std::string folder = name.substr(0, name.rfind('/'));
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
}

}  // namespace
