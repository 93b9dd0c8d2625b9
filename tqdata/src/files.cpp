#include "tqdata/src/files.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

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

bool sync(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return ::_commit(::_fileno(file)) == 0;
#else
  return ::fsync(::fileno(file)) == 0;
#endif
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

// A new file under the name, never an existing one and never through a
// link standing there.
std::FILE* create_exclusive(const fs::path& path) {
#ifdef _WIN32
  return std::fopen(path.string().c_str(), "wbx");
#else
  const int fd =
      ::open(path.string().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int saved = errno;
    ::close(fd);
    ::unlink(path.string().c_str());
    errno = saved;
  }
  return file;
#endif
}

}  // namespace

DataResult<Unit> replace(const fs::path& target, ByteView data) {
  auto file = PendingFile::open(target);
  if (!file) return fail(std::move(file).error());
  if (auto written = file->write(data); !written) return written;
  return file->commit();
}

PendingFile::PendingFile(fs::path target, fs::path temp, std::FILE* file)
    : target_(std::move(target)), temp_(std::move(temp)), file_(file) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      file_(std::exchange(other.file_, nullptr)),
      size_(other.size_) {}

PendingFile::~PendingFile() {
  if (file_ != nullptr) (void)abandon(DataError::io("not committed"));
}

DataResult<PendingFile> PendingFile::open(const fs::path& target) {
  fs::path temp = target;
  temp += ".tmp";
  std::FILE* file = create_exclusive(temp);
  int error = file == nullptr ? errno : 0;
  if (error == EEXIST) {
    // Left by a write that was killed, or planted: either way it is only a
    // name in the way. Removing a link removes the link, never what it
    // points at; then the name is made afresh or not at all. A folder there
    // is nothing of ours and stays.
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(temp, ec))) {
      fs::remove(temp, ec);
      file = create_exclusive(temp);
      error = file == nullptr ? errno : 0;
    }
  }
  if (file == nullptr) return fail(io_error(temp, std::error_code(error, std::generic_category())));
  return PendingFile(target, std::move(temp), file);
}

DataResult<Unit> PendingFile::abandon(DataError error) {
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
  std::error_code ignored;
  fs::remove(temp_, ignored);
  return fail(std::move(error));
}

DataResult<Unit> PendingFile::write(ByteView data) {
  if (file_ == nullptr)
    return fail(DataError::io(fmt::format("{}: file is closed", temp_.string())));
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size())
    return abandon(io_error(temp_));
  size_ += data.size();
  return Unit{};
}

DataResult<Unit> PendingFile::patch(std::uint64_t offset, ByteView data) {
  if (file_ == nullptr)
    return fail(DataError::io(fmt::format("{}: file is closed", temp_.string())));
  if (offset > size_ || data.size() > size_ - offset) {
    return abandon(DataError::io(fmt::format("{}: patch past the end", temp_.string())));
  }
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(data.data(), 1, data.size(), file_) != data.size() ||
      std::fseek(file_, 0, SEEK_END) != 0) {
    return abandon(io_error(temp_));
  }
  return Unit{};
}

DataResult<Unit> PendingFile::commit() {
  if (file_ == nullptr)
    return fail(DataError::io(fmt::format("{}: file is closed", temp_.string())));
  if (!sync(file_)) return abandon(io_error(temp_));
  if (std::fclose(std::exchange(file_, nullptr)) != 0) return abandon(io_error(temp_));
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  if (ec) return abandon(io_error(target_, ec));
  sync_folder(target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
  return Unit{};
}

}  // namespace files
