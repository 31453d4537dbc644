// Reading repository rows.
#include "qvl/store/sources/repository.hpp"
#include "qvl/store/sources/repository_json.hpp"
#include "qvl/json/writer.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Moves repository records from the database into Repository values and out as JSON, and describes
// to the JSON layer how one is formed. The row lambda reads columns by position, 0 to 5, so it has
// to follow the order of the SELECT list. A failed column read is returned as the row's error
// instead of a partly filled record. The same six field names appear in the query, the writer and
// the record description, so a new field has to be added in each of those places.
std::expected<std::vector<Repository>, StoreError> list_repository_rows(TreeDocument& doc) {
  return collect_rows<Repository>(
      doc, "SELECT id, name, contact, address, phone, email FROM repository ORDER BY name COLLATE NOCASE", {},
      [](const Row& row) -> std::expected<Repository, StoreError> {
        Repository out;
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(name, row.get_text(1));
        QVL_TRY(contact, row.get_optional_text(2));
        QVL_TRY(address, row.get_optional_text(3));
        QVL_TRY(phone, row.get_optional_text(4));
        QVL_TRY(email, row.get_optional_text(5));
        // The values are placed by position. Contact, address, phone and email share one type, so
        // swapping two of them would still compile and put the text in the wrong field.
        return Repository{
            id, std::move(name), std::move(contact), std::move(address), std::move(phone), std::move(email)};
      });
}

void write_json(json::Writer& writer, const Repository& repository) {
  writer.begin_object();
  writer.member("id", repository.id);
  writer.member("name", repository.name);
  writer.member("contact", repository.contact);
  writer.member("address", repository.address);
  writer.member("phone", repository.phone);
  writer.member("email", repository.email);
  writer.end_object();
}

}  // namespace qvl::store

namespace qvl::json {

const Record<store::Repository>& Describe<store::Repository>::record() {
  using store::Repository;
  // Built once, on the first call, and kept for the life of the program, so the reference returned
  // below stays valid.
  static const Record<Repository> r{"Repository",
                                    {
                                        required<&Repository::id>("id"),
                                        required<&Repository::name>("name"),
                                        optional<&Repository::contact>("contact"),
                                        optional<&Repository::address>("address"),
                                        optional<&Repository::phone>("phone"),
                                        optional<&Repository::email>("email"),
                                    }};
  return r;
}

}  // namespace qvl::json
