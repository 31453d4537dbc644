// The export of a few 5.5.1 records, for the tests that check the lines an
// export writes for them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "qvl/migrate/gedcom_export.hpp"

#include "import_fixture.hpp"
#include "tree_fixture.hpp"

namespace qvl::migrate::testing {

//! The preview of exporting, as 7.0 or 5.5.1, a new tree the records were
//! imported into (a 5.5.1 header and the trailer around them); empty, and
//! a failed test, when either step fails.
inline ExportPreview preview_of_records(const std::string& records, bool gedcom7) {
  store::TreeDocument doc = memory_tree();
  auto imported = import_text(doc, "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n" + records + "0 TRLR\n");
  EXPECT_TRUE(imported.has_value()) << (imported ? "" : imported.error());
  ExportOptions options;
  options.gedcom7 = gedcom7;
  auto preview = preview_gedcom_export(doc, options);
  EXPECT_TRUE(preview.has_value()) << (preview ? "" : preview.error());
  return preview ? std::move(*preview) : ExportPreview{};
}

}  // namespace qvl::migrate::testing
