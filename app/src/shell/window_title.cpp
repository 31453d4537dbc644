// Window titles.
#include "qvl/app/shell/window_title.hpp"

#include "qvl/app/shell/window_records.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app {

// Builds a title from the tree's name, a mark when it is privatized and the fallback title, which
// stands alone without a tree.
std::string window_title(store::TreeDocument* tree) {
  if (tree == nullptr) return std::string(fallback_window_title);
  std::string title = tree_title_name(*tree);
  if (store::is_privatized(*tree)) title += " - Privatized";
  title += " \u2014 ";
  title += fallback_window_title;
  return title;
}

std::string tree_title_name(store::TreeDocument& tree) {
  auto name = store::read_tree_name(tree);
  // A name that cannot be read is replaced, so making a title does not fail.
  return name ? *name : std::string("Family tree");
}

}  // namespace qvl::app
