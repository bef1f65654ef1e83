#include <gtest/gtest.h>

#include "creatures/creature_states.h"
#include "core/records/person.h"
#include "creatures/damage_and_death.h"
#include "creatures/imp_common.h"
#include "kernel/player_actions.h"
#include "kernel/SETUP.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "rooms/SPECIALS.h"
#include "rooms/special_menus.h"
#include "rooms_fixture.h"
#include "gui/NEWGUI.h"
#include "gui/menu_catalogue.h"
#include "sound/announcer.h"
#include "support/error_capture.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

class SpecialsTest : public RoomsTest {
 protected:
  Thing* box(int model) {
    Thing* t = create_object(kMiddle, uint16_t(model), 0, -1);
    EXPECT_NE(t, nullptr);
    return t;
  }
  Thing* creature(int kind, int owner) {
    Thing* t = create_creature(kMiddle, kind, owner);
    EXPECT_NE(t, nullptr);
    return t;
  }
  static int count_of_kind(int owner, int kind) {
    int n = 0;
    const ThingList* list = thing_list_get(kListCreatures);
    for (int32_t i = list->head; i != 0;) {
      const Thing* t = thing_get(uint32_t(i));
      n += t->owner == owner && t->model == kind;
      i = t->class_next;
    }
    return n;
  }
  static bool announced(int message) {
    if (announcer_current_message() == message) return true;
    for (int i = 0; i < kAnnouncerQueueLength; ++i)
      if (announcer_queue()[i].waiting && announcer_queue()[i].message == message) return true;
    return false;
  }
  static int effects_of_kind(int kind) {
    int n = 0;
    const ThingList* list = thing_list_get(kListEffects);
    for (int32_t i = list->head; i != 0;) {
      const Thing* t = thing_get(uint32_t(i));
      n += t->model == kind;
      i = t->class_next;
    }
    return n;
  }
  static void clear_effects() {
    while (const int32_t head = thing_list_get(kListEffects)->head) delete_thing(*thing_get(uint32_t(head)));
  }
  // The remainder the next seed step gives for n.
  static uint32_t next_remainder(uint32_t n) {
    const uint32_t seed = game.game_seed;
    const uint32_t r = game_random(n);
    game.game_seed = seed;
    return r;
  }
};

TEST_F(SpecialsTest, StealingTakesTheHeroTheRemainderNamesSkippingKindsSixAndSeven) {
  // Heroes' list, newest first: 10, 6, 11, 7.
  Thing* h4 = creature(7, 4);
  Thing* h3 = creature(11, 4);
  creature(6, 4);
  Thing* h1 = creature(10, 4);
  ASSERT_EQ(game.dungeons[4].creature_count, 4);
  for (uint32_t seed = 1; seed < 200; ++seed) {
    game.game_seed = seed;
    const uint32_t n = next_remainder(4);
    if (n > 1) continue;
    const Thing* expected = n == 0 ? h3 : h1;  // 0: the last eligible, 1: the first
    ASSERT_TRUE(special_steal_hero(0, kMiddle));
    EXPECT_EQ(expected->owner, 0) << "remainder " << n;
    (void)h4;
    return;
  }
  FAIL() << "no seed gave a remainder of 0 or 1";
}

TEST_F(SpecialsTest, AHeroSideOfKindsSixAndSevenOnlyYieldsANewCreature) {
  creature(6, 4);
  creature(7, 4);
  game.game_seed = 5;
  ASSERT_TRUE(special_steal_hero(0, kMiddle));
  EXPECT_EQ(count_of_kind(0, 3) + count_of_kind(0, 12), 1);
  EXPECT_EQ(count_of_kind(4, 6) + count_of_kind(4, 7), 2);
}

