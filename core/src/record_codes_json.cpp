// The wire names of the record kinds as a reader sees them: the stored
// texts, in declaration order, so an unknown kind lists all eight.
#include "qvl/core/record_codes_json.hpp"

namespace qvl::json {

using core::TargetKind;

const Enumeration<TargetKind>& Describe<TargetKind>::enumeration() {
  static const Enumeration<TargetKind> e{
      {core::target_kind_text(TargetKind::Person), TargetKind::Person},
      {core::target_kind_text(TargetKind::Relationship), TargetKind::Relationship},
      {core::target_kind_text(TargetKind::Fact), TargetKind::Fact},
      {core::target_kind_text(TargetKind::MasterSource), TargetKind::MasterSource},
      {core::target_kind_text(TargetKind::Citation), TargetKind::Citation},
      {core::target_kind_text(TargetKind::Repository), TargetKind::Repository},
      {core::target_kind_text(TargetKind::MediaItem), TargetKind::MediaItem},
      {core::target_kind_text(TargetKind::Place), TargetKind::Place},
  };
  return e;
}

const Enumeration<core::Sex>& Describe<core::Sex>::enumeration() {
  static const Enumeration<core::Sex> e{{"Unknown", core::Sex::Unknown},
                                        {"Male", core::Sex::Male},
                                        {"Female", core::Sex::Female},
                                        {"Other", core::Sex::Other}};
  return e;
}

}  // namespace qvl::json
