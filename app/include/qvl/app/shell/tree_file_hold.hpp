// One process at a time holds a tree file: a second process that opens a
// tree another one holds is refused before it reads or writes anything, so
// two programs never keep two histories of one file.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace qvl::app {

//! The text that refuses a tree another process holds.
std::string held_elsewhere_text(const std::filesystem::path& path);

//! This process's hold on one tree file: an open-file-description lock on
//! the file, which SQLite's own locks never meet (it locks other bytes) and
//! which the kernel lets go when the process ends, a crash included. Every
//! hold of one file in this process shares one lock, released when the last
//! of them goes.
class TreeFileHold {
 public:
  //! Holds the existing file at `path`; refused with `held_elsewhere_text`
  //! while another process holds it, or with the reason it cannot be read.
  [[nodiscard]] static std::expected<TreeFileHold, std::string> take(const std::filesystem::path& path);

  //! The lock on one file, shared by its holds.
  struct Held;

 private:
  explicit TreeFileHold(std::shared_ptr<const Held> held) : held_(std::move(held)) {}
  std::shared_ptr<const Held> held_;
};

}  // namespace qvl::app
