// The migration error's constructors and display text.
#include "qvl/migrate/migrate_error.hpp"

#include "qvl/store/db/store_error.hpp"
#include "qvl/zip/zip_error.hpp"

namespace qvl::migrate {

// Takes an errno value, such as the one a failed mkdir leaves or the value of a std::error_code,
// and turns it into text at once.
MigrateError MigrateError::io(int err) { return {Kind::Io, store::os_error_text(err)}; }

MigrateError MigrateError::unsupported(std::string message) { return {Kind::UnsupportedFormat, std::move(message)}; }

MigrateError MigrateError::gedcom(std::string message) { return {Kind::Gedcom, std::move(message)}; }

MigrateError MigrateError::store(std::string message) { return {Kind::Store, std::move(message)}; }

// The unqualified store is the factory above, while store:: before a name can only mean the
// namespace, so the two do not clash.
MigrateError MigrateError::from_store(const store::StoreError& error) {
  return store(store::format_store_error(error));
}

MigrateError MigrateError::from_zip(const zip::ZipError& error) { return unsupported(zip::fmt_zip_error(error)); }

std::string fmt_migrate_error(const MigrateError& error) {
  switch (error.kind) {
    case MigrateError::Kind::Io: return "io: " + error.message;
    case MigrateError::Kind::UnsupportedFormat: return "unsupported format: " + error.message;
    case MigrateError::Kind::Gedcom: return "gedcom: " + error.message;
    case MigrateError::Kind::Store: return "store: " + error.message;
  }
  // Reached only if kind holds none of the four values above; the message then goes out without a
  // prefix.
  return error.message;
}

}  // namespace qvl::migrate
