// The generic ways the store reads query results: every row of a statement
// (a row list, strict or lenient, or a loop that hands each row on) and the
// first row only (a single-row read). Each named query of the store is one statement, its
// parameters and a mapping from a Row to a value; these runners do the
// binding, stepping, resetting and error rules once for all of them.
//
// Strict reads end at the first row or step that fails and return that error
// (nothing partial). Lenient reads leave out a row that fails to convert and
// end quietly at a failing step. A statement that does not compile or bind is
// an error in both modes.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

//! Where a read takes its compiled statement from.
enum class StatementSource : std::uint8_t {
  Cached,  //!< the document's statement cache (repeated statements)
  Plain,   //!< compiled for this call and finalized after it
};

//! The parameters of one read, bound to ?1, ?2, ... in order: a braced list
//! at the call ({id, tag}) or a span of SqlParams built at run time. It only
//! views them; they must live for the length of the call.
class Params {
 public:
  Params() = default;
  Params(std::initializer_list<SqlParam> list) : span_(list.begin(), list.size()) {}
  Params(std::span<const SqlParam> span) : span_(span) {}
  Params(const std::vector<SqlParam>& list) : span_(list) {}
  std::span<const SqlParam> span() const { return span_; }

 private:
  std::span<const SqlParam> span_;
};

namespace detail {

// Runs `body` on the statement, compiled plain or borrowed from the cache,
// after binding `params`; the statement is reset whatever happens.
template <class Body>
auto with_statement(TreeDocument& doc, std::string_view sql, Params params, StatementSource source, Body&& body)
    -> decltype(body(std::declval<Statement&>())) {
  auto run = [&](Statement& statement) -> decltype(body(statement)) {
    auto bound = statement.bind_all(params.span());
    if (!bound) {
      statement.clear_bindings();
      return std::unexpected(bound.error());
    }
    auto result = body(statement);
    (void)statement.reset();
    statement.clear_bindings();
    return result;
  };
  if (source == StatementSource::Cached) {
    auto cached = doc.cached(sql);
    if (!cached) return std::unexpected(cached.error());
    return run(cached->get());
  }
  auto plain = prepare_statement(doc, sql);
  if (!plain) return std::unexpected(plain.error());
  return run(*plain);
}

}  // namespace detail

//! What a row loop's callback answers when it may end the loop early.
enum class RowFlow : std::uint8_t {
  Next,  //!< hand on the next row
  Stop,  //!< read no further rows
};

//! Steps `statement`, compiled and bound by the caller, and hands each row
//! to `take` (const Row& -> std::expected<void, StoreError>, or
//! std::expected<RowFlow, StoreError> to stop early); strict: the first
//! failing step or callback ends the loop and is the result. The statement
//! is left where the loop ended; resetting it is the caller's.
template <class Take>
[[nodiscard]] std::expected<void, StoreError> for_each_row(Statement& statement, Take&& take) {
  while (true) {
    auto more = statement.step();
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) return {};
    auto taken = take(statement.row());
    if (!taken) return std::unexpected(std::move(taken).error());
    if constexpr (std::is_same_v<typename decltype(taken)::value_type, RowFlow>) {
      if (*taken == RowFlow::Stop) return {};
    }
  }
}

//! for_each_row over `sql` with `params` bound, compiled through the cache
//! or plain; the statement is reset afterwards whatever happens.
template <class Take>
[[nodiscard]] std::expected<void, StoreError> for_each_row(TreeDocument& doc, std::string_view sql, Params params,
                                                           Take&& take,
                                                           StatementSource source = StatementSource::Cached) {
  return detail::with_statement(doc, sql, params, source,
                                [&](Statement& statement) { return for_each_row(statement, take); });
}

//! Every row of `sql`, mapped by `map` (Row -> expected<T, StoreError>), in
//! statement order; strict: the first failing row or step is the result.
template <class T, class Map>
[[nodiscard]] std::expected<std::vector<T>, StoreError> collect_rows(TreeDocument& doc, std::string_view sql,
                                                                     Params params, Map&& map,
                                                                     StatementSource source = StatementSource::Cached) {
  return detail::with_statement(doc, sql, params, source,
                                [&](Statement& statement) -> std::expected<std::vector<T>, StoreError> {
                                  std::vector<T> out;
                                  while (true) {
                                    auto more = statement.step();
                                    if (!more) return std::unexpected(more.error());
                                    if (!*more) return out;
                                    std::expected<T, StoreError> mapped = map(statement.row());
                                    if (!mapped) return std::unexpected(mapped.error());
                                    out.push_back(std::move(*mapped));
                                  }
                                });
}

