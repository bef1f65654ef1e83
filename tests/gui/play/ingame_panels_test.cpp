// The creature panel, the event and battle bars on the GUI kit level: what they show
// of the local player's creatures and what their clicks send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "creatures/battle.h"
#include "core/records/creature_stats.h"
#include "creatures/fight_record.h"
#include "core/records/person.h"
#include "gui/button_draw.h"
#include "gui/creature_panel.h"
#include "gui/event_bars.h"
#include "gui/menu_catalogue.h"
#include "gui/panel_draw.h"
#include "gui/side_panel.h"
#include "gui/ingame_internal.h"
#include "gui/mouse_clicks.h"
#include "gui/tooltips.h"
#include "gui/NEWGUI.h"
#include "core/settings.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "platform/Sddsdk.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "creatures/creature_states.h"
#include "tests/gui/play/ingame_fixture.h"
#include "tests/gui/gui_fixture.h"
#include "creatures/instance_callbacks.h"
#include "creatures/instances.h"
#include "creatures/spells.h"
#include "tests/support/error_capture.h"
#include "tools/runner/runner.h"

namespace {

class InGamePanels : public InGameMenus {
 protected:

  static std::string value_text(const Thing& c, int content) {
    char text[32];
    creature_value_text(c, content, text, sizeof text);
    return text;
  }

