/*
 * Checks that process_guard::run hands back the status of the body it calls, turns a failed
 * allocation into an error line and status 1, and keeps a write past the file-size limit from
 * ending the process. The last test changes process-wide state, the limit and a signal handler,
 * and puts both back.
 */
#include "tqdata/src/process_guard.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <sstream>

#include <sys/resource.h>

#include "tests/support/temp_dir.hpp"
#include "tqdata/src/files.hpp"

namespace {

TEST(ProcessGuard, AFailedAllocationEndsTheRunWithAnErrorLine) {
  std::ostringstream err;
  const int status = process_guard::run(err, []() -> int { throw std::bad_alloc(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str(), "Error: out of memory\n");
}

TEST(ProcessGuard, PassesTheBodysStatusOn) {
  std::ostringstream err;
  EXPECT_EQ(process_guard::run(err, [] { return 3; }), 3);
  EXPECT_EQ(err.str(), "");
}

// Past the file-size limit a write is an error like a full disk: the
// process lives on to report it, and no stub is left.
TEST(ProcessGuard, AWritePastTheFileSizeLimitFailsInsteadOfKillingTheProcess) {
  support::TempDir dir;
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // The default action of SIGXFSZ ends the process. Setting it first means that survival is owed
  // to the guard and not to a handler inherited from the test runner.
  const auto previous = std::signal(SIGXFSZ, SIG_DFL);
  std::ostringstream err;
  const int status = process_guard::run(err, [&] {
    rlimit small = old;
    // Lowering just the soft limit lets an unprivileged process raise it again afterwards.
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto written = files::replace(dir / "big.bin", Bytes(100000, 1));
    ::setrlimit(RLIMIT_FSIZE, &old);
    if (!written) err << written.error().message << "\n";
    return written ? 0 : 1;
  });
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.str().find("File too large"), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(dir / "big.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "big.bin.tmp"));
}

}  // namespace
