// The reading descriptions of the Manage Relationships arguments: the group
// to list and the row keys sent back to change. Kept apart from
// manage_relationships.hpp so that users of the plain records do not pull in
// the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/families/manage_relationships.hpp"

namespace qvl::json {

template <>
struct Describe<store::RelationshipGroup> {
  static const Enumeration<store::RelationshipGroup>& enumeration();
};
template <>
struct Describe<store::CoupleKey> {
  static const Record<store::CoupleKey>& record();
};
template <>
struct Describe<store::ParentLinkKey> {
  static const Record<store::ParentLinkKey>& record();
};
template <>
struct Describe<store::RelationshipKey> {
  static const Tagged<store::RelationshipKey>& tagged();
};

}  // namespace qvl::json
