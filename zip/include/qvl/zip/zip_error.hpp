// The one error of the ZIP reader and writer. Its display text reaches the
// user unchanged inside backup, restore and migration messages, so every
// wording here is fixed; callers branch on `kind` (an I/O failure means "could
// not be read", everything else "is not a sound archive").
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace qvl::zip {

//! The variants of ZipError, in their fixed order.
enum class ZipErrorKind {
  NotZip,             //!< no end-of-central-directory record
  Corrupt,            //!< a structural fault; `text` is the message
  UnsupportedMethod,  //!< neither stored nor deflate; `method` and the name
  CrcMismatch,        //!< data read back with another CRC-32; `expected`, `actual`, name
  SizeMismatch,       //!< declared sizes impossible or not met; the name
  UnsafeName,         //!< an entry name that would leave the folder; the name
  TooLarge,           //!< beyond what memory or the format can hold; `text` is the message
  Io,                 //!< the system refused a read or write; `io` is its error
};

//! A failure of reading or writing an archive.
struct ZipError {
  ZipErrorKind kind = ZipErrorKind::NotZip;  //!< which failure
  std::string text;            //!< the message (Corrupt, TooLarge) or the entry name (the others that carry one)
  std::uint16_t method = 0;    //!< UnsupportedMethod: the compression method
  std::uint32_t expected = 0;  //!< CrcMismatch: the CRC-32 the directory declares
  std::uint32_t actual = 0;    //!< CrcMismatch: the CRC-32 of the data read
  std::error_code io;          //!< Io: the system error

  //! The error of a file without an end-of-central-directory record.
  static ZipError not_zip();
  //! A structural fault with its message.
  static ZipError corrupt(std::string message);
  //! An entry whose compression method is neither stored (0) nor deflate (8).
  static ZipError unsupported_method(std::uint16_t method, std::string name);
  //! An entry whose data has another CRC-32 than the directory declares.
  static ZipError crc_mismatch(std::uint32_t expected, std::uint32_t actual, std::string name);
  //! An entry whose sizes are impossible or whose data does not match them.
  static ZipError size_mismatch(std::string name);
  //! An entry whose name must not be written to disk.
  static ZipError unsafe_name(std::string name);
  //! Something beyond what memory or the ZIP format can hold, with its message.
  static ZipError too_large(std::string message);
  //! A failed system call.
  static ZipError io_error(std::error_code code);
};

//! The display text of the error, as the user sees it (for example
//! "corrupt archive: truncated data for tree.db").
std::string fmt_zip_error(const ZipError& error);

}  // namespace qvl::zip
