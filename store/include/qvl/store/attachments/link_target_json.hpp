// The reading descriptions of a record reference and of its kind, for the
// readers of command arguments and of records that hold a reference. Kept
// apart from link_target.hpp so that users of the plain record do not pull
// in the JSON layer.
#pragma once

#include "qvl/core/record_codes.hpp"
#include "qvl/json/record.hpp"
#include "qvl/store/attachments/link_target.hpp"

namespace qvl::json {

//! The eight kinds by their wire texts ("person" … "place").
template <>
struct Describe<core::TargetKind> {
  static const Enumeration<core::TargetKind>& enumeration();
};
//! {kind, id}, both required.
template <>
struct Describe<store::LinkTarget> {
  static const Record<store::LinkTarget>& record();
};

}  // namespace qvl::json
