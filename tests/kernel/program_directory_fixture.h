/*
 * Points the global program_directory at a scratch tree so tests can plant files, run the code
 * under test and inspect what it leaves on disk. A derived fixture that overrides SetUp or
 * TearDown must call the base version, which creates the tree or removes it and empties the
 * global.
 */
#pragma once
// A fresh program directory (with DATA and SAVE) under the temporary directory for
// each test; program_directory points at it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/install_config.h"

class ProgramDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("gh_kernel_") + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(::getpid()));
    // Leftovers from an earlier run with the same process id would break tests that expect a
    // missing file.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "SAVE");
    std::filesystem::create_directories(dir_ / "DATA");
    std::strncpy(program_directory, dir_.c_str(), sizeof program_directory - 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    program_directory[0] = '\0';
  }
  std::filesystem::path path(const std::string& rel) const { return dir_ / rel; }
  void write(const std::string& rel, const std::string& bytes) const {
    std::ofstream(path(rel), std::ios::binary) << bytes;
  }
  std::string read(const std::string& rel) const {
    // A missing file reads as an empty string; use exists to tell the two apart.
    std::ifstream in(path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& rel) const { return std::filesystem::exists(path(rel)); }

  std::filesystem::path dir_;
};
