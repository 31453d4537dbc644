// The export options as the export commands read them (camelCase keys,
// three booleans defaulting to true) and the summary's written form.
#include "qvl/migrate/gedcom_export_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qvl/json/reader.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::migrate {
namespace {

// Parses the text, then lets the ExportOptions reader turn the JSON value into options. Malformed
// JSON fails the test at once, so the error texts in the cases below come from the reader and not
// from the parser.
json::Result<ExportOptions> read_options(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  // EXPECT_TRUE does not stop the function, and an empty result must not be dereferenced below.
  if (!value) return std::unexpected(value.error());
  return json::read_value<ExportOptions>(*value);
}

// The options as a comparable line (the GEDCOM version is no member).
std::string shown(const ExportOptions& o) {
  std::string people;
  // A comma follows every id, the last one too: [1,2] is shown as "1,2," and an empty list as
  // nothing.
  for (auto id : o.scope.people) people += std::to_string(id) + ",";
  return "people=" + people + " anc=" + std::to_string(o.scope.ancestors) +
         " desc=" + std::to_string(o.scope.descendants) + " sp=" + std::to_string(o.scope.spouses) +
         " priv=" + std::to_string(o.privatize_living) + " excl=" + std::to_string(o.exclude_private) +
         " notes=" + std::to_string(o.include_notes) + " sources=" + std::to_string(o.include_sources) +
         " media=" + std::to_string(o.include_media) +
         " year=" + (o.current_year ? std::to_string(*o.current_year) : "none");
}

constexpr const char* defaults = "people= anc=0 desc=0 sp=0 priv=0 excl=0 notes=1 sources=1 media=1 year=none";

TEST(ExportOptionsReader, ReadsTheMembersAndTheirDefaults) {
  struct Case {
    const char* json;
    std::string expected;  // the options, or "error: " and the reader's text
  };
  // An array fills the members by position, at both levels: in [[[1,2],true]] the inner array is
  // the scope, with people 1 and 2 and ancestors on. Seven positions exist, so eight elements
  // fail. The unknown key include_media is ignored and media stays 1. A null is accepted for
  // currentYear but not for a boolean.
  const Case cases[] = {
      {"{}", defaults},
      {"[]", defaults},
      {R"({"scope":{"people":[],"ancestors":true}})",
       "people= anc=1 desc=0 sp=0 priv=0 excl=0 notes=1 sources=1 media=1 year=none"},
      {R"({"includeNotes":false,"include_media":false})",
       "people= anc=0 desc=0 sp=0 priv=0 excl=0 notes=0 sources=1 media=1 year=none"},
      {R"({"currentYear":null})", defaults},
      {R"({"currentYear":2024})", "people= anc=0 desc=0 sp=0 priv=0 excl=0 notes=1 sources=1 media=1 year=2024"},
      {R"([{"people":[5]},true])", "people=5, anc=0 desc=0 sp=0 priv=1 excl=0 notes=1 sources=1 media=1 year=none"},
      {R"([[[1,2],true]])", "people=1,2, anc=1 desc=0 sp=0 priv=0 excl=0 notes=1 sources=1 media=1 year=none"},
      {R"({"includeMedia":null})", "error: invalid type: null, expected a boolean"},
      {R"({"currentYear":2024.0})", "error: invalid type: floating point `2024.0`, expected i32"},
      {R"([{},false,false,true,true,true,null,null])", "error: invalid length 8, expected fewer elements in array"},
      {R"("all")", "error: invalid type: string \"all\", expected struct ExportOptions"},
      {R"({"scope":5})", "error: invalid type: integer `5`, expected struct ExportScope"},
  };
  for (const Case& c : cases) {
    auto read = read_options(c.json);
    // Comparing the whole line also catches a member that changed when it should have kept its
    // default.
    EXPECT_EQ(read ? shown(*read) : "error: " + read.error(), c.expected) << c.json;
  }
}

TEST(ExportSummaryWriter, WritesTheMembersInOrder) {
  // The three counts differ, so two swapped members would show in the text; the empty path must
  // still be written.
  ExportSummary summary{3, 1, 2, "", {"a warning"}};
  EXPECT_EQ(json::encode_compact(summary),
            R"({"individuals":3,"families":1,"sources":2,"path":"","warnings":["a warning"]})");
}

}  // namespace
}  // namespace qvl::migrate
