// The source template and reference-number commands on a scratch tree: the
// template objects with their members in byte order, categories, custom
// templates and their refusals, the formatted citation, a source's
// template state and values, and the reference options.
#include "qvl/app/commands/sources/reference_option_commands.hpp"
#include "qvl/app/commands/sources/source_template_commands.hpp"

#include <functional>
#include <map>

#include "commands/command_test.hpp"
#include "commands/sources/source_records.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::commands {
namespace {

using testing::add_source;
using testing::CommandTest;
using testing::error_of;
using testing::titled;

// Checks the template commands against one custom template, called letter, that the fixture class
// registers before each of its tests, next to the built-in catalogue. A template is created from
// JSON, attached to a source, given field values and then rendered into text, and the tests follow
// that path in the same order. Refusals are compared word for word, together with the stored
// contents and the events. The reference-number test at the end uses the plain fixture, since it
// needs no template.
json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(json::Value());
}

// Built to cover the optional members: hint and short_format are absent, full_format holds only
// blanks, one field has a default and the other has none. The type of folio is given as an object
// with a null member, which is listed later as the plain text "page".
constexpr std::string_view letter =
    R"({"id":"letter","name":"Letter","category":"correspondence","bibliography_format":"{writer}. Letter.",
        "full_format":"  ","fields":[{"key":"writer","label":"Writer","field_type":"text","required":true,
        "default":"Anon"},{"key":"folio","label":"Folio","field_type":{"page":null},"citation_specific":true}]})";

class TemplateCommandsTest : public CommandTest {
 protected:
  // The base class has to run first, because it prepares the tree that the template is stored in.
  // A failed assertion here keeps the test body from running, so no test works without the
  // template.
  void SetUp() override {
    CommandTest::SetUp();
    auto id = create_custom_template(parsed(letter), state, app);
    ASSERT_EQ(id.value_or(""), "letter") << error_of(id);
    // Checks the announcement and also empties the record, so each test starts with no events
    // waiting.
    ASSERT_EQ(events(), changed());
  }

  // The listed template object with this id, as compact text.
  std::string listed(std::string_view id) {
    auto all = list_source_templates(state);
    EXPECT_TRUE(all) << error_of(all);
    // The loop runs over a temporary copy that lives until the loop ends; the text is built before
    // returning, so nothing refers to that copy afterwards.
    for (const auto& item : all.value_or(json::Value::array()))
      if (item.at("id").get<std::string>() == id) return json::to_text(item);
    // An empty text means that no template has this id; the deletion test relies on it.
    return "";
  }
};

TEST_F(TemplateCommandsTest, TemplatesAreListedAsSortedObjects) {
  // Members the input left out are filled in: required and citation_specific become false, the
  // others null. The blank full_format is kept as it was given, and the fields stay in their given
  // order while the members of each object are sorted.
  EXPECT_EQ(listed("letter"),
            R"({"bibliography_format":"{writer}. Letter.","category":"correspondence","fields":[)"
            R"({"citation_specific":false,"default":"Anon","field_type":"text","hint":null,"key":"writer",)"
            R"("label":"Writer","required":true},{"citation_specific":true,"default":null,"field_type":"page",)"
            R"("hint":null,"key":"folio","label":"Folio","required":false}],"full_format":"  ","id":"letter",)"
            R"("name":"Letter","short_format":null})");
  auto all = list_source_templates(state).value();
  ASSERT_GT(all.size(), 1u);  // the built-in catalogue as well
  for (std::size_t i = 1; i < all.size(); ++i) {
    // Neighbours are compared by category, and equal categories pass, so templates of one category
    // must stand together.
    const auto key = [](const json::Value& t) {
      return std::pair(t.at("category").get<std::string>(), t.at("name").get<std::string>());
    };
    EXPECT_LE(key(all[i - 1]).first, key(all[i]).first);
  }
  auto categories = source_template_categories(state);
  ASSERT_TRUE(categories) << categories.error();
  // The order is checked first because adjacent_find only sees equal neighbours; in a sorted list
  // that is enough to find every duplicate.
  EXPECT_TRUE(std::is_sorted(categories->begin(), categories->end()));
  EXPECT_EQ(std::adjacent_find(categories->begin(), categories->end()), categories->end());
  // The category of the custom template must appear too, not just those of the catalogue.
  EXPECT_NE(std::find(categories->begin(), categories->end(), "correspondence"), categories->end());
  EXPECT_TRUE(events().empty());
}

