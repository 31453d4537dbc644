// Writers of the date records. Members go out in their declared order and
// absent ones as null, since the front end reads these records by position
// as much as by name and never expects a member to be missing.
#include "qvl/core/date_json.hpp"

#include "qvl/json/writer.hpp"

#include <cstdint>
#include <optional>
#include <variant>

namespace qvl::core {

std::string_view calendar_name(Calendar calendar) {
  switch (calendar) {
    case Calendar::Gregorian: return "Gregorian";
    case Calendar::Julian: return "Julian";
    case Calendar::Hebrew: return "Hebrew";
    case Calendar::FrenchRepublican: return "FrenchRepublican";
    case Calendar::Unknown: break;
  }
  return "Unknown";
}

std::string_view date_modifier_name(DateModifier modifier) {
  switch (modifier) {
    case DateModifier::About: return "About";
    case DateModifier::Calculated: return "Calculated";
    case DateModifier::Estimated: return "Estimated";
    case DateModifier::Interpreted: return "Interpreted";
    case DateModifier::None: break;
  }
  return "None";
}

void write_json(json::Writer& writer, Calendar calendar) { writer.value(calendar_name(calendar)); }

void write_json(json::Writer& writer, DateModifier modifier) { writer.value(date_modifier_name(modifier)); }

void write_json(json::Writer& writer, const DatePart& part) {
  writer.begin_object();
  writer.member("year", part.year);
  // Months travel as 1 to 12: the thirteenth month of the Hebrew and the
  // French Republican year (Elul, the complementary days) goes as no month;
  // its text is in `display`, and the sort key keeps its place in the year.
  const bool thirteenth = part.month && *part.month == 13 &&
                          (part.calendar == Calendar::Hebrew || part.calendar == Calendar::FrenchRepublican);
  writer.member("month", thirteenth ? std::optional<std::uint8_t>{} : part.month);
  writer.member("day", part.day);
  writer.member("bc", part.bc);
  writer.member("dual_year", part.dual_year);
  writer.key("calendar");
  write_json(writer, part.calendar);
  writer.end_object();
}

namespace {

// The externally tagged kind: an object whose one member names the variant.
struct KindWriter {
  json::Writer& writer;

  void operator()(const DateExact& k) const { writer.member("Exact", k.part); }
  void operator()(const DateBefore& k) const { writer.member("Before", k.part); }
  void operator()(const DateAfter& k) const { writer.member("After", k.part); }
  void operator()(const DateBetween& k) const {
    writer.key("Between");
    writer.begin_object();
    writer.member("start", k.start);
    writer.member("end", k.end);
    writer.end_object();
  }
  void operator()(const DateFromTo& k) const {
    writer.key("FromTo");
    writer.begin_object();
    writer.member("start", k.start);
    writer.member("end", k.end);
    writer.end_object();
  }
  void operator()(const DatePhrase& k) const { writer.member("Phrase", k.text); }
};

}  // namespace

void write_json(json::Writer& writer, const DateValue& value) {
  writer.begin_object();
  writer.key("modifier");
  write_json(writer, value.modifier);
  writer.key("kind");
  writer.begin_object();
  std::visit(KindWriter{writer}, value.kind);
  writer.end_object();
  writer.member("phrase", value.phrase);
  writer.member("display", format_date(value, display_months));
  writer.end_object();
}

void write_json(json::Writer& writer, const DateCheck& check) {
  writer.begin_object();
  writer.member("normalized", check.normalized);
  writer.member("error", check.error);
  writer.member("notes", check.notes);
  writer.end_object();
}

void write_json(json::Writer& writer, const AgeParts& span) {
  writer.begin_object();
  writer.member("years", span.years);
  writer.member("months", span.months);
  writer.member("days", span.days);
  writer.end_object();
}

void write_json(json::Writer& writer, const DateFromAge& answer) {
  writer.begin_object();
  writer.member("range", answer.range);
  writer.member("estimate", answer.estimate);
  writer.member("exact", answer.exact);
  writer.end_object();
}

void write_json(json::Writer& writer, const DateDifference& answer) {
  writer.begin_object();
  writer.member("exact", answer.exact);
  writer.member("approximate", answer.approximate);
  writer.member("reversed", answer.reversed);
  writer.member("nominal", answer.nominal);
  writer.member("min", answer.min);
  writer.member("max", answer.max);
  writer.member("from", answer.from);
  writer.member("to", answer.to);
  writer.member("text", answer.text);
  writer.end_object();
}

}  // namespace qvl::core

namespace qvl::json {

const Enumeration<core::AgeDirection>& Describe<core::AgeDirection>::enumeration() {
  static const Enumeration<core::AgeDirection> e{{"birth", core::AgeDirection::Birth},
                                                 {"event", core::AgeDirection::Event}};
  return e;
}

}  // namespace qvl::json
