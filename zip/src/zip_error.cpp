// Display texts of ZipError. They are fixed words the user reads inside
// backup and migration messages, so they are built in one place.
#include "qvl/zip/zip_error.hpp"

#include <fmt/format.h>

#include <utility>

namespace qvl::zip {

// Builds each ZipError through a factory for its kind and turns it into display text. A factory
// sets the kind and just the fields that fmt_zip_error reads for it; not_zip sets none and relies
// on the defaults. The text field holds a message for some kinds and an entry name for others, so
// the formatter must read it by kind.
ZipError ZipError::not_zip() { return ZipError{}; }

ZipError ZipError::corrupt(std::string message) {
  ZipError e;
  e.kind = ZipErrorKind::Corrupt;
  e.text = std::move(message);
  return e;
}

ZipError ZipError::unsupported_method(std::uint16_t method, std::string name) {
  ZipError e;
  e.kind = ZipErrorKind::UnsupportedMethod;
  e.method = method;
  e.text = std::move(name);
  return e;
}

// Both checksums have the same type, so swapping them compiles: the directory's value comes first,
// the computed one second.
ZipError ZipError::crc_mismatch(std::uint32_t expected, std::uint32_t actual, std::string name) {
  ZipError e;
  e.kind = ZipErrorKind::CrcMismatch;
  e.expected = expected;
  e.actual = actual;
  e.text = std::move(name);
  return e;
}

ZipError ZipError::size_mismatch(std::string name) {
  ZipError e;
  e.kind = ZipErrorKind::SizeMismatch;
  e.text = std::move(name);
  return e;
}

ZipError ZipError::unsafe_name(std::string name) {
  ZipError e;
  e.kind = ZipErrorKind::UnsafeName;
  e.text = std::move(name);
  return e;
}

ZipError ZipError::too_large(std::string message) {
  ZipError e;
  e.kind = ZipErrorKind::TooLarge;
  e.text = std::move(message);
  return e;
}

// The whole code is kept, category included, so its message is looked up only when the text is
// built.
ZipError ZipError::io_error(std::error_code code) {
  ZipError e;
  e.kind = ZipErrorKind::Io;
  e.io = code;
  return e;
}

std::string fmt_zip_error(const ZipError& error) {
  switch (error.kind) {
    case ZipErrorKind::NotZip: return "not a ZIP archive (missing end-of-central-directory)";
    case ZipErrorKind::Corrupt: return "corrupt archive: " + error.text;
    case ZipErrorKind::UnsupportedMethod:
      return fmt::format("unsupported compression method {} for entry {}", error.method, error.text);
    case ZipErrorKind::CrcMismatch:
      // Both values are padded to eight hex digits, so 0x1a2b shows as 0x00001a2b and the two line
      // up.
      return fmt::format("CRC mismatch for entry {}: expected 0x{:08x}, got 0x{:08x}", error.text, error.expected,
                         error.actual);
    case ZipErrorKind::SizeMismatch: return "size mismatch for entry " + error.text;
    case ZipErrorKind::UnsafeName: return "unsafe entry name: " + error.text;
    case ZipErrorKind::TooLarge: return "too large for a ZIP archive: " + error.text;
    case ZipErrorKind::Io: return "io: " + error.io.message();
  }
  // Reached only by a kind outside the cases above. With no default case, compilers can warn when
  // a new kind has no text.
  return {};
}

}  // namespace qvl::zip
