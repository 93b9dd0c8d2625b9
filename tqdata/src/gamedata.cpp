/*
 * Builds one GameData from the game folder and, when given, a save that supplies the GAMEDAT/
 * names. load_game_data runs a chain of loaders that read through one Source and fill their own
 * part of the result. Files the game data cannot do without pass their error up and end the load;
 * optional ones leave their part unset or at a default. The remaining functions answer a question
 * about loaded shapes and pick the avatar name and weapon table out of raw bytes.
 */
#include "tqdata/src/gamedata.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/text.hpp"

namespace gamedata {

namespace {

namespace fs = std::filesystem;

// Where the files come from: the folder, and the save for GAMEDAT/ names.
struct Source {
  // Both members are borrowed from the caller of load_game_data, so a Source must not be kept
  // beyond that call.
  const fs::path& folder;
  const SaveFile* save;

  DataResult<Bytes> read(std::string_view name) const { return read_game_file(folder, save, name); }
};

// An optional archive: nothing when the file is missing, unreadable or
// broken. A save's entry is the game in progress, though: one that is there
// but broken fails the load, since starting without it and saving again
// would lose those items for good.
DataResult<std::optional<FlexArchive>> optional_archive(const Source& source,
                                                        std::string_view name) {
  auto bytes = source.read(name);
  if (!bytes) return std::optional<FlexArchive>{};
  auto archive = flex::parse(std::move(*bytes));
  if (archive) return std::optional<FlexArchive>{std::move(*archive)};
  // Without a save a broken archive counts as a missing one.
  if (source.save == nullptr) return std::optional<FlexArchive>{};
  const DataError& error = archive.error();
  // substr(8) cuts off "GAMEDAT/", so the message names "NONFIXED.DAT" alone. Names passed to this
  // function must therefore begin with that folder; one shorter than 8 characters would make
  // substr throw.
  return fail(
      DataError{error.kind, fmt::format("save entry {}: {}", name.substr(8), error.message)});
}

// A required archive: its reader's error unchanged.
DataResult<FlexArchive> required_archive(const Source& source, std::string_view name) {
  auto bytes = source.read(name);
  if (!bytes) return fail(std::move(bytes).error());
  return flex::parse(std::move(*bytes));
}

// The copy owns its bytes and so outlives the archive, which the loaders drop when they return.
std::optional<Bytes> entry_copy(const FlexArchive& archive, std::size_t index) {
  const auto entry = flex::entry(archive, index);
  if (!entry) return std::nullopt;
  return Bytes(entry->begin(), entry->end());
}

// Nothing here fails the load. The animation data must be read first, because the overlays are
// parsed against data.anim.
void load_anim(const Source& source, GameData& data) {
  auto bytes = source.read("STATIC/ANIM.DAT");
  if (bytes) data.anim = anim::parse(*bytes, anim::shape_count(bytes->size()));
  auto archive = source.read("STATIC/WPNOVLAY.DAT");
  if (!archive) return;
  auto overlays = flex::parse(std::move(*archive));
  if (overlays) data.overlays = overlay::parse(*overlays, data.anim);
}

DataResult<Unit> load_item_cache(const Source& source, GameData& data) {
  auto archive = optional_archive(source, "GAMEDAT/ITEMCACH.DAT");
  if (!archive) return fail(std::move(archive).error());
  if (!*archive) return Unit{};
  data.object_cache = entry_copy(**archive, 0);
  data.cache_index = entry_copy(**archive, 1);
  // The purge works on the cache and its index together, so it is skipped when either entry is
  // absent.
  if (data.object_cache && data.cache_index) {
    // A cache or index too short for the free list leaves the slots alone.
    (void)map::purge_free_items(*data.object_cache, *data.cache_index);
  }
  return Unit{};
}

DataResult<Unit> load_palette(const Source& source, GameData& data) {
  auto bytes = source.read("STATIC/TQPAL.PAL");
  if (!bytes) return fail(std::move(bytes).error());
  auto palette = palette::parse(*bytes);
  if (!palette) return fail(std::move(palette).error());
  data.palette = *palette;
  // The built-in transforms go in first, so each early return below leaves a usable set; only a
  // file that parses completely replaces them.
  data.transforms = palette::builtin_transforms();
  auto xform = source.read("STATIC/XFORMPAL.DAT");
  if (!xform) return Unit{};
  auto archive = flex::parse(std::move(*xform));
  if (!archive) return Unit{};
  if (auto transforms = palette::parse_transforms(*archive)) data.transforms = *transforms;
  return Unit{};
}

DataResult<Unit> load_shapes(const Source& source, GameData& data) {
  auto shapes = required_archive(source, "STATIC/TQSHAPES.FLX");
  if (!shapes) return fail(std::move(shapes).error());
  data.shapes = shape::new_archive(std::move(*shapes));

  auto typeflags = source.read("STATIC/TYPEFLAG.DAT");
  if (!typeflags) return fail(std::move(typeflags).error());
  data.shape_info = unpack_typeflags(*typeflags);
  // The division rounds down, so a tail shorter than one record gets no entry and the copy below
  // stays inside the file.
  data.type_flags.resize(typeflags->size() / kTypeFlagRecordSize);
  for (std::size_t i = 0; i < data.type_flags.size(); ++i) {
    std::copy_n(typeflags->begin() + static_cast<std::ptrdiff_t>(i * kTypeFlagRecordSize),
                kTypeFlagRecordSize, data.type_flags[i].begin());
  }
  return Unit{};
}

// The globs and the fixed objects are required. The other two archives may be missing, but a
// broken one in a save ends the load through optional_archive.
DataResult<Unit> load_maps(const Source& source, GameData& data) {
  auto globs = required_archive(source, "STATIC/GLOB.FLX");
  if (!globs) return fail(std::move(globs).error());
  data.globs = map::parse_globs(*globs);

  auto fixed = required_archive(source, "STATIC/FIXED.DAT");
  if (!fixed) return fail(std::move(fixed).error());
  data.fixed = std::move(*fixed);

  auto nonfixed = optional_archive(source, "GAMEDAT/NONFIXED.DAT");
  if (!nonfixed) return fail(std::move(nonfixed).error());
  // A missing file is no error: the optional is then empty and is stored that way.
  data.nonfixed = std::move(*nonfixed);

  auto npcs = optional_archive(source, "GAMEDAT/NPCDATA.DAT");
  if (!npcs) return fail(std::move(npcs).error());
  if (*npcs) data.npcs = entry_copy(**npcs, 0);
  return Unit{};
}

// Returns nothing because none of these files can stop the load; one that cannot be read leaves
// its field as it was.
void load_state(const Source& source, GameData& data) {
  if (auto exe = source.read("TQ.EXE")) {
    if (auto table = read_weapon_table(std::move(*exe))) data.weapons = std::move(*table);
  }
  if (auto flags = source.read("GAMEDAT/FLAG.DAT")) data.flags = std::move(*flags);
  if (auto avatar = source.read("GAMEDAT/AVATAR.DAT"))
    data.avatar_name = parse_avatar_name(*avatar);
}

}  // namespace

DataResult<GameData> load_game_data(const fs::path& folder, const SaveFile* save) {
  const Source source{folder, save};
  GameData data;
  // Must come before the clock, which is worked out from these entries. With a save they are a
  // copy of it, otherwise they are gathered from the folder.
  data.save_entries = save != nullptr ? *save : gamedat_entries(folder);
  data.clock = save::game_clock(data.save_entries);
  load_anim(source, data);
  // The first failure returns at once and the partly filled data is dropped, so a caller gets
  // either a finished load or an error.
  if (auto done = load_item_cache(source, data); !done) return fail(std::move(done).error());
  if (auto done = load_palette(source, data); !done) return fail(std::move(done).error());
  if (auto done = load_shapes(source, data); !done) return fail(std::move(done).error());
  if (auto done = load_maps(source, data); !done) return fail(std::move(done).error());
  load_state(source, data);
  return data;
}

bool shape_animates(const GameData& data, std::uint32_t shape) {
  if (shape >= data.shape_info.size()) return false;
  // The frame count is passed as a callable, so the shape is not measured unless kind_animates
  // asks for it.
  return kind_animates(data.shape_info[shape].anim_kind,
                       [&] { return shape::frame_sizes(data.shapes, shape).size(); });
}

// The name starts at byte 6 and ends at a zero byte, after 32 bytes or at the end of the file,
// whichever comes first. A file of 10 bytes leaves a field of 4. Fewer than 6 bytes, an empty
// field or a leading zero give no name.
std::optional<std::string> parse_avatar_name(ByteView bytes) {
  constexpr std::size_t kNameAt = 6;
  constexpr std::size_t kMaxName = 32;
  if (bytes.size() < kNameAt) return std::nullopt;
  const ByteView field = bytes.subspan(kNameAt, std::min(kMaxName, bytes.size() - kNameAt));
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  if (end == field.begin()) return std::nullopt;
  std::string name;
  push_cp437(field.first(static_cast<std::size_t>(end - field.begin())), name);
  return name;
}

// Takes the bytes by value: load_state moves the whole file in, and it is released once the table
// has been parsed.
std::optional<WeaponTable> read_weapon_table(Bytes exe) { return parse_weapon_table(exe); }

}  // namespace gamedata
