/*
 * Checks and carries out the action in a player's packet. One function judges whether an action's
 * parameters are allowed, and both dispatchers ask it before acting: the global one handles
 * actions that work in any view, the other those tied to view type 1, 2 or 3. Because the cases
 * trust that check, they use things and rooms by index without testing again. Effects on one
 * machine, such as settings, menus and saves, sit behind is_local, while changes to the player or
 * dungeon run for whichever player sent the packet. Typed chat characters are handled separately
 * at the end.
 */
#include "core/local_player.h"
#include "core/map_coords.h"
#include "kernel/player_actions.h"

#include <cstdio>
#include <cstring>

#include "computer/compturn.h"
#include "creatures/battle.h"
#include "creatures/damage_and_death.h"
#include "creatures/hand.h"
#include "creatures/instances.h"
#include "creatures/player_instances.h"
#include "creatures/swipe_graphics.h"
#include "gui/NEWGUI.h"
#include "gui/creature_panel.h"
#include "gui/event_bars.h"
#include "gui/panel_draw.h"
#include "gui/side_panel.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "kernel/SETUP.h"
#include "core/report_error.h"
#include "kernel/saved_games.h"
#include "core/settings.h"
#include "kernel/player_views.h"
#include "kernel/level_start.h"
#include "kernel/work_states.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/frame_drawing.h"
#include "render/palettes.h"
#include "render/eyelens.h"
#include "rooms/MAGIC_casts.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/SIGHT.h"
#include "rooms/SPECIALS.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/room_utilities.h"
#include "sound/announcer.h"

