// The generated handlers, through a table of probe commands whose bodies
// hand back what they were given: arguments decoded in order by exact key,
// the first bad argument answering alone, optional and defaulted arguments,
// byte bodies, injected values, the answer forms and the handler's own
// announcement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/call_test_support.hpp"
#include "commands/probe/probe_commands.hpp"
#include "qvl/app/commands/dispatcher.hpp"

namespace qvl::app::commands {
namespace {

using testing::make_call;
using testing::shown;
using testing::TestApp;

// Runs generated handlers on a table of probe commands and compares what they answer. Most tests
// hand rows of command name, JSON argument text and expected answer to check, which builds a call,
// passes it to invoke_handler and reads the collected answer. It also compares a shared counter of
// body runs, so a handler that answers correctly but runs its body after refusing an argument
// still fails. Tests that need the answer's kind, its raw text or the sent events build their
// calls themselves.
struct Case {
  const char* command;
  const char* json;
  std::string answer;
};

// Copies the characters one by one without a terminating zero, so "raw" becomes exactly three
// bytes.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Runs each case through the probe table and checks its one answer, and that
// the body ran exactly when the arguments were accepted.
void check(const std::vector<Case>& cases, std::optional<std::vector<std::uint8_t>> body = std::nullopt) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.json);
    // A new app for each case keeps windows, events and other state from leaking into the next
    // row.
    TestApp app;
    // The counter is shared by the probes and keeps growing, so only the difference across this
    // one call is compared.
    const int runs = probe::body_runs;
    // The call is moved into the handler below, while answers stays here and can still be read
    // afterwards.
    auto [call, answers] = make_call(c.command, c.json, body);
    // True is expected even for rows that end in an error, so this result does not tell success
    // from failure; only the answer does.
    EXPECT_TRUE(invoke_handler(std::move(call), app.app, probe::command_table()));
    // This has to stop the function, because front() on an empty list is undefined. The remaining
    // rows of the table are then skipped.
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(shown(answers->front()), c.answer);
    // A refused argument or body, or a command without a body, never
    // reaches one.
    const bool refused_body = c.answer.starts_with("error: ") && c.answer.find(" at line ") != std::string::npos;
    // Whether the body should have run is worked out from the expected text alone. An error raised
    // by the body itself, such as "no tree is open" from probe_fail, matches none of these forms
    // and counts as one run. A new kind of refusal ahead of the body needs its own form here.
    const bool reached =
        !c.answer.starts_with("error: invalid args") && !c.answer.ends_with("not available yet") && !refused_body;
    EXPECT_EQ(probe::body_runs - runs, reached ? 1 : 0);
  }
}

// Keys must match exactly, so "Query" counts as missing, and unknown keys such as "other" are
// ignored. An array, null or an empty text instead of an object reads as an object without keys. A
// limit of null equals no limit given, but 5.0 is refused although it is a whole number, and
// 9223372036854775808 is one more than an i64 can hold.
TEST(Handlers, RequiredAndOptionalArguments) {
  const std::string missing_query =
      "error: invalid args `query` for command `probe_search`: command probe_search missing required key query";
  check({
      {"probe_search", R"({"query":"x"})", R"({"limit":null,"query":"x"})"},
      {"probe_search", R"({"query":"x","limit":null})", R"({"limit":null,"query":"x"})"},
      {"probe_search", R"({"query":"","limit":1000,"other":[1]})", R"({"limit":1000,"query":""})"},
      {"probe_search", R"({})", missing_query},
      {"probe_search", R"({"Query":"x"})", missing_query},
      {"probe_search", R"([{"query":"x"}])", missing_query},
      {"probe_search", R"(null)", missing_query},
      {"probe_search", "", missing_query},
      // The first bad argument answers, even when a later one is bad too.
      {"probe_search", R"({"limit":"10"})", missing_query},
      {"probe_search", R"({"query":null})",
       "error: invalid args `query` for command `probe_search`: invalid type: null, expected a string"},
      {"probe_search", R"({"query":5})",
       "error: invalid args `query` for command `probe_search`: invalid type: integer `5`, expected a string"},
      {"probe_search", R"({"query":"x","limit":2.5})",
       "error: invalid args `limit` for command `probe_search`: invalid type: floating point `2.5`, expected i64"},
      {"probe_search", R"({"query":"x","limit":5.0})",
       "error: invalid args `limit` for command `probe_search`: invalid type: floating point `5.0`, expected i64"},
      {"probe_search", R"({"query":"x","limit":"10"})",
       "error: invalid args `limit` for command `probe_search`: invalid type: string \"10\", expected i64"},
      {"probe_search", R"({"query":"x","limit":9223372036854775808})",
       "error: invalid args `limit` for command `probe_search`: invalid value: integer `9223372036854775808`, "
       "expected i64"},
  });
}

