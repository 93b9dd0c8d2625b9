/*
 * Assembles usecode class archives in memory. ClassWriter appends code behind a header and slot
 * table that its constructor fills with zeros, and patches that front part in place. UsecodeWriter
 * copies a class's bytes when it is added, so later calls on the ClassWriter don't reach the
 * archive. build() then joins the name table, the name records and the classes into one flex.
 */
#include "tests/support/usecode_writer.hpp"

#include <stdexcept>

#include "tests/support/flex_writer.hpp"

namespace support {

namespace {
constexpr std::size_t kUsecodeHeader = 12;
constexpr std::size_t kSlots = 32;
constexpr std::size_t kRecord = 13;
constexpr std::size_t kRecordName = 9;
}  // namespace

ClassWriter::ClassWriter() { out_.fill(kUsecodeHeader + 4 * kSlots, 0); }

// Positions count from the start of the entry but slots from the end of the header, hence the
// subtraction: event(1) on a new writer stores 140 - 12 = 128 at offset 16.
ClassWriter& ClassWriter::event(std::uint32_t e) {
  return slot(e, static_cast<std::uint32_t>(position() - kUsecodeHeader));
}

ClassWriter& ClassWriter::slot(std::uint32_t e, std::uint32_t value) {
  if (e >= kSlots) throw std::out_of_range("event number past the table");
  out_.put_u32(kUsecodeHeader + 4 * e, value);
  return *this;
}

// A shorter view leaves the rest of the header as it was; bytes past the twelfth are ignored.
ClassWriter& ClassWriter::header(ByteView twelve_bytes) {
  Bytes copy = out_.take();
  for (std::size_t i = 0; i < kUsecodeHeader && i < twelve_bytes.size(); ++i)
    copy[i] = twelve_bytes[i];
  out_ = bytes::Writer(std::move(copy));
  return *this;
}

ClassWriter& ClassWriter::op(std::uint8_t code, ByteView operands) {
  out_.u8(code).bytes(operands);
  return *this;
}

ClassWriter& ClassWriter::op_u8(std::uint8_t code, std::uint8_t operand) {
  out_.u8(code).u8(operand);
  return *this;
}

ClassWriter& ClassWriter::op_u16(std::uint8_t code, std::uint16_t operand) {
  out_.u8(code).u16(operand);
  return *this;
}

ClassWriter& ClassWriter::op_u32(std::uint8_t code, std::uint32_t operand) {
  out_.u8(code).u32(operand);
  return *this;
}

ClassWriter& ClassWriter::push_string(std::string_view text) {
  out_.u8(opcode::kPushString).u16(static_cast<std::uint16_t>(text.size())).text(text).u8(0);
  return *this;
}

ClassWriter& ClassWriter::raw(ByteView bytes) {
  out_.bytes(bytes);
  return *this;
}

std::size_t UsecodeWriter::add_class(std::string name, const ClassWriter& code,
                                     std::uint16_t first_word, std::uint16_t second_word) {
  classes_.push_back({std::move(name), first_word, second_word, code.bytes()});
  return classes_.size() - 1;
}

std::size_t UsecodeWriter::add_raw_class(std::optional<Bytes> entry) {
  classes_.push_back({"", 0, 0, std::move(entry)});
  return classes_.size() - 1;
}

Bytes UsecodeWriter::build() const {
  bytes::Writer names;
  bytes::Writer records;
  for (const auto& c : classes_) {
    // An unnamed class adds nothing here but still gets a record below, so record n stays with
    // class n.
    if (!c.name.empty()) names.text(c.name).u8(0).u16(c.first_word).u16(c.second_word);
    const std::string_view shown = std::string_view(c.name).substr(0, kRecordName);
    // "Lever" gives 4 zeros, 5 letters and 4 zeros; a name of 9 or more letters fills the field
    // with no zero after it.
    records.fill(kRecord - kRecordName, 0).text(shown).fill(kRecordName - shown.size(), 0);
  }
  FlexWriter flex;
  flex.add(name_table_ ? *name_table_ : names.data());
  flex.add(records.data());
  for (const auto& c : classes_) {
    // An absent entry still takes its place, which keeps class n at entry n + 2.
    if (c.entry) {
      flex.add(*c.entry);
    } else {
      flex.add_absent();
    }
  }
  return flex.build();
}

}  // namespace support
