// The former name of the command fixture, kept while a table test still
// includes it by this name.
#pragma once

#include "commands/command_test.hpp"

namespace qvl::app::commands::testing {

using TreeCommandTest = CommandTest;

}  // namespace qvl::app::commands::testing