namespace {

constexpr const char* kModule = "PACKET";

constexpr int kWorkStates = 27;
constexpr int kViewTypes = 6;
constexpr int kHandCapacity = 8;
// The longest chat text; the terminator goes in the place after it, so the buffer needs at least
// 63 bytes.
constexpr int kChatTextMax = 62;
constexpr uint8_t kThingClassTrap = 8;
constexpr uint8_t kThingClassDoor = 9;
// A byte offset and length inside the dungeon structure, used to carry the statistics over a
// reset. They must follow any change to that structure's layout, as the compiler does not check
// them here.
constexpr size_t kDungeonStatistics = 4503;
constexpr size_t kDungeonStatisticsSize = 392;

bool extra_level_game() { return (game.header.flags14 & kExtraLevelGame) != 0; }

// Packet indices are signed 16-bit values, so zero and negatives are turned away before the cast
// to unsigned could make them huge.
const Thing* thing_in_use(int index) {
  const Thing* t = index > 0 ? thing_get(static_cast<uint32_t>(index)) : nullptr;
  return t != nullptr && (t->flags & kThingInUse) ? t : nullptr;
}

bool thing_of_class(int index, uint8_t thing_class) {
  const Thing* t = thing_in_use(index);
  return t != nullptr && t->thing_class == thing_class;
}

// The kind is checked as well as the use flag, since zooming to a room may pass it on as a
// parameter of the work state.
bool room_in_use(int index) {
  const Room* r = index > 0 ? room_get(static_cast<uint32_t>(index)) : nullptr;
  return r != nullptr && (r->flags & kRoomInUse) && r->kind < kRoomKinds;
}

bool map_cell(int v) { return in_range(v, 0, 255); }

// An event in use that belongs to the player.
bool own_event(int player, int index) {
  const Event* e = event_get(index);
  return e != nullptr && e->player == player;
}

// A power cast on a thing: a kind the player holds (never 17) and a creature in use.
bool power_on_thing_valid(int player, int thing, int kind) {
  // The order matters: the kind is proven to be in range before player_has_power receives it.
  return in_range(kind, 1, kPowerKinds - 1) && kind != kPowerUnused17 && player_has_power(player, kind) &&
         thing_of_class(thing, kThingCreature);
}
bool view_mode(int v) { return v == kViewFirstPerson || v == kViewIsometric || v == kViewParchment || v == kViewFront; }

// Work state 15 is the creature query. The zoom actions end it first, and in other states this
// does nothing.
void end_query(int player) {
  if (game.players[player].work_state == 15) end_creature_query(player);
}

// The target is stored before player instance 16 starts, so the instance finds it in place.
void zoom_to(int player, uint16_t x, uint16_t y) {
  Player& p = game.players[player];
  p.zoom_target_x = x;
  p.zoom_target_y = y;
  set_player_instance(p, 16, 0);
}

// Moves the three dungeon cameras together, so that changing between those views keeps the place.
// The first-person camera is left alone. Cell 255 gives 65280, which still fits 16 bits.
void set_dungeon_cameras(Player& p, int x_cell, int y_cell) {
  for (uint32_t c : {kCameraIsometric, kCameraParchment, kCameraFront}) {
    p.cameras[c].x = static_cast<uint16_t>(x_cell * 256);
    p.cameras[c].y = static_cast<uint16_t>(y_cell * 256);
  }
}

void quit_level(int player) {
  Player& p = game.players[player];
  if (is_local(player)) {
    close_all_menus();
    if (!network_game()) {
      // The result is saved around the reset and put back, because the choice of level below and
      // later code still need it.
      const uint8_t victory = p.victory_state;
      reset_level_state();
      p.victory_state = victory;
      if (!extra_level_game()) {
        const uint32_t level = game.level_campaign.current_level;
        // Quitting level 5 after a win saves level 6; quitting it unfinished saves level 5 again.
        save_continue_game(victory == kVictoryWon ? level + 1 : level, 1);
      }
    }
    free_swipe_graphics();
  }
  // Runs for a remote player too, so the leaving is recorded whether or not the player is local.
  p.leave_flags |= kPlayerLeftLevel;
  player_leave_game(p, 0);
}

void finish_level(int player) {
  Player& p = game.players[player];
  if (is_local(player)) {
    close_all_menus();
    free_swipe_graphics();
  }
  // A network game ends for the player here; the saving and resetting below are for one-player
  // games.
  if (network_game()) {
    player_leave_game(p, 0);
    return;
  }
  if (p.victory_state == kVictoryWon) local_player_quits(p);
  else if (p.victory_state == kVictoryLost) local_player_leaves(p);
  // Cleared after the quit or leave call above, which still receives the player as one in use.
  p.flags = static_cast<uint8_t>(p.flags & ~kPlayerInUse);
  if (!is_local(player)) return;
  // From here to the reset, whatever must outlive it is copied out: the result, the network-screen
  // bit, the statistics block and the pending score. Anything new that later screens need must
  // join both this list and the restoring lines below.
  const uint8_t victory = p.victory_state;
  const uint8_t flag = p.flags2 & kPlayerBackToNetworkScreen;
  uint8_t statistics[kDungeonStatisticsSize];
  uint8_t* dungeon = reinterpret_cast<uint8_t*>(&game.dungeons[player]);
  std::memcpy(statistics, dungeon + kDungeonStatistics, sizeof statistics);
  const int32_t score_pending = game.dungeons[player].won;  // the high-score screen inserts it
  reset_level_state();
  p.victory_state = victory;
  std::memcpy(dungeon + kDungeonStatistics, statistics, sizeof statistics);
  game.dungeons[player].won = score_pending;
  // Puts back just the one saved bit and keeps the other bits as the reset left them.
  p.flags2 = static_cast<uint8_t>((p.flags2 & ~kPlayerBackToNetworkScreen) | flag);
  // As the quit button: a won level goes on with the next one.
  const uint32_t level = game.level_campaign.current_level;
  if (!extra_level_game()) save_continue_game(victory == kVictoryWon ? level + 1 : level, 1);
}

// Display modes belong to one machine, so a remote player's request changes nothing here.
void toggle_screen_mode(int player) {
  if (!is_local(player)) return;
  int mode = 1;
  bool ok;
  // Only the low mode with a memory class of at least 16 goes up to mode 13; anything else goes to
  // mode 1. If mode 13 fails, mode 1 is tried before giving up.
  if (settings.screen_mode == kScreenModeLow && settings_memory_class >= 16) {
    mode = 13;
    ok = setup_screen_mode(13) != 0;
    if (!ok) {
      mode = 1;
      ok = setup_screen_mode(1) != 0;
    }
  } else {
    ok = setup_screen_mode(1) != 0;
  }
  // With no working mode there is nothing to draw on, so the program ends. The setting is stored
  // only past this point, which keeps a failed mode out of the saved file.
  if (!ok) {
    quit_game = true;
    return;
  }
  settings.screen_mode = static_cast<uint32_t>(mode);
  KyScreenClear(0);
  KyScreenSwap();
  save_settings();
  // The view window is in screen units, the same 640 x 400 in either mode.
  set_engine_window(0, 0, gui_screen_width(), gui_screen_height());
}

void leave_parchment_at(int player, int x, int y) {
  Player& p = game.players[player];
  set_dungeon_cameras(p, x, y);
  // The rotation is reset too, so the dungeon appears unturned at the chosen cell.
  for (uint32_t c : {kCameraIsometric, kCameraParchment, kCameraFront}) p.cameras[c].yaw = 0;
  // A one-player game with a narrow window goes to view type 6 instead of straight to type 1, and
  // the side panel is not brought back at this point.
  if (game_kind == kGameKindOnePlayer && engine_window_is_narrow()) {
    set_player_view_type(p, 6);
    return;
  }
  if (is_local(player)) set_panel_visible(remembered_panel_state());
  set_player_view_type(p, 1);
}

void zoom_to_power(int player, int power) {
  end_query(player);
  Player& p = game.players[player];
  // Only these two powers have a place on the map. If the sight thing is gone or no call is
  // running, the view stays and just the work state may change.
  if (power == kPowerSight) {
    if (const Thing* sight = thing_in_use(game.dungeons[player].sight_thing)) zoom_to(player, sight->pos.x, sight->pos.y);
  } else if (power == kPowerCallToArms) {
    const Dungeon& d = game.dungeons[player];
    if (d.call_to_arms_start_turn != 0)
      zoom_to(player, static_cast<uint16_t>(d.call_to_arms_x * 256), static_cast<uint16_t>(d.call_to_arms_y * 256));
  }
  const int state = power_work_state(power);
  // The chosen power replaces another power in hand, but a player busy with something else keeps
  // the current work state.
  if (state != 0 && work_state_is_power(p.work_state)) set_player_work_state(p, state, 0);
}

void drop_at_hand(int player) {
  const Dungeon& d = game.dungeons[player];
  if (d.hand_count == 0) return;
  // Drops on the cell of the first held thing, taken from its own position. An empty hand or a
  // stale index does nothing.
  const Thing* held = thing_in_use(d.hand_things[0]);
  if (held == nullptr) return;
  drop_thing_from_hand(player, held->pos.x >> 8, held->pos.y >> 8, 1);
}

}  // namespace

