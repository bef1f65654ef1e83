#include "core/class_list_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/thing_create.h"
#include "kernel_fixture.h"

namespace {

using ClassListWalk = KernelTest;

std::vector<int> by_links(int list) {
  std::vector<int> order;
  for (Thing* t = thing_get(uint32_t(thing_list_get(list)->head)); t; t = thing_get(t->class_next))
    order.push_back(t->index);
  return order;
}

std::vector<int> walked(int list) {
  std::vector<int> order;
  walk_class_list(list, [&](const Thing& t) {
    order.push_back(t.index);
    return false;
  });
  return order;
}

// Each change lands between two walks, so the second walk meets a kept order that no
// longer holds at the head, in the middle or at the end.
TEST_F(ClassListWalk, VisitsTheLinkedOrderAfterEveryKindOfChange) {
  std::vector<Thing*> things;
  for (int i = 0; i < 6; ++i) things.push_back(&raw_thing(kThingCreature));
  raw_thing(kThingObject);  // another list, which must not be walked
  EXPECT_EQ(walked(kListCreatures), by_links(kListCreatures));
  EXPECT_EQ(walked(kListCreatures).size(), 6u);

  const std::vector<void (*)(std::vector<Thing*>&)> changes = {
      [](std::vector<Thing*>& t) { remove_thing_from_class_list(*t[2], kListCreatures); },     // middle
      [](std::vector<Thing*>& t) { remove_thing_from_class_list(*t[0], kListCreatures); },     // tail
      [](std::vector<Thing*>& t) { remove_thing_from_class_list(*t[5], kListCreatures); },     // head
      [](std::vector<Thing*>& t) { add_thing_to_class_list(*t[2], kListCreatures); },          // new head
      [](std::vector<Thing*>& t) {  // the same length with two things swapped in place
        remove_thing_from_class_list(*t[2], kListCreatures);
        remove_thing_from_class_list(*t[4], kListCreatures);
        add_thing_to_class_list(*t[2], kListCreatures);
        add_thing_to_class_list(*t[4], kListCreatures);
      },
      [](std::vector<Thing*>& t) {  // emptied
        for (Thing* x : t) remove_thing_from_class_list(*x, kListCreatures);
      },
      [](std::vector<Thing*>& t) { add_thing_to_class_list(*t[1], kListCreatures); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    changes[i](things);
    EXPECT_EQ(walked(kListCreatures), by_links(kListCreatures)) << "change " << i;
    EXPECT_EQ(walked(kListCreatures), by_links(kListCreatures)) << "again after change " << i;
  }
}

// A whole new game structure (a load) changes the links without any list call.
TEST_F(ClassListWalk, FollowsTheLinksOfAReplacedGame) {
  for (int i = 0; i < 5; ++i) raw_thing(kThingCreature);
  walked(kListCreatures);
  Thing& a = game.things[game.thing_lists[kListCreatures].head];
  Thing& b = game.things[a.class_next];
  Thing& c = game.things[b.class_next];
  a.class_next = c.index;  // b dropped by hand, as a loaded game may hold it
  EXPECT_EQ(walked(kListCreatures), by_links(kListCreatures));
  EXPECT_EQ(walked(kListCreatures).size(), 4u);
  c.class_next = 4000;  // a broken link ends the walk
  EXPECT_EQ(walked(kListCreatures), (std::vector<int>{a.index, c.index}));
}

TEST_F(ClassListWalk, StopsOnTheThingTheVisitorChoosesAndStillFollowsTheLinksAfter) {
  for (int i = 0; i < 5; ++i) raw_thing(kThingCreature);
  const std::vector<int> all = by_links(kListCreatures);
  for (int stop : {0, 2, 4}) {
    int visits = 0;
    Thing* found = walk_class_list(kListCreatures, [&](const Thing& t) {
      ++visits;
      return t.index == all[stop];
    });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(int(found->index), all[stop]);
    EXPECT_EQ(visits, stop + 1);
    EXPECT_EQ(walked(kListCreatures), all);
  }
  // A stop in the part read by the links, just after a change.
  remove_thing_from_class_list(game.things[all[1]], kListCreatures);
  EXPECT_EQ(walk_class_list(kListCreatures, [&](const Thing& t) { return t.index == all[2]; })->index + 0, all[2]);
  EXPECT_EQ(walked(kListCreatures), by_links(kListCreatures));
  EXPECT_EQ(walk_class_list(kListShots, [](const Thing&) { return true; }), nullptr);
  EXPECT_EQ(walk_class_list(-1, [](const Thing&) { return true; }), nullptr);
}

}  // namespace
