// The network map (state 24): map picture 0 with a flag for every level of the level
// list that holds the players present, one hand per player seen by all, the vote and
// the slaps of network_map_vote.cpp, and the zoom into the chosen flag. With one player
// it is the way into a level chosen from the one-player entry of the service menu.
#include "gui/network_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gui/FRONTEND.h"
#include "gui/FRONTMAP.h"
#include "gui/frontend_widgets.h"
#include "gui/level_list.h"
#include "gui/mouse_clicks.h"
#include "gui/network_map_vote.h"
#include "gui/text_output.h"
#include "host/audio.h"
#include "host/clock.h"
#include "core/GameStructure.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "platform/Kymouse.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "core/key_bindings.h"

// This has to be set before the state changes to the map, because frontmap_net_load copies it into
// net_map.several and closes the exchange to new players by it. frontmap_net_unload clears it, so
// a later game for several players must set it again.
bool network_map_several = false;

namespace {

void report(int line, const char* message) { report_error("FRONTEND", line, message); }

// A pair of sprite files held in memory. load takes both files or leaves the set empty, and at()
// gives null outside the table, so drawing and measuring code may ask for a number that came from
// another machine. KySpriteSetup is given the addresses of both buffers, so neither may be resized
// while the sprites are in use.
struct SpriteSet {
  std::vector<uint8_t> data, table;
  int count() const { return int(table.size() / sizeof(Sprite)); }
  const Sprite* at(int n) const {
    return n >= 0 && n < count() ? reinterpret_cast<const Sprite*>(table.data()) + n : nullptr;
  }
  bool load(const char* base) {
    const std::string dat = std::string(base) + ".DAT", tab = std::string(base) + ".TAB";
    if (!read_ldata(dat.c_str(), data, 1 << 22) || !read_ldata(tab.c_str(), table, 1 << 16) ||
        table.size() % sizeof(Sprite) != 0 || table.empty()) {
      clear();
      return false;
    }
    KySpriteSetup(at(0), at(0) + count(), data.data(), data.size());
    return true;
  }
  void clear() {
    data.clear();
    table.clear();
  }
};

SpriteSet flags, hands, font;
NetMapState net_map;
bool have_picture = false;
bool invalid_reported = false;
char caption[80];
LobbyMessage map_blocks_local[4];  // the one-player game's blocks (no exchange)

bool nocd() { return game.header.flags18 & kNoCdTracks; }
int local() { return network_map_several ? int(net_front.local_place % kLobbyPlaces) : 0; }
// A game for one player runs through the same building, counting and slap code on a private array
// that is not handed to the exchange.
LobbyMessage* blocks() { return network_map_several ? net_front.blocks : map_blocks_local; }

int sprite_width(const SpriteSet& set, int n) { return set.at(n) ? set.at(n)->width : 0; }
int sprite_height(const SpriteSet& set, int n) { return set.at(n) ? set.at(n)->height : 0; }

// Levels made for fewer players than are present are hidden: with three players a level for two is
// left out, and those for three or four remain.
bool entry_shown(int i) { return level_entries[i].players >= net_map.players; }

int32_t scroll_x() {
  int32_t x, y;
  frontmap_scroll(&x, &y);
  return x;
}
int32_t scroll_y() {
  int32_t x, y;
  frontmap_scroll(&x, &y);
  return y;
}
int pointer_map_x() { return scroll_x() + mouse_clicks.pointer_x; }
int pointer_map_y() { return scroll_y() + mouse_clicks.pointer_y; }

void set_caption(int entry) { netmap_caption(caption, sizeof caption, level_entries[entry]); }

// Every flag is tested with one size, one and a half times sprite 5, so a 20 by 16 sprite gives a
// reach of 30 by 24 from the flag's corner, edges included. Where two flags overlap, the earlier
// one in the list wins. The result is -1 over open map.
int hovered_entry() {
  const int w = sprite_width(flags, 5) * 3 / 2, h = sprite_height(flags, 5) * 3 / 2;
  const int px = pointer_map_x(), py = pointer_map_y();
  for (int i = 0; i < level_entry_count; ++i) {
    const LevelEntry& e = level_entries[i];
    if (entry_shown(i) && px >= e.flag_x && px <= e.flag_x + w && py >= e.flag_y && py <= e.flag_y + h) return i;
  }
  return -1;
}

int count_players() {
  if (!network_map_several) return 1;
  int n = 0;
  for (const NetPlayerInfo& info : net_player_info)
    if (info.active) ++n;
  return n > 0 ? n : 1;
}

void draw_box(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) { KyDrawBox(x, y, w, h, colour); }

void draw_text(int32_t x, int32_t y, const char* text) {
  set_text_font(font.at(0));
  draw_text_block(x, y, text);
}

// A name or caption on a box of its colour, one line high; near an edge the screen
// clips it.
void draw_label(int32_t x, int32_t y, const char* text, uint8_t colour) {
  set_text_font(font.at(0));
  const int32_t w = get_text_width(text) + 8, h = text_line_height();
  draw_box(x, y, w, h, colour);
  draw_text(x + 4, y, text);
}

// The message kind picks the sprite. A pointing hand cycles through 1 to 8 and a voting hand
// through 17 to 20, one step every 150 ms of this machine's own clock, while an animated hand
// shows the exact frame its player sent, so the slap is seen in step with the check for hits.
void draw_hand(int place, const LobbyMessage& m) {
  const int32_t x = map_hand_x(m) - scroll_x() - 18, y = map_hand_y(m) - scroll_y() - 25;
  const int frame = int((host::clock_ms() / 150) % 4);
  int sprite;
  int32_t dx = 0, dy = 0;
  if (message_kind(m) == kMapHandAnimation) {
    sprite = m.param1;
  } else if (message_kind(m) == kMapSlapped) {
    sprite = 21;
    // The count comes from another machine and starts at 12, while the table ends at 11, so it is
    // capped. As it falls from 11 to 1 the offset grows from (9, 0) to (31, -10), which drives the
    // hand to the right and up.
    const int left = std::min<int>(m.param2, kSlapFrames - 1);
    dx = kSlapOffsetX[left];
    dy = kSlapOffsetY[left];
  } else if (map_vote(m) < 0) {
    sprite = 1 + int((host::clock_ms() / 150) % 8);
  } else {
    sprite = 17 + frame;
  }
  if (const Sprite* s = hands.at(sprite)) KyDrawSprite(x + dx, y + dy, s);
  const char* name = network_map_several ? net_player_info[place].name : "";
  char shown[kNetNameBytes];
  copy_net_name(shown, sizeof shown, name, kNetNameBytes);
  if (shown[0] != '\0') draw_label(x + 28, y + 32, shown, kNetMapPlayerColours[place & 3]);
}

}  // namespace