//! Like collect_rows, lenient: a row that fails to map is left out and a
//! failing step ends the list with the rows read so far. Only compiling and
//! binding can fail.
template <class T, class Map>
[[nodiscard]] std::expected<std::vector<T>, StoreError> collect_rows_lenient(
    TreeDocument& doc, std::string_view sql, Params params, Map&& map,
    StatementSource source = StatementSource::Cached) {
  return detail::with_statement(doc, sql, params, source,
                                [&](Statement& statement) -> std::expected<std::vector<T>, StoreError> {
                                  std::vector<T> out;
                                  while (true) {
                                    auto more = statement.step();
                                    if (!more || !*more) return out;
                                    std::expected<T, StoreError> mapped = map(statement.row());
                                    if (mapped) out.push_back(std::move(*mapped));
                                  }
                                });
}

//! The first row of `sql` mapped by `map`, or nothing when there is none;
//! further rows are never read. Errors of compile, bind, step and mapping
//! are returned.
template <class T, class Map>
[[nodiscard]] std::expected<std::optional<T>, StoreError> query_first_row(
    TreeDocument& doc, std::string_view sql, Params params, Map&& map,
    StatementSource source = StatementSource::Cached) {
  return detail::with_statement(doc, sql, params, source,
                                [&](Statement& statement) -> std::expected<std::optional<T>, StoreError> {
                                  auto more = statement.step();
                                  if (!more) return std::unexpected(more.error());
                                  if (!*more) return std::optional<T>{};
                                  std::expected<T, StoreError> mapped = map(statement.row());
                                  if (!mapped) return std::unexpected(mapped.error());
                                  return std::optional<T>(std::move(*mapped));
                                });
}

//! As query_first_row, but no row is the error "Query returned no rows".
template <class T, class Map>
[[nodiscard]] std::expected<T, StoreError> query_row(TreeDocument& doc, std::string_view sql, Params params, Map&& map,
                                                     StatementSource source = StatementSource::Cached) {
  auto first = query_first_row<T>(doc, sql, params, std::forward<Map>(map), source);
  if (!first) return std::unexpected(first.error());
  if (!*first) return std::unexpected(StoreError::no_rows());
  return std::move(**first);
}

//! As query_first_row, but no row is the Message `no_row_message`.
template <class T, class Map>
[[nodiscard]] std::expected<T, StoreError> query_row_or_message(TreeDocument& doc, std::string_view sql, Params params,
                                                                std::string_view no_row_message, Map&& map,
                                                                StatementSource source = StatementSource::Cached) {
  auto first = query_first_row<T>(doc, sql, params, std::forward<Map>(map), source);
  if (!first) return std::unexpected(first.error());
  if (!*first) return std::unexpected(StoreError::message(std::string(no_row_message)));
  return std::move(**first);
}

//! Column 0 of the first row as an integer; no row is "Query returned no
//! rows". For COUNT(*), EXISTS and MAX reads that always give one row.
[[nodiscard]] std::expected<std::int64_t, StoreError> query_integer(TreeDocument& doc, std::string_view sql,
                                                                    Params params,
                                                                    StatementSource source = StatementSource::Cached);

//! Column 0 of the first row as an optional text, or nothing without a row.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> query_optional_text(
    TreeDocument& doc, std::string_view sql, Params params, StatementSource source = StatementSource::Cached);

//! Column 0 of every row as an integer (strict).
[[nodiscard]] std::expected<std::vector<std::int64_t>, StoreError> query_id_column(
    TreeDocument& doc, std::string_view sql, Params params, StatementSource source = StatementSource::Cached);

//! Binds `params` to `sql` (cached) and runs it for its effect; gives the
//! rows changed.
[[nodiscard]] std::expected<std::int64_t, StoreError> execute_sql(TreeDocument& doc, std::string_view sql,
                                                                  Params params = {});

//! The column names of one table of the main schema, in column order; the
//! name is bound, never spliced into the statement. A table that does not
//! exist has no columns.
[[nodiscard]] std::expected<std::vector<std::string>, StoreError> table_columns(TreeDocument& doc,
                                                                                std::string_view table);

}  // namespace qvl::store
