// The parsed JSON value every reader of this project works on.
//
// Values are nlohmann::json with its default std::map objects, so the members
// of every object are held, visited and written in ascending byte order of
// their keys, and numbers keep the three classes a reader must tell apart:
// non-negative integer (u64), negative integer (i64) and float (f64).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <string>

namespace qvl::json {

//! A parsed JSON value (objects sorted by key bytes).
using Value = nlohmann::json;

//! The outcome of a read: the value or the one error text that ended it.
template <class T>
using Result = std::expected<T, std::string>;

//! The outcome of a read into an existing object.
using Status = std::expected<void, std::string>;

}  // namespace qvl::json
