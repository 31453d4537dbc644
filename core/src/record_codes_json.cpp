// The record kind's wire names, in declaration order.
#include "qvl/core/record_codes_json.hpp"

namespace qvl::json {

const Enumeration<core::TargetKind>& Describe<core::TargetKind>::enumeration() {
  using K = core::TargetKind;
  static const Enumeration<K> e{
      {"person", K::Person},
      {"relationship", K::Relationship},
      {"fact", K::Fact},
      {"master_source", K::MasterSource},
      {"citation", K::Citation},
      {"repository", K::Repository},
      {"media_item", K::MediaItem},
      {"place", K::Place},
  };
  return e;
}

}  // namespace qvl::json