  // A creature of the local player's with ten usable instances, 1 to 10, taken control of.
  static Thing& controlled_with_ten_instances() {
    Thing& c = *creatures_of(0).at(0);
    CreatureStats& stats = game.creature_stats[c.model];
    for (int i = 0; i < 10; ++i) {
      stats.learned_instances[i] = uint8_t(i + 1);
      person_of(c)->instances_known[i + 1] = 1;
    }
    me().controlled_thing = c.index;
    return c;
  }
};

TEST_F(InGamePanels, TheKitLevelHoldsItsBattleAndKinds) {
  const std::vector<Thing*> mine = creatures_of(0), heroes = creatures_of(4);
  EXPECT_EQ(mine.size(), 9u);
  EXPECT_EQ(heroes.size(), 3u);
  std::vector<int> kinds;
  for (const Thing* t : mine)
    if (std::find(kinds.begin(), kinds.end(), t->model) == kinds.end()) kinds.push_back(t->model);
  EXPECT_EQ(kinds.size(), 7u);
  EXPECT_NE(dungeon().room_available[4], 0);  // the prison
}

TEST_F(InGamePanels, InstancePageFollowsTheCurrentInstance) {
  controlled_with_ten_instances();
  // The second page (flag 0) shows positions 4..7; the first stays while the current
  // instance is below 4, or below 6 once shown.
  struct Case {
    uint8_t flag_before;
    int instance;  // at position instance - 1
    uint8_t flag_after;
  };
  const Case cases[] = {{0, 1, 1}, {0, 4, 1}, {0, 5, 0}, {1, 5, 1}, {1, 6, 1}, {1, 7, 0}, {0, 9, 0}, {1, 10, 0}};
  for (const Case& c : cases) {
    ingame.instance_page_flag = c.flag_before;
    update_instance_panel_scroll(c.instance);
    EXPECT_EQ(ingame.instance_page_flag, c.flag_after) << int(c.flag_before) << "/" << c.instance;
  }
}

// An instance button's icon shows a spell the creature already carries as not to be cast
// again (the next sprite), and the plain icon again once the spell has gone.
TEST_F(InGamePanels, InstanceIconShowsASpellAlreadyOn) {
  Thing& c = controlled_with_ten_instances();
  // The first slot casts a spell that stays on the creature for a while.
  int chosen = 0;
  for (int i = 1; i < kInstanceInfoRows && !chosen; ++i) {
    const int spell = instance_info[i].params[0];
    if (instance_info[i].callback != instance_callbacks::instance_cast_spell || instance_button_look(i).sprite == 0) continue;
    apply_spell_effect_to_creature(c, spell, 0);
    if (creature_spell_slot(c, spell) >= 0) chosen = i;
    remove_spell_effect_from_creature(c, spell);
  }
  ASSERT_NE(chosen, 0);
  game.creature_stats[c.model].learned_instances[0] = uint8_t(chosen);
  person_of(c)->instances_known[chosen] = 1;
  person_of(c)->current_instance = uint8_t(chosen);
  reset_gui_state();
  open_menu_by_index(31);
  std::vector<Button*> instance_buttons;
  for (Button* b : rows_of(31))
    if (b->draw == gui_area_instance_button) instance_buttons.push_back(b);
  ASSERT_EQ(instance_buttons.size(), 6u);
  const ScreenMetrics saved_metrics = screen_metrics;
  screen_metrics = {640, 400, 1, 16, 16};
  TestSprites panel(datakit::id_sprites(0, std::vector<std::pair<int, int>>(600, {8, 8})));
  uint8_t* saved_set[2] = {gui2_table, gui2_table_end};
  gui2_table = panel.files.tab.data(), gui2_table_end = gui2_table + panel.files.tab.size();
  const GraphicsWindow saved_window = graphics_window;
  int tested = 0;
  {  // the screen gives the game its window back only through the copy kept above
    Screen screen(640, 400);
    for (Button* b : instance_buttons) {
      b->maintain(*b);
      const int instance = usable_instance(c, int(button_number(*b)));
      if (instance != chosen) continue;
      const int spell = instance_info[instance].params[0];
      const auto icon = [&] {
        screen.clear();
        gui_area_instance_button(*b);
        return screen.at(b->x - 4 + 6, b->y - 8 + 6);
      };
      EXPECT_EQ(icon(), datakit::id_colour(b->sprite)) << instance;
      apply_spell_effect_to_creature(c, spell, 0);
      EXPECT_GE(creature_spell_slot(c, spell), 0);
      EXPECT_EQ(icon(), datakit::id_colour(b->sprite + 1)) << instance;
      remove_spell_effect_from_creature(c, spell);
      EXPECT_EQ(icon(), datakit::id_colour(b->sprite)) << instance;
      ++tested;
    }
  }
  graphics_window = saved_window;
  EXPECT_EQ(tested, 1);
  gui2_table = saved_set[0], gui2_table_end = saved_set[1];
  screen_metrics = saved_metrics;
}

TEST_F(InGamePanels, NamesStayWithTheCreature) {
  const std::vector<Thing*> mine = creatures_of(0);
  char first[64], again[64], other[64];
  creature_name(*mine[0], first, sizeof first);
  game.game_turn += 5000;
  mine[0]->health = 1;
  creature_name(*mine[0], again, sizeof again);
  creature_name(*mine[1], other, sizeof other);
  EXPECT_STREQ(first, again);
  EXPECT_GE(std::strlen(first), 3u);
  EXPECT_STRNE(first, other);
  Thing avatar = *mine[0];
  avatar.model = 7;
  creature_name(avatar, first, sizeof first);
  EXPECT_STREQ(first, "Avatar");
  char tiny[4];
  creature_name(*mine[1], tiny, sizeof tiny);
  EXPECT_EQ(std::strlen(tiny), std::min<size_t>(3, std::strlen(other)));
}

TEST_F(InGamePanels, ValuesCapTheAgeAndHalveThePayOfATorturedKind) {
  Thing& c = *creatures_of(0)[0];
  Person& p = *person_of(c);
  p.age = 95;
  c.creation_turn = game.game_turn;
  EXPECT_EQ(value_text(c, 6), "95");
  game.game_turn += 20 * 2000;
  EXPECT_EQ(value_text(c, 6), "99");
  const int pay = std::stoi(value_text(c, 3));
  ASSERT_GT(pay, 1);
  dungeon().tortured_of_kind[c.model] = 1;
  EXPECT_EQ(std::stoi(value_text(c, 3)), pay / 2);
  p.blood_type = 6;
  EXPECT_EQ(value_text(c, 9), "IkI");
  p.blood_type = 200;
  EXPECT_EQ(value_text(c, 9), "");
}

TEST_F(InGamePanels, HealthGaugeFullEmptyAndWithoutAMaximum) {
  std::vector<uint8_t> screen(640 * 400);
  GraphicsWindow saved = graphics_window;
  graphics_window.screen_buffer = screen.data();
  graphics_window.screen_width = graphics_window.pitch = 640;
  graphics_window.screen_height = 400;
  Thing& c = *creatures_of(0)[0];
  auto draw = [&](int16_t health) {
    std::fill(screen.begin(), screen.end(), uint8_t(gui_bar_colour + 1));
    c.health = health;
    draw_possessed_creature_info(0, 0, &c);
    return screen;
  };
  const int32_t max = creature_max_health(c);
  ASSERT_GT(max, 0);
  const std::vector<uint8_t> full = draw(int16_t(max)), empty = draw(0), over = draw(int16_t(max + 100));
  const int u = std::max(1, gui_units_per_pixel());
  EXPECT_EQ(empty[size_t((10 / u) * 640 + 10 / u)], gui_bar_colour);  // the whole gauge is drawn
  EXPECT_NE(full, empty);
  EXPECT_EQ(over, full);
  // No maximum to measure by: no gauge at all.
  person_of(c)->max_health = 0;
  if (creature_max_health(c) == 0) {
    EXPECT_EQ(draw(0), full);
  }
  graphics_window = saved;
}

TEST_F(InGamePanels, EventsOpenForEveryMachineAndShowOnlyForTheLocalPlayer) {
  game.players[1].flags |= kPlayerInUse;
  const int mine = create_event(512, 512, 5, 0, 2), theirs = create_event(512, 512, 5, 1, 2);
  ASSERT_GT(mine, 0);
  ASSERT_GT(theirs, 0);
  reset_gui_state();
  activate_event(1, theirs);
  EXPECT_EQ(game.dungeons[1].open_event, theirs);
  EXPECT_FALSE(menu_is_open(16));
  activate_event(0, mine);
  EXPECT_EQ(dungeon().open_event, mine);
  EXPECT_TRUE(menu_is_open(16));
  close_event_message(1, theirs);
  EXPECT_EQ(game.dungeons[1].open_event, 0);
  EXPECT_EQ(gui.menus[menu_slot_of_type(16)].state == kMenuClosing, false);
  close_event_message(0, mine);
  EXPECT_EQ(dungeon().open_event, 0);
  const int slot = menu_slot_of_type(16);
  EXPECT_TRUE(slot < 0 || gui.menus[slot].state == kMenuClosing);
}

// Opening the objective while the battle bar is up puts the message bar in its place,
// as every message but a battle's does.
TEST_F(InGamePanels, ObjectiveMessageReplacesTheBattleBar) {
  reset_gui_state();
  set_objective_text_string("Hold the northern gate");
  update_objective_event(0, 10, 10);
  int objective = 0;
  for (const uint8_t e : dungeon().event_slots)
    if (const Event* event = event_get(e); event != nullptr && event->kind == kEventKindObjective) objective = e;
  ASSERT_NE(objective, 0);
  open_menu_by_index(34);
  ASSERT_TRUE(menu_is_open(34));
  activate_event(0, objective);
  EXPECT_TRUE(menu_is_open(16));
  const int battle_bar = menu_slot_of_type(34);
  EXPECT_TRUE(battle_bar < 0 || gui.menus[battle_bar].state == kMenuClosing);
  EXPECT_STREQ(game.gui_values.message_text.text, "Hold the northern gate");
  EXPECT_EQ(ingame.objective_pending, 0);
}

TEST_F(InGamePanels, InformationTextsAreRangeChecked) {
  ErrorCapture errors;
  EXPECT_EQ(create_information_event(952, 0, 0), 0);
  EXPECT_EQ(create_information_event(-1, 0, 0), 0);
  EXPECT_TRUE(errors.saw("Information text number out of range"));
  game.players[1].flags |= kPlayerInUse;
  ASSERT_GT(create_information_event(2, 3, 4), 0);
  const auto information_event = [](int player) -> Event* {
    for (const uint8_t e : game.dungeons[player].event_slots)
      if (Event* event = event_get(e); event != nullptr && event->kind == 21) return event;
    return nullptr;
  };
  Event* mine = information_event(0);
  Event* theirs = information_event(1);
  ASSERT_TRUE(mine != nullptr && theirs != nullptr);
  EXPECT_EQ(int32_t(mine->target), -2);  // not yet read (the record is packed: values, not references)
  reset_gui_state();
  activate_event(0, int(mine - game.events));
  EXPECT_STRNE(game.gui_values.information_text, "");
  EXPECT_EQ(int32_t(mine->target), 2);
  // Every machine holds every player's events, so the other player's text, opened by its
  // packet, counts as read here too, where it is not shown.
  activate_event(1, int(theirs - game.events));
  EXPECT_EQ(int32_t(theirs->target), 2);
}

// The information panel's player rows name the player of their own row when the pointer
// rests on them where they are drawn.
TEST_F(InGamePanels, PlayerRowTooltipsNameTheirOwnPlayer) {
  settings.tooltips_shown = 1;
  game.players[1].flags |= kPlayerInUse;
  std::snprintf(game.players[0].name, sizeof game.players[0].name, "Morwen");
  std::snprintf(game.players[1].name, sizeof game.players[1].name, "Tarrant");
  reset_gui_state();
  open_menu_by_index(7);
  ASSERT_GE(menu_slot_of_type(7), 0);
  gui.menus[menu_slot_of_type(7)].state = kMenuOn;
  struct Case {
    int tooltip, player;
    const char* name;
  } cases[] = {{455, 0, "Morwen"}, {455, 1, "Tarrant"}, {456, 1, "Tarrant"}};
  for (const Case& c : cases) {
    const Button* row = nullptr;
    for (Button* b : rows_of(7))
      if (b->tooltip == c.tooltip && button_number(*b) == c.player) row = b;
    ASSERT_NE(row, nullptr) << c.tooltip << " " << c.player;
    mouse_clicks.pointer_x = row->hit_x + row->width / 2;
    mouse_clicks.pointer_y = row->hit_y + row->height / 2;
    bool shown = false;
    for (int f = 0; f < 20 && !shown; ++f) {
      handle_gui_input(0);
      shown = tooltip.present;
      draw_tooltip();
    }
    ASSERT_TRUE(shown) << c.tooltip << " " << c.player;
    const std::string expected = std::string(text_strings[c.tooltip] ? text_strings[c.tooltip] : "") + ": " + c.name;
    EXPECT_EQ(std::string(tooltip.text), expected) << c.tooltip << " " << c.player;
  }
}

// The events that follow a creature, a spellbook or a special box name what they follow.
TEST_F(InGamePanels, EventsThatFollowAThingNameIt) {
  Thing& creature = *creatures_of(0).at(0);
  const int power = 2;
  Thing* book = create_thing(creature.pos, kThingObject, power_book_model[power], 0, kNoParent);
  int box_model = 0;
  while (object_class_entry(object_special_kind, box_model) != 3) ++box_model;
  Thing* box = create_thing(creature.pos, kThingObject, uint16_t(box_model), 0, kNoParent);
  ASSERT_TRUE(book != nullptr && box != nullptr);
  const char* creature_name = text_strings[creature_stats_of(creature.model).name_text];
  const struct {
    int kind;
    const Thing& target;
    const char* name;
  } cases[] = {
      {6, creature, creature_name},
      {10, creature, creature_name},
      {16, creature, creature_name},
      {14, *book, text_strings[power_info[power].texts[0]]},
      {26, *box, text_strings[kFirstBoxText + 2]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(c.name != nullptr && *c.name);
    const int e = create_event(c.target.pos.x, c.target.pos.y, uint8_t(c.kind), 0, c.target.index);
    ASSERT_GT(e, 0);
    reset_gui_state();
    activate_event(0, e);
    const std::string shown = game.gui_values.message_text.text;
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), std::strlen(c.name))), c.name) << shown;
    close_event_message(0, e);
  }
}

