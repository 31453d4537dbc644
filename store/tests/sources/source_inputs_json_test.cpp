// The readers of the source, repository, citation, record-reference and
// clipboard inputs: object and array forms, the texts of wrong types,
// missing members, array lengths and unknown variants, in the order the
// rules report them; and the clipboard's written value reading back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qvl/json/reader.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/attachments/link_target_json.hpp"
#include "qvl/store/sources/citation_json.hpp"
#include "qvl/store/sources/master_source_json.hpp"
#include "qvl/store/sources/repository_json.hpp"
#include "qvl/store/sources/templates/citation_clipboard_json.hpp"

namespace qvl::store {
namespace {

using templates::CitationClipboard;

// The record read from `text`, or the reader's text.
template <class T>
json::Result<T> read(std::string_view text) {
  // The text has to be valid JSON here, so that a failure the tests compare comes from the typed
  // read and not from the parser.
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return json::read_value<T>(*value);
}

// The reader's failure for `text`, or "" when it reads.
template <class T>
std::string failure(std::string_view text) {
  // The value itself is dropped, so a row expecting "" shows that the text reads but not what it
  // reads to; the values are checked in the next test.
  auto read_back = read<T>(text);
  return read_back ? std::string() : read_back.error();
}

// Runs one table of texts through the readers of five record types and compares the exact error.
// When a text breaks several rules at once, the expected text also fixes which rule is reported
// first.
TEST(SourceInputsJson, FailuresFollowTheReadingOrder) {
  struct Case {
    // An instantiation of failure<T> has the same signature whatever T is, so a plain function
    // pointer lets rows for different record types share one table and one loop.
    std::string (*reader)(std::string_view);
    const char* text;
    const char* error;  // "" when it reads
  };
  // Array elements are read before the length is judged: [null] for a source reports the null
  // title, not length 1, while seven good elements run out at the eighth and report length 7. A
  // number with a fraction part is refused even when whole, as 7.0, and 9223372036854775808 is one
  // above the largest i64. The clipboard takes eight to ten elements since the last two have
  // defaults; seven stop at the missing `extra`, and a ninth that is null is an error because a
  // default stands in for an absent certainty, not for null.
  const Case cases[] = {
      // MasterSourceInput: only the title is required, the array has exactly eight elements.
      {failure<MasterSourceInput>, R"({"title":""})", ""},
      {failure<MasterSourceInput>, "{}", "missing field `title`"},
      {failure<MasterSourceInput>, R"({"title":"T","repository_id":"7"})", R"(invalid type: string "7", expected i64)"},
      {failure<MasterSourceInput>, R"({"title":"T","repository_id":7.0})",
       "invalid type: floating point `7.0`, expected i64"},
      {failure<MasterSourceInput>, R"(["T",null,null,null,null,null,null])",
       "invalid length 7, expected struct MasterSourceInput with 8 elements"},
      {failure<MasterSourceInput>, R"(["T",null,null,null,null,null,null,null,null])",
       "invalid length 9, expected fewer elements in array"},
      {failure<MasterSourceInput>, R"([null])", "invalid type: null, expected a string"},
      // CitationInput: only the source is required; the target is a nested reference.
      {failure<CitationInput>, R"({"master_source_id":-5})", ""},
      {failure<CitationInput>, "{}", "missing field `master_source_id`"},
      {failure<CitationInput>, R"({"master_source_id":1,"certainty":2.0})",
       "invalid type: floating point `2.0`, expected i64"},
      {failure<CitationInput>, R"({"master_source_id":1,"certainty":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {failure<CitationInput>, R"({"master_source_id":1,"target":{"kind":"note","id":1}})",
       "unknown variant `note`, expected one of `person`, `relationship`, `fact`, `master_source`, `citation`, "
       "`repository`, `media_item`, `place`"},
      {failure<CitationInput>, R"({"master_source_id":1,"target":{"kind":"person"}})", "missing field `id`"},
      {failure<CitationInput>, R"([1,null,null,null,null])",
       "invalid length 5, expected struct CitationInput with 6 elements"},
      // Repository: the id is required though the commands do not use it.
      {failure<Repository>, R"({"id":0,"name":"Archive","Email":"x"})", ""},
      {failure<Repository>, "{}", "missing field `id`"},
      {failure<Repository>, R"({"name":"Archive"})", "missing field `id`"},
      {failure<Repository>, R"({"id":3})", "missing field `name`"},
      {failure<Repository>, R"({"id":3,"name":"A","phone":5})", "invalid type: integer `5`, expected a string"},
      {failure<Repository>, R"([3,"A",null,null,null])",
       "invalid length 5, expected struct Repository with 6 elements"},
      // LinkTarget.
      {failure<LinkTarget>, R"(["media_item",4])", ""},
      {failure<LinkTarget>, R"({"kind":"Person","id":1})",
       "unknown variant `Person`, expected one of `person`, `relationship`, `fact`, `master_source`, `citation`, "
       "`repository`, `media_item`, `place`"},
      {failure<LinkTarget>, R"({"id":1})", "missing field `kind`"},
      {failure<LinkTarget>, "7", "invalid type: integer `7`, expected struct LinkTarget"},
      // CitationClipboard: four required members in declaration order, certainty and provenance defaulted.
      {failure<CitationClipboard>, R"([12,null,null,false,null,null,"{}",{}])", ""},
      {failure<CitationClipboard>, "{}", "missing field `master_source_id`"},
      {failure<CitationClipboard>, R"({"master_source_id":1,"template_values":"{}","extra":{}})",
       "missing field `include_comment`"},
      {failure<CitationClipboard>, R"({"master_source_id":1,"include_comment":true,"template_values":"{}"})",
       "missing field `extra`"},
      {failure<CitationClipboard>,
       R"({"master_source_id":1,"include_comment":true,"template_values":"{}","extra":null})",
       "invalid type: null, expected struct CitationExtra"},
      {failure<CitationClipboard>, R"([12,null,null,false,null,null,"{}"])",
       "invalid length 7, expected struct CitationClipboard with 10 elements"},
      {failure<CitationClipboard>, R"([12,null,null,false,null,null,"{}",{},null])",
       "invalid type: null, expected i64"},
      {failure<CitationClipboard>, R"([12,null,null,false,null,null,"{}",{},0,null,null])",
       "invalid length 11, expected fewer elements in array"},
  };
  // The input is printed with a mismatch because several rows expect the same error, such as
  // "missing field `id`", and the error alone would not tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(c.reader(c.text), c.error) << c.text;
}

// Checks the values behind successful reads: an optional member that is null and one that is left
// out both end up empty, in the object form and in the array form.
TEST(SourceInputsJson, AbsentAndNullMembersReadAsNone) {
  // In the array form the position decides the member: the sixth of the eight elements is the
  // repository id, so the 7 must land there and in no neighbour.
  auto source = read<MasterSourceInput>(R"(["T",null,null,null,null,7,null,null])");
  ASSERT_TRUE(source) << source.error();
  EXPECT_EQ(source->title, "T");
  EXPECT_EQ(source->repository_id, 7);
  EXPECT_FALSE(source->author);

  // Target, certainty and the comment flag are given as null here, while other optional members
  // are simply left out.
  auto citation = read<CitationInput>(R"({"master_source_id":12,"target":null,"certainty":null,"include_comment":null,
                                          "page_number":"p. 4"})");
  ASSERT_TRUE(citation) << citation.error();
  EXPECT_EQ(citation->master_source_id, 12);
  EXPECT_EQ(citation->page_number, "p. 4");
  // One expression covers the three null members: it turns true, and the check fails, as soon as
  // one of them holds a value.
  EXPECT_FALSE(citation->target || citation->certainty || citation->include_comment);

