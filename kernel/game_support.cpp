/*
 * Settles the end of a level for one player and supplies small helpers for dropping, sprites,
 * pointer position, strings and checksums. A win or a loss is recorded once, with victory_state as
 * the gate, and outside a network game it sets the turn for the end screen. Quitting and leaving
 * act for the local player alone and end the level through leave_level. The helpers mostly read
 * the shared game structure and change nothing in it, the alliance toggle being the exception.
 */
#include "core/local_player.h"
#include "kernel/game_support.h"

#include <cstdio>

#include "computer/compturn.h"
#include "creatures/creature_kinds.h"
#include "creatures/selection_and_discovery.h"
#include "gui/NEWGUI.h"
#include "gui/extra_levels.h"
#include "gui/statistics_screen.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/local_input.h"
#include "kernel/player_views.h"
#include "kernel/thing_delete.h"
#include "network/KyNetwork.h"
#include "programs/variant.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/SPECIALS.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {


// A network game doubles the score; otherwise each level number adds a tenth, so 1000 points on
// level 5 become 1000 + 1000 × 5 × 10 / 100 = 1500. The product is formed in 64 bits because score
// × level × 10 could overflow 32.
int32_t level_final_score(int32_t score) {
  if (network_game()) return static_cast<int32_t>(static_cast<int64_t>(score) * 2);
  const int64_t level = game.level_campaign.current_level;
  return static_cast<int32_t>(score + static_cast<int64_t>(score) * level * 10 / 100);
}

}  // namespace

// The first verdict stands: once victory_state is set, a later win or loss returns at once. A
// missing dungeon only skips the score and the won mark.
void set_player_as_won(Player& player) {
  if (player.victory_state != kVictoryNone) return;
  if (is_local(player.player_number)) collect_level_statistics();
  player.victory_state = kVictoryWon;
  if (Dungeon* dungeon = dungeon_get(player.player_number)) {
    dungeon->final_score = level_final_score(dungeon->score);
    dungeon->won = 1;
  }
  // The end screen is timed only outside a network game, 300 turns from now.
  if (!network_game()) player.end_screen_turn = game.game_turn + 300;
  if (is_local(player.player_number)) {
    if (model6_creature_is_imprisoned(player.player_number)) player.flags2 |= kPlayerTortureEarned;
    play_announcer_message(106, 0, 1);
    // Extra levels, and the file that records them won, are the expansion's alone.
    if constexpr (variant::kExpansion) mark_extra_level_completed(game.level_campaign.current_level);
  }
}

// Mirrors the win, but halves the final score (1500 becomes 750) and clears away what the player
// had in progress: menus, a pending transfer, call to arms and the thing in hand.
void set_player_as_lost(Player& player) {
  if (player.victory_state != kVictoryNone) return;
  if (is_local(player.player_number)) collect_level_statistics();
  player.victory_state = kVictoryLost;
  Dungeon* dungeon = dungeon_get(player.player_number);
  if (dungeon != nullptr) dungeon->final_score = level_final_score(dungeon->score) / 2;
  if (is_local(player.player_number)) {
    play_announcer_message(105, 0, 1);
    close_all_menus();
    game.gui_values.transfer_kind = 0;
    game.gui_values.transfer_level = 0;
  }
  if (dungeon != nullptr) {
    for (uint8_t& b : dungeon->lost_block) b = 0;
    dungeon->lost_byte = 0;
    if (dungeon->call_to_arms_start_turn != 0) turn_off_call_to_arms(player.player_number);
    // The held thing is deleted only if its slot is still in use, and the index is cleared in
    // either case so that it can't later point at whatever reuses the slot.
    if (Thing* held = thing_get(dungeon->held_thing)) {
      if (held->flags & kThingInUse) delete_thing(*held);
    }
    dungeon->held_thing = 0;
  }
  if (is_local(player.player_number)) gui_set_flash_button(0, 0);
  set_player_view_type(player, 1);
  set_player_work_state(player, 1, 0);
  if (!network_game()) {
    player.end_screen_turn = game.game_turn + 300;
  } else {
    reveal_whole_map(player.player_number);
  }
  if (dungeon != nullptr && (dungeon->dungeon_flags & 0x01)) toggle_computer_assist(player.player_number);
}