TEST_F(SpecialsTest, ResurrectChoicesAreCheckedAgainstTheSender) {
  Thing* resurrect = box(kResurrectBox);
  Thing* other_box = box(90);
  Dungeon& d = game.dungeons[0];
  d.dead_creatures[0] = uint16_t(5 | 3 << 8);
  d.dead_count = 1;
  struct Case {
    int sender;
    uint16_t box, packed;
    bool allowed;
  } cases[] = {
      {0, resurrect->index, uint16_t(0 | 5 << 4 | 3 << 12), true},
      {1, resurrect->index, uint16_t(0 | 5 << 4 | 3 << 12), false},   // another player's choice
      {0, resurrect->index, uint16_t(0 | 6 << 4 | 3 << 12), false},   // not in the dead list
      {0, resurrect->index, uint16_t(0 | 5 << 4 | 10 << 12), false},  // level out of range
      {0, resurrect->index, uint16_t(0 | 0 << 4 | 0 << 12), false},   // kind 0
      {0, other_box->index, uint16_t(0 | 5 << 4 | 3 << 12), false},   // not a resurrect box
      {0, 2000, uint16_t(0 | 5 << 4 | 3 << 12), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resurrect_choice_allowed(c.sender, c.box, c.packed), c.allowed) << c.sender << " " << c.packed;
  special_resurrect(resurrect->index, 0, 5, 3);
  EXPECT_EQ(count_of_kind(0, 5), 1);
  EXPECT_FALSE(resurrect->flags & kThingInUse);
}

TEST_F(SpecialsTest, ATransferTakesTheCreatureOutOfTheHandAndRemembersIt) {
  Thing* transfer = box(kTransferBox);
  Thing* held = creature(9, 0);
  Thing* kept = creature(8, 0);
  Dungeon& d = game.dungeons[0];
  d.hand_things[0] = kept->index;
  d.hand_things[1] = held->index;
  d.hand_count = 2;
  EXPECT_FALSE(transfer_choice_allowed(0, transfer->index, creature(9, 1)->index));
  ASSERT_TRUE(transfer_choice_allowed(0, transfer->index, held->index));
  special_transfer(transfer->index, held->index, 0);
  EXPECT_EQ(d.hand_count, 1);
  EXPECT_EQ(+d.hand_things[0], kept->index);
  EXPECT_EQ(+d.hand_things[1], 0);
  EXPECT_EQ(game.gui_values.transfer_kind, 9);
  EXPECT_FALSE(transfer->flags & kThingInUse);
}

TEST_F(SpecialsTest, BoxesActOnlyWhenInUseAndTheBonusBoxReportsWithoutABonusLevel) {
  Thing& rock = raw_thing(kThingObject);
  rock.flags |= kThingInUse;
  rock.model = 5;
  EXPECT_EQ(special_box_use(rock, 0), 0);
  EXPECT_FALSE(special_box_use_allowed(rock.index));
  ErrorCapture errors;
  game.level_campaign.current_level = 3;
  game.header.flags12 = kStartWithoutFrontEnd;
  Thing* bonus = box(93);
  ASSERT_TRUE(special_box_use_allowed(bonus->index));
  EXPECT_EQ(special_box_use(*bonus, 0), 1);
  EXPECT_TRUE(errors.saw("No Bonus level assigned to this level"));
  EXPECT_EQ(game.header.flags12 & kStartWithoutFrontEnd, 0);
  // The box's freed slot may already hold the effect that marks where it was used.
  EXPECT_FALSE((bonus->flags & kThingInUse) && bonus->thing_class == kThingObject);
  game.level_campaign.current_level = 9;
  special_box_use(*box(93), 0);
  EXPECT_EQ(game.gui_values.bonus_flags[1], 1);
  EXPECT_TRUE(is_bonus_level(105));
  EXPECT_FALSE(is_bonus_level(99));
}

TEST_F(SpecialsTest, AnEmptyResurrectListLeavesTheBoxAndRevealMarksEveryCell) {
  Thing* resurrect = box(kResurrectBox);
  special_box_use(*resurrect, 0);
  EXPECT_TRUE(resurrect->flags & kThingInUse);
  special_box_use(*box(86), 1);
  EXPECT_EQ((map_revealed_bits(map_element_at(0, 0)) >> 1) & 1, 1u);
  EXPECT_EQ((map_revealed_bits(map_element_at(255, 255)) >> 1) & 1, 1u);
  EXPECT_EQ(map_revealed_bits(map_element_at(7, 9)) & 1, 0u);
}

// Each box that acts at once is used up: it leaves the map, its owner hears the box's
// message and an effect of kind 67 marks where it stood.
TEST_F(SpecialsTest, EveryBoxThatActsAtOnceIsUsedUpWithItsMessageAndEffect) {
  creature(9, 4);  // a hero for the steal box
  game.level_campaign.current_level = 8;
  struct Case {
    int model, message;
  } cases[] = {{86, 77}, {89, 81}, {90, 82}, {91, 83}, {92, 84}, {93, 85}};
  for (const Case& c : cases) {
    reset_announcer();
    Thing* b = box(c.model);
    const uint16_t index = b->index;
    ASSERT_EQ(special_box_use(*b, 0), 1) << c.model;
    EXPECT_FALSE(special_box_use_allowed(index)) << c.model;
    EXPECT_TRUE(announced(c.message)) << c.model;
    EXPECT_EQ(effects_of_kind(67), 1) << c.model;
    clear_effects();
  }
  // Another player's box plays nothing here, where only player 0 is local.
  reset_announcer();
  special_box_use(*box(91), 1);
  EXPECT_FALSE(announced(83));
}

TEST_F(SpecialsTest, MultiplyingCopiesEveryCreatureAndImpOfThePlayerWithLevelAndHealth) {
  Thing* fighter = creature(9, 0);
  Thing* imp = creature(kImpKind, 0);
  creature(9, 1);
  set_creature_level_stats(*fighter, 4);
  fighter->health = 77;
  imp->health = 5;
  special_box_use(*box(90), 0);
  EXPECT_EQ(count_of_kind(0, 9), 2);
  EXPECT_EQ(count_of_kind(0, kImpKind), 2);
  EXPECT_EQ(count_of_kind(1, 9), 1);
  const ThingList* list = thing_list_get(kListCreatures);
  for (int32_t i = list->head; i != 0;) {
    const Thing* t = thing_get(uint32_t(i));
    i = t->class_next;
    if (t->owner != 0 || t == fighter || t == imp) continue;
    if (t->model == 9) {
      EXPECT_EQ(person_of(*t)->experience_level, 4);
      EXPECT_EQ(+t->health, 77);
    } else {
      EXPECT_EQ(+t->health, 5);
    }
  }
}

TEST_F(SpecialsTest, IncreasingLevelsFlagsTheCreaturesAndImpsOfThePlayerOnly) {
  for (int d = 0; d < 2; ++d)
    for (int kind = 0; kind < 32; ++kind) game.dungeons[d].max_level_of_kind[kind] = 9;
  Thing* mine[] = {creature(9, 0), creature(kImpKind, 0)};
  Thing* theirs = creature(9, 1);
  special_box_use(*box(91), 0);
  for (Thing* t : mine) EXPECT_NE(person_of(*t)->creature_flags & kCreatureLevelUp, 0) << t->model;
  EXPECT_EQ(person_of(*theirs)->creature_flags & kCreatureLevelUp, 0);
}

// The list boxes open their menu for the local player only, and only with something to
// list; the box stays until the choice comes back.
TEST_F(SpecialsTest, AListBoxOpensItsMenuForTheLocalPlayerWithSomethingToList) {
  struct Case {
    const char* what;
    int model, player, menu;
    bool listed, opens;
  } cases[] = {
      {"transfer", kTransferBox, 0, 29, true, true},
      {"transfer, no creature", kTransferBox, 0, 29, false, false},
      {"transfer, remote player", kTransferBox, 1, 29, true, false},
      {"resurrect", kResurrectBox, 0, 28, true, true},
      {"resurrect, remote player", kResurrectBox, 1, 28, true, false},
  };
  install_ingame_menus();
  // Open and not fading out.
  const auto shown = [](int type) {
    const int slot = menu_slot_of_type(type);
    return slot >= 0 && gui.menus[slot].state != kMenuClosing;
  };
  for (const Case& c : cases) {
    reset_gui_state();
    open_menu_by_index(27);
    Dungeon& d = game.dungeons[c.player];
    d.creature_count = c.listed ? 1 : 0;
    d.dead_count = c.listed ? 1 : 0;
    special_menu_state().transfer_scroll = special_menu_state().resurrect_scroll = 5;
    Thing* b = box(c.model);
    EXPECT_EQ(special_box_use(*b, c.player), 1) << c.what;
    EXPECT_TRUE(special_box_use_allowed(b->index)) << c.what;
    EXPECT_EQ(shown(c.menu), c.opens) << c.what;
    EXPECT_EQ(shown(27), !c.opens) << c.what;
    if (c.opens) {
      EXPECT_EQ(+special_menu_state().box, +b->index) << c.what;
      const int32_t scroll =
          c.model == kTransferBox ? special_menu_state().transfer_scroll : special_menu_state().resurrect_scroll;
      EXPECT_EQ(scroll, 0) << c.what;
    }
  }
  reset_gui_state();
}

// A box dragged by an imp sends the imp back to its default state when it is used, and
// a resurrection that cannot make its creature still spends the box and the entry.
TEST_F(SpecialsTest, AUsedListBoxReleasesItsImpAndAFailedResurrectStillSpendsTheEntry) {
  Thing* idle = creature(kImpKind, 0);
  initialise_creature_state(*idle);
  Thing* imp = creature(kImpKind, 0);
  Thing* b = box(kResurrectBox);
  b->move_flags |= kMoveBeingDragged;
  person_of(*imp)->drag_link = b->index;
  internal_set_creature_state(*imp, kStateSinkInTemplePool);
  Dungeon& d = game.dungeons[0];
  d.dead_creatures[0] = uint16_t(5 | 2 << 8);
  d.dead_count = 1;
  // Kind 40 is past the creature kinds: nothing can be made of it.
  d.dead_creatures[1] = uint16_t(40 | 0 << 8);
  d.dead_count = 2;
  ErrorCapture errors;
  special_resurrect(b->index, 0, 40, 0);
  EXPECT_FALSE(special_box_use_allowed(b->index));
  EXPECT_EQ(imp->state, idle->state);
  EXPECT_EQ(+d.dead_count, 1);
  EXPECT_EQ(+d.dead_creatures[0], 5 | 2 << 8);
  EXPECT_EQ(effects_of_kind(67), 1);
}

// Make safe walls in the earth around the area reached from the heart: only earth that
// touches the flooded area and has a floor of the player beside it; gold, rock, earth
// cut off by other earth, and another player's walls stay.
TEST_F(SpecialsTest, MakeSafeWallsOnlyTheEarthBesideThePlayersFloorAroundItsHeart) {
  datakit::install_shared_map_data(game);
  ASSERT_EQ(datakit::build_ascii_map(game,
                                     {"#########",
                                      "#..::...#",
                                      "#.$ccc..#",
                                      "#..ccc_.#",
                                      "#..ccc..#",
                                      "#...w...#",
                                      "#########"},
                                     {"", "", "   000", "   000", "   000", "    1"}),
            "");
  Dungeon& d = game.dungeons[0];
  Thing* heart = create_object(Coord3d{13 * 256 + 128, 10 * 256 + 128, 0}, 5, 0, -1);
  ASSERT_NE(heart, nullptr);
  d.heart_thing = heart->index;
  d.heart_position[0] = heart->pos.x;
  d.heart_position[1] = heart->pos.y;
  struct Expect {
    int x, y;
    bool walled;
  } expect[] = {
      {3, 1, true},  {4, 1, true},  {5, 1, true},  // earth of both kinds above the floor
      {2, 3, true},  {2, 4, true},  {3, 5, true},  {5, 5, true},
      {6, 2, true},  {6, 4, true},
      {2, 2, false},  // gold
      {1, 3, false},  // earth behind earth
      {7, 3, false},  // earth beside the flooded dug floor but no floor of the player
      {2, 1, false},  // earth touching the floor only at a corner
  };
  special_box_use(*box(92), 0);
  for (const Expect& e : expect) {
    const SlabMap& s = slab_at(e.x, e.y);
    if (e.walled) {
      EXPECT_TRUE(s.slab >= 4 && s.slab <= 8) << e.x << "," << e.y << " kind " << int(s.slab);
      EXPECT_EQ(slab_owner(s), 0) << e.x << "," << e.y;
    } else {
      EXPECT_FALSE(s.slab >= 4 && s.slab <= 8) << e.x << "," << e.y << " kind " << int(s.slab);
    }
  }
  EXPECT_EQ(slab_at(2, 2).slab, 1);
  EXPECT_EQ(slab_at(4, 5).slab, 4);  // the other player's wall
  EXPECT_EQ(slab_owner(slab_at(4, 5)), 1);
  EXPECT_EQ(slab_at(0, 3).slab, 0);
}

// The list menus: scrolling stays within the list, a click on a listed row sends the
// choice for the remembered box and closes the menu; a row past the list sends
// nothing, and the resurrect menu then stays open.
TEST_F(SpecialsTest, AListRowClickSendsTheChoiceForTheBoxAndClosesTheMenu) {
  install_ingame_menus();
  reset_gui_state();
  const auto shown = [](int type) {
    const int slot = menu_slot_of_type(type);
    return slot >= 0 && gui.menus[slot].state != kMenuClosing;
  };
  Packet& packet = *player_packet(game.players[0]);
  const auto click = [&](void (*callback)(Button&), int row) {
    packet = Packet{};
    Button button{};
    button.index = int16_t(row);
    callback(button);
  };
  Dungeon& d = game.dungeons[0];
  d.dead_creatures[0] = uint16_t(5 | 3 << 8);
  d.dead_creatures[1] = uint16_t(7 | 1 << 8);
  d.dead_count = 2;
  Thing* resurrect = box(kResurrectBox);
  special_box_use(*resurrect, 0);
  ASSERT_TRUE(shown(28));
  Button scroll{};
  for (int n = 0; n < 3; ++n) resurrect_scroll_down(scroll);
  EXPECT_EQ(special_menu_state().resurrect_scroll, 2);
  for (int n = 0; n < 3; ++n) resurrect_scroll_up(scroll);
  EXPECT_EQ(special_menu_state().resurrect_scroll, 0);
  click(click_resurrect_entry, 2);
  EXPECT_EQ(packet.action, 0);
  EXPECT_TRUE(shown(28));
  click(click_resurrect_entry, 1);
  EXPECT_EQ(packet.action, PCKT_RESURRECT_CHOICE);
  EXPECT_EQ(pv(packet.param1), +resurrect->index);
  EXPECT_EQ(uint16_t(pv(packet.param2)), 0 | 7 << 4 | 1 << 12);
  EXPECT_FALSE(shown(28));

  Thing* listed = creature(9, 0);
  Thing* transfer = box(kTransferBox);
  special_box_use(*transfer, 0);
  ASSERT_TRUE(shown(29));
  for (int n = 0; n < 3; ++n) transfer_scroll_down(scroll);
  EXPECT_EQ(special_menu_state().transfer_scroll, 1);
  for (int n = 0; n < 3; ++n) transfer_scroll_up(scroll);
  EXPECT_EQ(special_menu_state().transfer_scroll, 0);
  click(click_transfer_entry, 0);
  EXPECT_EQ(packet.action, PCKT_TRANSFER_CHOICE);
  EXPECT_EQ(pv(packet.param1), +transfer->index);
  EXPECT_EQ(pv(packet.param2), +listed->index);
  EXPECT_FALSE(shown(29));
  special_box_use(*transfer, 0);
  click(click_transfer_entry, 1);
  EXPECT_EQ(packet.action, 0);
  EXPECT_FALSE(shown(29));
  reset_gui_state();
}

TEST_F(SpecialsTest, AFullDeadListShowsTheOldestEntryFirst) {
  Dungeon& d = game.dungeons[0];
  for (int n = 0; n < 64; ++n) d.dead_creatures[n] = uint16_t(1 + n % 31);
  d.dead_count = 64;
  d.dead_first = 10;
  int kind = 0, level = 0;
  ASSERT_TRUE(resurrect_list_entry(0, 0, &kind, &level));
  EXPECT_EQ(kind, 1 + 10 % 31);
  ASSERT_TRUE(resurrect_list_entry(0, 63, &kind, &level));
  EXPECT_EQ(kind, 1 + 9 % 31);
  EXPECT_FALSE(resurrect_list_entry(0, 64, &kind, &level));
  d.dead_count = 3;
  ASSERT_TRUE(resurrect_list_entry(0, 0, &kind, &level));
  EXPECT_EQ(kind, 1);
  EXPECT_FALSE(resurrect_list_entry(0, 3, &kind, &level));
}

TEST_F(SpecialsTest, AListRowNamesTheKindOnTheLeftAndItsLevelFromOneOnTheRight) {
  const char* saved[2] = {text_strings[406], text_strings[925]};
  text_strings[406] = "Level";
  text_strings[925] = "Vampire";
  game.creature_stats[25].name_text = 925;
  char left[32], right[32];
  creature_list_row_texts(25, 2, left, right, sizeof left);
  EXPECT_STREQ(left, " Vampire");
  EXPECT_STREQ(right, "Level 3 ");
  game.creature_stats[0].name_text = 2000;  // a kind out of range reads row 0; a text out of range is empty
  creature_list_row_texts(99, 0, left, right, sizeof left);
  EXPECT_STREQ(left, " ");
  EXPECT_STREQ(right, "Level 1 ");
  text_strings[406] = saved[0];
  text_strings[925] = saved[1];
}

}  // namespace

