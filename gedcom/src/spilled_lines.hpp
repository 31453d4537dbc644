// A large file's first-pass lines parked on disk. While the persons and
// families are still being made, the memory they are made from is at its
// largest; their written text and its log of lines go into two unnamed
// files in a folder the caller names (beside the file being written, so on
// a real disk) and come back whole when the file is finished, once that
// memory has been given back. The writer's second pass then runs on them
// as if they had never left. Internal to the writer.
#pragma once

#include "qvl/core/file_descriptor.hpp"
#include "qvl/gedcom/line_writer.hpp"
#include "qvl/gedcom/writer.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

namespace qvl::gedcom {

class SpilledLines {
 public:
  //! Parks lines as `spill` says; an empty folder parks nothing.
  explicit SpilledLines(LineSpill spill);

  //! Moves the text and the logged lines out of `w` when its text has
  //! grown to the threshold. When a file cannot be made or written, the
  //! lines stay where they are and nothing more is parked.
  void park_if_large(GedcomLineWriter& w, LineLog& log);

  //! Puts every parked line back before those still in `w`. Fails with the
  //! system's text when a parked file cannot be read; `w` is then as it was.
  [[nodiscard]] std::expected<void, std::string> bring_back(GedcomLineWriter& w, LineLog& log);

 private:
  LineSpill spill_;
  std::optional<core::FileDescriptor> text_;   // the parked text, once anything is parked
  std::optional<core::FileDescriptor> lines_;  // its logged lines
  std::size_t parked_lines_ = 0;
  bool refused_ = false;  // a file could not be made or written: park no more
};

}  // namespace qvl::gedcom
