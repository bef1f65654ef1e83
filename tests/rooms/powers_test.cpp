#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/packet_record.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "core/records/person.h"
#include "creatures/selection_and_discovery.h"
#include "rooms/DUNGEON.h"
#include "rooms/HAND.h"
#include "rooms/MAGIC.h"
#include "rooms/MAGIC_casts.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/SIGHT.h"
#include "sound/SOUND3D.h"
#include "sound/creature_sound_set.h"
#include "rooms_fixture.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

class Powers : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    for (int kind = 0; kind < kPowerKinds; ++kind)
      for (int level = 0; level <= kPowerMaxLevel; ++level) {
        game.game_config.values[kind * 19 + 17 + level] = 100 * (level + 1);  // cost
        game.game_config.values[kind * 19 + 27 + level] = 8 + level;          // strength
      }
    give_gold(0, 10000);
  }
  static void give_gold(int player, int32_t gold) {
    game.dungeons[player].reserve_gold = gold;
    game.dungeons[player].total_gold = gold;
  }
  static int32_t gold(int player) { return game.dungeons[player].total_gold; }
  static void own_floor(int sx, int sy, int owner) {
    SlabMap& s = slab_at(uint32_t(sx), uint32_t(sy));
    slab_set_owner(s, uint32_t(owner));
    for (int j = 0; j < 9; ++j) map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3)).data |= 1u << 28;
  }
};

TEST_F(Powers, SlapSpacing) {
  Thing& creature = raw_thing(kThingCreature);
  creature.owner = 0;
  Dungeon& d = game.dungeons[0];
  d.last_slap_turn = 990;
  EXPECT_EQ(cast_slap_on_thing(0, creature), 0);  // 10 turns
  game.game_turn = 1001;
  EXPECT_EQ(cast_slap_on_thing(0, creature), 1);  // 11 turns
  EXPECT_EQ(pv(d.last_slap_turn), 1001);
  EXPECT_EQ(pv(d.slaps_given), 1);
  EXPECT_EQ(pv(game.players[0].instance_target), creature.index);
}

TEST_F(Powers, HandMarksOwnCreaturesOnTheNineCellsAround) {
  struct Case {
    int cell_x, cell_y, owner;
    uint8_t marker;
  };
  const Case cases[] = {{50, 50, 0, 20}, {49, 51, 0, 20}, {51, 49, 0, 20}, {52, 50, 0, 0}, {50, 48, 0, 0},
                        {50, 50, 1, 0}};
  std::vector<Thing*> made;
  for (const Case& c : cases) {
    made.push_back(create_creature(Coord3d{uint16_t(c.cell_x * 256 + 128), uint16_t(c.cell_y * 256 + 128), 0}, 1,
                                   c.owner));
    ASSERT_NE(made.back(), nullptr);
  }
  mark_player_creatures_around(0, 50, 50);
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(+person_of(*made[i])->marker_turns, cases[i].marker) << cases[i].cell_x << "," << cases[i].cell_y;
  mark_player_creatures_around(0, 0, 0);  // the map's corner: cells off the map are skipped
}

TEST_F(Powers, PanelFiguresOfPowers) {
  Dungeon& d = game.dungeons[0];
  d.imp_count = 5;
  d.sacrificed_of_kind[23] = 2;
  EXPECT_EQ(power_first_price(0, kPowerImp), 4 * 100 / 2);
  EXPECT_EQ(power_first_price(0, kPowerSlap), 100);
  EXPECT_EQ(power_in_effect(0, kPowerObey), 0);
  d.obey_start_turn = 900;
  EXPECT_EQ(power_in_effect(0, kPowerObey), 1);
  EXPECT_EQ(power_in_effect(4 + 1, kPowerObey), 0);  // the neutral player has no record
}

TEST_F(Powers, ImpCostGrowsWithImpsLessSacrifices) {
  own_floor(10, 10, 0);
  Dungeon& d = game.dungeons[0];
  d.imp_count = 5;
  d.sacrificed_of_kind[23] = 2;
  ASSERT_EQ(cast_imp(0, 31, 31), 1);
  EXPECT_EQ(gold(0), 10000 - 4 * 100 / 2);
  own_floor(33, 33, 1);
  EXPECT_EQ(cast_imp(0, 100, 100), 0);  // not its own ground: refused, free
  EXPECT_EQ(gold(0), 10000 - 200);
  EXPECT_EQ(sound_count(2, 119), 1);
}

