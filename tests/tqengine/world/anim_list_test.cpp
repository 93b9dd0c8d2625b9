/*
 * Checks the list of running animations, which keeps at most one record per actor in start order
 * and also finds a record by actor number. A random run compares it with a plain vector after
 * every operation, in order as well as in lookups. The last part drives the list through the
 * World's own calls and checks that a lookup gives the same record as a walk.
 */
#include "tqengine/src/world/anim_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "tests/tqengine/world/actor_fixture.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/load.hpp"

namespace {

using namespace actor_test;

// (actor, action) of each record, in order.
using Records = std::vector<std::pair<ItemNumber, std::uint64_t>>;

ActorAnimation record(ItemNumber actor, std::uint64_t action) {
  ActorAnimation r;
  r.actor = actor;
  r.action = action;
  return r;
}

Records records_of(const AnimationList& list) {
  Records out;
  for (const ActorAnimation& r : list) out.emplace_back(r.actor, r.action);
  return out;
}

// The list's rules on a plain vector: a record for an actor replaces the
// actor's earlier one and goes last.
void model_push(Records& model, ItemNumber actor, std::uint64_t action) {
  std::erase_if(model, [actor](const auto& r) { return r.first == actor; });
  model.emplace_back(actor, action);
}

TEST(AnimationList, HoldsOneRecordAnActorInStartOrder) {
  AnimationList list;
  list.push_back(record(7, 1));
  list.push_back(record(8, 2));
  list.push_back(record(7, 3));
  EXPECT_EQ(records_of(list), (Records{{8, 2}, {7, 3}})) << "a new start goes last";
  ASSERT_NE(list.find(7), nullptr);
  EXPECT_EQ(list.find(7)->action, 3u);
  EXPECT_EQ(list.find(9), nullptr);
  EXPECT_EQ(list[1].actor, 7);
  list.erase(8);
  // Actor 9 has no record, so this erase changes nothing.
  list.erase(9);
  EXPECT_EQ(records_of(list), (Records{{7, 3}}));
  // Compares addresses: a lookup must hand out the record in the list itself, not a copy.
  EXPECT_EQ(&list.front(), list.find(7));
}

// The list against a plain vector over thousands of operations of every
// kind on a few actors: its lookups never go stale.
TEST(AnimationList, AnswersAsAPlainListDoesUnderAnyMixOfOperations) {
  // A fixed seed makes every run go through the same operations, so a failing step can be
  // repeated.
  std::mt19937 rng(4120);
  AnimationList list;
  Records model;
  for (int step = 0; step < 10000; ++step) {
    // Ten actors are few enough that starts often replace an existing record and erases often hit
    // one.
    const auto actor = static_cast<ItemNumber>(1 + rng() % 10);
    const std::uint64_t action = rng() % 100;
    switch (rng() % 6) {
      case 0:
      case 1:
        list.push_back(record(actor, action));
        model_push(model, actor, action);
        break;
      case 2:
        list.erase(actor);
        std::erase_if(model, [actor](const auto& r) { return r.first == actor; });
        break;
      case 3: {
        // Keeps the records of even actions, and changes the others' actions.
        list.keep_if([](ActorAnimation& r) {
          r.action += 2;
          return r.action % 2 == 0;
        });
        // Adding 2 does not change whether an action is even, so the model may drop the odd ones
        // first and add afterwards. Action 4 becomes 6 and stays; 5 becomes 7 and goes.
        std::erase_if(model, [](const auto& r) { return r.second % 2 != 0; });
        for (auto& r : model) r.second += 2;
        break;
      }
      case 4: {
        AnimationList more;
        more.push_back(record(actor, action));
        // The wrap keeps the second actor within 1 to 10 and different from the first: 3 gives 4,
        // and 10 gives 1. So the appended list holds two records.
        more.push_back(record(static_cast<ItemNumber>(actor % 10 + 1), action + 1));
        // The model has to read the appended records first, since the append below may empty that
        // list.
        for (const auto& [a, act] : records_of(more)) model_push(model, a, act);
        list.append(std::move(more));
        break;
      }
      default: {
        // Covers move construction and copy assignment in one go. The moved list dies at the end
        // of this block, so lookups that still pointed into it would be stale at the checks below.
        AnimationList moved = std::move(list);
        list = moved;
        break;
      }
    }
    ASSERT_EQ(records_of(list), model) << "step " << step;
    for (ItemNumber a = 1; a <= 10; ++a) {
      const auto found =
          std::find_if(model.begin(), model.end(), [a](const auto& r) { return r.first == a; });
      ASSERT_EQ(list.contains(a), found != model.end()) << "step " << step << ", actor " << a;
      if (found != model.end()) ASSERT_EQ(list.find(a)->action, found->second);
    }
  }
}

// Every way the World starts, stops or forgets an animation leaves the
// list answering for each actor what a walk over it finds.
TEST_F(ActorAnim, EveryWriterKeepsTheListsLookupsRight) {
  const ItemNumber second = b.npc(9, kBody, 700, 600, kTop);
  auto check = [&](const char* what) {
    for (const ItemNumber a : {walker, second}) {
      const ActorAnimation* walked = nullptr;
      for (const ActorAnimation& r : w().animations) {
        // Takes the first match of a plain walk. The comparison below is by address, so the lookup
        // has to give this very record, or null when there is none.
        if (r.actor == a && walked == nullptr) walked = &r;
      }
      EXPECT_EQ(w().animations.find(a), walked) << what << ", actor " << a;
      EXPECT_EQ(actors::is_animating(w(), a), walked != nullptr) << what << ", actor " << a;
    }
  };
  actors::start_animation(w(), d(), walker, kWalk, 2);
  actors::start_animation(w(), d(), second, kTen, 2);
  check("started");
  actors::start_in_place(w(), d(), walker, kBow, 2, kBow);
  check("started in place");
  actors::step_all(w(), d(), {});
  check("stepped");
  actors::stop_animation(w(), d(), second);
  check("stopped");
  // Started again so that a record remains to be found while the walker's is taken away.
  actors::start_animation(w(), d(), second, kTen, 2);
  world::forget_actor(w(), walker);
  check("forgotten");
  world::remove_item(w(), second);
  check("removed");
  // Both actors' records are gone by now, so the walker starts again to give leave_map something
  // to clear.
  actors::start_animation(w(), d(), walker, kWalk, 2);
  world::leave_map(w());
  check("the map left");
  EXPECT_TRUE(w().animations.empty());
}

}  // namespace