// The gate for data that came from another player or a recording: a result of 0 means the action
// must be dropped whole. A new action needs a case here before its handler can run, since unknown
// codes are refused.
int packet_action_valid(int player, const Packet& packet) {
  // The player number indexes the player and dungeon arrays, so it is checked before any case uses
  // it.
  if (!in_range(player, 0, kPlayerCount - 1)) return 0;
  const int p1 = packet.param1;
  const int p2 = packet.param2;
  switch (packet.action) {
    case PCKT_NONE:
    case PCKT_QUIT_LEVEL:
    case PCKT_FINISH_LEVEL:
    case PCKT_CHAT_START:
    case PCKT_CHAT_END:
    case PCKT_TOGGLE_SCREEN_MODE:
    case PCKT_CALL_TO_ARMS_OFF:
    case PCKT_FLOATING_SPIRIT:
    case PCKT_DROP_AT_HAND:
    case PCKT_CLOSE_SIGHT:
    case PCKT_CLOSE_SHOWN_EVENT:
    case PCKT_TOGGLE_ASSIST:
    case PCKT_ZOOM_TO_POSITION:  // any map position
    case PCKT_SET_DISPLAY_OPTION:  // its low byte is the option
    case PCKT_TOGGLE_PAUSE:        // flags: any value other than 0 sets one
    case PCKT_SET_PAUSE:
      return 1;
    case PCKT_TOGGLE_OBEY: return player_has_power(player, kPowerObey);
    case PCKT_ARMAGEDDON: return player_has_power(player, kPowerArmageddon);
    case PCKT_HOLD_AUDIENCE: return player_has_power(player, kPowerHoldAudience);
    // Here param1 is the power and param2 the thing, the reverse of the helper's argument order.
    case PCKT_USE_POWER_ON_THING: return power_on_thing_valid(player, p2, p1);
    case PCKT_SET_PALETTE: return in_range(p1, 0, 255);
    case PCKT_SET_CAMERA_POSITION:
    case PCKT_LEAVE_PARCHMENT_AT:
    case PCKT_DROP_THING_AT: return map_cell(p1) && map_cell(p2);
    // Refuses zero and also values above 32767, which arrive as negatives in the signed field.
    case PCKT_SET_MAP_ZOOM: return p1 > 0;
    case PCKT_SET_WORK_STATE: return in_range(p1, 1, kWorkStates) && in_range(p2, 0, 255);
    case PCKT_SET_VIEW_MODE: return view_mode(p1);
    case PCKT_TOGGLE_TENDENCY: return in_range(p1, 1, 2);
    case PCKT_SET_VIEW_TYPE:
    case PCKT_SET_VIEW_TYPE_SAVE_MODE:
    case PCKT_SET_VIEW_TYPE_AND_MODE: return in_range(p1, 1, kViewTypes);
    case PCKT_ZOOM_TO_EVENT:
    case PCKT_CLOSE_EVENT:
    case PCKT_SHOW_EVENT: return own_event(player, p1);
    case PCKT_ZOOM_TO_ROOM: return room_in_use(p1);
    case PCKT_ZOOM_TO_TRAP: return thing_of_class(p1, kThingClassTrap);
    case PCKT_ZOOM_TO_DOOR: return thing_of_class(p1, kThingClassDoor);
    case PCKT_PICK_UP_THING: return thing_in_use(p1) != nullptr;
    // Slot 0 is refused, so a battle number starts at 1.
    case PCKT_ZOOM_TO_BATTLE: return in_range(p1, 1, kBattleSlots - 1);
    case PCKT_ZOOM_TO_POWER: return in_range(p1, 0, kPowerKinds - 1);
    // The spoken message is param1 + 110, so the upper limit of 145 keeps it at 255 or below.
    case PCKT_SPEAK: return in_range(p1, 0, 255 - 110);
    case PCKT_SET_ASSIST_TYPE: return in_range(p1, 1, 4);
    case PCKT_TOGGLE_ALLY: return in_range(p1, 0, kPlayerCount - 1);
    case PCKT_LEAVE_RIDE_ALONG:
    case PCKT_LEAVE_POSSESSION: return thing_in_use(p1) != nullptr;
    case PCKT_CHOOSE_INSTANCE: return in_range(p1, 1, creature_instance_count() - 1);
    case PCKT_RESURRECT_CHOICE:
      // The parameters are packed bits, not numbers. The casts keep a set top bit from being read
      // as a minus sign.
      return resurrect_choice_allowed(player, static_cast<uint16_t>(p1), static_cast<uint16_t>(packet.param2));
    case PCKT_TRANSFER_CHOICE:
      return transfer_choice_allowed(player, static_cast<uint16_t>(p1), static_cast<uint16_t>(p2));
    case PCKT_USE_SPECIAL_BOX: return special_box_use_allowed(static_cast<uint16_t>(p1));
    case PCKT_CHAT_CHAR: return in_range(p1, -32768, 255);  // a negative code does nothing
    default: return 0;  // unknown codes, and the start exchanges' 10 and 12
  }
}

