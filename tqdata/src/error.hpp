#pragma once
// The errors of the data layer and the context chain callers add to them.

#include <string>
#include <system_error>
#include <vector>

#include "tqdata/src/result.hpp"

// The error of every reader of game data: a short lower-case message about
// broken bytes, or an operating-system error from opening, listing or reading.
struct DataError {
  enum class Kind { Bad, Io };
  Kind kind = Kind::Bad;
  std::string message;

  static DataError bad(std::string message) { return {Kind::Bad, std::move(message)}; }
  static DataError io(std::string message) { return {Kind::Io, std::move(message)}; }
  static DataError io(const std::error_code& code) { return {Kind::Io, code.message()}; }

  bool is_bad() const { return kind == Kind::Bad; }
  // "bad data: {}" or "io: {}".
  std::string to_string() const;
};

template <class T>
using DataResult = Result<T, DataError>;

// An error message with the context that callers put in front of it, the
// outermost first: {"loading data from x", "bad data: flex too short"}.
struct Error {
  std::vector<std::string> chain;

  Error() = default;
  explicit Error(std::string message) { chain.push_back(std::move(message)); }
  Error(const DataError& error) : Error(error.to_string()) {}  // NOLINT: implicit on purpose

  // Puts the caller's context in front; the old message becomes its cause.
  Error&& context(std::string outer) && {
    // A new chain rather than an insert at the front, which g++ 12 at -O3
    // takes for a null dereference.
    std::vector<std::string> longer;
    longer.reserve(chain.size() + 1);
    longer.push_back(std::move(outer));
    for (std::string& message : chain) longer.push_back(std::move(message));
    chain = std::move(longer);
    return std::move(*this);
  }
  const std::string& message() const { return chain.front(); }
  // The whole chain on one line, "outer: inner: innermost".
  std::string to_string() const;
};

template <class T>
using ErrorResult = Result<T, Error>;
