// What a blow that an actor survives does next: the Avatar's block sounds,
// knock-down and recoil; the struck turning on its attacker, its allies
// joining, its recoil and a kick's stun.
#include "tqengine/src/combat/reactions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/seed_search.hpp"
#include "tests/tqengine/combat/blow_game.hpp"
#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using namespace blow_game;

// Sends single blows through combat::damage and checks what follows for those who survive them.
// Each case lays its actors in a new arena, fixes the last action or the random state where the
// outcome hangs on it, and then reads combat targets, the Avatar's queue, events or animations.
// The damage type steers much of it: 0x0080 lets the struck fight back, while 0x0180 keeps it out
// of combat and knocks an Avatar down. A last action of 58 marks the attacker's blow as a kick,
// and 59 marks the Avatar as blocking.
TEST(Reactions, TheStruckTurnsOnTheAttackerAndABlowFromNowhereOnTheAvatar) {
  struct Case {
    ItemNumber attacker;
    std::uint16_t type;
    bool fights;
    ItemNumber target;
  };
  const Case cases[] = {
      {0, 0x0080, true, kAvatar},
      {kFoe, 0x0080, true, kFoe},
      {kItem, 0x0080, true, 0},  // a thrown item: in combat, no one to blame
      {kFoe, 0x0180, false, 0},  // no retaliation
  };
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kAvatar, kAvatarShape, 2000);
    actor(g, kVictim, kPerson);
    actor(g, kFoe, kPerson, 1100);
    support::lay(g, g.world, kItem, support::stored_at(kCrate, 900, 900));
    combat::damage(g, kVictim, c.attacker, 0, 1, c.type);
    EXPECT_EQ(combat::in_combat(g.world, kVictim), c.fights) << c.attacker;
    EXPECT_EQ(combat::targets(g.world, kVictim).current, c.target) << c.attacker;
    // The combat record has to come and go with the fighting state; even the victim with nobody to
    // blame gets one.
    EXPECT_EQ(g.combat_records.contains(kVictim), c.fights) << c.attacker;
  }
}

TEST(Reactions, AlliesNearTheAvatarJoinWhenTheAvatarStrikes) {
  Game g = arena();
  actor(g, kAvatar, kAvatarShape, 2000, 2000);
  actor(g, kVictim, kPerson, 2100, 2000);
  const ItemNumber friend_near = 7, friend_far = 8, stranger = 9, dead_friend = 10;
  // 1024 away on both axes still counts, although the straight distance is about 1448, so the
  // limit holds for each axis by itself. The next actor, at 1025 on one axis, is out.
  actor(g, friend_near, kPerson, 2000 + 1024, 2000 - 1024);
  actor(g, friend_far, kPerson, 2000 + 1025, 2000);
  actor(g, stranger, kPerson, 2200, 2000);
  actor(g, dead_friend, kPerson, 2300, 2000);
  for (const ItemNumber n : {kVictim, friend_near, friend_far, stranger, dead_friend}) {
    g.npc_stats[n].alignment = 4;
    g.npc_stats[n].enemy_alignment = 2;
  }
  // The stranger shares alignment 4 with the victim and stands well within range; the different
  // enemy alignment alone keeps it out.
  g.npc_stats[stranger].enemy_alignment = 3;
  g.npc_stats[dead_friend].dead = true;
  combat::damage(g, kVictim, kAvatar, 0, 1, 0x0080);
  EXPECT_EQ(combat::targets(g.world, kVictim).current, kAvatar);
  EXPECT_EQ(combat::targets(g.world, friend_near).current, kAvatar);
  EXPECT_TRUE(g.combat_records.contains(friend_near));
  for (const ItemNumber n : {friend_far, stranger, dead_friend})
    EXPECT_FALSE(combat::in_combat(g.world, n)) << n;
  // A blow that is not the Avatar's calls no one.
  Game h = arena();
  actor(h, kAvatar, kAvatarShape);
  actor(h, kVictim, kPerson, 1100);
  actor(h, friend_near, kPerson, 1200);
  // Attacker 0 makes the victim turn on the Avatar, but the friend 100 units away must stay out of
  // it.
  combat::damage(h, kVictim, 0, 0, 1, 0x0080);
  EXPECT_FALSE(combat::in_combat(h.world, friend_near));
}

