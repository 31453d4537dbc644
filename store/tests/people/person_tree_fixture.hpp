// Test support for the record queries: a new tree held in memory with the
// full schema, and short ways to add persons, couples and facts to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "qvl/core/person_name.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::test_support {

//! The value of an expected, failing the test (with the error text) when
//! there is none.
template <class T>
T ok(std::expected<T, StoreError> result) {
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().text());
  if constexpr (!std::is_void_v<T>) {
    if (!result) return T{};
    return std::move(*result);
  }
}

inline std::string error_text(const auto& result) {
  return result.has_value() ? std::string("<no error>") : result.error().text();
}

inline core::PersonName name_of(std::string given, std::string surname, bool preferred = true) {
  core::PersonName name;
  if (!given.empty()) name.given = std::move(given);
  if (!surname.empty()) name.surname = std::move(surname);
  name.preferred = preferred;
  return name;
}

//! A fresh in-memory tree with the whole schema.
class PersonTree : public ::testing::Test {
 protected:
  PersonTree() {
    auto opened = open_connection(":memory:");
    EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().text());
    if (opened) doc_.emplace(std::move(*opened));
  }

  TreeDocument& doc() { return *doc_; }

  //! A person with one preferred primary name, its summary refreshed.
  std::int64_t person(std::string given, std::string surname = {}, core::Sex sex = core::Sex::Unknown) {
    PersonInput input;
    input.names.push_back(name_of(std::move(given), std::move(surname)));
    input.sex = sex;
    std::int64_t id = ok(insert_person(doc(), input));
    ok(refresh_person_summary(doc(), id));
    return id;
  }

  //! A fact of the person, summary refreshed.
  std::int64_t fact(std::int64_t person_id, std::string tag, std::optional<std::string> date, bool preferred = true,
                    std::optional<std::string> place = std::nullopt) {
    FactInput input;
    input.owner = {core::TargetKind::Person, person_id};
    input.tag = std::move(tag);
    input.date_text = std::move(date);
    input.place = std::move(place);
    input.preferred = preferred;
    return ok(insert_fact_and_refresh(doc(), input));
  }

  //! The couple of the two, with the children linked by birth.
  std::int64_t family(std::optional<std::int64_t> first, std::optional<std::int64_t> second,
                      std::initializer_list<std::int64_t> children = {}) {
    std::int64_t couple = ok(find_or_create_couple(doc(), first, second));
    for (std::int64_t child : children) ok(add_child_link(doc(), couple, child, "birth"));
    return couple;
  }

  //! Column 0 of the first row as text ("NULL" for NULL, "none" for no row).
  std::string scalar(const std::string& sql) {
    auto value = query_first_row<std::string>(
        doc(), sql, {},
        [](const Row& row) -> std::expected<std::string, StoreError> {
          auto text = row.get_optional_text(0);
          if (text) return text->value_or("NULL");
          auto number = row.get_i64(0);
          if (number) return std::to_string(*number);
          return std::unexpected(number.error());
        },
        StatementSource::Plain);
    if (!value) return "error: " + value.error().text();
    return value->value_or("none");
  }

 private:
  std::optional<TreeDocument> doc_;
};

}  // namespace qvl::store::test_support
