// Repositories (archives, libraries) that master sources point at.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! One repository row.
struct Repository {
  std::int64_t id = 0;                 //!< row id
  std::string name;                    //!< display name
  std::optional<std::string> contact;  //!< contact person
  std::optional<std::string> address;  //!< postal address
  std::optional<std::string> phone;    //!< telephone
  std::optional<std::string> email;    //!< e-mail address

  bool operator==(const Repository&) const = default;
};

//! Every repository by name without regard to case; the first unreadable row
//! is the error.
[[nodiscard]] std::expected<std::vector<Repository>, StoreError> list_repository_rows(TreeDocument& doc);

//! Writes {"id","name","contact","address","phone","email"}.
void write_json(json::Writer& writer, const Repository& repository);

}  // namespace qvl::store