// Whom the allies turn on decides where they are looked for: around the
// Avatar, however far the struck one stands from it.
TEST(Reactions, AlliesAreCountedFromTheAvatarNotFromTheStruck) {
  Game g = arena();
  actor(g, kAvatar, kAvatarShape, 2000, 2000);
  actor(g, kVictim, kPerson, 5000, 5000);
  const ItemNumber by_avatar = 7, by_victim = 8;
  actor(g, by_avatar, kPerson, 2000 + 1024, 2000);
  // Only 100 units from the struck but 3100 from the Avatar on x, so a search around the wrong one
  // of the two would pull this actor in.
  actor(g, by_victim, kPerson, 5100, 5000);
  for (const ItemNumber n : {kVictim, by_avatar, by_victim}) {
    g.npc_stats[n].alignment = 4;
    g.npc_stats[n].enemy_alignment = 2;
  }
  combat::damage(g, kVictim, kAvatar, 0, 1, 0x0080);
  EXPECT_EQ(combat::targets(g.world, by_avatar).current, kAvatar);
  EXPECT_FALSE(combat::in_combat(g.world, by_victim));
}

TEST(Reactions, TheAvatarIsKnockedDownOrFlinchesByTheBlowsWeight) {
  struct Case {
    std::int32_t amount;
    std::uint16_t type;
    bool down;
    bool dazed;
    std::optional<std::uint64_t> first;  // the first action queued
  };
  // Bit 0x0100 in the type decides between a knock-down and a flinch. The amount then decides the
  // rest: 5 leaves a fallen Avatar dazed and makes a standing one recoil, 6 does neither.
  const Case cases[] = {
      {5, 0x0180, true, true, acts::action::kFallDown},
      {6, 0x0180, true, false, acts::action::kFallDown},
      {5, 0x0080, false, false, acts::action::kRecoil},
      {6, 0x0080, false, false, std::nullopt},  // a quiet flinch
  };
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kAvatar, kAvatarShape);
    g.avatar = AvatarState{};
    combat::damage(g, kAvatar, 0, 0, c.amount, c.type);
    const AvatarState& s = *g.avatar;
    EXPECT_EQ(s.down == 1, c.down) << c.amount << " " << c.type;
    // The daze shows as a left turn anywhere in the queue, because the fall itself comes first.
    const bool turns = std::any_of(s.queue.begin(), s.queue.end(), [](const QueuedAction& q) {
      return q.action == acts::action::kTurnLeft;
    });
    EXPECT_EQ(turns, c.dazed) << c.amount << " " << c.type;
    // An empty queue has no front to read, so it is turned into nullopt, which the quiet flinch
    // expects.
    EXPECT_EQ(s.queue.empty() ? std::nullopt : std::optional(s.queue.front().action), c.first);
    EXPECT_FALSE(combat::in_combat(g.world, kAvatar)) << "the Avatar never retaliates";
  }
}

TEST(Reactions, ABlockingAvatarHearsItsBlock) {
  struct Case {
    std::int32_t amount;
    std::uint16_t type;
    std::uint32_t pick;  // of the one draw
    std::uint16_t sound;
    std::int16_t hit_points;
  };
  // The pick is added to a base sound: 50 or 51 for a typed blow, 20 to 22 for one without type.
  // Blocking does not soften the typed blow, since 100 - 5 leaves 95.
  const Case cases[] = {
      {5, 0x0080, 0, 50, 95},
      {5, 0x0080, 1, 51, 95},
      {5, 0, 0, 20, 100},  // no type from no attacker: nothing done
      {5, 0, 2, 22, 100},
  };
  for (const Case& c : cases) {
    Game g = arena(true);
    actor(g, kAvatar, kAvatarShape);
    g.avatar = AvatarState{};
    set_last_action(g, kAvatar, 59);
    // Searches for a state whose first draw gives the wanted pick, modulo 2 for a typed blow and
    // modulo 3 otherwise. Nothing may draw between this line and the blow.
    g.world.rng.state = support::seed_where([&](XorShift32& r) {
      const std::uint32_t v = r.next();
      return (c.amount && c.type ? v & 1 : v % 3) == c.pick;
    });
    combat::damage(g, kAvatar, 0, 0, c.amount, c.type);
    EXPECT_EQ(g.npc_stats[kAvatar].hit_points, c.hit_points);
    const std::vector<GameEvent> events = game::take_events(g);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (GameEvent{GameEvent::Sound{0, c.sound, kAvatar}})) << c.sound;
  }
}

