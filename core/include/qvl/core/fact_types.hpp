// The catalogue of built-in fact types: the events and attributes a person or
// a couple can have, each known by a GEDCOM-style tag. Every tree document
// holds a copy of it (seeded on open); the lookups here answer the display
// name and the class of a tag without a document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::core {

//! What a fact belongs to (a person or a couple) and what kind of fact it is.
enum class FactClass : std::uint8_t {
  PersonEvent = 0,            //!< "person_event"
  PersonAttribute = 1,        //!< "person_attribute"
  PersonContact = 2,          //!< "person_contact"
  PersonIdentifier = 3,       //!< "person_identifier"
  PersonLds = 4,              //!< "person_lds"
  RelationshipEvent = 5,      //!< "relationship_event"
  RelationshipAttribute = 6,  //!< "relationship_attribute"
  RelationshipLds = 7,        //!< "relationship_lds"
};

//! One row of the built-in catalogue. The texts are program constants.
struct BuiltinFactType {
  std::string_view tag;              //!< unique GEDCOM tag, or an underscore tag for types GEDCOM lacks
  std::string_view name;             //!< display name
  std::string_view category;         //!< grouping word ("vital", "religious", …)
  std::string_view sentence_format;  //!< narrative template with [placeholders] and <optional parts>
  FactClass fact_class;              //!< stored as its text in the `class` column

  bool operator==(const BuiltinFactType&) const = default;
};

//! The stored text of a class ("person_event", …).
std::string_view fact_class_text(FactClass fact_class);

//! The 65 built-in fact types in their fixed order, as a new list.
std::vector<BuiltinFactType> fact_type_table();

//! The first built-in type whose tag equals this tag with ASCII letters
//! folded, or null.
const BuiltinFactType* find_builtin_fact_type(std::string_view tag);

//! The display name of the first built-in type whose tag equals this tag
//! with ASCII letters folded; else the name GEDCOM or the program that
//! writes it gives a fact tag the catalogue lacks ("ORDN" is Ordination);
//! else the tag itself, unchanged.
std::string fact_type_name(std::string_view tag);

//! The class of the first built-in type whose tag equals this tag with ASCII
//! letters folded; FactClass::PersonAttribute when none does.
FactClass fact_class_for_tag(std::string_view tag);

}  // namespace qvl::core