// Gives 1 for quitting a level, switching the screen mode and the two pause actions, and 0 for the
// rest, including finishing a level and a dropped packet.
uint8_t process_global_packet_action(int player) {
  Player* pp = player_get(player);
  if (pp == nullptr) return 0;
  Player& p = *pp;
  const Packet* packet = player_packet(p);
  if (packet == nullptr) return 0;
  // The cases below follow indices without testing them again, which is sound only while this
  // check comes first.
  if (!packet_action_valid(player, *packet)) {
    char text[64];
    std::snprintf(text, sizeof text, "Invalid action %d from player %d dropped", packet->action, player);
    report_error(kModule, __LINE__, text);
    return 0;
  }
  const int p1 = packet->param1;
  const int p2 = packet->param2;
  switch (packet->action) {
    case PCKT_QUIT_LEVEL: quit_level(player); return 1;
    case PCKT_FINISH_LEVEL: finish_level(player); return 0;
    case PCKT_CHAT_START: p.flags |= kPlayerChatTyping; return 0;
    case PCKT_CHAT_END:
      p.flags = static_cast<uint8_t>(p.flags & ~kPlayerChatTyping);
      // Nothing is sent for an empty line. The whole buffer is then cleared, so the next message
      // starts without leftovers.
      if (p.chat_text[0] != '\0') add_chat_message(player);
      std::memset(p.chat_text, 0, sizeof p.chat_text);
      return 0;
    case PCKT_TOGGLE_SCREEN_MODE: toggle_screen_mode(player); return 1;
    case PCKT_TOGGLE_PAUSE: set_game_paused((game.header.flags12 & kGamePaused) ? 0 : 1, p1); return 1;
    // The setting is saved on the sender's machine alone, but the player's copy is updated for
    // everyone who runs the packet.
    case PCKT_SET_DISPLAY_OPTION:
      if (is_local(player)) {
        settings.display_option = static_cast<uint8_t>(p1);
        save_settings();
      }
      p.display_option = static_cast<uint8_t>(p1);
      return 0;
    case PCKT_SET_CAMERA_POSITION: set_dungeon_cameras(p, p1, p2); return 0;
    // The palette is only a matter of display, so a remote player's packet leaves this machine as
    // it is.
    case PCKT_SET_PALETTE:
      if (is_local(player)) {
        load_palette_file(p1, 1);
        save_settings();
      }
      return 0;
    case PCKT_SET_MAP_ZOOM: p.map_zoom = static_cast<uint16_t>(p1); return 0;
    case PCKT_SET_WORK_STATE: set_player_work_state(p, p1, p2); return 0;
    case PCKT_SET_VIEW_MODE: set_player_view_mode(p, static_cast<uint8_t>(p1)); return 0;
    case PCKT_TOGGLE_TENDENCY: toggle_dungeon_tendency(player, p1); return 0;
    case PCKT_SET_VIEW_TYPE:
      // The end of the zoom into the parchment map unpauses a one-player game here, in
      // the packet, so that a replay does the same.
      if (p1 == 4 && game_kind == kGameKindOnePlayer) game.header.flags12 = static_cast<uint8_t>(game.header.flags12 & ~kGamePaused);
      set_player_view_type(p, p1);
      return 0;
    case PCKT_LEAVE_PARCHMENT_AT: leave_parchment_at(player, p1, p2); return 0;
    case PCKT_SET_PAUSE: set_game_paused(p1, p2); return 1;
    case PCKT_ZOOM_TO_EVENT:
      end_query(player);
      zoom_to_event(player, p1);
      return 0;
    case PCKT_ZOOM_TO_ROOM: {
      end_query(player);
      int x = 0, y = 0;
      if (!room_centre_cell(p1, &x, &y)) return 0;
      zoom_to(player, static_cast<uint16_t>(x * 256), static_cast<uint16_t>(y * 256));
      // A player who is building has the chosen room's kind selected as well.
      if (p.work_state == 2) set_player_work_state(p, 2, game.rooms[p1].kind);
      return 0;
    }
    case PCKT_ZOOM_TO_TRAP:
    case PCKT_ZOOM_TO_DOOR: {
      end_query(player);
      const Thing& t = *thing_in_use(p1);
      zoom_to(player, t.pos.x, t.pos.y);
      // Someone already placing traps or doors switches to the kind zoomed to, even from one class
      // to the other.
      if (p.work_state == 16 || p.work_state == 18)
        set_player_work_state(p, packet->action == PCKT_ZOOM_TO_TRAP ? 16 : 18, t.model);
      return 0;
    }
    case PCKT_ZOOM_TO_POSITION:
      end_query(player);
      // Undoes the signed transport: position 40000 travels as -25536 and becomes 40000 again.
      zoom_to(player, static_cast<uint16_t>(p1), static_cast<uint16_t>(p2));
      return 0;
    case PCKT_CALL_TO_ARMS_OFF: turn_off_call_to_arms(player); return 0;
    case PCKT_USE_SPECIAL_BOX: special_box_use(*thing_get(static_cast<uint32_t>(p1)), player); return 0;
    case PCKT_PICK_UP_THING:
      // A full hand ignores the request quietly; it is no error, as things may have been picked up
      // since the packet was made.
      if (game.dungeons[player].hand_count < kHandCapacity) pick_up_thing_by_hand(static_cast<uint16_t>(p1), player);
      return 0;
    case PCKT_DROP_THING_AT: drop_thing_from_hand(player, p1, p2, 1); return 0;
    case PCKT_CLOSE_EVENT:
      // Events of kind 3 only have their message closed, where others are removed altogether.
      if (event_kind(p1) == 3) close_event_message(player, p1);
      else kill_event(player, p1);
      return 0;
    case PCKT_TOGGLE_OBEY: toggle_obey(player); return 0;
    case PCKT_ARMAGEDDON: cast_armageddon(player); return 0;
    case PCKT_ZOOM_TO_BATTLE:
      end_query(player);
      zoom_to_battle(player, p1);
      return 0;
    case PCKT_ZOOM_TO_POWER: zoom_to_power(player, p1); return 0;
    case PCKT_SPEAK: play_announcer_message(p1 + 110, 0, 1); return 0;
    case PCKT_SET_ASSIST_TYPE: set_computer_assist_type(player, p1); return 0;
    case PCKT_FLOATING_SPIRIT: create_floating_spirit(player); return 0;
    case PCKT_DROP_AT_HAND: drop_at_hand(player); return 0;
    case PCKT_CLOSE_SIGHT: close_sight(player); return 0;
    case PCKT_USE_POWER_ON_THING:
      // Cast at the level the sender's held button has charged, as its casts on the map are.
      use_power_on_thing(player, p1, *thing_get(static_cast<uint32_t>(p2)), power_level_of_charge(p.power_charge));
      return 0;
    case PCKT_SHOW_EVENT: activate_event(player, p1); return 0;
    case PCKT_CLOSE_SHOWN_EVENT:
      // The event number must be read before the next line clears it.
      close_event_message(player, game.dungeons[player].open_event);
      game.dungeons[player].open_event = 0;
      return 0;
    case PCKT_TOGGLE_ALLY: toggle_alliance_bit(player, p1); return 0;
    case PCKT_SET_VIEW_TYPE_SAVE_MODE:
      // Saved before the view type changes, while player_camera still gives the outgoing view's
      // camera. PCKT_SET_VIEW_TYPE_AND_MODE later restores this mode.
      if (const Camera* camera = player_camera(p)) p.dungeon_view_mode = camera->view_mode;
      set_player_view_type(p, p1);
      return 0;
    case PCKT_SET_VIEW_TYPE_AND_MODE:
      set_player_view_type(p, p1);
      set_player_view_mode(p, p.dungeon_view_mode);
      return 0;
    // Valid actions that belong to a view type or to chat end here without effect; their own
    // handlers read the same packet.
    default: return 0;
  }
}