// The new imp is heard with its own kind's appearing sound, not a fixed sample.
TEST_F(Powers, ImpAppearsWithItsKindsSound) {
  own_floor(10, 10, 0);
  sound3d_set_listener_position(31 * 256 + 128, 31 * 256 + 128, 0);
  ASSERT_EQ(cast_imp(0, 31, 31), 1);
  const SoundSetPair& appearing = *creature_sound_pair(23, 3);
  ASSERT_NE(appearing.first, 3);
  int heard = 0;
  for (int s = appearing.first; s < appearing.first + appearing.count; ++s) heard += sound_count(3, s);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(sound_count(3, 3), 0);
}

TEST_F(Powers, LightningSpacingAndTargets) {
  own_floor(10, 10, 0);
  ASSERT_EQ(cast_lightning(0, 31, 31, 0), 1);
  EXPECT_EQ(pv(game.dungeons[0].push_distance), 256);
  game.game_turn += 20;
  EXPECT_EQ(can_cast_power_at(0, kPowerLightning, 31, 31, 0), 0);
  game.game_turn += 1;
  EXPECT_EQ(can_cast_power_at(0, kPowerLightning, 31, 31, 0), 1);
  // On an enemy: lightning may act on others, speed may not.
  Thing& enemy = raw_thing(kThingCreature);
  enemy.owner = 1;
  enemy.pos = {31 * 256 + 128, 31 * 256 + 128, 0};
  const int32_t before = gold(0);
  use_power_on_thing(0, kPowerSpeed, enemy, 0);
  EXPECT_EQ(gold(0), before);
  use_power_on_thing(0, kPowerLightning, enemy, 0);
  EXPECT_EQ(gold(0), before - 100);
}

TEST_F(Powers, CaveInOnAFallingCaveInIsFree) {
  own_floor(10, 10, 0);
  Thing& falling = raw_thing(kThingEffectElement);
  falling.model = 46;
  falling.pos = {31 * 256 + 128, 31 * 256 + 128, 0};
  place_thing_in_mapwho(falling);
  EXPECT_EQ(cast_cave_in(0, 31, 31, 3), 0);
  EXPECT_EQ(gold(0), 10000);
}

TEST_F(Powers, AddAndRemoveSpells) {
  ErrorCapture errors;
  player_remove_spell(kPowerObey, 0);
  EXPECT_TRUE(errors.saw("CANNOT REMOVE A SPELL FROM PLAYER AS HE DOESN'T HAVE IT!"));
  player_add_spell(kPowerObey, 0);
  EXPECT_EQ(game.dungeons[0].power_allowed[kPowerObey], 1);
  toggle_obey(0);
  EXPECT_NE(pv(game.dungeons[0].obey_start_turn), 0);
  player_remove_spell(kPowerObey, 0);
  EXPECT_EQ(pv(game.dungeons[0].obey_start_turn), 0);
  EXPECT_EQ(game.dungeons[0].power_count[kPowerObey], 0);
}

TEST_F(Powers, ObeyWithoutGoldStopsAtItsFirstPayment) {
  give_gold(0, 50);
  game.game_config.values[kPowerObey * 19 + 26] = 10;  // period
  toggle_obey(0);
  for (int i = 0; i < 10; ++i) {
    ++game.game_turn;
    update_dungeon_powers();
  }
  EXPECT_EQ(pv(game.dungeons[0].obey_start_turn), 0);
  EXPECT_EQ(gold(0), 50);
}

TEST_F(Powers, ObeyChangesTheStoredSpeedOfCreaturesAndImps) {
  game.creature_stats[5].base_speed = 32;
  game.creature_stats[23].base_speed = 48;
  Thing* fighter = create_creature(Coord3d{uint16_t(30 * 256 + 128), uint16_t(30 * 256 + 128), 0}, 5, 0);
  Thing* imp = create_creature(Coord3d{uint16_t(33 * 256 + 128), uint16_t(30 * 256 + 128), 0}, 23, 0);
  ASSERT_NE(fighter, nullptr);
  ASSERT_NE(imp, nullptr);
  toggle_obey(0);
  EXPECT_EQ(pv(person_of(*fighter)->base_speed), 40);  // 32 x 5 / 4
  EXPECT_EQ(pv(person_of(*imp)->base_speed), 60);
  toggle_obey(0);
  EXPECT_EQ(pv(person_of(*fighter)->base_speed), 32);
  EXPECT_EQ(pv(person_of(*imp)->base_speed), 48);
}

