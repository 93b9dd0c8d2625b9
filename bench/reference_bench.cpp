// References measured beside the rows in the same passes, each bound by
// what its rows are bound by: a memcpy of a row's bytes between buffers kept
// warm or into pages new to the process, for the rows that follow the
// machine's memory and page faults; a folder of files listed and read by the
// system's calls alone; and a sort within one core's cache, for the rows
// that keep a core busy more than they move memory. scripts/bench-table
// prints each row's ratio to its reference, pass by pass, so that the
// machine's load falls on both alike.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/temp_dir.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/slots.hpp"

namespace {

// The sizes of what the rows handle: 470 KB a save, about 1 and 4 MiB a
// map's item lists and a World of the largest map, 14.7 MB the blit's 3.7 M
// pixels, 16 MiB the full-size game's files.
void reference_sizes(benchmark::internal::Benchmark* b) {
  for (const std::int64_t bytes : {1 << 20, 481'280, 4 << 20, 14'745'600, 16 << 20}) b->Arg(bytes);
}

// Memory to memory, both buffers kept from one copy to the next.
void BM_MemcpyReference(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> from(bytes, 0x5A);
  std::vector<std::uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemcpyReference)->Apply(reference_sizes)->Unit(benchmark::kMicrosecond);

// Into pages the process has not touched, as the fresh-memory rows load:
// the memory freed is handed back to the system before each copy, so the
// copy pays a page fault for every page it writes.
void BM_MemcpyFreshReference(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const std::vector<std::uint8_t> from(bytes, 0x5A);
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    // Left uninitialised on purpose: the copy is the first write.
    std::unique_ptr<std::uint8_t[]> to(new std::uint8_t[bytes]);
    std::memcpy(to.get(), from.data(), bytes);
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
    state.PauseTiming();
    to.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemcpyFreshReference)->Apply(reference_sizes)->Unit(benchmark::kMicrosecond);

// The floor of BM_ListAndOpenSaves: the same folder of N empty saves listed
// once and every file opened and read whole, by the system's calls alone.
void BM_ReadFilesReference(benchmark::State& state) {
  support::TempDir dir;
  const auto count = static_cast<std::uint32_t>(state.range(0));
  const Bytes file = *save::write(SaveFile{});
  const std::filesystem::path folder = dir / "SAVEGAME";
  std::filesystem::create_directories(folder);
  for (std::uint32_t n = 1; n <= count; ++n)
    support::write_file(folder / save::slot_file_name(n), file);
  std::array<char, 4096> buffer{};
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  for (auto _ : state) {
    std::uint32_t read_whole = 0;
    DIR* listing = ::opendir(folder.c_str());
    while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
      if (entry->d_name[0] == '.') continue;
      const int fd = ::openat(folder_fd, entry->d_name, O_RDONLY);
      if (fd < 0) continue;
      while (::read(fd, buffer.data(), buffer.size()) > 0) {}
      ::close(fd);
      ++read_whole;
    }
    if (listing) ::closedir(listing);
    if (read_whole != count) state.SkipWithError("a file did not open");
  }
  if (folder_fd >= 0) ::close(folder_fd);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_ReadFilesReference)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Bound by one core: 32,768 keys from a fixed seed sorted, 128 KiB (256 KiB
// with the unsorted copy) that stay in the core's own cache, so that the
// time is the core's branches and compares rather than the memory's speed,
// as in the frame, load and save rows.
void BM_CoreReference(benchmark::State& state) {
  constexpr std::size_t kKeys = 1 << 15;
  std::mt19937 random(20261217);
  std::vector<std::uint32_t> keys(kKeys);
  for (std::uint32_t& k : keys) k = static_cast<std::uint32_t>(random());
  std::vector<std::uint32_t> work(kKeys);
  for (auto _ : state) {
    std::copy(keys.begin(), keys.end(), work.begin());
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kKeys));
}
BENCHMARK(BM_CoreReference)->Unit(benchmark::kMicrosecond);

}  // namespace
