// The JSON forms of the media records: presentations, image edits and
// repair proposals written and read back, the defaults a proposal may
// leave out, and the texts of each fault.
#include "qvl/store/media/media_preview_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "qvl/json/writer.hpp"
#include "qvl/store/media/media_repair_json.hpp"

namespace qvl::store {
namespace {

// Turns a typed read into one string, so that a table row can name the reader as a plain function
// pointer. The text must be valid JSON: the parse result is unwrapped at once, so the faults
// reported here are those of reading T from a parsed value.
template <class T>
std::string error_of(std::string_view text) {
  // Arguments are read from the parsed value the bridge hands on.
  auto read = json::read_value<T>(json::parse(text).value());
  return read ? "ok" : read.error();
}

TEST(MediaRecords, WrittenForms) {
  // The edits are listed as rotation, left, top, right, bottom, the order in which they are also
  // written.
  const Presentation presentation{3, {"a", "b"}, {90, 0.1, 0, 0.25, 0}};
  // The comparison is exact, so key order counts. A whole f64 keeps its fraction (0 becomes 0.0),
  // while the integer rotation stays 90.
  EXPECT_EQ(
      json::encode_compact(presentation),
      R"({"id":3,"categories":["a","b"],"edits":{"rotation":90,"left":0.1,"top":0.0,"right":0.25,"bottom":0.0}})");
  EXPECT_EQ(json::read_text<Presentation>(json::encode_compact(presentation)).value(), presentation);
  // An empty source path is written as null and the key is kept, although the reader would accept
  // its absence.
  const RepairProposal proposal{5, "media/a.jpg", std::nullopt, {}, RepairStatus::Ambiguous, false};
  EXPECT_EQ(json::encode_compact(proposal),
            R"({"id":5,"expected_path":"media/a.jpg","source_path":null,"candidates":[],"status":"ambiguous",)"
            R"("chosen":false})");
  EXPECT_EQ(json::read_text<RepairProposal>(json::encode_compact(proposal)).value(), proposal);
  // The bytes travel as an array of numbers from 0 to 255, not as encoded text.
  EXPECT_EQ(json::encode_compact(MediaPreview{{}, "image/png", {0, 255}}),
            R"({"edits":{"rotation":0,"left":0.0,"top":0.0,"right":0.0,"bottom":0.0},"mime":"image/png",)"
            R"("bytes":[0,255]})");
}

TEST(MediaRecords, ProposalDefaults) {
  const RepairProposal bare = json::read_text<RepairProposal>(R"({"id":1,"expected_path":"p"})").value();
  EXPECT_EQ(bare, (RepairProposal{1, "p", std::nullopt, {}, RepairStatus::Missing, false}));
  // The positional form may stop early, but not before its third element: this one fills the rest
  // with defaults, while [1,"p"] is refused in ReaderFaults.
  EXPECT_EQ(json::read_text<RepairProposal>(R"([1,"p",null])").value(), bare);
  // A status may also be an object whose single key is the variant name and whose value is null.
  EXPECT_EQ(
      json::read_text<RepairProposal>(R"({"id":1,"expected_path":"p","status":{"verified":null}})").value().status,
      RepairStatus::Verified);
}

TEST(MediaRecords, ReaderFaults) {
  struct Case {
    std::string (*read)(std::string_view);
    const char* text;
    const char* error;
  };
  // A u16 ends at 65535, so 70000 and -90 are out of range, and 360.0 is refused for being a
  // floating point number even though it is whole. The reverse is allowed: the integer 0 reads as
  // an f64. Variant names are matched with their case.
  const Case cases[] = {
      {error_of<Presentation>, R"({"id":1,"categories":[]})", "missing field `edits`"},
      {error_of<Presentation>, R"({"id":1,"categories":[],"edits":null})",
       "invalid type: null, expected struct ImageEdits"},
      {error_of<ImageEdits>, R"({"rotation":0,"left":0,"right":0})", "missing field `top`"},
      {error_of<ImageEdits>, R"({"rotation":70000,"left":0,"top":0,"right":0,"bottom":0})",
       "invalid value: integer `70000`, expected u16"},
      {error_of<ImageEdits>, R"({"rotation":-90,"left":0,"top":0,"right":0,"bottom":0})",
       "invalid value: integer `-90`, expected u16"},
      {error_of<ImageEdits>, R"({"rotation":360.0,"left":0,"top":0,"right":0,"bottom":0})",
       "invalid type: floating point `360.0`, expected u16"},
      {error_of<ImageEdits>, R"({"rotation":0,"left":"0","top":0,"right":0,"bottom":0})",
       "invalid type: string \"0\", expected f64"},
      {error_of<RepairProposal>, R"([1,"p"])", "invalid length 2, expected struct RepairProposal with 6 elements"},
      {error_of<RepairProposal>, R"([1,"p",null,[],"missing",false,1])",
       "invalid length 7, expected fewer elements in array"},
      {error_of<RepairProposal>, R"({"id":1,"expected_path":"p","status":"Verified"})",
       "unknown variant `Verified`, expected one of `verified`, `unverified`, `mismatch`, `ambiguous`, `missing`"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.error) << c.text;
  // A stored edits text is read by the same reader; one that does not read
  // shows the item unedited.
  EXPECT_EQ(parse_image_edits("{\"rotation\":90,\"left\":0.1,\"top\":0,\"right\":0,\"bottom\":0}\n").rotation, 90);
  // The newline after the value above is accepted, but a second value spoils the whole text, so
  // even the valid 90 degrees are dropped.
  EXPECT_EQ(parse_image_edits("{\"rotation\":90,\"left\":0,\"top\":0,\"right\":0,\"bottom\":0}{}"), ImageEdits{});
}

}  // namespace
}  // namespace qvl::store
