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
//! of them goes. A hold never closes a descriptor of a file while another
//! hold of it lives: closing any descriptor of a file drops SQLite's POSIX
//! locks on it. So the holder takes its hold before it opens the tree, and
//! lets it go only after every connection of this process to it is closed.
class TreeFileHold {
 public:
  //! Holds the existing file at `path`; refused with `held_elsewhere_text`
  //! while another process holds it, or with the reason it cannot be read.
  [[nodiscard]] static std::expected<TreeFileHold, std::string> take(const std::filesystem::path& path);

  //! A descriptor of the file, open for as long as any hold of it lives:
  //! one to read it through that is never closed under SQLite.
  int descriptor() const;

  //! The lock on one file, shared by its holds.
  struct Held;

 private:
  explicit TreeFileHold(std::shared_ptr<const Held> held) : held_(std::move(held)) {}
  std::shared_ptr<const Held> held_;
};

}  // namespace qvl::app
