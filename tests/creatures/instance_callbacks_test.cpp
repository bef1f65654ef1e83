#include <cstring>

#include "core/GameStructure.h"
#include "creature_fixture.h"
#include "creatures/instance_callbacks.h"
#include "kernel/objects.h"
#include "world/SLAB.h"

class DigCallback : public CreatureTest {
 protected:
  static void put_rule(std::size_t xp_offset, int32_t value, int bytes) {
    std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(xp_offset), &value, size_t(bytes));
  }
  // An imp of player 0 digging gold at map cell (31, 31) as task 0.
  Thing& digger(uint8_t slab_kind, uint8_t health) {
    put_rule(1370449, 300, 2);  // gold per gold slab
    game.level_values.slab_health_table[1] = 600;  // a gold slab's
    game.level_values.slab_health_table[2] = 999;  // a wall's
    put_rule(1371045, 60, 4);   // dig damage to own slabs
    put_rule(1371049, 60, 4);
    Dungeon& d = game.dungeons[0];
    d.imp_task_length = 1;
    d.imp_tasks[0] = 2;
    d.imp_tasks[1] = 31;
    d.imp_tasks[2] = 31;
    SlabMap& slab = slab_at_cell(31, 31);
    slab.slab = slab_kind;
    slab.health = health;
    Thing& imp = make(23, 0);
    person(imp).imp_job[0] = 31;
    person(imp).imp_job[1] = 31;
    return imp;
  }
};

TEST_F(DigCallback, GoldSlabsPayByDamageAndGemsNeverWear) {
  Thing& imp = digger(10, 200);
  instance_callbacks::instance_dig(imp, nullptr);
  EXPECT_EQ(+slab_at_cell(31, 31).health, 140);
  EXPECT_EQ(thing_gold(imp), 60 * 300 / 600);
  EXPECT_EQ(+game.dungeons[0].gold_mined, 30);

  Thing& gem = digger(52, 200);
  instance_callbacks::instance_dig(gem, nullptr);
  EXPECT_EQ(+slab_at_cell(31, 31).health, 200);
  EXPECT_EQ(thing_gold(gem), 5);

  // A gold slab dug from its full health to floor pays the gold of one gold slab, in
  // blows of 60 and a last one of what is left.
  Thing& whole = digger(1, 240);
  game.level_values.slab_health_table[1] = 240;
  for (int blow = 0; blow < 4 && slab_at_cell(31, 31).slab == 1; ++blow) instance_callbacks::instance_dig(whole, nullptr);
  EXPECT_NE(+slab_at_cell(31, 31).slab, 1);
  EXPECT_EQ(thing_gold(whole), 300);

  // A task index beyond the list's length, or a task that moved, does nothing.
  Thing& lost = digger(10, 200);
  person(lost).imp_job[2] = 1;
  instance_callbacks::instance_dig(lost, nullptr);
  person(lost).imp_job[2] = 0;
  person(lost).imp_job[0] = 30;
  instance_callbacks::instance_dig(lost, nullptr);
  EXPECT_EQ(thing_gold(lost), 0);
  EXPECT_EQ(+slab_at_cell(31, 31).health, 200);
}

TEST_F(DigCallback, ShotHitClassFollowsControlAndOwnership) {
  Thing& c = make(2, 0);
  Thing& friend_ = make(2, 0);
  Thing& enemy = make(2, 1);
  EXPECT_EQ(instance_callbacks::instance_shot_hit_class(c, nullptr), 4);
  EXPECT_EQ(instance_callbacks::instance_shot_hit_class(c, &friend_), 2);
  EXPECT_EQ(instance_callbacks::instance_shot_hit_class(c, &enemy), 4);
  c.flags |= kThingControlled;
  EXPECT_EQ(instance_callbacks::instance_shot_hit_class(c, nullptr), 1);
  EXPECT_EQ(instance_callbacks::instance_shot_hit_class(c, &enemy), 2);
}
