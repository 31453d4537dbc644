// A checker of GEDCOM 7.0 files against the standard's own structure rules
// (g7validation.json in the reference folder, read when a test asks): which
// tag may stand under which structure type, how often, with what payload, and
// the enumerated values. The date grammar is a check of its own, so a test
// can hold the structure rules apart from the dates.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/gedcom/lexer.hpp"

namespace qvl::migrate::testing {

//! The rule a finding breaks.
enum class G7Rule {
  structure,    //!< a tag where its superstructure allows none, an empty structure, a CONC line
  cardinality,  //!< a required substructure missing, or one allowed once given twice
  payload,      //!< a value of the wrong type (pointer, name, age, file path, media type, ...)
  enumeration,  //!< a value outside its enumeration set
  date,         //!< a date outside the date grammar
};

//! One line that breaks a rule.
struct G7Finding {
  G7Rule rule;          //!< which kind of rule
  std::string where;    //!< the tags from the record down, "INDI.BIRT.DATE"
  std::string message;  //!< what is wrong, with the value
};

//! The standard's structure rules, read once from the reference folder.
class Gedcom7Rules {
 public:
  //! The rules of the reference folder beside the sample files.
  static const Gedcom7Rules& standard() {
    static const Gedcom7Rules rules(std::filesystem::path(QVL_FIXTURES_DIR).parent_path() / "reference" / "gedcom7" /
                                    "g7validation.json");
    return rules;
  }

  //! Every finding of a 7.0 file's text, in line order; none when it is valid.
  std::vector<G7Finding> check(std::string_view text) const {
    std::vector<G7Finding> out;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto parsed = gedcom::lex_gedcom_lines(text, true);
    if (!parsed) {
      out.push_back({G7Rule::structure, "", parsed.error().message});
      return out;
    }
    Walk walk{*this, {}, out};
    for (const auto& record : parsed->records)
      if (record.xref) walk.record_types[*record.xref] = child_type("", record.tag);
    std::vector<const gedcom::Node*> top{&parsed->header};
    for (const auto& record : parsed->records) top.push_back(&record);
    for (const gedcom::Node* record : top) {
      // Extension records are the extension's own to define.
      if (record->tag.starts_with("_")) continue;
      const std::string type = child_type("", record->tag);
      if (type.empty())
        out.push_back({G7Rule::structure, record->tag, "no such record"});
      else
        walk.structure(*record, type, record->tag);
    }
    return out;
  }

 private:
  explicit Gedcom7Rules(const std::filesystem::path& path) {
    std::ifstream in(path);
    rules_ = nlohmann::json::parse(in);
  }

  struct Walk {
    const Gedcom7Rules& rules;
    std::map<std::string, std::string> record_types;  // "@X@" -> record type URI
    std::vector<G7Finding>& out;

    void structure(const gedcom::Node& node, const std::string& type, const std::string& where) {
      std::vector<const gedcom::Node*> subs;
      for (const auto& child : node.children) {
        if (child.tag == "CONT") continue;
        if (child.tag == "CONC") {
          out.push_back({G7Rule::structure, where + ".CONC", "7.0 has no CONC line"});
          continue;
        }
        subs.push_back(&child);
      }
      // CONT lines continue the payload.
      const bool has_payload = gedcom::node_value_text(node).has_value();
      // The standard's own examples hold records with nothing in them.
      if (!has_payload && subs.empty() && node.level > 0)
        out.push_back({G7Rule::structure, where, "a structure with neither payload nor substructure"});
      rules.payload(node.value.value_or(""), type, record_types, where, out);
      const auto& allowed = rules.substructures(type);
      std::map<std::string, std::size_t> seen;
      for (const gedcom::Node* sub : subs) {
        const std::string sub_where = where + "." + sub->tag;
        // Extension structures are the extension's own; their content is not
        // the standard's to judge.
        if (sub->tag.starts_with("_")) continue;
        auto rule = allowed.find(sub->tag);
        if (rule == allowed.end()) {
          out.push_back({G7Rule::structure, sub_where, sub->tag + " may not stand here"});
          continue;
        }
        ++seen[sub->tag];
        structure(*sub, rule->get<nlohmann::json>()["type"].get<std::string>(), sub_where);
      }
      for (const auto& [tag, rule] : allowed.items()) {
        const std::string cardinality = rule["cardinality"].get<std::string>();
        const std::size_t n = seen[tag];
        if (cardinality.starts_with("{1") && n == 0)
          out.push_back({G7Rule::cardinality, where, "required " + tag + " missing"});
        if (cardinality.ends_with(":1}") && n > 1)
          out.push_back({G7Rule::cardinality, where + "." + tag, tag + " given " + std::to_string(n) + " times"});
      }
    }
  };

