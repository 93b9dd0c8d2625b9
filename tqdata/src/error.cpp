/*
 * Renders data-layer errors as text; an empty context chain gives an empty string, without a stray
 * separator.
 */
#include "tqdata/src/error.hpp"

#include <fmt/format.h>

std::string DataError::to_string() const {
  return fmt::format("{}: {}", kind == Kind::Bad ? "bad data" : "io", message);
}

std::string Error::to_string() const {
  std::string out;
  for (const auto& part : chain) {
    if (!out.empty()) out += ": ";
    out += part;
  }
  return out;
}