TEST_F(TemplateCommandsTest, CustomTemplatesAreReplacedByIdAndDeletedWhenUnused) {
  std::string changed_letter(letter);
  // The search includes the quotation marks, so it passes over the lower-case id and the word
  // inside the bibliography format and hits the name. The 8 is the length of "Letter" with both
  // marks.
  changed_letter.replace(changed_letter.find("\"Letter\""), 8, "\"Note\"");
  // The id is unchanged, so this second creation replaces the stored template instead of being
  // refused as a duplicate.
  EXPECT_EQ(create_custom_template(parsed(changed_letter), state, app).value_or(""), "letter");
  EXPECT_EQ(events(), changed());
  EXPECT_NE(listed("letter").find(R"("name":"Note")"), std::string::npos);

  // Takes the first listed template as a built-in one, which holds as long as the list does not
  // open with letter.
  const std::string builtin = list_source_templates(state).value().at(0).at("id").get<std::string>();
  EXPECT_EQ(error_of(delete_source_template(builtin, state, app)), "Only unused custom templates can be deleted");
  EXPECT_EQ(error_of(delete_source_template("nothing", state, app)), "Template not found");
  // Covers both refusals above and leaves the record empty, so the next check sees the event of
  // the deletion alone.
  EXPECT_TRUE(events().empty());
  ASSERT_TRUE(delete_source_template("letter", state, app));
  EXPECT_EQ(events(), changed());
  EXPECT_EQ(listed("letter"), "");
}

TEST_F(TemplateCommandsTest, FormattedCitationsUseDefaultsButNotBlanks) {
  // No writer is sent, so the default "Anon" is used. The folio is accepted but does not show, as
  // the format has no place for it. The blank full format falls back to the bibliography text,
  // while the absent short format gives an empty text.
  auto texts = format_citation("letter", {{"folio", "3"}}, state);
  ASSERT_TRUE(texts) << texts.error();
  EXPECT_EQ(json::encode_compact(*texts), R"({"bibliography":"Anon. Letter.","full":"Anon. Letter.","short":""})");
  // A writer of blanks counts as sent, so the default does not step in and the required field is
  // refused as empty.
  EXPECT_EQ(error_of(format_citation("letter", {{"writer", "  "}}, state)), "required field 'Writer' is empty");
  EXPECT_EQ(error_of(format_citation("nope", {}, state)), "template 'nope' not found");
  EXPECT_TRUE(events().empty());
}