  const nlohmann::json& substructures(const std::string& type) const {
    static const nlohmann::json none = nlohmann::json::object();
    auto found = rules_["substructure"].find(type);
    return found == rules_["substructure"].end() ? none : *found;
  }

  std::string child_type(const std::string& type, const std::string& tag) const {
    const auto& allowed = substructures(type);
    auto found = allowed.find(tag);
    return found == allowed.end() ? std::string() : (*found)["type"].get<std::string>();
  }

  // An enumeration value: one of the set's, or an extension's own tag.
  bool in_set(const std::string& set, const std::string& value) const {
    if (value.size() > 1 && value.front() == '_') return true;
    return rules_["set"].contains(set) && rules_["set"][set].contains(value);
  }

  void payload(const std::string& value, const std::string& type, const std::map<std::string, std::string>& records,
               const std::string& where, std::vector<G7Finding>& out) const {
    auto found = rules_["payload"].find(type);
    if (found == rules_["payload"].end()) return;
    const nlohmann::json& rule = *found;
    const std::string kind = rule["type"].is_null() ? "" : rule["type"].get<std::string>();
    auto fail = [&](G7Rule r, const std::string& why) { out.push_back({r, where, why + ": \"" + value + "\""}); };
    if (kind == "pointer") {
      if (value == "@VOID@") return;
      auto target = records.find(value);
      if (target != records.end() && target->second.empty()) return;  // an extension record
      if (target == records.end())
        fail(G7Rule::payload, "no record is pointed at");
      else if (target->second != rule["to"].get<std::string>())
        fail(G7Rule::payload, "points at a record of another type");
      return;
    }
    if (kind.empty()) {
      if (!value.empty()) fail(G7Rule::payload, "no payload allowed");
      return;
    }
    if (value.starts_with("@") && !value.starts_with("@@")) {
      fail(G7Rule::payload, "a pointer where a value belongs");
      return;
    }
    if (kind == "Y|<NULL>") {
      if (!value.empty() && value != "Y") fail(G7Rule::payload, "only Y or nothing");
    } else if (kind.ends_with("type-Enum")) {
      if (!in_set(rule["set"].get<std::string>(), value)) fail(G7Rule::enumeration, "not in the enumeration");
    } else if (kind.ends_with("type-List#Enum")) {
      for (const std::string& item : list_items(value))
        if (!in_set(rule["set"].get<std::string>(), item)) fail(G7Rule::enumeration, "not in the enumeration");
    } else if (kind.ends_with("type-Date") || kind.ends_with("type-Date#exact") || kind.ends_with("type-Date#period")) {
      if (!date_fits(value, kind.substr(kind.find("type-Date") + 9))) fail(G7Rule::date, "not a 7.0 date");
    } else if (!fits_type(kind, value)) {
      fail(G7Rule::payload, "not a " + kind.substr(kind.find_last_of("/#-") + 1));
    }
  }

