#include "tqtool/src/wav.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

namespace wav {

namespace {

Error errno_error(int code) {
  return Error(std::error_code(code, std::generic_category()).message());
}

}  // namespace

std::optional<Bytes> header(const Format& format, std::uint64_t data_length) {
  if (data_length > kMaxDataLength) return std::nullopt;
  const std::uint16_t frame_bytes = static_cast<std::uint16_t>(format.channels * (format.bits / 8));
  bytes::Writer out;
  out.text("RIFF").u32(static_cast<std::uint32_t>(data_length + 36)).text("WAVE");
  out.text("fmt ").u32(16).u16(1).u16(format.channels).u32(format.rate);
  out.u32(format.rate * frame_bytes).u16(frame_bytes).u16(format.bits);
  out.text("data").u32(static_cast<std::uint32_t>(data_length));
  return out.take();
}

ErrorResult<OutputFile> OutputFile::create(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return fail(errno_error(errno));
  return OutputFile(file);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

ErrorResult<Unit> OutputFile::write(ByteView data) {
  if (file_ == nullptr) return fail(Error("file is closed"));
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size())
    return fail(errno_error(errno));
  return Unit{};
}

ErrorResult<Unit> OutputFile::close() {
  std::FILE* file = std::exchange(file_, nullptr);
  if (file == nullptr) return Unit{};
  if (std::fclose(file) != 0) return fail(errno_error(errno));
  return Unit{};
}

ErrorResult<Unit> write_file(const std::string& path, ByteView data) {
  auto file = OutputFile::create(path);
  if (!file) return fail(std::move(file).error());
  if (auto written = file->write(data); !written) return written;
  return file->close();
}

}  // namespace wav