// Checks the packet again because it reads it independently of the global pass. A bad one is
// ignored without a second report, and an action meant for another view type does nothing.
void process_view_type_action(int player, int view_type) {
  Player* pp = player_get(player);
  const Packet* packet = pp != nullptr ? player_packet(*pp) : nullptr;
  if (packet == nullptr || packet->action == PCKT_NONE || !packet_action_valid(player, *packet)) return;
  Player& p = *pp;
  const int p1 = packet->param1;
  const int p2 = packet->param2;
  switch (view_type) {
    case 1:
      switch (packet->action) {
        case PCKT_HOLD_AUDIENCE: cast_hold_audience(player); break;
        case PCKT_RESURRECT_CHOICE: {
          // The player (bits 0-3), the creature kind (4-11) and its level (12-15).
          const uint16_t v = static_cast<uint16_t>(p2);
          // For example 0x3052 means player 2, creature kind 5 and level 3.
          special_resurrect(static_cast<uint16_t>(p1), v & 0x0F, (v >> 4) & 0xFF, v >> 12);
          break;
        }
        case PCKT_TRANSFER_CHOICE: special_transfer(static_cast<uint16_t>(p1), static_cast<uint16_t>(p2), player); break;
        case PCKT_TOGGLE_ASSIST: toggle_computer_assist(player); break;
        default: break;
      }
      break;
    case 2:
      if (packet->action == PCKT_LEAVE_POSSESSION) {
        // The creature's index is stored before the leaving instance starts. View type 3 does the
        // same with instance 8.
        p.instance_target = static_cast<uint16_t>(p1);
        set_player_instance(p, 7, 0);
      } else if (packet->action == PCKT_CHOOSE_INSTANCE) {
        choose_possession_instance(p, p1);
      }
      break;
    case 3:
      if (packet->action == PCKT_LEAVE_RIDE_ALONG) {
        p.instance_target = static_cast<uint16_t>(p1);
        set_player_instance(p, 8, 0);
      }
      break;
    default: break;
  }
}

