/*
 * Gives a test its own folder and puts files into it. The text overload hands its bytes to the
 * binary one, so both write unchanged bytes over any earlier content.
 */
#include "tests/support/temp_dir.hpp"

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The process id separates test programs that run side by side, the counter separates folders
    // within one. A name that already exists makes create_directory return false, and the loop
    // tries the next number.
    fs::path candidate =
        base / ("tq-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // Collects a removal error here, since throwing from a destructor would end the program.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, ByteView data) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_file(const fs::path& path, std::string_view text) {
  write_file(path, ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace support
