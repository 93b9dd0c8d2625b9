/*
 * Maps intrinsic numbers to the routines that carry them out, and runs one for a script. The rows
 * are fixed and checked at compile time, then flattened into a 256-slot array of bodies, so call
 * reaches a routine by index while find and name_of search the rows. A number without a body is
 * counted in the machine and answers 0. Otherwise call hands the body its context and afterwards
 * charges the host's work to the machine. trace_line takes its names from the same rows.
 */
#include "tqengine/src/usecode/intrinsics/table.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/actor_moves.hpp"
#include "tqengine/src/usecode/intrinsics/actor_state.hpp"
#include "tqengine/src/usecode/intrinsics/actor_stats.hpp"
#include "tqengine/src/usecode/intrinsics/camera_calls.hpp"
#include "tqengine/src/usecode/intrinsics/clock.hpp"
#include "tqengine/src/usecode/intrinsics/creation.hpp"
#include "tqengine/src/usecode/intrinsics/fade_calls.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"
#include "tqengine/src/usecode/intrinsics/item_props.hpp"
#include "tqengine/src/usecode/intrinsics/kernel.hpp"
#include "tqengine/src/usecode/intrinsics/movement.hpp"
#include "tqengine/src/usecode/intrinsics/player_calls.hpp"
#include "tqengine/src/usecode/intrinsics/practice.hpp"
#include "tqengine/src/usecode/intrinsics/sound.hpp"
#include "tqengine/src/usecode/intrinsics/talk.hpp"
#include "tqengine/src/usecode/intrinsics/world_calls.hpp"

