// The answer of a command whose result is a file's content: handed to the
// bridge as bytes, never written as JSON.
#pragma once

#include <cstdint>
#include <vector>

namespace qvl::app::commands {

//! A binary answer.
struct RawBytes {
  std::vector<std::uint8_t> data;  //!< the bytes, unchanged
};

}  // namespace qvl::app::commands
