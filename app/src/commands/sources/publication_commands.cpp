// Listing the kept publications: the store reads them; this holds the tree.
#include "qvl/app/commands/sources/publication_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

std::expected<std::vector<store::tools::ImportedPublication>, std::string> imported_publications(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::tools::list_imported_publications(doc); });
}

}  // namespace qvl::app::commands