// Fields left empty render as nothing while the format's own words and
// punctuation around them stay, so the text shows where a value is missing;
// a format's literal quotation mark stays too.
TEST_F(TemplateCommandsTest, EmptyFieldsLeaveTheFormatsPunctuation) {
  struct Case {
    const char* template_id;
    std::map<std::string, std::string> values;
    const char* bibliography;
    const char* short_text;
  };
  // In the first case the empty cemetery name leaves ", ," before Lund, and the empty section and
  // repository leave ", . ." after it. The third case fills the same places with Norra, B 12 and
  // Find a Grave. The short text "Gravestone," has lost the blank that stands before Norra when a
  // name is given.
  const Case cases[] = {
      {"grave-marker",
       {{"person", "Anna Berg"}, {"cemetery_place", "Lund"}},
       R"("Anna Berg, gravestone inscription, , Lund, . .)",
       "Gravestone,"},
      {"grave-marker",  // a value sent empty is the same as none
       {{"person", "Anna Berg"}, {"cemetery_place", "Lund"}, {"section", ""}, {"cemetery_name", ""}},
       R"("Anna Berg, gravestone inscription, , Lund, . .)",
       "Gravestone,"},
      {"grave-marker",
       {{"person", "Anna Berg"},
        {"cemetery_name", "Norra"},
        {"cemetery_place", "Lund"},
        {"section", "B 12"},
        {"repository", "Find a Grave"}},
       R"("Anna Berg, gravestone inscription, Norra, Lund, B 12. Find a Grave.)",
       "Gravestone, Norra"},
      {"online-database",
       {{"database_name", "Parish records"}, {"url", "https://example.org/1"}},
       R"(, "," Parish records (accessed ), https://example.org/1.)",
       "Parish records, https://example.org/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bibliography);
    auto texts = format_citation(c.template_id, c.values, state);
    ASSERT_TRUE(texts) << texts.error();
    EXPECT_EQ(texts->at("bibliography"), c.bibliography);
    EXPECT_EQ(texts->at("full"), c.bibliography);  // no built-in template has a full format
    EXPECT_EQ(texts->at("short"), c.short_text);
  }
  // The place is required and has no default here, so the call fails instead of leaving a gap. The
  // message names the field by its label, not by the key cemetery_place.
  EXPECT_EQ(error_of(format_citation("grave-marker", {{"person", "Anna Berg"}}, state)),
            "required field 'Cemetery Location' is empty");
}
TEST_F(TemplateCommandsTest, SourcesFollowTemplatesAndKeepTheirValues) {
  const std::int64_t source = add_source(doc(), "Letters of Ann");
  // A source without a template answers with null and empty collections, not with an error.
  EXPECT_EQ(json::encode_compact(get_source_template(source, state).value()),
            R"({"template_id":null,"field_values":{},"conflicts":[],"legacy":[]})");
  const auto before = contents_but_the_stamp();
  ASSERT_TRUE(set_source_template(source, std::nullopt, state, app));  // nothing to change, still announced
  EXPECT_EQ(events(), changed());
  EXPECT_EQ(contents_but_the_stamp(), before);
  // Values belong to the fields of a template, so they are refused until one is set. No event is
  // read after this call, so the count of three further down also proves that the refusal was
  // silent.
  EXPECT_EQ(error_of(save_source_template_values(source, {{"writer", "Ann"}}, state, app)),
            "Choose a source template first");

  ASSERT_TRUE(set_source_template(source, "letter", state, app));
  ASSERT_TRUE(save_source_template_values(source, {{"writer", "Ann"}}, state, app));
  EXPECT_EQ(json::encode_compact(get_source_template(source, state).value()),
            R"({"template_id":"letter","field_values":{"writer":"Ann"},"conflicts":[],"legacy":[]})");
  // Without an id this adds a source, and sets its template and values in the same call with one
  // announcement for all of it.
  auto saved =
      save_source_with_template(std::nullopt, titled("Letters of Bob"), "letter", {{"writer", "Bob"}}, state, app);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{changed()[0], changed()[0], changed()[0]}));

  auto bibliography = source_bibliography(state);
  ASSERT_TRUE(bibliography) << bibliography.error();
  // Each text is rendered from the values stored with that source: "{writer}. Letter." becomes
  // "Ann. Letter." for the first and "Bob. Letter." for the second.
  EXPECT_EQ(json::encode_compact(*bibliography),
            "[{\"source_id\":" + std::to_string(source) +
                R"(,"template_id":"letter","category":"correspondence","text":"Ann. Letter."},{"source_id":)" +
                std::to_string(*saved) +
                R"(,"template_id":"letter","category":"correspondence","text":"Bob. Letter."}])");
}