TEST_F(Powers, SecondArmageddonIsRefusedFree) {
  give_gold(1, 10000);
  cast_armageddon(0);
  EXPECT_EQ(pv(game.program_values.armageddon_start_turn), 1000);
  cast_armageddon(1);
  EXPECT_EQ(gold(1), 10000);
  EXPECT_EQ(pv(game.program_values.armageddon_caster), 0);
}

TEST_F(Powers, CallToArmsOnOwnGroundCostsNothing) {
  own_floor(10, 10, 0);
  game.game_config.values[kPowerCallToArms * 19 + 26] = 5;
  ASSERT_EQ(cast_call_to_arms(0, 31, 31, 2, 0), 1);
  for (int i = 0; i < 20; ++i) {
    ++game.game_turn;
    process_call_to_arms(0);
  }
  EXPECT_EQ(gold(0), 10000);
  ASSERT_EQ(cast_call_to_arms(0, 32, 31, 2, 0), 1);  // moved, free
  EXPECT_EQ(game.dungeons[0].call_to_arms_x, 32);
  EXPECT_EQ(gold(0), 10000);
  turn_off_call_to_arms(0);
  EXPECT_EQ(pv(game.dungeons[0].call_to_arms_start_turn), 0);
}

// Cast again while it is on, the call moves its banner but keeps the level it was
// cast at; cast anew once off, it takes the new level.
TEST_F(Powers, ACallToArmsMovedKeepsItsLevel) {
  own_floor(10, 10, 0);
  ASSERT_EQ(cast_call_to_arms(0, 31, 31, 2, 0), 1);
  ASSERT_EQ(cast_call_to_arms(0, 32, 31, 5, 0), 1);
  EXPECT_EQ(game.dungeons[0].call_to_arms_x, 32);
  EXPECT_EQ(game.dungeons[0].call_to_arms_level, 2);
  turn_off_call_to_arms(0);
  delete_thing(*thing_get(game.players[0].banner_thing));
  game.players[0].banner_thing = 0;
  ASSERT_EQ(cast_call_to_arms(0, 31, 31, 4, 0), 1);
  EXPECT_EQ(game.dungeons[0].call_to_arms_level, 4);
}

// Holding audience takes every free creature of the caster to its heart, where each
// starts its walk by picking a point, whatever move it had before; the caster's and
// every other machine hear it, as they hear obey switched on.
TEST_F(Powers, HoldAudienceGathersAtTheHeartAndIsHeardByAll) {
  for (int player : {0, 1}) {
    SCOPED_TRACE(player);
    give_gold(player, 10000);
    Thing* heart = create_object(Coord3d{uint16_t(40 * 256 + 128), uint16_t(40 * 256 + 128), 0}, 5, uint16_t(player), -1);
    ASSERT_NE(heart, nullptr);
    game.dungeons[player].heart_thing = heart->index;
    Thing* c = create_creature(Coord3d{uint16_t(20 * 256 + 128), uint16_t(20 * 256 + 128), 0}, 1, player);
    ASSERT_NE(c, nullptr);
    Person& p = *person_of(*c);
    set_audience_phase(p, 0);  // what an audience before left behind
    p.move_target = Coord3d{uint16_t(60 * 256), uint16_t(60 * 256), 0};
    host::null::audio_clear_calls();
    cast_hold_audience(player);
    EXPECT_EQ(+c->state, 52);
    EXPECT_EQ(audience_phase(p), -1);
    EXPECT_EQ(int{c->pos.x >> 8}, 40);
    EXPECT_EQ(sound_count(2, 58), 1);
    host::null::audio_clear_calls();
    toggle_obey(player);
    EXPECT_EQ(sound_count(2, 58), 1);
  }
}