namespace intrinsics {

namespace {

// The World counts its walks in quarters of a plain instruction's time.
constexpr std::uint64_t kWalkedPerUnit = 4;

// A number with a routine of its own. If the body is left out, call treats the row like a bodiless
// one, counting it as missing and answering 0; only the flag differs.
constexpr IntrinsicEntry row(std::uint16_t number, std::string_view name,
                             IntrinsicBody body = nullptr) {
  return {name, body, number, false, std::nullopt};
}

// Keeps the name although there is no routine, so a traced call to 0x017 shows Item::getGlobNum
// instead of a question mark. The flag sets these rows apart from shared ones, whose own body is
// null too.
constexpr IntrinsicEntry bodiless(std::uint16_t number, std::string_view name) {
  return {name, nullptr, number, true, std::nullopt};
}

// A row of the item property family, with its body.
constexpr IntrinsicEntry prop(std::uint16_t number, std::string_view name, IntrinsicBody body) {
  return {name, body, number, false, std::nullopt};
}

// The row has its own name and borrows the routine of an earlier number. Its body stays null, so
// code that reads rows through table or find must look at shares as well, while body_of has
// already followed it. The number given must belong to a row that holds a body directly, because
// the link is followed once: a row sharing 0x039, itself a share of 0x037, would end up without a
// routine.
constexpr IntrinsicEntry shared(std::uint16_t number, std::string_view name,
                                std::uint16_t routine_of) {
  return {name, nullptr, number, false, routine_of};
}

// A new row goes in at its place by number, and kRowCount changes with it: too many rows do not
// compile, and too few leave blank rows at the end that the check below rejects. Numbers may be
// skipped; 0x001 has no row, and a call to it is counted as missing. Names may repeat, as 0x0CB
// and 0x0CD both read Kernel::resetRef, so the number is the key.
constexpr std::array<IntrinsicEntry, kRowCount> kTable = {{
    row(0x000, "TargetGump::target", &player::target),
    row(0x002, "Item::touch", &clock::nothing),
    prop(0x003, "Item::getX", item_props::get_x),
    prop(0x004, "Item::getY", item_props::get_y),
    prop(0x005, "Item::getZ", item_props::get_z),
    prop(0x006, "Item::getCX", item_props::get_cx),
    prop(0x007, "Item::getCY", item_props::get_cy),
    prop(0x008, "Item::getCZ", item_props::get_cz),
    prop(0x00C, "Item::getPoint", item_props::get_point),
    prop(0x00D, "Item::getShape", item_props::get_shape),
    prop(0x00E, "Item::setShape", item_props::set_shape),
    prop(0x00F, "Item::getFrame", item_props::get_frame),
    prop(0x010, "Item::setFrame", item_props::set_frame),
    prop(0x011, "Item::getQuality", item_props::get_quality),
    prop(0x012, "Item::getUnkEggType", item_props::get_unk_egg_type),
    prop(0x013, "Item::getQuantity", item_props::get_quantity),
    prop(0x015, "Item::getContainer", item_props::get_container),
    prop(0x016, "Item::getRootContainer", item_props::get_root_container),
    bodiless(0x017, "Item::getGlobNum"),
    bodiless(0x018, "Item::setGlobNum"),
    prop(0x019, "Item::getQ", item_props::get_q),
    prop(0x01A, "Item::setQ", item_props::set_q),
    prop(0x01B, "Item::setQuality", item_props::set_quality),
    bodiless(0x01C, "Item::setUnkEggType"),
    prop(0x01D, "Item::setQuantity", item_props::set_quantity),
    prop(0x01E, "Item::getFamily", item_props::get_family),
    prop(0x01F, "Item::getTypeFlag", item_props::get_type_flag),
    prop(0x020, "Item::getStatus", item_props::get_status),
    prop(0x021, "Item::orStatus", item_props::or_status),
    prop(0x022, "Item::andStatus", item_props::and_status),
    prop(0x023, "Item::getFootpad", item_props::get_footpad),
    prop(0x025, "Item::overlaps", item_props::overlaps),
    prop(0x027, "Item::isOn", item_props::is_on),
    row(0x02B, "Item::ascend", &movement::ascend),
    prop(0x02C, "Item::getWeight", item_props::get_weight),
    prop(0x02D, "Item::getWeightIncludingContents", item_props::get_weight_including_contents),
    prop(0x02E, "Item::getSurfaceWeight", item_props::get_surface_weight),
    row(0x031, "Item::legalCreateAtCoords", &creation::legal_create_at_coords),
    row(0x032, "Item::create", &creation::create),
    row(0x033, "Item::legalCreateAtPoint", &creation::legal_create_at_point),
    row(0x034, "Item::legalCreateInCont", &creation::legal_create_in_cont),
    row(0x035, "Item::push", &creation::push),
    row(0x036, "Item::popToCoords", &creation::pop_to_coords),
    row(0x037, "Item::popToContainer", &creation::pop_to_container),
    row(0x038, "Item::pop", &creation::pop),
    shared(0x039, "Item::popToEnd", 0x037),
    row(0x03A, "Item::destroy", &creation::destroy),
    bodiless(0x03B, "Container::removeContents"),
    row(0x03C, "Container::destroyContents", &creation::destroy_contents),
    prop(0x03D, "Item::isExplosive", item_props::is_explosive),
    row(0x03E, "Item::move", &movement::move),
    row(0x040, "Item::legalMoveToPoint", &movement::legal_move_to_point),
    row(0x041, "Item::legalMoveToContainer", &movement::legal_move_to_container),
    prop(0x042, "Actor::isNPC", item_props::is_npc),
    row(0x044, "Item::hurl", &movement::hurl),
    row(0x045, "Item::shoot", &movement::shoot),
    row(0x046, "Item::fall", &movement::fall),
    row(0x047, "Item::grab", &movement::grab),
    row(0x049, "Item::bark", &talk::bark),
    row(0x04A, "Item::ask", &talk::ask),
    row(0x04B, "Item::getSliderInput", &talk::slider),
    row(0x04C, "Item::openGump", &item_events::open_gump),
    row(0x04D, "Item::closeGump", &item_events::close_gump),
    prop(0x050, "Item::getMapArray", item_props::get_map_array),
    prop(0x051, "Item::getNpcArray", item_props::get_npc_array),
    prop(0x052, "Item::setMapArray", item_props::set_map_array),
    row(0x053, "Item::receiveHit", &movement::receive_hit),
    row(0x054, "Item::explode", &movement::explode),
    prop(0x055, "Item::canReach", item_props::can_reach),
    prop(0x056, "Item::getRange", item_props::get_range),
    prop(0x058, "Item::getDirToCoords", item_props::get_dir_to_coords),
    prop(0x059, "Item::getDirFromCoords", item_props::get_dir_from_coords),
    prop(0x05A, "Item::getDirToItem", item_props::get_dir_to_item),
    prop(0x05B, "Item::getDirFromItem", item_props::get_dir_from_item),
    row(0x05C, "Item::look", &item_events::look),
    row(0x05D, "Item::use", &item_events::use),
    row(0x061, "Item::gotHit", &item_events::got_hit),
    row(0x067, "Item::enterFastArea", &item_events::enter_fast_area),
    row(0x06D, "Item::guardianBark", &item_events::guardian_bark),
    row(0x06E, "Book::read", &talk::read_book),
    row(0x06F, "Scroll::read", &talk::read_scroll),
    row(0x070, "Grave::read", &talk::read_grave),
    row(0x071, "Plaque::read", &talk::read_plaque),
    prop(0x072, "Egg::getEggXRange", item_props::get_egg_x_range),
    prop(0x073, "Egg::getEggYRange", item_props::get_egg_y_range),
    prop(0x074, "Egg::setEggXRange", item_props::set_egg_x_range),
    prop(0x075, "Egg::setEggYRange", item_props::set_egg_y_range),
    shared(0x076, "Egg::getEggId", 0x050),
    shared(0x077, "Egg::setEggId", 0x052),
    row(0x079, "MonsterEgg::hatch", &world_calls::hatch),
    prop(0x07A, "MonsterEgg::getMonId", item_props::get_mon_id),
    row(0x080, "Actor::isBusy", &actor_state::is_busy),
    row(0x081, "Actor::areEnemiesNear", &actor_state::are_enemies_near),
    row(0x082, "Actor::isInCombat", &actor_state::is_in_combat),
    row(0x083, "Actor::setInCombat", &actor_state::set_in_combat),
    row(0x084, "Actor::clrInCombat", &actor_state::clr_in_combat),
    row(0x085, "Actor::setTarget", &actor_state::set_target),
    row(0x086, "Actor::getTarget", &actor_state::get_target),
    row(0x087, "Actor::setAlignment", &actor_stats::set_alignment),
    row(0x088, "Actor::getAlignment", &actor_stats::get_alignment),
    row(0x089, "Actor::setEnemyAlignment", &actor_stats::set_enemy_alignment),
    row(0x08A, "Actor::getEnemyAlignment", &actor_stats::get_enemy_alignment),
    row(0x08B, "Actor::isEnemy", &actor_stats::is_enemy),
    row(0x08C, "Actor::isDead", &actor_stats::is_dead),
    row(0x08D, "Actor::setDead", &actor_stats::set_dead),
    row(0x08E, "Actor::clrDead", &actor_stats::clr_dead),
    row(0x08F, "Actor::isImmortal", &actor_stats::is_immortal),
    row(0x090, "Actor::setImmortal", &actor_stats::set_immortal),
    row(0x091, "Actor::clrImmortal", &actor_stats::clr_immortal),
    row(0x092, "Actor::isWithstandDeath", &actor_stats::is_withstand_death),
    row(0x093, "Actor::setWithstandDeath", &actor_stats::set_withstand_death),
    row(0x094, "Actor::clrWithstandDeath", &actor_stats::clr_withstand_death),
    row(0x095, "Actor::isFeignDeath", &actor_stats::is_feign_death),
    row(0x096, "Actor::setFeignDeath", &actor_stats::set_feign_death),
    row(0x097, "Actor::clrFeignDeath", &actor_stats::clr_feign_death),
    row(0x09C, "Actor::getDir", &actor_state::get_dir),
    row(0x09D, "Actor::getMap", &actor_state::get_map),
    row(0x09E, "Actor::teleport", &actor_moves::teleport),
    row(0x09F, "Actor::doAnim", &actor_moves::do_anim),
    row(0x0A0, "Actor::getLastAnimSet", &actor_state::get_last_anim_set),
    row(0x0A1, "Actor::pathfindToPoint", &actor_moves::pathfind_to_point),
    row(0x0A2, "Actor::pathfindToItem", &actor_moves::pathfind_to_item),
    row(0x0A3, "Actor::getStr", &actor_stats::get_str),
    row(0x0A4, "Actor::getInt", &actor_stats::get_int),
    row(0x0A5, "Actor::getDex", &actor_stats::get_dex),
    row(0x0A6, "Actor::getHp", &actor_stats::get_hp),
    row(0x0A7, "Actor::getMana", &actor_stats::get_mana),
    row(0x0A8, "Actor::setStr", &actor_stats::set_str),
    row(0x0A9, "Actor::setInt", &actor_stats::set_int),
    row(0x0AA, "Actor::setDex", &actor_stats::set_dex),
    row(0x0AB, "Actor::setHp", &actor_stats::set_hp),
    row(0x0AC, "Actor::setMana", &actor_stats::set_mana),
    row(0x0AD, "Actor::createActor", &actor_moves::create_actor),
    row(0x0AE, "Actor::setActivity", &actor_moves::set_activity),
    row(0x0AF, "Actor::setAirWalkEnabled", &actor_stats::set_air_walk),
    row(0x0B0, "Actor::getAirWalkEnabled", &actor_stats::get_air_walk),
    row(0x0B1, "Actor::schedule", &actor_moves::schedule),
    row(0x0B2, "Actor::getEquip", &actor_state::get_equip),
    row(0x0B3, "Actor::setEquip", &actor_state::set_equip),
    row(0x0B4, "TalvexQEngine::closeItemGumps", &player::close_item_gumps),
    row(0x0B5, "Camera::scrollTo", &camera::scroll_to),
    row(0x0B6, "random", &kernel::random),
    row(0x0B7, "rndRange", &kernel::rnd_range),
    row(0x0B8, "GrantPeaceProcess::castGrantPeace", &world_calls::grant_peace),
    row(0x0B9, "numToStr", &kernel::num_to_str),
    row(0x0BB, "MusicProcess::playMusic", &sound::play_music),
    row(0x0BC, "MainActor::getName", &actor_state::get_name),
    row(0x0BD, "Item::igniteChaos", &movement::ignite_chaos),
    row(0x0BE, "Camera::setCenterOn", &camera::set_center_on),
    row(0x0BF, "Camera::moveTo", &camera::move_to),
    row(0x0C6, "Camera::startQuake", &camera::start_quake),
    row(0x0C7, "Camera::stopQuake", &clock::stop_quake),
    row(0x0C8, "InverterProcess::invertScreen", &fades::invert),
    row(0x0CA, "Kernel::getNumProcesses", &kernel::num_processes),
    row(0x0CB, "Kernel::resetRef", &kernel::reset_ref),
    row(0x0CC, "MainActor::teleportToEgg", &world_calls::teleport_to_egg),
    shared(0x0CD, "Kernel::resetRef", 0x0CB),
    row(0x0CF, "getAvatarInStasis", &clock::avatar_in_stasis),
    row(0x0D0, "setAvatarInStasis", &kernel::set_avatar_in_stasis),
    prop(0x0D1, "Item::getEtherealTop", item_props::get_ethereal_top),
    row(0x0D2, "getCurrentTimerTick", &clock::timer_tick),
    row(0x0D4, "CurrentMap::canExistAt", &kernel::can_exist_at),
    row(0x0D5, "SpriteProcess::createSprite", &world_calls::create_sprite),
    shared(0x0D6, "SpriteProcess::createSprite(repeats)", 0x0D5),
    prop(0x0D7, "getFamilyOfType", item_props::get_family_of_type),
    row(0x0D8, "getGameHours", &clock::game_hours),
    row(0x0D9, "getTimeInMinutes", &clock::minutes),
    row(0x0DA, "getTimeInSeconds", &clock::seconds),
    row(0x0DB, "setTimeInGameHours", &world_calls::set_game_hours),
    row(0x0DE, "PaletteFader::fadeToBlack", &fades::to_black),
    row(0x0DF, "PaletteFader::fadeFromBlack", &fades::from_black),
    row(0x0E0, "PaletteFader::fadeToPaletteTransform", &fades::to_transform),
    row(0x0E1, "PaletteFader::lightningBolt", &fades::lightning),
    row(0x0E2, "PaletteFader::fadeToWhite", &fades::to_white),
    row(0x0E3, "PaletteFader::fadeFromWhite", &fades::from_white),
    row(0x0E4, "Game::playEndgame", &player::play_endgame),
    row(0x0E5, "HealProcess::feedAvatar", &world_calls::feed_avatar),
    row(0x0E6, "MainActor::accumulateStrength", &practice::strength),
    row(0x0E7, "MainActor::accumulateIntelligence", &practice::intelligence),
    row(0x0E8, "MainActor::accumulateDexterity", &practice::dexterity),
    row(0x0E9, "MainActor::clrAvatarInCombat", &actor_state::clr_avatar_in_combat),
    row(0x0EA, "MainActor::setAvatarInCombat", &actor_state::set_avatar_in_combat),
    row(0x0EB, "MainActor::isAvatarInCombat", &actor_state::is_avatar_in_combat),
    row(0x0EC, "AudioProcess::playSFX", &sound::play),
    shared(0x0ED, "AudioProcess::playSFX(priority)", 0x0EC),
    row(0x0EE, "AudioProcess::playSFX(item)", &sound::play_at_item),
    row(0x0F1, "AudioProcess::playAmbientSFX", &sound::play_ambient),
    row(0x0F2, "AudioProcess::isSFXPlaying", &sound::is_playing),
    row(0x0F3, "AudioProcess::setVolumeSFX", &sound::set_volume),
    row(0x0F4, "AudioProcess::stopSFX", &sound::stop),
    row(0x0F5, "AudioProcess::stopSFX(item)", &sound::stop_at_item),
    row(0x0F8, "MusicProcess::stopMusic", &sound::stop_music),
    row(0x0FB, "FireballProcess::VelasBalls", &world_calls::fireballs),
    row(0x0FC, "avatarCanCheat", &clock::avatar_can_cheat),
    shared(0x0FD, "makeAvatarACheater", 0x002),
    row(0x0FE, "true", &clock::yes),
}};

// Evaluated by the compiler, so a misplaced row stops the build. Equal numbers fail as well as
// falling ones, which gives a number one row at most and lets find use a binary search. The name
// limit is inclusive: 36 characters pass and 37 fail.
constexpr bool sorted_and_short() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].name.empty() || kTable[i].name.size() > 36) return false;
    if (i > 0 && kTable[i - 1].number >= kTable[i].number) return false;
    // Pointing only backwards rules out cycles: 0x039 may borrow from 0x037, but 0x037 could not
    // borrow from 0x039. The test compares numbers only; that the borrowed row has a body is up to
    // whoever adds the row.
    if (kTable[i].shares && *kTable[i].shares >= kTable[i].number) return false;
  }
  return true;
}
static_assert(sorted_and_short(),
              "rows must rise by number, carry a name and share only earlier routines");