// The accepted numbers sit on the edges of their types: both ends of i32 and the largest u32 and
// u64. The u64 value 18446744073709551615 has to come back digit for digit, which a detour through
// a double would not allow. Object keys are answered in sorted order, also inside the raw value,
// so {"z":1,"y":2} returns as {"y":2,"z":1}. A bad element in a list or map is reported under the
// argument's name, without its position.
TEST(Handlers, IntegerWidthsListsMapsAndRawValues) {
  check({
      {"probe_values", R"({"small":-2147483648})",
       R"({"big":null,"count":null,"fields":null,"flag":null,"ids":null,"names":null,"raw":"absent",)"
       R"("small":-2147483648,"values":null})"},
      {"probe_values",
       R"({"small":2147483647,"count":4294967295,"big":18446744073709551615,"flag":false,"ids":[],)"
       R"("names":["a"],"fieldValues":{"b":"2","a":"1"},"raw":[null,{"z":1,"y":2}],"values":{"k":null}})",
       R"({"big":18446744073709551615,"count":4294967295,"fields":{"a":"1","b":"2"},"flag":false,"ids":[],)"
       R"("names":["a"],"raw":[null,{"y":2,"z":1}],"small":2147483647,"values":{"k":null}})"},
      // An optional raw value given as null is absent like any other.
      {"probe_values", R"({"small":0,"raw":null})",
       R"({"big":null,"count":null,"fields":null,"flag":null,"ids":null,"names":null,"raw":"absent",)"
       R"("small":0,"values":null})"},
      {"probe_values", R"({"small":2147483648})",
       "error: invalid args `small` for command `probe_values`: invalid value: integer `2147483648`, expected i32"},
      {"probe_values", R"({"small":1.5})",
       "error: invalid args `small` for command `probe_values`: invalid type: floating point `1.5`, expected i32"},
      {"probe_values", R"({"small":1,"count":-1})",
       "error: invalid args `count` for command `probe_values`: invalid value: integer `-1`, expected u32"},
      {"probe_values", R"({"small":1,"flag":"true"})",
       "error: invalid args `flag` for command `probe_values`: invalid type: string \"true\", expected a boolean"},
      {"probe_values", R"({"small":1,"ids":[1,"2"]})",
       "error: invalid args `ids` for command `probe_values`: invalid type: string \"2\", expected i64"},
      {"probe_values", R"({"small":1,"fieldValues":{"a":1}})",
       "error: invalid args `fieldValues` for command `probe_values`: invalid type: integer `1`, expected a string"},
      {"probe_values", R"({"small":1,"values":[1]})",
       "error: invalid args `values` for command `probe_values`: invalid type: sequence, expected a map"},
  });
}

// An enumeration is read from its name or from an object whose single key is the name with a null
// value. The scheme is answered as its position, counted from zero in the order the error text
// lists: fourColor is 2 and descendants is 3. Conditions are answered as a count, so an empty list
// gives 0 and an absent one null.
TEST(Handlers, RecordsAndEnumerations) {
  check({
      {"probe_records", R"({"scheme":"fourColor"})", R"({"conditions":null,"scheme":2})"},
      {"probe_records", R"({"scheme":{"descendants":null},"conditions":[]})", R"({"conditions":0,"scheme":3})"},
      {"probe_records", R"({"scheme":"FourColor"})",
       "error: invalid args `scheme` for command `probe_records`: unknown variant `FourColor`, expected one of "
       "`person`, `ancestors`, `fourColor`, `descendants`"},
      {"probe_records", R"({"scheme":"person","conditions":[{"kind":"Person","include":true,"personId":7}]})",
       "error: invalid args `conditions` for command `probe_records`: unknown variant `Person`, expected one of "
       "`person`, `all`, `ancestors`, `descendants`, `criteria`"},
  });
}

// The default stands in only for a missing key. A null is refused here, unlike for an optional
// argument, where it means absent.
TEST(Handlers, DefaultedArguments) {
  check({
      {"probe_defaulted", R"({})", R"("the default")"},
      {"probe_defaulted", R"({"text":"given"})", R"("given")"},
      {"probe_defaulted", R"({"text":null})",
       "error: invalid args `text` for command `probe_defaulted`: invalid type: null, expected a string"},
  });
}