void process_chat_character(int player, int16_t scan_code) {
  Player* p = player_get(player);
  // Characters count only between chat start and chat end. Negative codes, which the validity
  // check lets through, stop here.
  if (p == nullptr || !(p->flags & kPlayerChatTyping) || scan_code < 0 || scan_code > 255) return;
  const size_t length = strnlen(p->chat_text, sizeof p->chat_text);
  // Scan code 14 is the backspace key; on an empty text it does nothing.
  if (scan_code == 14) {
    if (length > 0) p->chat_text[length - 1] = '\0';
    return;
  }
  const uint8_t c = static_cast<uint8_t>(keyboard_character(static_cast<uint8_t>(scan_code), false));
  // Keys without a plain ASCII character are ignored, as is typing past the limit. At length 61 a
  // last character goes to index 61 and the terminator to 62.
  if (c == 0 || (c & 0x80) || length >= kChatTextMax) return;
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const bool digit = c >= '0' && c <= '9';
  if (!letter && !digit && c != ' ') return;
  // Letters are stored in capitals, so 'q' becomes 'Q'; digits and spaces stay as they are.
  p->chat_text[length] = static_cast<char>(letter && c >= 'a' ? c - 'a' + 'A' : c);
  p->chat_text[length + 1] = '\0';
}
