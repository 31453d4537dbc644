// A command result that travels as raw bytes rather than JSON, such as a
// media file's content: the bridge hands it to the page as a byte buffer.
#pragma once

#include <cstdint>
#include <vector>

namespace qvl::app::commands {

//! A binary answer, passed to the caller unchanged.
struct RawBytes {
  std::vector<std::uint8_t> data;  //!< the answer's bytes
};

}  // namespace qvl::app::commands
