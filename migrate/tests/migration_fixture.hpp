// Files for the migration tests: a fresh folder per test, small GEDCOM
// texts, and ZIP archives written with the project's own ZIP writer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "qvl/zip/zip_writer.hpp"

namespace qvl::migrate::testing {

namespace fs = std::filesystem;

//! The SHA-256 of no bytes at all.
inline constexpr const char* empty_sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

//! One archive entry: its stored name and its bytes.
using ZipEntryBytes = std::pair<std::string, std::string>;

//! A fresh folder for one test, removed afterwards.
class MigrationFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ = fs::temp_directory_path() / ("qvl-migr-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  //! Writes `bytes` to `name` inside the folder and gives its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path.string();
  }

  //! Writes a ZIP archive of the entries (deflated) and gives its path.
  std::string write_zip(const std::string& name, const std::vector<ZipEntryBytes>& entries) const {
    fs::path path = dir_ / name;
    auto file = zip::File::create(path);
    EXPECT_TRUE(file.has_value());
    auto writer = zip::new_zip_writer(zip::BufferedOutput(std::move(*file)));
    EXPECT_TRUE(writer.has_value());
    for (const auto& [entry, data] : entries) {
      std::size_t offset = 0;
      zip::EntrySource source = [&](std::span<std::uint8_t> out) -> std::expected<std::size_t, std::error_code> {
        std::size_t n = std::min(out.size(), data.size() - offset);
        std::memcpy(out.data(), data.data() + offset, n);
        offset += n;
        return n;
      };
      EXPECT_TRUE(zip::add_zip_entry(*writer, entry, true, source, data.size()).has_value()) << entry;
    }
    auto output = zip::finish_zip_archive(std::move(*writer));
    EXPECT_TRUE(output.has_value());
    EXPECT_TRUE(output->flush().has_value());
    return path.string();
  }

  //! The names in the folder that begin with `prefix`.
  std::vector<std::string> names_starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(prefix)) found.push_back(name);
    }
    return found;
  }

  fs::path dir_;  //!< the test's folder
};

//! A clean GEDCOM 5.5.1 file of two people in one family, one source and a
//! shared note.
inline std::string small_gedcom() {
  return "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
         "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 FAMS @F1@\n"
         "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n"
         "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
         "0 @S1@ SOUR\n1 TITL Parish register\n"
         "0 @N1@ NOTE A shared note\n"
         "0 TRLR\n";
}

}  // namespace qvl::migrate::testing
