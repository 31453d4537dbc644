// The attachment-count command body over the store's counts.
#include "qvl/app/commands/attachments/attachment_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

std::expected<store::AttachmentCounts, std::string> attachment_counts(store::LinkTarget target, AppState& state) {
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::count_attachments(doc, target.kind, target.id); });
}

}  // namespace qvl::app::commands
