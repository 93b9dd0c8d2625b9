#pragma once
// The command line as the commands read it, and the small readers every
// command uses: numbers, defaults, key=value options, lists and the scale.
//
// Index 0 is the data folder, 1 the command word, 2 and up the command's own
// arguments. A missing argument takes its default, a text parsed exactly as
// a given one would be, so a bad default fails the same way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/error.hpp"

namespace cli {

using Args = std::vector<std::string>;

// The argument at `index`, or the default when the list is shorter.
std::string arg_text(const Args& args, std::size_t index, std::string_view fallback);

// Decimal numbers: an optional sign ("+" only for the unsigned forms) and
// one or more digits that fit the width; no spaces, no other base. Anything
// else fails with "{name} must be a number, got {text}".
ErrorResult<std::uint64_t> parse_usize(std::string_view text, std::string_view name);
ErrorResult<std::uint32_t> parse_u32(std::string_view text, std::string_view name);
ErrorResult<std::uint16_t> parse_u16(std::string_view text, std::string_view name);
ErrorResult<std::int32_t> parse_i32(std::string_view text, std::string_view name);
// Decimal floating point with optional fraction and exponent, or the words
// for infinity and not-a-number; the "seconds" number error otherwise.
ErrorResult<float> parse_seconds(std::string_view text);

ErrorResult<std::uint64_t> arg_usize(const Args& args, std::size_t index, std::string_view fallback,
                                     std::string_view name);
ErrorResult<std::uint32_t> arg_u32(const Args& args, std::size_t index, std::string_view fallback,
                                   std::string_view name);
ErrorResult<std::uint16_t> arg_u16(const Args& args, std::size_t index, std::string_view fallback,
                                   std::string_view name);
ErrorResult<std::int32_t> arg_i32(const Args& args, std::size_t index, std::string_view fallback,
                                  std::string_view name);

// The text after "key=" of the first argument at or after `first` that
// begins with it (possibly empty); nothing when none does.
std::optional<std::string> key_value(const Args& args, std::size_t first, std::string_view key);
// The "cut=Z" option from `first` on, Z read as signed 32-bit ("cut").
ErrorResult<std::optional<std::int32_t>> cut_arg(const Args& args, std::size_t first);

// Comma-separated lists. Every piece must parse, empty pieces included, so
// an empty text fails too.
ErrorResult<std::vector<std::int32_t>> parse_i32_list(std::string_view text);
ErrorResult<std::vector<float>> parse_seconds_list(std::string_view text);
ErrorResult<std::vector<std::uint64_t>> parse_usize_list(std::string_view text);

// How pictures are enlarged: the xBRZ stages then nearest-neighbour for
// what remains, or nearest-neighbour alone.
enum class ScalerKind { Xbrz, Nearest };

struct Scale {
  std::uint32_t factor = 1;  // 1 to 16; 1 leaves the pixels as they are
  ScalerKind scaler = ScalerKind::Xbrz;
};

// "N" is xBRZ at factor N, "nN" nearest-neighbour at N.
ErrorResult<Scale> parse_scale(std::string_view text);

}  // namespace cli