TEST_F(InGamePanels, BattleBarListsSevenOfNineFriends) {
  const std::vector<Thing*> mine = creatures_of(0), heroes = creatures_of(4);
  ASSERT_EQ(mine.size(), 9u);
  for (Thing* t : mine) person_of(*t)->combat_flags = 1;  // fighting, so the battle holds
  for (Thing* t : heroes) person_of(*t)->combat_flags = 1;
  for (Thing* t : mine) add_creature_to_battle(*t, heroes[0]);
  for (size_t i = 1; i < heroes.size(); ++i) add_creature_to_battle(*heroes[i], mine[0]);
  const int battle = battle_find_first_for_player(0);
  ASSERT_GT(battle, 0);
  dungeon().battle_panel_state[0] = uint8_t(battle);
  update_battle_list();
  EXPECT_EQ(ingame.battle_rows[0].friend_count, 7);
  EXPECT_EQ(ingame.battle_rows[0].enemy_count, 3);
  EXPECT_EQ(ingame.battle_rows[1].friend_count, 0);
}

TEST_F(InGamePanels, BattleCreatureClicksPickUpOrCastOnlyWhatIsAllowed) {
  grant_everything();
  reset_gui_state();
  open_menu_by_index(34);
  Button& cell = *rows_of(34).at(0);
  Thing& own = *creatures_of(0)[0];
  Thing& hero = *creatures_of(4)[0];
  auto click_on = [&](Thing& t) {
    clear_packet();
    gui.panel_hovered_thing = t.index;
    const uint64_t before = runner::sync_hash();
    gui_click_battle_creature(cell);
    EXPECT_EQ(runner::sync_hash(), before);
    return int(packet().action);
  };
  me().work_state = 1;
  EXPECT_EQ(click_on(own), PCKT_PICK_UP_THING);
  EXPECT_EQ(click_on(hero), 0);
  {
    ErrorCapture errors;
    dungeon().hand_things[0] = own.index;
    dungeon().hand_count = 1;
    EXPECT_EQ(click_on(own), 0);
    EXPECT_TRUE(errors.saw("EEK! This is what you just picked up a second ago!"));
    dungeon().hand_count = 0;
  }
  // Healing goes to one's own creatures only; a chicken spell only on one's own ground,
  // where no hero stands.
  me().work_state = power_info[kPowerHeal].work_state;
  EXPECT_EQ(click_on(hero), 0);
  EXPECT_EQ(click_on(own), PCKT_USE_POWER_ON_THING);
  const int power = packet().param1 & 0xFF, target = packet().param2;
  const int own_index = own.index;
  EXPECT_EQ(target, own_index);
  EXPECT_EQ(power, kPowerHeal);
  ASSERT_EQ(can_cast_power_at(0, kPowerChicken, hero.pos.x >> 8, hero.pos.y >> 8, 0), 0);
  me().work_state = power_info[kPowerChicken].work_state;
  EXPECT_EQ(click_on(hero), 0);
}