TEST_F(Powers, SightRecastAndEdge) {
  ASSERT_EQ(cast_sight(0, 1, 1, 0), 1);  // strength 8 turns open
  const Dungeon& d = game.dungeons[0];
  EXPECT_EQ(gold(0), 9900);
  // Near the edge the filled mask stays 0 outside the map.
  game.dungeons[0].sight_mask[13 * 26 + 0] = 1;
  game.dungeons[0].sight_mask[13 * 26 + 20] = 1;
  fill_sight_area_mask(0);
  EXPECT_EQ(game.dungeons[0].sight_mask[13 * 26 + 5], 0);  // x = -7
  EXPECT_EQ(game.dungeons[0].sight_mask[13 * 26 + 15], 1);
  EXPECT_EQ(get_heart_area_value(3, 1, 0), 1);
  EXPECT_EQ(get_heart_area_value(300, 1, 0), 0);
  ++game.game_turn;
  EXPECT_EQ(cast_sight(0, 50, 60, 0), 0);  // still opening: the move is recorded, free
  EXPECT_EQ(gold(0), 9900);
  EXPECT_EQ(d.dungeon_flags & 0x04, 0x04);
  EXPECT_EQ(d.sight_recast_x, 50);
  // A frame lends the mask and leaves the structure as it was.
  std::vector<uint8_t> before(sizeof game);
  std::memcpy(before.data(), &game, sizeof game);
  reveal_sight_area_for_drawing(0);
  EXPECT_NE(map_revealed_bits(map_element_at(3, 1)) & 1, 0u);
  EXPECT_EQ(map_revealed_bits(map_element_at(3, 2)) & 1, 0u);
  restore_sight_area_after_drawing(0);
  EXPECT_EQ(std::memcmp(before.data(), &game, sizeof game), 0);
}

TEST_F(Powers, NinthPickUpIsRefusedBeforeAnyTest) {
  Dungeon& d = game.dungeons[0];
  Thing& box = raw_thing(kThingObject);
  box.owner = 0;
  box.model = 86;
  game.players[0].pointer_thing = box.index;
  d.hand_count = 8;
  const Thing kept = box;
  EXPECT_EQ(process_hand_pick_up(0, box.index), 0);
  EXPECT_EQ(+d.hand_count, 8);
  EXPECT_EQ(std::memcmp(&box, &kept, sizeof box), 0);  // neither opened nor lifted
}

}  // namespace