void local_player_quits(Player& player) {
  if (!is_local(player.player_number)) return;
  // The level ends and the front end follows, with the statistics or the network screens.
  if (network_game()) {
    KyNetwork_Stop();
    leave_level = true;
    return;
  }
  // A bonus level doesn't advance the campaign. As next_level is taken from campaign_level
  // afterwards, the player then goes on with the campaign level that was already due.
  if (!is_bonus_level(game.level_campaign.current_level)) {
    game.level_campaign.campaign_level = static_cast<uint8_t>(game.level_campaign.campaign_level + 1);
  }
  leave_level = true;
  game.header.next_level = game.level_campaign.campaign_level;
}

// Unlike a quit, this leaves campaign_level and next_level as they are.
void local_player_leaves(Player& player) {
  if (!is_local(player.player_number)) return;
  if (network_game()) KyNetwork_Stop();
  leave_level = true;  // back to the front end, as after a win
}

// The mask says which bit was flipped, not whether the alliance now stands: other = 2 gives 4 both
// when setting and when clearing. The other player's own byte is not touched.
int toggle_alliance_bit(int player, int other) {
  Player* p = player_get(player);
  if (p == nullptr || other < 0 || other >= kPlayerCount) return 0;
  const int mask = 1 << other;
  p->alliances = static_cast<uint8_t>(p->alliances ^ mask);
  return mask;
}

// The bounds come first, since the cell is read straight after, and the player must be 0 to 3
// before being used as a shift. What remains must be revealed, not solid, without a door, and on
// the player's own slab or, if allowed, a neutral slab of kind 10.
bool can_drop_thing_at_cell(int x, int y, int player, bool allow_neutral_path) {
  if (x < 0 || x >= 255 || y < 0 || y >= 255) return false;
  const MapElement& cell = map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  if (player < 0 || player > 3 || !((map_revealed_bits(cell) >> player) & 1)) return false;
  if (cell.flags & kCellSolid) return false;
  // The door flag is read from the slab's centre cell, so the whole slab is refused: cell 101
  // checks cell 100.
  const int centre_x = x / 3 * 3 + 1;
  const int centre_y = y / 3 * 3 + 1;
  if (map_element_at(static_cast<uint32_t>(centre_x), static_cast<uint32_t>(centre_y)).flags & kCellDoor) return false;
  const SlabMap& slab = slab_at_cell(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  if (slab_owner(slab) == player) return true;
  return allow_neutral_path && slab.slab == 10 && slab_owner(slab) == game.player_numbers.neutral_player_number;
}

int creature_anim_sprite(const Thing& creature, int slot) {
  if (slot < 0 || slot > 21) return 0;
  // The stored graphic is the view-independent one; views change only how it is drawn.
  return creature_kind_anim_graphic(creature.model, slot);
}

// The frame count in 1/256 steps: 8 frames with divisor 2 give 1024. A zero divisor gives 0
// instead of a division fault.
int32_t graphic_width_scaled(int graphic, int divisor) {
  if (divisor == 0) return 0;
  return static_cast<int32_t>(graphic_frame_count(graphic)) * 256 / divisor;
}

// With 2 units per pixel in mode 13, pixel 30 gives 60 − 40 = 20, while pixel 10 gives −20, raised
// to 0.
int32_t pointer_y_in_game_units(int32_t pixel_y, int32_t units_per_pixel, int screen_mode, bool minimal) {
  int32_t y = pixel_y * units_per_pixel;
  if (screen_mode == 13 && !minimal) {
    y -= 40;
    if (y < 0) y = 0;
  }
  return y;
}

int32_t get_pointer_y() {
  const PointerScreenState& s = pointer_screen;
  return pointer_y_in_game_units(s.pointer_pixel_y, s.units_per_pixel, s.screen_mode, s.minimal_files_loaded);
}

// A null string counts as empty. Don't pass an earlier result back in, because snprintf may not
// read from the buffer it writes.
const char* concat_two_strings(const char* a, const char* b) {
  static char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s%s", a ? a : "", b ? b : "");
  return buffer;
}

// Slot 0 is not a thing, and ambient sounds are left out of the sum. Unsigned addition wraps by
// definition, so overflow gives the same value everywhere; changing a term or its sign extension
// changes the checksum of every recording.
int32_t things_checksum() {
  uint32_t sum = 0;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || t.thing_class == kThingAmbientSound) continue;
    sum += static_cast<uint32_t>(static_cast<int32_t>(t.owner)) + t.pos.x + t.pos.y +
           static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(t.pos.z))) + t.heading;
  }
  return static_cast<int32_t>(sum);
}
