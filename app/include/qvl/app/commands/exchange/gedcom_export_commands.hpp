// The commands that write the calling window's tree as GEDCOM: a preview
// that reports what an export with the chosen options would hold, and the
// export itself to a new file, as GEDCOM 7.0 for the version "7" or "7.0"
// and as 5.5.1 for every other text. Both hold the tree while they build
// the document; neither changes it, so neither announces anything.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/migrate/gedcom_export_json.hpp"

namespace qvl::app::commands {

//! What an export of the calling window's tree with `options` would hold;
//! `path` is empty and no file is written. Fails with "state poisoned", "no
//! tree is open" or the exchange layer's text.
[[nodiscard]] std::expected<migrate::ExportSummary, std::string> preview_export(migrate::ExportOptions options,
                                                                                AppState& state);

//! Writes the calling window's tree to the new file `path` (the default
//! options when none) and records "gedcom_exported". Fails with "state
//! poisoned", "no tree is open", the folder's write test text, the refusal
//! of the tree's own file or of an existing file, or the exchange layer's
//! text; nothing is written then.
[[nodiscard]] std::expected<migrate::ExportSummary, std::string> export_gedcom(
    std::string path, std::string version, std::optional<migrate::ExportOptions> options, AppState& state);

}  // namespace qvl::app::commands
