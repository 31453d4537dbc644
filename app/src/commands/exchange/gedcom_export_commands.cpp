// The GEDCOM export commands over the exchange layer's export.
#include "qvl/app/commands/exchange/gedcom_export_commands.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/base/expected_try.hpp"

namespace qvl::app::commands {

std::expected<migrate::ExportSummary, std::string> preview_export(migrate::ExportOptions options, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& tree) -> std::expected<migrate::ExportSummary, std::string> {
    QVL_TRY(preview, migrate::preview_gedcom_export(tree, options));
    // The preview warns of what the written file would.
    migrate::ExportSummary summary = std::move(preview.summary);
    summary.warnings.insert(summary.warnings.end(), preview.writer_warnings.begin(), preview.writer_warnings.end());
    return summary;
  });
}

std::expected<migrate::ExportSummary, std::string> export_gedcom(std::string path, std::string version,
                                                                 std::optional<migrate::ExportOptions> options,
                                                                 AppState& state) {
  // The export screen offers 5.5.1 and 7.0; "7" is 7.0 too. Any other text
  // is refused rather than written as a version the caller did not ask for.
  if (version != "5.5.1" && version != "7.0" && version != "7")
    return std::unexpected(std::string("GEDCOM version must be one of: 5.5.1, 7.0."));
  migrate::ExportOptions chosen = options ? std::move(*options) : migrate::ExportOptions{};
  chosen.gedcom7 = version != "5.5.1";
  QVL_TRY(summary,
          read_open_tree(state, [&](store::TreeDocument& tree) -> std::expected<migrate::ExportSummary, std::string> {
            QVL_CHECK(ensure_folder_writable(path, NewFolders::AsUmask));
            return migrate::export_gedcom_file(tree, path, chosen);
          }));
  updates::track_event("gedcom_exported", json::Value{{"gedcom_version", chosen.gedcom7 ? "7.0" : "5.5.1"},
                                                      {"people", summary.individuals}});
  return summary;
}

}  // namespace qvl::app::commands
