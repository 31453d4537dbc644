// Fragments of SQL text that the store's row reads and snapshot restores put
// together at run time.
//
// Values never travel in these texts: they are bound as ?N parameters. What
// the builders insert are numbers, record-kind names from the program's own
// table and identifiers; identifiers are always quoted with
// quote_identifier, because a tree document (and so its column names and
// stored snapshots) may come from anyone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvl/core/record_codes.hpp"

namespace qvl::store {

//! The identifier between double quotes, each inner double quote doubled.
//! Never fails.
std::string quote_identifier(std::string_view name);

//! "?first" ... "?last", one text per number; nothing when last < first.
std::vector<std::string> sql_placeholders(int first, int last);

//! The column list of a snapshot row's INSERT: each name quoted as an
//! identifier (double quotes, inner quotes doubled). Square brackets cannot
//! escape a "]" inside a name, so they are not used.
std::vector<std::string> bracket_column_names(const std::vector<std::string>& names);

//! For each column name: "t." + name + " LIKE '%' || ?1 || '%' ESCAPE '\'".
//! The caller binds ?1 to the search text with "\", "%" and "_" escaped by a
//! backslash, and joins the fragments with " OR ".
std::vector<std::string> like_conditions(const std::vector<std::string>& columns);

//! For each (kind text, id): "(target_kind='kind' AND target_id=id)". The
//! kind texts must come from the program's own record-kind table.
std::vector<std::string> target_conditions(const std::vector<std::pair<std::string, std::int64_t>>& targets);

//! For each column name: "t." + quote_identifier(name).
std::vector<std::string> collect_privatized_columns(const std::vector<std::string>& names);

//! For each (kind, id): "gedcom-extra:" + kind text + ":" + id, the setting
//! names under which the kept GEDCOM details of records are stored.
std::vector<std::string> gedcom_extra_keys(const std::vector<std::pair<core::TargetKind, std::int64_t>>& records);

//! The texts joined with the separator between them.
std::string join_texts(const std::vector<std::string>& texts, std::string_view separator);

//! The search text of like_conditions: "\", "%" and "_" each preceded by a
//! backslash.
std::string escape_like_text(std::string_view text);

}  // namespace qvl::store
