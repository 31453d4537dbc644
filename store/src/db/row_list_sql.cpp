// SQL text builders of the row reads and snapshot restores.
#include "qvl/store/db/row_list_sql.hpp"

namespace qvl::store {

// Builds pieces of SQL text and setting keys as strings, without touching a database. Identifiers
// are wrapped in double quotes with any inner quote doubled, so a"b becomes "a""b"; the column
// helpers below rely on this. The list builders give one entry per input in input order, ready for
// join_texts to put a separator between them.
std::string quote_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Both ends are included: 2 and 4 give ?2, ?3 and ?4. A first above last gives an empty list.
std::vector<std::string> sql_placeholders(int first, int last) {
  std::vector<std::string> out;
  for (int n = first; n <= last; ++n) out.push_back(std::string("?").append(std::to_string(n)));
  return out;
}

std::vector<std::string> bracket_column_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back(quote_identifier(name));
  return out;
}

// Every condition shares parameter ?1, so the search text is bound once however many columns there
// are. The query must name its table t, and the text should go through escape_like_text first,
// whose backslashes match the ESCAPE clause here.
std::vector<std::string> like_conditions(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  out.reserve(columns.size());
  for (const std::string& column : columns)
    out.push_back(std::string("t.").append(column).append(" LIKE '%' || ?1 || '%' ESCAPE '\\'"));
  return out;
}

std::vector<std::string> target_conditions(const std::vector<std::pair<std::string, std::int64_t>>& targets) {
  std::vector<std::string> out;
  out.reserve(targets.size());
  for (const auto& [kind, id] : targets)
    out.push_back(
        std::string("(target_kind='").append(kind).append("' AND target_id=").append(std::to_string(id)).append(")"));
  return out;
}

std::vector<std::string> collect_privatized_columns(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back(std::string("t.").append(quote_identifier(name)));
  return out;
}

std::vector<std::string> gedcom_extra_keys(const std::vector<std::pair<core::TargetKind, std::int64_t>>& records) {
  std::vector<std::string> out;
  out.reserve(records.size());
  for (const auto& [kind, id] : records)
    out.push_back(
        std::string("gedcom-extra:").append(core::target_kind_text(kind)).append(":").append(std::to_string(id)));
  return out;
}

// The separator goes only between entries, so one text comes back unchanged and an empty list
// gives empty text.
std::string join_texts(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

std::string escape_like_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace qvl::store
