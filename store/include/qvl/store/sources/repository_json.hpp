// The reading description of a repository, for the readers of command
// arguments: the same six members the repository lists write, so a listed
// row can be sent back unchanged. Kept apart from repository.hpp so that
// users of the plain record do not pull in the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/sources/repository.hpp"

namespace qvl::json {

//! `id` and `name` required, the four others optional (the array form has
//! exactly six elements).
template <>
struct Describe<store::Repository> {
  static const Record<store::Repository>& record();
};

}  // namespace qvl::json
