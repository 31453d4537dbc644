// Writers of the tree summary and the tree file facts.
#include "qvl/app/commands/settings/tree_records.hpp"

#include "qvl/json/writer.hpp"

namespace qvl::app::commands {

// Writes the tree summary and the file facts as one flat JSON object each, in the order of the
// member calls, so a field added to either struct reaches the output only once a call for it is
// added here.
void write_json(json::Writer& writer, const TreeInfo& info) {
  writer.begin_object();
  writer.member("path", info.path);
  writer.member("stats", info.stats);
  writer.member("name", info.name);
  writer.member("tree_id", info.tree_id);
  writer.member("privatized", info.privatized);
  writer.end_object();
}

void write_json(json::Writer& writer, const TreeFileInfo& info) {
  writer.begin_object();
  writer.member("path", info.path);
  writer.member("size", info.size);
  writer.member("created_at", info.created_at);
  writer.member("modified_at", info.modified_at);
  writer.end_object();
}

}  // namespace qvl::app::commands
