// The JSON form of a record reference: its writer and its reading
// description.
#include "qvl/store/attachments/link_target.hpp"

#include "qvl/json/writer.hpp"
#include "qvl/store/attachments/link_target_json.hpp"

namespace qvl::store {

void write_json(json::Writer& writer, const LinkTarget& target) {
  writer.begin_object();
  writer.member("kind", target.kind);
  writer.member("id", target.id);
  writer.end_object();
}

}  // namespace qvl::store

namespace qvl::json {

const Record<store::LinkTarget>& Describe<store::LinkTarget>::record() {
  static const Record<store::LinkTarget> r{"LinkTarget",
                                           {
                                               required<&store::LinkTarget::kind>("kind"),
                                               required<&store::LinkTarget::id>("id"),
                                           }};
  return r;
}

}  // namespace qvl::json