TEST_F(TemplateCommandsTest, RefusalsComeBeforeTheTreeAndChangeNothing) {
  const std::int64_t source = add_source(doc(), "Register");
  struct Case {
    const char* what;
    std::function<std::string()> call;
    std::string error;
  };
  // The cases move from the shape of the JSON to the rules for its content, then to records that
  // do not exist. An absent member is reported by name, while an id that is present but empty
  // passes the reading and fails the later rule.
  const std::vector<Case> cases = {
      {"null template", [&] { return error_of(create_custom_template(json::Value(), state, app)); },
       "bad template: invalid type: null, expected struct SourceTemplate"},
      {"number template", [&] { return error_of(create_custom_template(json::Value(5), state, app)); },
       "bad template: invalid type: integer `5`, expected struct SourceTemplate"},
      {"missing members",
       [&] { return error_of(create_custom_template(parsed(R"({"id":"x","name":"N"})"), state, app)); },
       "bad template: missing field `category`"},
      {"field without label",
       [&] {
         // The first field is complete, so the message can only come from the second one, which
         // has no label.
         return error_of(create_custom_template(
             parsed(R"({"id":"x","name":"N","category":"C","bibliography_format":"B","fields":[{"key":"k",)"
                    R"("label":"K","field_type":"text"},{"key":"j","field_type":"date"}]})"),
             state, app));
       },
       "bad template: missing field `label`"},
      {"empty id",
       [&] {
         return error_of(create_custom_template(
             parsed(R"({"id":"","name":"N","category":"C","bibliography_format":"B","fields":[]})"), state, app));
       },
       "Template ID, name and bibliography format are required"},
      {"bad field key",
       [&] {
         // The blank inside the key "a b" breaks the rule; the label and type are valid, so
         // nothing else can cause the refusal.
         return error_of(
             create_custom_template(parsed(R"({"id":"x","name":"N","category":"C","bibliography_format":"B",)"
                                           R"("fields":[{"key":"a b","label":"A","field_type":"text"}]})"),
                                    state, app));
       },
       "Field keys must be unique letters/numbers/underscores and have labels"},
      {"unknown template", [&] { return error_of(set_source_template(source, "nope", state, app)); },
       "Template not found"},
      {"unknown source", [&] { return error_of(set_source_template(source + 9, "letter", state, app)); },
       "The selected record no longer exists in this tree"},
      {"blank title",
       [&] { return error_of(save_source_with_template(std::nullopt, titled(" "), "letter", {}, state, app)); },
       "Source title is required"},
  };
  const auto before = contents();
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.error) << c.what;
    EXPECT_TRUE(events().empty()) << c.what;
    EXPECT_EQ(contents(), before) << c.what;
  }
  // In a window without a tree the null template still gets its own error, so the JSON is read
  // before the tree is looked up. Only the well-formed letter gets as far as the missing tree.
  WindowScope other("tree-2");
  EXPECT_EQ(error_of(create_custom_template(json::Value(), state, app)),
            "bad template: invalid type: null, expected struct SourceTemplate");
  EXPECT_EQ(error_of(create_custom_template(parsed(letter), state, app)), "no tree is open");
  EXPECT_EQ(error_of(list_source_templates(state)), "no tree is open");
  EXPECT_EQ(error_of(format_citation("letter", {}, state)), "no tree is open");
  EXPECT_EQ(error_of(reference_options(state)), "no tree is open");
  EXPECT_TRUE(events().empty());
}

TEST_F(CommandTest, ReferenceOptionsAreReadAndSet) {
  EXPECT_EQ(json::encode_compact(reference_options(state).value()),
            R"({"individual":{"enabled":false,"format":"number","affix":""},)"
            R"("relationship":{"enabled":false,"format":"number","affix":""}})");
  // The person is added before the options are set, so the count further down shows that switching
  // the numbering on also numbers people already in the tree.
  const std::int64_t person = add_person("Ann", "Smith");
  core::ReferenceOptions options;
  // The options for relationships stay at their defaults, and the comparison of the whole object
  // after reading back shows that they were not touched.
  options.individual = {true, core::RefFormat::Prefix, "I"};
  ASSERT_TRUE(set_reference_options(options, state, app));
  EXPECT_EQ(events(), changed());
  EXPECT_EQ(reference_options(state).value(), options);
  // A failed query gives -1, which cannot be mistaken for a person without a number.
  const std::int64_t numbered = with_tree([&](store::TreeDocument& doc) {
    return store::query_integer(doc, "SELECT COUNT(*) FROM auto_reference WHERE target_id=?1", {person}).value_or(-1);
  });
  EXPECT_EQ(numbered, 1);
  WindowScope other("tree-2");
  EXPECT_EQ(error_of(set_reference_options(options, state, app)), "no tree is open");
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace qvl::app::commands