  static std::vector<std::string> list_items(const std::string& value) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= value.size()) {
      std::size_t comma = std::min(value.find(',', start), value.size());
      std::string item = value.substr(start, comma - start);
      item.erase(0, item.find_first_not_of(' '));
      item.erase(item.find_last_not_of(' ') + 1);
      items.push_back(item);
      start = comma + 1;
    }
    return items;
  }

  // The data types of the standard other than dates and enumerations, each
  // by its grammar.
  static bool fits_type(const std::string& kind, const std::string& value) {
    auto matches = [&](const char* pattern) { return std::regex_match(value, std::regex(pattern)); };
    if (kind.ends_with("type-Name"))
      return value.find('\t') == std::string::npos && std::count(value.begin(), value.end(), '/') % 2 == 0 &&
             std::count(value.begin(), value.end(), '/') <= 2;
    if (kind.ends_with("type-Age"))
      return value.empty() ||
             matches(R"(([<>] )?(\d+y( \d+m)?( \d+w)?( \d+d)?|\d+m( \d+w)?( \d+d)?|\d+w( \d+d)?|\d+d))");
    if (kind.ends_with("type-FilePath")) return file_path_fits(value);
    if (kind.ends_with("dcat#mediaType")) return matches(R"([A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+(;.*)?)");
    if (kind.ends_with("#Language")) return matches(R"([A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*)");
    if (kind.ends_with("#nonNegativeInteger")) return matches(R"(\d+)");
    if (kind.ends_with("#anyURI")) return matches(R"([^\s\\]+)");
    if (kind.ends_with("type-Time")) return matches(R"(([01]?\d|2[0-3]):[0-5]\d(:[0-5]\d(\.\d+)?)?Z?)");
    if (kind.ends_with("type-Latitude")) return matches(R"([NS](90|[0-8]?\d)(\.\d+)?)");
    if (kind.ends_with("type-Longitude")) return matches(R"([EW](180|1[0-7]\d|0?\d?\d)(\.\d+)?)");
    if (kind.ends_with("type-TagDef")) return matches(R"(_[A-Z0-9_]+ [^\s\\]+)");
    return true;  // Text, lists of text, and the 5.5.1 types of the registries
  }

  // A URL of one of the three kinds 7.0 supports: ftp, http, https or file
  // URLs, and relative local paths without "..", "\", a query or fragment.
  static bool file_path_fits(const std::string& value) {
    if (value.empty() || value.find_first_of(" \t\\") != std::string::npos) return false;
    static const std::regex scheme(R"(([A-Za-z][A-Za-z0-9+.-]*):.*)");
    std::smatch m;
    if (std::regex_match(value, m, scheme)) {
      std::string name = m[1].str();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      return name == "ftp" || name == "http" || name == "https" || name == "file";
    }
    if (value.starts_with("/") || value.find_first_of("?#") != std::string::npos) return false;
    const std::string wrapped = "/" + value + "/";
    return wrapped.find("/../") == std::string::npos;
  }

  // The date grammar: DateValue (""), DateExact ("#exact") or DatePeriod
  // ("#period"), words separated by single spaces.
  bool date_fits(const std::string& value, const std::string& form) const {
    std::vector<std::string> words;
    for (std::size_t start = 0; start < value.size();) {
      std::size_t space = std::min(value.find(' ', start), value.size());
      if (space == start) return false;  // a leading or doubled space
      words.push_back(value.substr(start, space - start));
      start = space + 1;
    }
    if (!value.empty() && value.back() == ' ') return false;
    std::size_t at = 0;
    auto word_is = [&](const char* w) { return at < words.size() && words[at] == w; };
    auto date_here = [&] { return date_at(words, at); };
    if (form == "#exact") {
      static const std::regex exact(R"(\d+ (JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC) \d+)");
      return std::regex_match(value, exact);
    }
    if (words.empty()) return true;
    if (word_is("FROM")) {
      ++at;
      if (!date_here()) return false;
      if (word_is("TO")) {
        ++at;
        if (!date_here()) return false;
      }
      return at == words.size();
    }
    if (word_is("TO")) return ++at, date_here() && at == words.size();
    if (form == "#period") return false;
    if (word_is("BET")) {
      ++at;
      if (!date_here() || !word_is("AND")) return false;
      ++at;
      return date_here() && at == words.size();
    }
    if (word_is("AFT") || word_is("BEF") || word_is("ABT") || word_is("CAL") || word_is("EST")) ++at;
    return date_here() && at == words.size();
  }

  // date = [calendar D] [[day D] month D] year [D epoch], the months and
  // epochs those of the calendar or an extension's own tags (an extension's
  // calendar takes any month tag); advances `at` past it.
  bool date_at(const std::vector<std::string>& words, std::size_t& at) const {
    auto is_number = [](const std::string& w) {
      return !w.empty() && std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    auto is_tag = [](const std::string& w) {
      return !w.empty() && std::all_of(w.begin(), w.end(), [](unsigned char c) {
        return std::isupper(c) || std::isdigit(c) || c == '_';
      }) && !std::isdigit(static_cast<unsigned char>(w.front()));
    };
    auto is_extension = [&](const std::string& w) { return w.size() > 1 && w.front() == '_' && is_tag(w); };
    std::string calendar = "GREGORIAN";
    if (at < words.size() && (rules_["calendar"].contains(words[at]) || is_extension(words[at])))
      calendar = words[at++];
    const bool known = rules_["calendar"].contains(calendar);
    auto is_month = [&](std::size_t i) {
      if (i >= words.size()) return false;
      if (!known) return is_tag(words[i]);
      return rules_["calendar"][calendar]["months"].contains(words[i]) || is_extension(words[i]);
    };
    if (at < words.size() && is_number(words[at]) && is_month(at + 1)) {
      const int day = std::stoi(words[at].substr(0, 3));
      if (day < 1 || day > 36) return false;
      at += 2;
    } else if (is_month(at)) {
      ++at;
    }
    if (at >= words.size() || !is_number(words[at])) return false;
    ++at;
    if (at < words.size()) {
      bool epoch = is_extension(words[at]);
      if (known) {
        const auto& epochs = rules_["calendar"][calendar]["epochs"];
        epoch = epoch || std::find(epochs.begin(), epochs.end(), words[at]) != epochs.end();
      }
      if (epoch) ++at;
    }
    return true;
  }

  nlohmann::json rules_;
};

//! The name of a rule, for messages.
inline const char* rule_name(G7Rule rule) {
  switch (rule) {
    case G7Rule::structure: return "structure";
    case G7Rule::cardinality: return "cardinality";
    case G7Rule::payload: return "payload";
    case G7Rule::enumeration: return "enumeration";
    case G7Rule::date: return "date";
  }
  return "";
}

}  // namespace qvl::migrate::testing
