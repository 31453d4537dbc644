// The one opener of a file a person named for reading (a backup, an
// archive, a GEDCOM file, a media file). A name can lead to a FIFO, whose
// open waits for a writer that may never come, or to a device that answers
// reads forever; either would hold up whatever thread asked. The file is
// opened without waiting (O_NONBLOCK) and refused at once unless it is a
// regular file; only then is anything read.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "qvl/core/file_descriptor.hpp"

namespace qvl::core {

//! The error of a name that leads to a FIFO, a device or a socket; its
//! message is "not a regular file".
std::error_code not_a_regular_file();

//! `path` opened read-only (close-on-exec); a folder fails with the
//! system's EISDIR, anything else that is not a regular file with
//! `not_a_regular_file()`, a failed open with the system's error.
[[nodiscard]] std::expected<FileDescriptor, std::error_code> open_regular_file(const std::filesystem::path& path);

}  // namespace qvl::core