// Each number's routine, a row's own or the one it shares, found at once:
// scripts call routines in their tightest loops.
constexpr std::size_t kNumbers = 0x100;
// Checking the last row covers the whole table, since the numbers rise. The highest is 0x0FE, so a
// row's number can index the arrays below without going past their end.
static_assert(kTable.back().number < kNumbers);

// Builds the direct index in two passes: the first notes each row's own body, the second writes
// the final one, borrowed where a row shares. For 0x039 the first pass stores null, and the second
// reads own[0x037] and gets pop_to_container. Numbers without a row keep the null they start with,
// and bodiless rows stay null too.
constexpr std::array<IntrinsicBody, kNumbers> bodies_by_number() {
  std::array<IntrinsicBody, kNumbers> own{};
  for (const IntrinsicEntry& e : kTable) own[e.number] = e.body;
  std::array<IntrinsicBody, kNumbers> out{};
  for (const IntrinsicEntry& e : kTable) out[e.number] = e.shares ? own[*e.shares] : e.body;
  return out;
}
constexpr std::array<IntrinsicBody, kNumbers> kBodies = bodies_by_number();

}  // namespace

std::span<const IntrinsicEntry> table() { return kTable; }

// Gives the row as written, or null when the number has none. For a shared number that row has a
// null body, so body_of is the one to ask for a routine. The pointer goes to static data and stays
// valid.
const IntrinsicEntry* find(std::uint16_t number) {
  const auto found = std::lower_bound(
      kTable.begin(), kTable.end(), number,
      [](const IntrinsicEntry& entry, std::uint16_t n) { return entry.number < n; });
  // The search stops at the first number not below the one asked, which may be a different one:
  // 0x001 lands on 0x002, and 0x0FF runs off the end. The end is tested first because it must not
  // be dereferenced.
  if (found == kTable.end() || found->number != number) return nullptr;
  return &*found;
}

