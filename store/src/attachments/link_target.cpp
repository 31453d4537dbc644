// The JSON form of a record reference as it is written.
#include "qvl/store/attachments/link_target.hpp"

#include "qvl/json/writer.hpp"

namespace qvl::store {

void write_json(json::Writer& writer, const LinkTarget& target) {
  writer.begin_object();
  writer.member("kind", target.kind);
  writer.member("id", target.id);
  writer.end_object();
}

}  // namespace qvl::store