// Array elements must lie between 0 and 255, so [104,105] arrives as "hi" while 256 and -1 are
// refused. A string is not accepted in place of the array.
TEST(Handlers, BytePayloads) {
  // A byte body gives every keyed argument the same refusal, optional ones
  // included; a command that reads no argument never looks.
  check({{"probe_search", R"({"query":"x"})",
          "error: invalid args `query` for command `probe_search`: command probe_search expected a value for key "
          "query but the IPC call used a bytes payload"},
         {"probe_nothing", "{}", "null"}},
        bytes_of("raw"));
  // The byte argument takes the body; the others come from the JSON beside it.
  check({{"probe_bytes", R"({"path":"p:"})", "bytes: p:raw"},
         {"probe_bytes", R"({})",
          "error: invalid args `path` for command `probe_bytes`: command probe_bytes missing required key path"}},
        bytes_of("raw"));
  // Without a body the bytes come as an array of byte values.
  check({
      {"probe_bytes", R"({"path":"p:","bytes":[104,105]})", "bytes: p:hi"},
      {"probe_bytes", R"({"path":"p:","bytes":[1,256]})",
       "error: invalid args `bytes` for command `probe_bytes`: invalid value: integer `256`, expected u8"},
      {"probe_bytes", R"({"path":"p:","bytes":[1,-1]})",
       "error: invalid args `bytes` for command `probe_bytes`: invalid value: integer `-1`, expected u8"},
      {"probe_bytes", R"({"path":"p:","bytes":"aGk="})",
       "error: invalid args `bytes` for command `probe_bytes`: invalid type: string \"aGk=\", expected a sequence"},
  });
}

// An empty body is accepted as no arguments, but malformed text is refused even for a command that
// takes none. The text "not" starts like null and goes wrong at its second letter, hence column 2.
TEST(Handlers, AnswersAndFailures) {
  check({
      {"probe_nothing", "", "null"},
      // A command without arguments still reads its body.
      {"probe_nothing", "not even JSON", "error: expected ident at line 1 column 2"},
      {"probe_fail", "{}", "error: no tree is open"},
      {"probe_waiting", R"({"id":1})", "error: probe_waiting is not available yet"},
  });

  // The trailing comma makes this JSON invalid. The test stands outside check because it looks at
  // the answer's kind and only at the part of the message that gives the position.
  TestApp app;
  auto [call, answers] = make_call("probe_search", R"({"query":"x",})");
  EXPECT_TRUE(invoke_handler(std::move(call), app.app, probe::command_table()));
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(answers->front().kind, CommandAnswer::Kind::Error);
  EXPECT_THAT(answers->front().body, ::testing::HasSubstr(" at line 1 column "));
}

TEST(Handlers, TheHandlerAnnouncesAfterASuccessfulBodyOnly) {
  TestApp app;
  auto [done, done_answers] = make_call("probe_announce", R"({"fail":false})");
  invoke_handler(std::move(done), app.app, probe::command_table());
  ASSERT_EQ(done_answers->size(), 1u);
  EXPECT_EQ(shown(done_answers->front()), "3");
  // The event goes to "*", meaning it is not aimed at a single window, and names the window whose
  // tree changed. Reading the events must also empty the record, since the same app serves the
  // calls below, which expect none.
  EXPECT_EQ(app.host.take_events(),
            (std::vector<host::RecordedEvent>{{"*", "tree-changed", R"({"windows":["main"]})"}}));

  // The body's text reaches the caller byte for byte, and nothing is sent.
  for (const char* refused : {R"({"fail":true})", R"({})"}) {
    // The first call fails inside the body, the second lacks its argument and never gets there;
    // neither may announce a change.
    auto [call, answers] = make_call("probe_announce", refused);
    invoke_handler(std::move(call), app.app, probe::command_table());
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->front().kind, CommandAnswer::Kind::Error);
    EXPECT_TRUE(app.host.take_events().empty());
  }
  auto [failed, failed_answers] = make_call("probe_announce", R"({"fail":true})");
  invoke_handler(std::move(failed), app.app, probe::command_table());
  // Compares the raw body instead of the shown form, so quotes and non-ASCII characters must
  // arrive unescaped and without the "error: " prefix.
  EXPECT_EQ(failed_answers->front().body, "nothing changed \"here\" → ✓");
}

}  // namespace
}  // namespace qvl::app::commands