// The hand reaches from the bar only for a creature on the map that may leave its state
// for the hand; a captive only inside a room of its owner.
TEST_F(InGamePanels, BattleBarHandTakesOnlyWhatItMayLift) {
  reset_gui_state();
  open_menu_by_index(34);
  Button& cell = *rows_of(34).at(0);
  Thing& own = *creatures_of(0).at(0);
  me().work_state = 1;
  const Room* home = nullptr;
  for (const Room& r : game.rooms)
    if (r.kind && r.owner == 0 && room_at_cell(r.centre_x, r.centre_y) == &r) home = &r;
  ASSERT_TRUE(home != nullptr);
  ASSERT_TRUE(room_at_thing_position(own) == nullptr || room_at_thing_position(own)->owner != 0);
  int stuck = 0;  // a state that may not be left for the hand
  for (int s = 1; s <= 144 && !stuck; ++s)
    if (creature_state_is_valid(s) && !can_change_creature_state(own, s, kStateInHand)) stuck = s;
  ASSERT_NE(stuck, 0);
  ASSERT_TRUE(can_change_creature_state(own, kStateArriveAtPrison, kStateInHand));
  const Thing kept = own;
  const int32_t home_x = home->centre_x * 256 + 128, home_y = home->centre_y * 256 + 128;
  struct Case {
    const char* what;
    uint8_t state, pending, flags, move_flags;
    bool at_home;
    int sent;
  } cases[] = {
      {"free to lift", kStateCreatureIdle, 0, 0, 0, false, PCKT_PICK_UP_THING},
      {"already held", kStateCreatureIdle, 0, kThingInLimbo, 0, false, 0},
      {"carried off", kStateCreatureIdle, 0, 0, kMoveCarriedOff, false, 0},
      {"being dropped", kStateDroppedByHand, 0, 0, 0, false, 0},
      {"walking on to be dropped", kStateMoveToPosition, kStateDroppedByHand, 0, 0, false, 0},
      {"in a state it may not leave", uint8_t(stuck), 0, 0, 0, false, 0},
      {"a captive out of its owner's rooms", kStateArriveAtPrison, 0, 0, 0, false, 0},
      {"walking on to torture", kStateMoveToPosition, kStateBeingTortured, 0, 0, false, 0},
      {"a captive in its owner's room", kStateArriveAtPrison, 0, 0, 0, true, PCKT_PICK_UP_THING},
  };
  for (const Case& c : cases) {
    own = kept;
    own.state = c.state;
    own.pending_state = c.pending;
    own.flags |= c.flags;
    own.move_flags |= c.move_flags;
    if (c.at_home) own.pos.x = home_x, own.pos.y = home_y;
    clear_packet();
    gui.panel_hovered_thing = own.index;
    gui_click_battle_creature(cell);
    EXPECT_EQ(int(packet().action), c.sent) << c.what;
    EXPECT_EQ(gui.panel_hovered_thing, 0) << c.what;
  }
  own = kept;
}

