// A test fixture for the engine's file services: a temporary working folder
// (made current) and a data folder beside it that is the one entry of the
// data-folder list.  Settings and texts are freed before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/text/language_texts.h"
#include "tests/support/temp_dir.h"

class EngineFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.make_folder("work");
    root_.make_folder("data");
    cwd_ = std::make_unique<testing_support::ScopedCurrentDir>(root_.file("work"));
    set_data_dir_list(root_.file("data"));
    reset_engine_state();
  }
  void TearDown() override {
    reset_engine_state();
    set_data_dir_list("");
    cwd_.reset();
  }
  static void reset_engine_state() {
    forget_checked_working_copies();
    get_setting(nullptr);
    get_text_ptr(-1);
    set_format_text_table({});
    language_letter = 'e';
    oem_text_flag = 1;
    std::strcpy(hemisphere_letters, "NEWS");
  }

  std::string data_path(std::string_view relative = "") const { return root_.file("data/" + std::string(relative)); }
  std::string work_path(std::string_view relative = "") const { return root_.file("work/" + std::string(relative)); }
  void write_data(std::string_view relative, std::string_view contents) const {
    root_.write("data/" + std::string(relative), contents);
  }
  void write_work(std::string_view relative, std::string_view contents) const {
    root_.write("work/" + std::string(relative), contents);
  }
  std::string read_work(std::string_view relative) const { return testing_support::read_file(work_path(relative)); }

  testing_support::TempDir root_;
  std::unique_ptr<testing_support::ScopedCurrentDir> cwd_;
};
