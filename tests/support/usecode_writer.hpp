#pragma once
// Builds usecode class archives for tests: the class-name tables, each
// class's event table and its code, one instruction at a time.
//
//   ClassWriter lever;
//   lever.event(1).op_u8(0x5A, 0).op_u8(0x0A, 1).op(0x12).op(0x50);
//   UsecodeWriter archive;
//   archive.add_class("Lever", lever);
//   Bytes flx = archive.build();

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

// Opcodes the writer's helpers and the fixture use.
namespace opcode {
constexpr std::uint8_t kPushByte = 0x0A;
constexpr std::uint8_t kPushWord = 0x0B;
constexpr std::uint8_t kPushString = 0x0D;
constexpr std::uint8_t kPopWordTemp = 0x12;
constexpr std::uint8_t kRet = 0x50;
constexpr std::uint8_t kInit = 0x5A;
constexpr std::uint8_t kEnd = 0x79;
}  // namespace opcode

// One class entry: 12 header bytes, 32 event slots, then code. Positions
// are byte offsets into the entry, as the machine counts them.
class ClassWriter {
 public:
  ClassWriter();

  // The next instruction starts event `e`.
  ClassWriter& event(std::uint32_t e);
  // Stores a raw slot value (code at value + 12), for tables that lie.
  ClassWriter& slot(std::uint32_t e, std::uint32_t value);
  ClassWriter& header(ByteView twelve_bytes);

  ClassWriter& op(std::uint8_t code, ByteView operands = {});
  ClassWriter& op_u8(std::uint8_t code, std::uint8_t operand);
  ClassWriter& op_u16(std::uint8_t code, std::uint16_t operand);
  ClassWriter& op_u32(std::uint8_t code, std::uint32_t operand);
  // Opcode 0x0D: u16 length, the text, a zero byte.
  ClassWriter& push_string(std::string_view text);
  ClassWriter& raw(ByteView bytes);

  // Where the next instruction goes.
  std::size_t position() const { return out_.size(); }
  const Bytes& bytes() const { return out_.data(); }

 private:
  bytes::Writer out_;
};

// A whole archive: entry 0 the class-name table (name, zero, two words),
// entry 1 the 13-byte name records (4 bytes, then the name in 9 bytes
// padded with zeros), entry n + 2 class n.
class UsecodeWriter {
 public:
  // Returns the class number.
  std::size_t add_class(std::string name, const ClassWriter& code, std::uint16_t first_word = 0,
                        std::uint16_t second_word = 0);
  // A class entry of raw bytes (nothing for an absent entry) with no name.
  std::size_t add_raw_class(std::optional<Bytes> entry);
  // Replaces the generated name table of entry 0.
  void set_name_table(Bytes table) { name_table_ = std::move(table); }

  Bytes build() const;

 private:
  struct Class {
    std::string name;
    std::uint16_t first_word = 0;
    std::uint16_t second_word = 0;
    std::optional<Bytes> entry;
  };
  std::vector<Class> classes_;
  std::optional<Bytes> name_table_;
};

}  // namespace support
