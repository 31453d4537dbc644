// The JSON form of a record reference: its writer and its reader.
#include "qvl/store/attachments/link_target.hpp"

#include "qvl/json/writer.hpp"
#include "qvl/store/attachments/link_target_json.hpp"

namespace qvl::json {

const Enumeration<core::TargetKind>& Describe<core::TargetKind>::enumeration() {
  using core::TargetKind;
  static const Enumeration<TargetKind> e{
      {"person", TargetKind::Person},
      {"relationship", TargetKind::Relationship},
      {"fact", TargetKind::Fact},
      {"master_source", TargetKind::MasterSource},
      {"citation", TargetKind::Citation},
      {"repository", TargetKind::Repository},
      {"media_item", TargetKind::MediaItem},
      {"place", TargetKind::Place},
  };
  return e;
}

const Record<store::LinkTarget>& Describe<store::LinkTarget>::record() {
  static const Record<store::LinkTarget> r{"LinkTarget",
                                           {
                                               required<&store::LinkTarget::kind>("kind"),
                                               required<&store::LinkTarget::id>("id"),
                                           }};
  return r;
}

}  // namespace qvl::json

namespace qvl::store {

void write_json(json::Writer& writer, const LinkTarget& target) {
  writer.begin_object();
  writer.member("kind", target.kind);
  writer.member("id", target.id);
  writer.end_object();
}

}  // namespace qvl::store