#include "tests/gui/gui_fixture.h"

namespace {

// A resurrect row shows the dead entry at the list's scroll plus its row: the same entry
// drawn from either row and scroll looks the same, another entry differs, and a row past
// the list stays blank.
TEST_F(SpecialsTest, ResurrectRowsDrawTheEntryAtTheScroll) {
  const TestSprites font{id_font(6, 8)};
  const Sprite* const saved_font = text_font;
  set_text_font(font.first());
  Screen screen(320, 40);
  Dungeon& d = game.dungeons[0];
  d.dead_creatures[0] = uint16_t(5 | 3 << 8);
  d.dead_creatures[1] = uint16_t(7 | 1 << 8);
  d.dead_count = 2;
  auto row = [&](int index, int scroll) {
    special_menu_state().resurrect_scroll = scroll;
    Button b{};
    b.x = 0, b.y = 0, b.width = 300, b.height = 20;
    b.index = int16_t(index);
    screen.clear();
    draw_resurrect_entry(b);
    return screen.pixels;
  };
  const std::vector<uint8_t> blank(screen.pixels.size(), 0);
  const std::vector<uint8_t> first = row(0, 0), second = row(1, 0);
  EXPECT_NE(first, blank);
  EXPECT_NE(first, second);
  EXPECT_EQ(row(0, 1), second);
  EXPECT_EQ(row(2, 0), blank);
  EXPECT_EQ(row(1, 1), blank);
  special_menu_state().resurrect_scroll = 0;
  text_font = saved_font;
}

}  // namespace
