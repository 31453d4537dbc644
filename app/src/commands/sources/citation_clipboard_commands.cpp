// The citation clipboard commands. A tree without a stored identifier
// reads as "unknown"; two such trees cannot be told apart, and a copy from
// one would bind to whatever source has the same id in the other, so a
// paste into a tree whose identifier is unknown is refused.
#include "qvl/app/commands/sources/citation_clipboard_commands.hpp"

#include <nlohmann/json.hpp>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/store/sources/citation_edits.hpp"
#include "qvl/store/sources/templates/citation_clipboard_json.hpp"

namespace qvl::app::commands {

using store::StoreError;
using store::TreeDocument;

namespace {

constexpr std::string_view unknown_tree_id = "unknown";

}  // namespace

std::expected<json::Value, std::string> copy_citation_data(std::int64_t id, AppState& state) {
  return read_open_tree(state, [id](TreeDocument& doc) -> std::expected<json::Value, StoreError> {
    QVL_TRY(tree_id, store::read_tree_id(doc));
    QVL_TRY(clipboard, store::templates::read_citation_clipboard(doc, id));
    json::Value out = json::Value::object();
    out["data"] = store::templates::citation_clipboard_value(clipboard);
    out["tree_id"] = std::move(tree_id);
    return out;
  });
}

std::expected<std::int64_t, std::string> paste_citation(std::int64_t id,
                                                        std::optional<store::templates::CitationClipboard> data,
                                                        std::string expected_tree_id,
                                                        std::optional<store::LinkTarget> target,
                                                        std::optional<std::int64_t> certainty, AppState& state,
                                                        const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) -> std::expected<std::int64_t, StoreError> {
    QVL_TRY(tree_id, store::read_tree_id(doc));
    if (tree_id == unknown_tree_id || tree_id != expected_tree_id)
      return std::unexpected(StoreError::message("Copy a citation from the current tree first"));
    if (!data) {
      QVL_TRY(copied, store::templates::read_citation_clipboard(doc, id));
      data = std::move(copied);
    }
    return store::paste_citation_edit(doc, *data, target, certainty);
  });
}

}  // namespace qvl::app::commands
