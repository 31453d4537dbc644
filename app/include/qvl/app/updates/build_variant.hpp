// The build variant: the fixed values that name this build and say whether
// it updates itself, so a build can be identified from the command line.
#pragma once

#include <string>
#include <string_view>

namespace qvl::app {

//! Name of this build's variant; also the environment of crash reports.
inline constexpr std::string_view build_variant_name = "production";

//! The variant's values as one compact JSON object, members in ascending
//! byte order of their keys; the update endpoint is the build's setting
//! and "updates" says whether it is set. Cannot fail.
std::string describe_build_variant();

}  // namespace qvl::app
