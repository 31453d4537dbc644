// The report data commands over the store's snapshot and supplement.
#include "qvl/app/commands/reports/report_data_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

std::expected<store::tools::ReportSnapshot, std::string> report_snapshot(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::tools::build_report_snapshot(doc); });
}

std::expected<store::tools::ReportSupplement, std::string> report_supplement(std::vector<std::string> parts,
                                                                             AppState& state) {
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) { return store::tools::build_report_supplement(doc, parts); });
}

}  // namespace qvl::app::commands