TEST(Reactions, AKickStunsUnlessTheTargetWasBusy) {
  struct Case {
    std::uint32_t shape;
    bool boots;
    bool busy;
    bool stun_draw;  // large creatures only
    std::int16_t stun;
  };
  // 5 damage: 8 x 5 + 22 = 62.
  const Case cases[] = {
      {kPerson, false, false, true, 62}, {kPerson, true, false, true, 93},
      {kPerson, false, true, true, 0},   {kTroll, false, false, true, 31},
      {kTroll, true, false, true, 62},   {kTroll, false, false, false, 0},
  };
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kVictim, c.shape);
    actor(g, kFoe, kPerson, 1100);
    set_last_action(g, kFoe, 58);
    if (c.boots) wear(g, kVictim, kBoots);
    // An animation in the world's list is what makes the victim busy, so it has to be there before
    // the blow.
    if (c.busy) g.world.animations.push_back(ActorAnimation{.actor = kVictim});
    // A large creature is stunned only when the draw is divisible by 3; the troll with the other
    // draw keeps 0.
    g.world.rng.state =
        support::seed_where([&](XorShift32& r) { return (r.next() % 3 == 0) == c.stun_draw; });
    combat::damage(g, kVictim, kFoe, 0, 5, 0x0080);
    EXPECT_EQ(g.npc_stats[kVictim].further_word, c.stun) << c.shape << c.boots << c.busy;
  }
  // The counter holds 16 bits, however hard the blow that one withstood.
  Game g = arena();
  actor(g, kVictim, kPerson);
  actor(g, kFoe, kPerson, 1100);
  set_last_action(g, kFoe, 58);
  // The flag keeps the victim alive through a blow far beyond its hit points; otherwise it would
  // die and the stun could not be checked.
  g.npc_stats[kVictim].withstand_death = true;
  // 8 x 0x20000001 is 0x100000008, whose low 16 bits are 8, and 8 + 22 = 30.
  combat::damage(g, kVictim, kFoe, 0, 0x20000001, 0x0080);
  EXPECT_FALSE(g.npc_stats[kVictim].dead);
  EXPECT_EQ(g.npc_stats[kVictim].further_word, 30);  // 8 x 0x20000001 + 22, in 16 bits
}

// Every action of one entry in each direction, for the shape.
void reactions_give_actions(Game& g, std::uint32_t shape,
                            std::initializer_list<std::uint64_t> actions, std::uint8_t repeat) {
  // All the numbers share this one action, so the delay given in repeat applies to each of them.
  auto action = std::make_shared<AnimAction>();
  for (auto& d : action->directions) d = {{.frame = 1}};
  action->frame_delay = repeat;
  auto s = std::make_shared<AnimShape>();
  for (const std::uint64_t a : actions) s->actions[a] = action;
  if (g.data->anim.shapes.size() <= shape) g.data->anim.shapes.resize(shape + 1);
  g.data->anim.shapes[shape] = s;
}

TEST(Reactions, TheStruckRecoilTowardTheBlowThenStandReady) {
  Game g = arena();
  // The actions have to exist for the shape before the blow: 13 is the recoil and 15 the stance
  // that follows it.
  reactions_give_actions(g, kPerson, {2, 13, 15}, 3);
  actor(g, kVictim, kPerson);
  combat::damage(g, kVictim, 0, 10, 1, 0x0080);  // direction 2, from the west
  ASSERT_EQ(g.world.animations.size(), 1u);
  const ActorAnimation& a = g.world.animations[0];
  EXPECT_EQ(a.action, 13u);
  // The recoil faces against the blow: a blow in direction 2 turns the victim to (2 + 4) modulo 8
  // = 6.
  EXPECT_EQ(a.direction, 6u);
  ASSERT_TRUE(a.follow_up);
  EXPECT_EQ(a.follow_up->first, 15u) << "it fights the Avatar now";
}

}  // namespace
