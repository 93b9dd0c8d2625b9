/*
 * Runs zenity as a child process and turns its exit status and printed line into a picked folder,
 * a cancel or an error. The child's standard output goes into a pipe, which is read to its end
 * before the child is waited for. The calling thread blocks until the picker has ended.
 */
#include "tqview/src/platform/folder_dialog.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

// POSIX leaves it to the program to declare this; the child gets this process's environment
// through it.
extern char** environ;

namespace dialogs {

namespace {

// A folder name is short; the cap only bounds a misbehaving picker.
constexpr std::size_t kMaxOutput = 1 << 16;

struct ChildRun {
  int status = 0;  // the exit status
  std::string output;
};

std::string system_text(int code) {
  return std::error_code(code, std::generic_category()).message();
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  // The cap is checked between reads, so the result can pass it by less than one buffer.
  while (out.size() < kMaxOutput) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal may interrupt the read before any data arrives; that isn't the end of the output.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

ErrorResult<int> wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(Error(fmt::format("zenity: {}", system_text(errno))));
  }
  // A child killed by a signal has no exit status to read.
  if (!WIFEXITED(status)) return fail(Error("zenity ended without an exit status"));
  return WEXITSTATUS(status);
}

// Runs the program with the argument vector (searched on PATH, never through
// a shell) and collects its standard output.
ErrorResult<ChildRun> run(std::vector<std::string> args) {
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child. The copy that dup2 puts on standard
  // output doesn't carry the flag and stays open.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(Error(system_text(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  // These pointers lead into `args`, which must stay alive and unchanged until the spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // `posix_spawnp` returns its error code instead of setting `errno`.
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    if (spawned == ENOENT) return fail(Error("zenity is not installed"));
    return fail(Error(fmt::format("zenity: {}", system_text(spawned))));
  }
  ChildRun result;
  // Reading comes before waiting: a child blocked on a full pipe would never exit. The end of the
  // output is seen only because the parent's own write end is closed above.
  result.output = read_all(pipe_fds[0]);
  ::close(pipe_fds[0]);
  auto status = wait_for(pid);
  if (!status) return fail(std::move(status).error());
  result.status = *status;
  return result;
}

}  // namespace

ErrorResult<std::optional<std::string>> pick_folder(
    std::string_view title, const std::optional<std::filesystem::path>& start) {
  std::vector<std::string> args{"zenity", "--file-selection", "--directory",
                                fmt::format("--title={}", title)};
  // The trailing slash opens the picker inside the folder rather than on it.
  if (start) args.push_back(fmt::format("--filename={}/", start->string()));
  auto ran = run(std::move(args));
  if (!ran) return fail(std::move(ran).error().context("can't open the folder dialog"));
  // zenity exits with 1 when the user cancels, which is an answer and not an error.
  if (ran->status == 1) return std::optional<std::string>();
  if (ran->status != 0) {
    return fail(Error(fmt::format("the folder dialog failed with exit status {}", ran->status)));
  }
  std::string picked = std::move(ran->output);
  // Only the one newline zenity adds is removed; a line break in the folder's own name stays for
  // the caller to see.
  if (!picked.empty() && picked.back() == '\n') picked.pop_back();
  return std::optional<std::string>(std::move(picked));
}

}  // namespace dialogs
