#pragma once
// The tool's usage text: its vocabulary, and the body of the usage error.

#include <string>

#include "tqdata/src/error.hpp"

namespace cli {

// The 36 lines, each but the last ending with a line feed.
const std::string& usage_text();

// The error of "-h", "--help" or too few arguments: the usage text itself.
Error usage_error();

}  // namespace cli