void frontmap_net_load() {
  if (network_map_several && KyNetwork_AllowNewPlayers(0) != 0)
    report(__LINE__, "Unable to prohibit new players joining exchange");
  net_map = NetMapState{};
  net_map.several = network_map_several;
  std::memset(map_blocks_local, 0, sizeof map_blocks_local);
  caption[0] = '\0';
  invalid_reported = false;
  game.header.next_level = 0;
  frontmap_reset_view();
  have_picture = frontmap_load_picture(0) != 0;
  if (have_picture && !flags.load("NETFLAG")) report(__LINE__, "Unable to load MAP SCREEN sprites");
  hands.load("MAPHAND");
  font.load("NETFONT");
  parse_level_name_file();
  KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
  KyMouseSetPosition(graphics_window.screen_width / 2, graphics_window.screen_height / 2);
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
  draw_state.draw_flags = 0;
  if (!nocd()) SetRedbookVolume(settings.music_volume);
  // Counted once on entry, so the choice of flags stays the same if a player leaves while the map
  // is open.
  net_map.players = count_players();
  // Read after flags.load, as a missing sprite measures 0 and the voting hands would then all
  // stand on one spot.
  net_map.flag_width = sprite_width(flags, 1);
}

void frontmap_net_unload() {
  frontmap_release_picture();
  flags.clear();
  hands.clear();
  font.clear();
  have_picture = false;
  network_map_several = false;
  if (!nocd()) {
    StopRedbookTrack();
    SetRedbookVolume(settings.music_volume);
  }
}

void frontmap_net_input() {
  // Leaving is only noted as a vote here; frontmap_net_update acts on it after the exchange, when
  // the other machines see it too. The key is tested before the slap, so a player can leave even
  // while hit.
  if (key_down_in_frame(1)) {
    mark_key_used(1);
    net_map.selection = kVoteLeave;
    return;
  }
  if (net_map.slap > 0) return;
  if (mouse_clicks.right.clicked) {
    mouse_clicks.right.clicked = 0;
    if (net_map.several) {
      // Taking back a vote puts the pointer on the flag, near where the hand has been standing, so
      // the hand does not jump to wherever the mouse has moved since. Without a vote the same
      // click starts the hand animation, unless it is already running.
      if (net_map.selection >= 0) {
        const LevelEntry& e = level_entries[net_map.selection];
        KyMouseSetPosition(e.flag_x - scroll_x(), e.flag_y - scroll_y());
        net_map.selection = kVoteNone;
      } else if (net_map.hand_animation == 0) {
        net_map.hand_animation = kHandFirstFrame;
      }
    }
  }
  // While a vote stands, the hovered flag and the view stay as they were; a right click or a slap
  // has to clear the vote first.
  if (net_map.selection != kVoteNone) return;
  net_map.hovered = hovered_entry();
  const bool left_click = mouse_clicks.left.clicked != 0;
  if (left_click && net_map.hovered >= 0 && net_map.hand_animation == 0) {
    net_map.selection = net_map.hovered;
    set_caption(net_map.selection);
  }
  // As on the campaign map, the view holds still in the frame of a click.
  frontmap_edge_scroll();
  if (!left_click) frontmap_apply_scroll();
}

