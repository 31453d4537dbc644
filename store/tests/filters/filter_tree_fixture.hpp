// Test support for smart filters and colour codes: a tree in memory built
// with plain SQL, so every id and order is fixed by the test itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "people/person_tree_fixture.hpp"

namespace qvl::store::test_support {

class FilterTree : public PersonTree {
 protected:
  void sql(const std::string& text) {
    auto done = doc().execute_batch(text);
    ASSERT_TRUE(done.has_value()) << text << ": " << done.error().text();
  }

  //! A person with one preferred primary name; the display name is both parts.
  std::int64_t add_person(const std::string& given, const std::string& surname, const std::string& sex) {
    sql("INSERT INTO person(guid, display_name, sex) VALUES('g" + std::to_string(++serial_) + "', '" + given + " " +
        surname + "', '" + sex + "')");
    std::int64_t id = doc().last_insert_rowid();
    sql("INSERT INTO person_name(person_id, given, surname, preferred) VALUES(" + std::to_string(id) + ", '" + given +
        "', '" + surname + "', 1)");
    return id;
  }

  std::int64_t add_couple(std::int64_t first, std::int64_t second, int order1 = 0, int order2 = 0,
                          const std::string& status = "") {
    sql("INSERT INTO relationship(person1_id, person2_id, order1, order2, status) VALUES(" + std::to_string(first) +
        ", " + std::to_string(second) + ", " + std::to_string(order1) + ", " + std::to_string(order2) + ", '" + status +
        "')");
    return doc().last_insert_rowid();
  }

  void add_child(std::int64_t couple, std::int64_t child, bool preferred = false, int order = 0) {
    sql("INSERT INTO child_link(relationship_id, child_id, preferred, child_order) VALUES(" + std::to_string(couple) +
        ", " + std::to_string(child) + ", " + (preferred ? "1" : "0") + ", " + std::to_string(order) + ")");
  }

  std::int64_t add_fact(std::int64_t person, const std::string& tag, const std::string& date, bool preferred = true) {
    sql("INSERT INTO fact(target_kind, target_id, tag, date_text, preferred) VALUES('person', " +
        std::to_string(person) + ", '" + tag + "', '" + date + "', " + (preferred ? "1" : "0") + ")");
    return doc().last_insert_rowid();
  }

 private:
  int serial_ = 0;
};

//! Four generations: two grandparent couples, their children Bob and Ann
//! (a couple, with Bob's second wife Zoe), Bob's sister Beth with Ned, and
//! their descendants down to Tom.
class FamilyTree : public FilterTree {
 protected:
  void SetUp() override {
    adam = add_person("Adam", "Smith", "M");
    eve = add_person("Eve", "Jones", "F");
    carl = add_person("Carl", "Brown", "M");
    dora = add_person("Dora", "Brown", "F");
    bob = add_person("Bob", "Smith", "M");
    ann = add_person("Ann", "Brown", "F");
    beth = add_person("Beth", "Smith", "F");
    cid = add_person("Cid", "Smith", "M");
    cat = add_person("Cat", "Smith", "F");
    ned = add_person("Ned", "Lee", "M");
    nia = add_person("Nia", "Lee", "F");
    sam = add_person("Sam", "Gray", "M");
    tom = add_person("Tom", "Gray", "M");
    zoe = add_person("Zoe", "Fox", "F");
    std::int64_t adam_eve = add_couple(adam, eve);
    std::int64_t carl_dora = add_couple(carl, dora);
    add_child(adam_eve, bob);
    add_child(adam_eve, beth, false, 1);
    add_child(carl_dora, ann);
    std::int64_t bob_ann = add_couple(bob, ann, 0, 0);
    add_couple(bob, zoe, 1, 0);
    add_child(bob_ann, cid);
    add_child(bob_ann, cat, false, 1);
    std::int64_t ned_beth = add_couple(ned, beth);
    add_child(ned_beth, nia);
    std::int64_t sam_cat = add_couple(sam, cat);
    add_child(sam_cat, tom);
  }

  std::int64_t adam = 0, eve = 0, carl = 0, dora = 0, bob = 0, ann = 0, beth = 0, cid = 0, cat = 0, ned = 0, nia = 0,
               sam = 0, tom = 0, zoe = 0;
};

}  // namespace qvl::store::test_support
