/*
 * Runs item scripts without a game around them, either one event followed closely or a sweep over
 * a whole map. Both commands load the map into a World, give it to a ScriptRun, start an event
 * process and step the machine tick by tick, answering events so that waiting processes can go on.
 * The single run keeps the item's record from before the start, because the picture and the
 * closing change report are both measured against it. The sweep keeps one loaded World untouched
 * as a template and sums the results of its jobs into one set of counters. Bad arguments end
 * either command before a map is loaded.
 */
#include "tqtool/src/uc_run.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <span>

#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/queries.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/paint.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/point_query.hpp"
#include "tqrender/src/screen_rects.hpp"
#include "tqrender/src/sprite_cache.hpp"
#include "tqtool/src/png.hpp"
#include "tqtool/src/uc_script.hpp"

namespace uc {

namespace {

constexpr std::int32_t kShapeSearchRange = 4096;
// The offsets in write_picture depend on these sizes: 640 / 2 gives 320 pixels across, whose half
// is the 160 taken off x there. Change them together.
constexpr std::uint32_t kPictureWidth = 640;
constexpr std::uint32_t kPictureHeight = 480;
constexpr std::uint32_t kPictureScale = 2;
// What smoke tries: hatch on an egg, look then use on everything else.
constexpr std::uint32_t kEggEvents[] = {7};
constexpr std::uint32_t kItemEvents[] = {0, 1};

// How "run" picks its item: by screen point, by shape near the Avatar, or
// by number.
struct Pick {
  // Point reads x and y, Shape reads shape and Id reads id; the fields of the other kinds stay at
  // zero.
  enum class Kind { Point, Shape, Id } kind = Kind::Point;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t shape = 0;
  ItemNumber id = 0;
};

struct RunOptions {
  std::uint16_t map = 0;
  Pick pick;
  // Kept in 64 bits as typed, so that start can refuse a number that is too large instead of
  // seeing it cut down.
  std::uint64_t event = 0;
  std::optional<std::int32_t> cut;
  std::optional<std::string> png;
  std::vector<std::uint64_t> answers;
};

// Argument 4 is either a form word or the x coordinate. Each form takes up two arguments, so the
// event is at argument 6 whichever is used.
ErrorResult<Pick> read_pick(const cli::Args& args) {
  const std::string form = cli::arg_text(args, 4, "0");
  Pick pick;
  if (form == "s") {
    auto shape = cli::arg_u32(args, 5, "0", "shape");
    if (!shape) return fail(std::move(shape).error());
    pick.kind = Pick::Kind::Shape;
    pick.shape = *shape;
    return pick;
  }
  if (form == "id") {
    auto id = cli::arg_u16(args, 5, "0", "id");
    if (!id) return fail(std::move(id).error());
    pick.kind = Pick::Kind::Id;
    pick.id = *id;
    return pick;
  }
  auto x = cli::arg_i32(args, 4, "0", "x");
  if (!x) return fail(std::move(x).error());
  auto y = cli::arg_i32(args, 5, "0", "y");
  if (!y) return fail(std::move(y).error());
  pick.x = *x;
  pick.y = *y;
  return pick;
}

// A missing word means look. Anything but the three words must be a number, so "hatch" and "7"
// give the same event.
ErrorResult<std::uint64_t> read_event(const cli::Args& args) {
  const std::string word = cli::arg_text(args, 6, "look");
  if (word == "look") return std::uint64_t{0};
  if (word == "use") return std::uint64_t{1};
  if (word == "hatch") return std::uint64_t{7};
  return cli::parse_usize(word, "event");
}

ErrorResult<RunOptions> read_run_options(const cli::Args& args) {
  RunOptions o;
  auto map = cli::arg_u16(args, 3, "40", "map");
  if (!map) return fail(std::move(map).error());
  o.map = *map;
  auto pick = read_pick(args);
  if (!pick) return fail(std::move(pick).error());
  o.pick = *pick;
  auto event = read_event(args);
  if (!event) return fail(std::move(event).error());
  o.event = *event;
  auto cut = cli::cut_arg(args, 7);
  if (!cut) return fail(std::move(cut).error());
  o.cut = *cut;
  o.png = cli::key_value(args, 7, "png");
  // A subspan that begins past the end is undefined, hence the size check. The span also holds the
  // "cut=" and "png=" words; answer_numbers passes over what does not parse as a number.
  if (args.size() > 7) o.answers = answer_numbers(std::span(args).subspan(7));
  return o;
}

// Picking by point and painting share these options, so an item is looked up under the same cut
// that the picture is drawn with.
PaintOptions paint_options(const RunOptions& o) { return PaintOptions{o.cut, true, false}; }

// An Id pick is returned without a lookup; run finds out whether the item exists when it reads its
// record. The other two kinds fail here when nothing matches.
ErrorResult<ItemNumber> choose_item(const RunOptions& o, const GameData& data,
                                    const WorldData& view, World& w, Painter& p) {
  switch (o.pick.kind) {
    case Pick::Kind::Id: return o.pick.id;
    case Pick::Kind::Shape: {
      const auto avatar = world::stored_record(w, kAvatar);
      // Without an Avatar record the search is centred on (0, 0).
      const std::int32_t ax = avatar ? avatar->x : 0;
      const std::int32_t ay = avatar ? avatar->y : 0;
      const auto near = search::items_in_square(w, ax, ay, kShapeSearchRange);
      const auto found = nearest_of_shape(near, w, o.pick.shape, ax, ay);
      if (!found) return fail(Error(fmt::format("no shape {} near the Avatar", o.pick.shape)));
      return *found;
    }
    case Pick::Kind::Point: break;
  }
  const auto found =
      painter::item_at(p, view, data.shapes, w, o.pick.x, o.pick.y, paint_options(o));
  if (!found) return fail(Error(fmt::format("nothing at ({}, {})", o.pick.x, o.pick.y)));
  return *found;
}

// Pins the value to the 32-bit range before the cast, so 3000000000 becomes 2147483647 instead of
// wrapping to a negative coordinate.
std::int32_t clamped(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The item's surroundings as they are now, seen from where it started:
// 320 by 240 screen pixels drawn twice as large.
ErrorResult<Unit> write_picture(const std::string& path, const RunOptions& o, const GameData& data,
                                const WorldData& view, World& w, Painter& p,
                                const StoredItem& start, std::ostream& out) {
  const painter::ScreenPoint at = painter::project(start);
  // Four bytes for each pixel, 1228800 in all. The canvas draws into this buffer, so it may be
  // moved away only after the painting is done.
  Bytes pixels(std::size_t{kPictureWidth} * kPictureHeight * 4, 0);
  auto canvas = canvas::make(pixels, kPictureWidth, kPictureHeight);
  if (!canvas) return fail(std::move(canvas).error());
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, kPictureScale, Scaler::nearest());
  const SpriteSource source{data.shapes, data.palette, data.transforms, data.shape_info};
  painter::paint(p, view, source, w, cache, clamped(at.x - 160), clamped(at.y - 140), *canvas,
                 paint_options(o));
  return cli::write_png(path, kPictureWidth, kPictureHeight, std::move(pixels), out);
}

// The index of the question's answer; 0 for every other event.
std::size_t choice(AnswerPicker& picker, const GameEvent& e) {
  // Only a question reaches the picker. Other events must not, or they would use up numbers meant
  // for later questions.
  const auto* ask = std::get_if<GameEvent::Ask>(&e.body);
  return ask ? picker.pick(ask->answers.size()) : 0;
}

std::optional<std::uint16_t> start(ScriptRun& r, const UsecodeFile& file, ItemNumber item,
                                   std::uint64_t event) {
  // The range is checked before the cast to 32 bits: 4294967297 would otherwise be cut to 1 and
  // start the use event.
  if (event >= usecode::kEventSlots) return std::nullopt;
  return procs::start_event(r.machine(), file, r.host(), item, static_cast<std::uint32_t>(event));
}

// Follows the processes until none is live or kRunTicks is reached; in the second case it returns
// without a closing line.
void follow_run(ScriptRun& r, AnswerPicker& picker, std::ostream& out) {
  for (std::uint32_t t = 0; t < kRunTicks; ++t) {
    for (const GameEvent& e : r.step()) {
      // Picking moves the answer list on, so it happens once for each event and the same index
      // goes to the printed line and to the reply.
      const std::size_t chosen = choice(picker, e);
      out << event_line(t, e, chosen);
      answer(r.machine(), e, chosen);
    }
    // Counted after the replies, since these finish processes too. Ticks count from 0, so a script
    // that ends in the first step is reported as done after 0 ticks.
    if (vm::live_count(r.machine()) == 0) {
      out << fmt::format("all processes done after {} ticks\n", t);
      return;
    }
  }
}

// Compares shape and frame only; an item that has merely moved prints nothing.
void report_change(ItemNumber item, const StoredItem& before, const World& w, std::ostream& out) {
  const auto after = world::stored_record(w, item);
  if (!after) {
    out << fmt::format("item {} is now None\n", item);
  } else if (after->shape != before.shape || after->frame != before.frame) {
    out << fmt::format("item {} is now Some(({}, {}))\n", item, after->shape, after->frame);
  }
}

struct SmokeCounts {
  std::uint32_t runs = 0;
  std::uint32_t still_running = 0;
  std::uint32_t barks_and_reads = 0;
  std::uint32_t errors = 0;
  Tally tally;
};

// One event to try on one item of the map, and the class it runs.
struct SmokeJob {
  ItemNumber item = 0;
  std::uint32_t shape = 0;
  std::uint32_t event = 0;
  std::uint32_t klass = 0;
};

// The job in a World and machine of its own. The World is a copy of the
// map as loaded, which no script has touched: the same as loading it again,
// at a fraction of the cost.
void smoke_one(const GameData& data, const WorldData& view, const UsecodeFile& file,
               const World& loaded, const SmokeJob& job, SmokeCounts& c, std::ostream& out) {
  ScriptRun r(data, view, file, World(loaded));
  // The result is not needed: if no process is live after this, the loop below is skipped and the
  // job still counts as a run.
  procs::start_event(r.machine(), file, r.host(), job.item, job.event);
  ++c.runs;
  // Made without a list of numbers, so a question gets its last answer, index 2 of three.
  AnswerPicker last;
  bool alive = vm::live_count(r.machine()) != 0;
  for (std::uint32_t t = 0; t < kSmokeTicks && alive; ++t) {
    for (const GameEvent& e : r.step()) {
      if (e.kind() == 4 || e.kind() == 6) ++c.barks_and_reads;
      answer(r.machine(), e, choice(last, e));
    }
    alive = vm::live_count(r.machine()) != 0;
  }
  if (alive) {
    ++c.still_running;
    out << fmt::format("still running after {} ticks: item {} shape {} ({}) event {}\n",
                       kSmokeTicks, job.item, job.shape, class_name(file, job.klass).value_or(""),
                       job.event);
  }
  // The machine ends with this function, so its error count and missing intrinsics are added to
  // the totals here.
  c.errors += r.machine().error_count;
  for (const auto& [number, count] : r.machine().missing_intrinsics) c.tally[number] += count;
}

}  // namespace

ErrorResult<Unit> run(const cli::Args& args, const GameData& data, const UsecodeFile& file,
                      std::ostream& out) {
  auto options = read_run_options(args);
  if (!options) return fail(std::move(options).error());
  const RunOptions& o = *options;
  const WorldData view(data);
  auto loaded = world::load_map(data, view, o.map);
  if (!loaded) return fail(Error(std::move(loaded).error()));
  // The World moves into the run, and from here on it is reached through r.world().
  ScriptRun r(data, view, file, std::move(*loaded));
  Painter p = painter::make();
  auto item = choose_item(o, data, view, r.world(), p);
  if (!item) return fail(std::move(item).error());
  // Read before the event starts, because the script may change or remove the item. It also
  // catches an Id pick that names no item.
  const auto before = world::stored_record(r.world(), *item);
  if (!before) return fail(Error(fmt::format("no item {}", *item)));
  out << fmt::format("item {}: shape {} ({}) frame {} at ({}, {}, {})\n", *item, before->shape,
                     class_name(file, before->shape).value_or(""), before->frame, before->x,
                     before->y, before->z);
  // An event number out of range and an event that starts no process both come back empty and
  // share one message.
  const auto pid = start(r, file, *item, o.event);
  if (!pid) return fail(Error(fmt::format("no handler for event {}", o.event)));
  out << fmt::format("started pid {}\n", *pid);
  AnswerPicker picker(o.answers);
  follow_run(r, picker, out);
  // Painted after the run, so it shows what the script left behind, while its position comes from
  // the earlier record.
  if (o.png) {
    auto written = write_picture(*o.png, o, data, view, r.world(), p, *before, out);
    if (!written) return fail(std::move(written).error());
  }
  report_change(*item, *before, r.world(), out);
  if (!r.machine().missing_intrinsics.empty()) {
    out << fmt::format("unimplemented intrinsics: {}\n",
                       unimplemented_text(r.machine().missing_intrinsics));
  }
  return Unit{};
}

ErrorResult<Unit> smoke(const cli::Args& args, const GameData& data, const UsecodeFile& file,
                        std::ostream& out) {
  auto map = cli::arg_u16(args, 3, "40", "map");
  if (!map) return fail(std::move(map).error());
  // A map the game does not have would pass as one without scripts.
  const std::vector<std::uint32_t> maps = world::maps_with_items(data.fixed);
  // The binary search relies on the map numbers being in ascending order.
  if (!std::binary_search(maps.begin(), maps.end(), *map))
    return fail(Error(fmt::format("no map {} in FIXED.DAT", *map)));
  const WorldData view(data);
  auto loaded = world::load_map(data, view, *map);
  if (!loaded) return fail(Error(std::move(loaded).error()));
  const World& w = *loaded;
  SmokeCounts c;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    // Removed and off-map items are not tried. The index i has to match between the items and
    // numbers().
    if (it.removed || it.off_map) continue;
    const ItemNumber n = w.numbers()[i];
    const std::uint64_t flags = host::type_flag_word(data, it.stored.shape);
    for (const std::uint32_t event : it.egg ? std::span<const std::uint32_t>(kEggEvents)
                                            : std::span<const std::uint32_t>(kItemEvents)) {
      // The class is asked for anew with each event, and an event without an offset in it is not a
      // run: an item that handles look but not use adds one run, not two.
      const std::uint32_t klass = procs::event_class(file, n, it.stored, flags, event);
      if (!usecode::event_offset(file, klass, event)) continue;
      smoke_one(data, view, file, w, {n, it.stored.shape, event, klass}, c, out);
    }
  }
  out << fmt::format("map {}: {} runs, {} still running, {} barks/reads\n", *map, c.runs,
                     c.still_running, c.barks_and_reads);
  // The error line appears only when there were errors; the line after it is printed even if its
  // list is empty.
  if (c.errors != 0) out << fmt::format("script errors: {}\n", c.errors);
  out << fmt::format("unimplemented: {}\n", unimplemented_text(c.tally));
  return Unit{};
}

}  // namespace uc