// The tool panels' buttons each show pictures of their own: the room, power and trap
// buttons their sprite and the next (short of gold), a pressed-and-raised button the
// same pair, a plain icon its sprite alone. A picture belongs to the buttons of one
// sprite (the two sell tools share theirs, the defeated panel the possess power's).
TEST(ToolPanels, NoTwoButtonsShowTheSamePicture) {
  std::map<int, int> base_of;  // a picture shown: the sprite of the buttons that show it
  for (int type : {2, 3, 4, 38}) {
    const MenuDefinition* menu = ingame_menu(type);
    ASSERT_NE(menu, nullptr);
    for (const ButtonInit* b = menu->buttons; b->kind != kButtonListEnd; ++b) {
      if (b->sprite <= 0 || !b->draw || b->sprite == 24 || b->sprite == 26) continue;  // the empty pieces
      const bool pair = b->draw != gui_area_plain_icon && b->draw != gui_area_panel_sprite;
      for (int n = b->sprite; n <= b->sprite + (pair ? 1 : 0); ++n) {
        const auto [at, fresh] = base_of.emplace(n, b->sprite);
        EXPECT_EQ(at->second, b->sprite) << "picture " << n << " in menu " << type;
      }
    }
  }
}

}  // namespace

// The selected-power box shows how far call to arms has run in the gauge the rooms use.
TEST_F(InGamePanels, SelectedPowerBoxGaugesCallToArmsOnlyWhileItRuns) {
  std::vector<uint8_t> screen(640 * 400);
  GraphicsWindow saved = graphics_window;
  const uint8_t saved_bar = gui_bar_colour;
  graphics_window.screen_buffer = screen.data();
  graphics_window.screen_width = graphics_window.pitch = 640;
  graphics_window.screen_height = 400;
  Button box{};
  box.x = 40;
  box.y = 200;
  box.content = reinterpret_cast<void*>(intptr_t{kPowerCallToArms});
  Dungeon& d = game.dungeons[me().player_number];
  const uint32_t turn = game.game_turn;
  const uint32_t period = uint32_t(power_period_turns(kPowerCallToArms));
  ASSERT_GT(period, 0u);
  game.game_turn = 4 * period;
  // Pixels in the bar colour, picked as one the box's art never uses.
  auto bar_pixels = [&](uint32_t start_turn) {
    std::fill(screen.begin(), screen.end(), uint8_t(0));
    d.call_to_arms_start_turn = start_turn;
    gui_area_power_timer(box);
    return std::count(screen.begin(), screen.end(), gui_bar_colour);
  };
  for (gui_bar_colour = 1; gui_bar_colour < 255 && bar_pixels(game.game_turn - period) != 0; ++gui_bar_colour) {
  }
  EXPECT_EQ(bar_pixels(0), 0);  // not cast: the empty box
  const long half = bar_pixels(game.game_turn - period / 2), quarter = bar_pixels(game.game_turn - period / 4);
  EXPECT_GT(half, 0);  // the part still to run is covered
  EXPECT_GT(quarter, half);
  EXPECT_EQ(bar_pixels(game.game_turn - period), 0);  // run its course
  d.call_to_arms_start_turn = 0;
  game.game_turn = turn;
  gui_bar_colour = saved_bar;
  graphics_window = saved;
}