  // The nested reference may use the array form inside an object, kind first and id second. The
  // certainty of 7 comes through unchanged: the reader checks its type and does not refuse this
  // value for its size.
  auto linked = read<CitationInput>(R"({"master_source_id":1,"target":["fact",9],"certainty":7})");
  ASSERT_TRUE(linked) << linked.error();
  EXPECT_EQ(linked->target, (LinkTarget{core::TargetKind::Fact, 9}));
  EXPECT_EQ(linked->certainty, 7);

  // The nested extra is an array of three: guidance, web address, include_web. Its fourth member,
  // the reference note, is left out at the end and is accepted as absent.
  auto clipboard = read<CitationClipboard>(R"({"master_source_id":1,"include_comment":true,"template_values":"{}",
                                              "extra":[null,null,true]})");
  ASSERT_TRUE(clipboard) << clipboard.error();
  // An absent clipboard certainty becomes 0 instead of an empty value, unlike the certainty of a
  // citation input above.
  EXPECT_EQ(clipboard->certainty, 0);
  EXPECT_FALSE(clipboard->template_generated);
  EXPECT_TRUE(clipboard->extra.include_web);
}

// Fixes the exact written text and then reads the same value back, so the writer and the reader
// cannot drift apart in member names or types without a failure here.
TEST(SourceInputsJson, ClipboardValueIsSortedAndReadsBack) {
  CitationClipboard clipboard;
  clipboard.master_source_id = 4;
  clipboard.page_number = "12";
  clipboard.include_comment = true;
  clipboard.footnote = "F";
  // The template values are themselves JSON kept as text, so the writer must emit them as a string
  // with escaped quotes and not as a nested object.
  clipboard.template_values = R"({"page":"12"})";
  // The members are given in the order consulted, website, accessed, original; the written text
  // below has them alphabetically, so the two orders cannot be confused.
  clipboard.extra.guidance = core::CitationGuidance{"image", "Site", "2024-01-02", "Reg."};
  clipboard.extra.web_address = "https://example.org";
  clipboard.certainty = 2;
  const json::Value value = templates::citation_clipboard_value(clipboard);
  // Keys are in alphabetical order at both outer and nested levels, and unset optional members are
  // written as null instead of being left out.
  EXPECT_EQ(json::to_text(value),
            R"({"abbreviated":null,"certainty":2,"comment":null,"extra":{"guidance":{"accessed":"2024-01-02",)"
            R"("consulted":"image","original":"Reg.","website":"Site"},"include_web":false,"reference_note":null,)"
            R"("web_address":"https://example.org"},"footnote":"F","include_comment":true,"master_source_id":4,)"
            R"("page_number":"12","template_generated":null,"template_values":"{\"page\":\"12\"}"})");
  // The read starts from the value in memory, not from its text, so this step covers the typed
  // reader alone.
  auto read_back = json::read_value<CitationClipboard>(value);
  ASSERT_TRUE(read_back) << read_back.error();
  // Comparing the whole record also catches a member that the writer or the reader drops,
  // including those left unset above.
  EXPECT_EQ(*read_back, clipboard);
}

}  // namespace
}  // namespace qvl::store
