// The counts of what hangs on one record, for the badges of the record
// panels.
#pragma once

#include <expected>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/attachments/link_target.hpp"

namespace qvl::app::commands {

//! The notes, open and all tasks, web links, media and citations of
//! `target`; a kind that cannot carry an attachment counts 0 for it.
[[nodiscard]] std::expected<store::AttachmentCounts, std::string> attachment_counts(store::LinkTarget target,
                                                                                    AppState& state);

}  // namespace qvl::app::commands
