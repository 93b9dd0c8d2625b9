// Saving a game: serialising a full-size save, reading it back, and writing
// a slot to disk the safe way (temporary file, sync, move, descriptions).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/support/save_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/slots.hpp"

namespace {

void BM_SaveWrite(benchmark::State& state) {
  const SaveFile s = support::full_size_save(1110);
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = save::write(s);
    if (!bytes) state.SkipWithError("write failed");
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMicrosecond);

void BM_SaveParse(benchmark::State& state) {
  const Bytes file = *save::write(support::full_size_save(1110));
  for (auto _ : state) {
    auto parsed = save::parse(file);
    if (!parsed) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_SaveParse)->Unit(benchmark::kMicrosecond);

// The whole save step of the game: serialise, write the temporary file, sync
// it to disk, move it over the slot and update SGHEADER.DAT the same way.
void BM_WriteSlot(benchmark::State& state) {
  support::TempDir dir;
  const SaveFile s = support::full_size_save(1111);
  for (auto _ : state) {
    auto path = save::write_slot(dir.path(), 3, "Benchmark save", s);
    if (!path) state.SkipWithError(path.error().to_string().c_str());
  }
}
BENCHMARK(BM_WriteSlot)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the tool's saves report reads: a folder of N small saves listed once
// and each opened from the file the listing found.
void BM_ListAndOpenSaves(benchmark::State& state) {
  support::TempDir dir;
  const auto count = static_cast<std::uint32_t>(state.range(0));
  const Bytes file = *save::write(SaveFile{});
  std::filesystem::create_directories(dir / "SAVEGAME");
  for (std::uint32_t n = 1; n <= count; ++n)
    support::write_file(dir / "SAVEGAME" / save::slot_file_name(n), file);
  for (auto _ : state) {
    std::size_t opened = 0;
    for (const save::ListedSlot& listed : save::list_slot_files(dir.path()))
      opened += save::open_slot_file(listed.file, listed.slot.number) ? 1 : 0;
    if (opened != count) state.SkipWithError("a save did not open");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_ListAndOpenSaves)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