namespace {

// A power cast on a creature from its panel takes its level from the sender's charge
// (a quarter of it, at most 8), as a cast on the map does: the packet carries no level.
TEST_F(Powers, APowerOnACreatureIsCastAtTheSendersChargedLevel) {
  Thing& own = raw_thing(kThingCreature);
  own.owner = 0;
  game.dungeons[0].power_count[kPowerSpeed] = 1;
  game.dungeons[0].total_gold = 1000000;
  const auto cast_by_packet = [&](int32_t charge) {
    Player& p = game.players[0];
    p.power_charge = charge;
    Packet* packet = player_packet(p);
    EXPECT_NE(packet, nullptr);
    if (packet) set_packet_action(*packet, PCKT_USE_POWER_ON_THING, kPowerSpeed, static_cast<uint16_t>(own.index));
    process_global_packet_action(0);
  };
  const auto cast_directly = [&](int level) { use_power_on_thing(0, kPowerSpeed, own, level); };
  struct Case {
    int32_t charge;
    int level;
  } cases[] = {{0, 0}, {13, 3}, {35, 8}, {400, 8}};
  std::vector<uint8_t> saved(sizeof game);
  std::memcpy(saved.data(), &game, sizeof game);
  for (const Case& c : cases) {
    std::memcpy(&game, saved.data(), sizeof game);
    cast_directly(c.level);
    std::vector<uint8_t> direct(sizeof game);
    std::memcpy(direct.data(), &game, sizeof game);
    std::memcpy(&game, saved.data(), sizeof game);
    cast_by_packet(c.charge);
    // The charge and the packet are the sender's input, not the cast's outcome.
    game.players[0].power_charge = 0;
    reinterpret_cast<GameStructure*>(direct.data())->players[0].power_charge = 0;
    const size_t slot = size_t(reinterpret_cast<uint8_t*>(player_packet(game.players[0])) - reinterpret_cast<uint8_t*>(&game));
    std::memset(reinterpret_cast<uint8_t*>(&game) + slot, 0, sizeof(Packet));
    std::memset(direct.data() + slot, 0, sizeof(Packet));
    // The emitter handle is this machine's sound layer's, which a copy of the game keeps.
    const size_t emitter = size_t(reinterpret_cast<uint8_t*>(&own.sound_emitter) - reinterpret_cast<uint8_t*>(&game));
    direct[emitter] = reinterpret_cast<uint8_t*>(&game)[emitter];
    EXPECT_EQ(std::memcmp(&game, direct.data(), sizeof game), 0) << "charge " << c.charge;
  }
}

TEST_F(Powers, PowerOnThingPacketsAreChecked) {
  Thing& own = raw_thing(kThingCreature);
  own.owner = 0;
  Thing& object = raw_thing(kThingObject);
  game.dungeons[0].power_count[kPowerHeal] = 1;
  game.dungeons[0].power_count[kPowerUnused17] = 1;
  Packet packet{};
  packet.action = PCKT_USE_POWER_ON_THING;
  const struct {
    int thing, kind_and_level, valid;
  } cases[] = {
      {own.index, kPowerHeal, 1},         {own.index, kPowerHeal + 8 * 256, 0},  // the level is the charge's
      {own.index, kPowerHeal + 9 * 256, 0}, {own.index, kPowerSpeed, 0},  // not held
      {own.index, kPowerUnused17, 0},     {own.index, 0, 0},
      {object.index, kPowerHeal, 0},      {0, kPowerHeal, 0},
      {kThingSlots, kPowerHeal, 0},       {-5, kPowerHeal, 0},
  };
  for (const auto& c : cases) {
    packet.param1 = static_cast<int16_t>(c.kind_and_level);
    packet.param2 = static_cast<int16_t>(c.thing);
    EXPECT_EQ(packet_action_valid(0, packet), c.valid) << c.thing << " " << c.kind_and_level;
    EXPECT_EQ(packet_action_valid(1, packet), 0);  // player 1 holds no power
  }
}

}  // namespace

namespace {

// Destroy walls digs the 3 x 3 slabs around the point by its level's pattern (earth is
// dug wherever the pattern does anything): the centre alone at level 0, all nine at
// level 8. It needs a solid, revealed cell and is paid for at its level; refused, it
// costs nothing and changes nothing.
TEST_F(Powers, DestroyWallsDigsByItsLevelsPattern) {
  struct Case {
    int level;
    bool solid_target;
    int result;
    int dug;  // slabs of the nine dug out
  } cases[] = {{0, true, 1, 1}, {8, true, 1, 9}, {3, false, 0, 0}};
  auto earth = [](int sx, int sy, bool solid) {
    slab_at(uint32_t(sx), uint32_t(sy)).slab = solid ? 2 : 10;
    for (int j = 0; j < 9; ++j) {
      uint8_t& flags = map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3)).flags;
      flags = uint8_t(solid ? flags | kCellSolid : flags & ~kCellSolid);
    }
  };
  for (const Case& c : cases) {
    for (int sy = 9; sy <= 11; ++sy)
      for (int sx = 9; sx <= 11; ++sx) {
        earth(sx, sy, true);
        reveal_slab_for_player(0, sx, sy);
      }
    if (!c.solid_target) earth(10, 10, false);
    ASSERT_EQ(bool(map_element_at(31, 31).flags & kCellSolid), c.solid_target);
    give_gold(0, 10000);
    EXPECT_EQ(cast_destroy_walls(0, 31, 31, c.level), c.result) << c.level;
    int dug = 0;
    for (int sy = 9; sy <= 11; ++sy)
      for (int sx = 9; sx <= 11; ++sx) dug += slab_at(uint32_t(sx), uint32_t(sy)).slab != 2;
    EXPECT_EQ(dug - (c.solid_target ? 0 : 1), c.dug) << c.level;
    EXPECT_EQ(gold(0), c.result ? 10000 - 100 * (c.level + 1) : 10000) << c.level;
    if (c.level == 0) EXPECT_NE(slab_at(10, 10).slab, 2) << "the centre is the one dug";
  }
}

}  // namespace
