// References for the rows whose figures follow the machine's memory, page
// faults and file system more than the engine's own work: a memcpy of a
// row's bytes between buffers kept warm or into pages new to the process,
// and a folder of files listed and read by the system's calls alone.
// scripts/bench-table runs each beside its rows and prints their ratio,
// which holds from one machine to another where the figures do not.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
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

}  // namespace