int frontmap_net_update() {
  if (!nocd()) SetRedbookVolume(frontmap_volume() == 0 ? 0 : settings.music_volume * frontmap_volume() / 256);
  if (frontmap_zooming()) return frontmap_zoom_step();
  LobbyMessage* b = blocks();
  const int me = local();
  if (netmap_build_local_block(net_map, b, me, pointer_map_x(), pointer_map_y()))
    KyMouseSetPosition(net_map.slap_x - scroll_x() + 32, net_map.slap_y - scroll_y() - 11);
  if (net_map.several && KyNetwork_Exchange(&b[me]) != 0) report(__LINE__, "KyNetwork_Exchange failed");
  const NetMapOutcome outcome = netmap_count_votes(net_map, b, level_entry_count);
  if (outcome.kind == NetMapOutcome::kLeave) {
    if (net_map.several) {
      if (KyNetwork_AllowNewPlayers(1) != 0) report(__LINE__, "Unable to enable new players joining exchange");
      frontend_set_state(kFrontNetLobby);
    } else {
      frontend_set_state(kFrontMainMenu);
    }
    return 0;
  }
  const HandSizes sizes{{sprite_width(hands, 1), sprite_height(hands, 1)},
                        {sprite_width(hands, 9), sprite_height(hands, 9)},
                        {sprite_width(hands, 17), sprite_height(hands, 17)}};
  // Slaps are checked after the count, so a vote that decided the level in this exchange stands
  // even when the same blocks show its hand being hit.
  netmap_check_slaps(net_map, b, me, sizes);
  if (outcome.kind == NetMapOutcome::kChosen) {
    const LevelEntry& e = level_entries[outcome.entry];
    game.header.next_level = e.level;
    set_caption(outcome.entry);
    // Each machine zooms to its own hand's spot beside the flag: with flags 30 wide, place 2 aims
    // 60 to the right of it.
    frontmap_start_zoom(e.flag_x + me * net_map.flag_width, e.flag_y,
                        net_map.several ? kFrontStartNetLevel : kFrontStartLevel);
    if (!net_map.several) net_front.computer_players = 1;
  }
  if (!nocd()) PlayRedbookTrack(2);
  return 0;
}

void frontmap_net_draw() {
  if (frontmap_zooming()) {
    frontmap_draw_zoom();
    return;
  }
  frontmap_draw_view();
  const int32_t sx = scroll_x(), sy = scroll_y();
  for (int i = 0; i < level_entry_count; ++i) {
    const LevelEntry& e = level_entries[i];
    if (!entry_shown(i)) continue;
    // A flag is drawn for levels of 2 to 4 players; another count is reported once and
    // its flag left out, the rest of the map still drawn.
    if (e.players < 2 || e.players > 4) {
      if (!invalid_reported) report(__LINE__, "Invalid number of players");
      invalid_reported = true;
      continue;
    }
    // There are two sprites for each number of players, plain then lit: 5 and 6 for two, 7 and 8
    // for three, 9 and 10 for four.
    const int lit = i == net_map.selection || i == net_map.hovered ? 1 : 0;
    if (const Sprite* s = flags.at(5 + 2 * (e.players - 2) + lit)) KyDrawSprite(e.flag_x - sx, e.flag_y - sy, s);
  }
  const LobbyMessage* b = blocks();
  for (int p = 0; p < kLobbyPlaces; ++p)
    if (message_present(b[p])) draw_hand(p, b[p]);
  const int shown = net_map.selection >= 0 ? net_map.selection : net_map.hovered;
  if (shown >= 0 && shown < level_entry_count) {
    if (net_map.selection < 0) set_caption(shown);
    const LevelEntry& e = level_entries[shown];
    draw_label(e.flag_x + 12 - sx, e.flag_y - 8 - sy, caption, 0);
  }
  frontmap_draw_overlay();
}