// Numbers are 16 bits wide but the array has 256 slots, so the bound comes first: 0x0FF reads a
// null slot, while 0x100 does not reach the array.
IntrinsicBody body_of(std::uint16_t number) {
  return number < kNumbers ? kBodies[number] : nullptr;
}

// The result alone does not show a failure. A body that was refused queue room leaves the reason
// in the machine's heap failure and still returns a number, which is passed on from here, so the
// field has to be looked at after the call.
std::int32_t call(UsecodeVm& machine, std::uint16_t pid, ProcessStack& stack, std::uint16_t number,
                  ByteView arguments, const UsecodeFile& archive, UsecodeHost& host) {
  const IntrinsicBody body = body_of(number);
  if (body == nullptr) {
    // This path returns before the host is asked for its work, so no walking is charged. The tally
    // is kept by number, for which name_of may have a name.
    ++machine.missing_intrinsics[number];
    return 0;
  }
  // The context lives on this frame and goes to the body by reference, so a body must not keep its
  // address. Work that outlasts the call belongs in a process or a queue.
  IntrinsicCall c{machine, stack, arguments, archive, host, pid};
  // The body has to finish before the charge below, because its own walks are part of what the
  // host reports. Ten units of work charge 2 and three charge nothing, as the division drops the
  // remainder.
  const std::int32_t result = body(c);
  // What the call's walks through the World cost counts against the script,
  // as its instructions do: a call over a crowded map costs more than one.
  vm::charge(machine, host.take_work() / kWalkedPerUnit);
  return result;
}

// Empty for a number without a row, while a bodiless number still has its name. A shared number
// gives its own name, not that of the routine it borrows.
std::optional<std::string_view> name_of(std::uint16_t number) {
  const IntrinsicEntry* row = find(number);
  if (row == nullptr) return std::nullopt;
  return row->name;
}

// Describes a finished call, since it needs the result. Pid 12 calling 0x0B7 with bytes 01 00 0a
// 00 and result 7 gives "[12] calli 0x0b7 rndRange [01, 00, 0a, 00] -> 7". The bytes stay in the
// order given and are not joined into words.
std::string trace_line(std::uint16_t pid, std::uint16_t number, ByteView arguments,
                       std::int32_t result) {
  const auto name = name_of(number);
  // The width of 5 counts the 0x prefix, which leaves three hex digits as in the table. The byte
  // format applies to each joined element, and a number without a row gets a question mark as its
  // name.
  return fmt::format("[{}] calli {:#05x} {} [{:02x}] -> {}", pid, number,
                     name ? *name : std::string_view("?"), fmt::join(arguments, ", "), result);
}

}  // namespace intrinsics
