// The writer of a migration into a new tree's answer.
#include "qvl/app/commands/exchange/migration_records.hpp"

#include "qvl/json/writer.hpp"

namespace qvl::app::commands {

void write_json(json::Writer& writer, const MigrationCreateResult& result) {
  writer.begin_object();
  writer.member("tree", result.tree);
  writer.member("report", result.report);
  writer.member("validation", result.validation);
  writer.end_object();
}

}  // namespace qvl::app::commands
