#include "tqdata/src/files.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace files {

namespace fs = std::filesystem;

namespace {

// A temporary file this young may belong to a writer that has not yet
// locked it.
constexpr std::chrono::seconds kFreshStub{2};
constexpr int kOwnNameAttempts = 64;

long process_id() {
#ifdef _WIN32
  return static_cast<long>(::_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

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
// link standing there. The writer holds a lock on it until it is closed,
// which tells a write in progress from the stub of a killed one.
std::FILE* create_exclusive(const fs::path& path) {
#ifdef _WIN32
  return std::fopen(path.string().c_str(), "wbx");
#else
  const int fd =
      ::open(path.string().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  (void)::flock(fd, LOCK_EX | LOCK_NB);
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

// Whether another writer may still be writing the temporary file: it holds
// the file's lock, or made the file a moment ago and may not hold it yet.
// A link is never a writer's file.
bool in_progress(const fs::path& temp) {
#ifdef _WIN32
  (void)temp;
  return true;  // no lock to ask: never take another's name
#else
  const int fd = ::open(temp.string().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  if (held) return true;
  std::error_code ec;
  const auto made = fs::last_write_time(temp, ec);
  return !ec && fs::file_time_type::clock::now() - made < kFreshStub;
#endif
}

// A name of the writer's own beside the target, for when another writer is
// using the usual one.
std::FILE* create_own(const fs::path& target, fs::path& temp) {
  static std::atomic<std::uint32_t> counter{0};
  for (int attempt = 0; attempt < kOwnNameAttempts; ++attempt) {
    temp = target;
    temp += fmt::format(".{}-{}.tmp", process_id(), counter.fetch_add(1));
    if (std::FILE* file = create_exclusive(temp)) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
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
  std::error_code ec;
  if (error == EEXIST && !fs::is_directory(fs::symlink_status(temp, ec))) {
    if (in_progress(temp)) {
      // Another writer's: it keeps its name and this one takes its own.
      file = create_own(target, temp);
    } else {
      // Left by a write that was killed, or planted: either way it is only
      // a name in the way. Removing a link removes the link, never what it
      // points at; then the name is made afresh or not at all.
      fs::remove(temp, ec);
      file = create_exclusive(temp);
    }
    error = file == nullptr ? errno : 0;
  }
  // A folder there is nothing of ours and stays.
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
