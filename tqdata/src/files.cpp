#include "tqdata/src/files.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace files {

namespace fs = std::filesystem;

namespace {

DataError io_error(const fs::path& path, const std::error_code& ec) {
  return DataError::io(fmt::format("{}: {}", path.string(), ec.message()));
}

DataError io_error(const fs::path& path) {
  return io_error(path, std::error_code(errno, std::generic_category()));
}

// Writes the bytes to `path` and waits until they are on the disk.
DataResult<Unit> write_synced(const fs::path& path, ByteView data) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "wb"),
                                                       &std::fclose);
  if (!file) return fail(io_error(path));
  if (std::fwrite(data.data(), 1, data.size(), file.get()) != data.size() ||
      std::fflush(file.get()) != 0) {
    return fail(io_error(path));
  }
#ifdef _WIN32
  if (::_commit(::_fileno(file.get())) != 0) return fail(io_error(path));
#else
  if (::fsync(::fileno(file.get())) != 0) return fail(io_error(path));
#endif
  if (std::fclose(file.release()) != 0) return fail(io_error(path));
  return Unit{};
}

// Makes a finished move survive a crash; a folder that cannot be synced
// still holds the new file, so failure here is not reported.
void sync_folder([[maybe_unused]] const fs::path& folder) {
#ifndef _WIN32
  const int fd = ::open(folder.string().c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#endif
}

}  // namespace

DataResult<Unit> replace(const fs::path& target, ByteView data) {
  fs::path temp = target;
  temp += ".tmp";
  auto written = write_synced(temp, data);
  std::error_code ec;
  if (written) {
    fs::rename(temp, target, ec);
    if (!ec) {
      sync_folder(target.parent_path().empty() ? fs::path(".") : target.parent_path());
      return Unit{};
    }
    written = fail(io_error(target, ec));
  }
  std::error_code ignored;
  fs::remove(temp, ignored);
  return written;
}

}  // namespace files
