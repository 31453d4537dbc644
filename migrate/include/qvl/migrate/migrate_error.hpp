// The one error of every migration step (recognising a source, previewing
// it, importing it, building a new tree from it). Its display text is what
// the migration commands reject with, so the four prefixes are fixed.
#pragma once

#include <cstdint>
#include <string>

namespace qvl::store {
class StoreError;
}
namespace qvl::zip {
struct ZipError;
}

namespace qvl::migrate {

//! A failed migration step.
struct MigrateError {
  //! The variants, in their fixed order.
  enum class Kind : std::uint8_t {
    Io,                 //!< the system refused a file operation; `message` is its text
    UnsupportedFormat,  //!< the source or destination cannot be used; `message` says why
    Gedcom,             //!< the GEDCOM reader failed; `message` is its failure text
    Store,              //!< the tree store failed; `message` is its display text
  };
  Kind kind = Kind::Io;  //!< which failure
  std::string message;   //!< the text after the variant's prefix

  //! A system error number as "{strerror} (os error N)".
  static MigrateError io(int err);
  //! A refusal with its message.
  static MigrateError unsupported(std::string message);
  //! A GEDCOM reader failure with its text.
  static MigrateError gedcom(std::string message);
  //! A store failure with its text.
  static MigrateError store(std::string message);
  //! A store error, shown through format_store_error.
  static MigrateError from_store(const store::StoreError& error);
  //! A ZIP error met outside detection: UnsupportedFormat with its display text.
  static MigrateError from_zip(const zip::ZipError& error);
};

//! The text the user sees: "io: ", "unsupported format: ", "gedcom: " or
//! "store: " followed by the message.
std::string fmt_migrate_error(const MigrateError& error);

}  // namespace qvl::migrate
