#pragma once
// Writing a file whole so that a failure never leaves a stub behind: the
// bytes go to a sibling temporary file, are synced, and then the temporary
// file is moved over the target. Saves, the tool's exports and the player's
// settings all write this way.

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"

namespace files {

// Replaces `target` whole with `data`. The temporary file is named after the
// target (target + ".tmp"), so two targets never share one; while another
// writer is writing under that name, this one takes a name of its own
// (target + ".{process}-{n}.tmp"). It is always a new file: the stub of a
// killed write or a link under the name is removed first, never written
// through. On failure the old file is untouched and the temporary file is
// removed.
DataResult<Unit> replace(const std::filesystem::path& target, ByteView data);

// The same replacement written in pieces, for files too large to hold whole.
// Until `commit` the target is untouched; a file dropped without a commit,
// or whose write or commit fails, removes its temporary file.
class PendingFile {
 public:
  static DataResult<PendingFile> open(const std::filesystem::path& target);
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Appends the bytes.
  DataResult<Unit> write(ByteView data);
  // Overwrites bytes already written at `offset`, as a header whose sizes
  // are known only at the end.
  DataResult<Unit> patch(std::uint64_t offset, ByteView data);
  // Syncs the bytes to the disk and moves the file over the target.
  DataResult<Unit> commit();

 private:
  PendingFile(std::filesystem::path target, std::filesystem::path temp, std::FILE* file);
  // Closes and removes the temporary file, returning the error given.
  DataResult<Unit> abandon(DataError error);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace files
