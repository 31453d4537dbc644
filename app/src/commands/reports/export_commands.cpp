// The report and chart file commands over the store's export writers.
#include "qvl/app/commands/reports/export_commands.hpp"

#include "qvl/store/tools/report_export.hpp"

namespace qvl::app::commands {

// The answer holds only for the moment of the call, so each export command below carries its own
// overwrite flag down to the writer.
std::expected<bool, std::string> export_path_exists(std::string path) { return store::tools::export_path_exists(path); }

// An overwrite left out counts as false, so replacing a file has to be asked for explicitly. No
// AppState is taken: the finished bytes come from the caller and no open tree is needed.
std::expected<void, std::string> report_export_pdf(std::string path, std::vector<std::uint8_t> bytes,
                                                   std::optional<bool> overwrite) {
  return store::tools::report_export_pdf(path, bytes, overwrite.value_or(false));
}

std::expected<void, std::string> report_export_csv(std::string path, std::string csv, std::optional<bool> overwrite) {
  return store::tools::report_export_csv(path, csv, overwrite.value_or(false));
}

// Takes the SVG as text, where the PNG variant below takes encoded bytes; the overwrite default is
// the same.
std::expected<void, std::string> chart_export(std::string path, std::string svg, std::optional<bool> overwrite) {
  return store::tools::chart_export(path, svg, overwrite.value_or(false));
}

std::expected<void, std::string> chart_export_png(std::string path, std::vector<std::uint8_t> bytes,
                                                  std::optional<bool> overwrite) {
  return store::tools::chart_export_png(path, bytes, overwrite.value_or(false));
}

}  // namespace qvl::app::commands
