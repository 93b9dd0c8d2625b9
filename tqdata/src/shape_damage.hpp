#pragma once
// Why a shape of the archive cannot be read, for whoever draws it to say
// so: decoding itself never fails, it gives an empty shape, which a drawer
// cannot tell from a shape the archive simply does not have.

#include <cstdint>
#include <optional>
#include <string>

#include "tqdata/src/shape.hpp"

namespace shape {

// Nothing when the shape is sound, or absent by the archive's own index
// (offset or size 0, or past the entry count). Otherwise the reason: "cut
// off at the end of the archive" for an entry whose bytes the index puts
// past the end of the file, or the decoding's error.
constexpr const char* kCutOff = "cut off at the end of the archive";

// Whether the index row n puts its entry's bytes past the end of the file.
bool cut_off(const FlexArchive& archive, std::uint32_t n);

std::optional<std::string> damage(const ShapeArchive& archive, std::uint32_t shape_number);

}  // namespace shape
