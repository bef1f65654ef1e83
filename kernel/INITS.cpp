// Game, level and player initialisation.
#include "kernel/INITS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "computer/compturn.h"
#include "core/GameStructure.h"
#include "core/class_list_walk.h"
#include "core/install_config.h"
#include "core/key_bindings.h"
#include "core/player.h"
#include "core/records/person.h"
#include "creatures/battle.h"
#include "creatures/creature_kinds.h"
#include "creatures/Anger.h"
#include "creatures/Evil.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/imptool.h"
#include "creatures/kind_swaps.h"
#include "creatures/swipe_graphics.h"
#include "gui/minimap.h"
#include "gui/side_panel.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/colour_tables.h"
#include "kernel/creature_data.h"
#include "host/audio.h"
#include "host/system.h"
#include "kernel/player_views.h"
#include "kernel/level_files.h"
#include "kernel/level_start.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/UPDATE.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "render/engine_faces.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"
#include "script/COMMAND.h"
#include "gui/NEWGUI.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/camera.h"
#include "render/graphics_heap.h"
#include "rooms/DUNGEON.h"
#include "creatures/selection_and_discovery.h"
#include "rooms/EVENTS.h"
#include "rooms/generation.h"
#include "rooms/ROOM.h"
#include "rooms/room_workers.h"
#include "rooms/research.h"
#include "rooms/traps.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"

// Builds the game's tables once per program run and then rebuilds the game structure for each
// level. Set-up loads the creature kind data, repairs it and derives scores from it, in that
// order. A level start empties the shared `game` structure, loads the map into it, sets up the
// players and then runs the script and gives the creatures their first states. The steps pass
// results on through `game`: the heart position stored in a dungeon is later read for cameras, for
// the revealed area and for the creature brought over. Calling a step early therefore makes it
// work on zeros.
int16_t first_person_graphic[kViewGraphics];
int16_t dungeon_view_graphic[kViewGraphics];
int32_t random_offsets[kRandomOffsets];

namespace {

constexpr const char* kModule = "INITS";

// An installation in German shows one attack animation of one kind with another graphic.
constexpr int kLanguageGerman = 3;
constexpr int kGermanAnimKind = 20, kGermanAnimSlot = 14, kGermanAnimGraphic = 48;

// The format may take at most two integers, both as %d; a message that uses fewer leaves the rest
// ignored. Text beyond 159 characters is cut off.
void report(int line, const char* format, int a = 0, int b = 0) {
  char message[160];
  std::snprintf(message, sizeof message, format, a, b);
  report_error(kModule, line, message);
}

// ---- creature kind data ----

constexpr int kInstanceSlots = 10;

// The five values a kind's score is made of: base health and four ability bytes.
void score_values(const CreatureStats& c, int64_t v[5]) {
  // Widening to 64 bits here keeps the products with 315, 35 and 200 in compute_creature_scores
  // from overflowing.
  v[0] = c.health;
  v[1] = c.strength;
  v[2] = c.armour;
  v[3] = c.dexterity;
  v[4] = c.fear;
}

// ---- spiral offsets ----

// Square rings outward from (0, 0): each ring r starts at (-r, -r), runs along the top
// row to (r, -r), down the right side to (r, r), back along the bottom row to (-r, r)
// and up the left side to (-r, -r + 1). Built once, at compile time.
struct SpiralTable {
  SpiralStep steps[kSpiralSteps];
  constexpr SpiralTable() : steps() {
    // Entry 0 keeps the (0, 0) the constructor's initialiser gave it, so filling starts at 1.
    int n = 1;
    auto add = [&](int dx, int dy) {
      // The last ring does not fit whole, and this test drops what is left of it. Rings 1 to 24
      // end at entry 2400 (49 x 49 = 2401 with the centre); ring 25 supplies the last 99 entries
      // and stops partway down its right side.
      if (n >= kSpiralSteps) return;
      steps[n].dx = static_cast<int8_t>(dx);
      steps[n].dy = static_cast<int8_t>(dy);
      // One addition moves a cell number packed as y * 256 + x, the packing clear_map_flags takes
      // apart. A negative dx borrows from the row correctly: (dx -1, dy 1) gives 255, and cell (5,
      // 5) = 1285 becomes 1540 = cell (4, 6).
      steps[n].both = static_cast<int16_t>(dy * 256 + dx);
      ++n;
    };
    // Each full ring adds 8r entries: 2r + 1 along the top, 2r down the right, 2r along the bottom
    // and 2r - 1 up the left, so that no corner is entered twice.
    for (int r = 1; n < kSpiralSteps; ++r) {
      for (int dx = -r; dx <= r; ++dx) add(dx, -r);
      for (int dy = -r + 1; dy <= r; ++dy) add(r, dy);
      for (int dx = r - 1; dx >= -r; --dx) add(dx, r);
      for (int dy = r - 1; dy >= -r + 1; --dy) add(-r, dy);
    }
  }
};
constexpr SpiralTable kSpiral;
static_assert(kSpiral.steps[1].dx == -1 && kSpiral.steps[1].dy == -1);
// Entry 2400 is the last of ring 24, one cell below its starting corner; the next check pins where
// the cut-off ring 25 ends.
static_assert(kSpiral.steps[2400].dx == -24 && kSpiral.steps[2400].dy == -23);
static_assert(kSpiral.steps[2499].dx == 25 && kSpiral.steps[2499].dy == 23);

// ---- object model settings ----

struct ModelRow {
  // The brace lists in init_object_model_settings fill these members by position, so changing
  // their order changes the meaning of each row without a compile error. In the row of model 5,
  // {1, 20, 0, 1, 1, 0, 3584, 36, 5, 1}, the first 1 is health and the next two are heart and
  // no_move.
  int32_t health;
  uint8_t fall;
  uint8_t full_light;
  uint8_t heart;
  uint8_t no_move;
  uint8_t shot_shield;
  uint16_t light_radius;
  uint8_t light_intensity;
  uint8_t light_third;
  uint8_t light_flags;
};

void set_model(int model, const ModelRow& row) {
  // A model number outside the table is ignored without a message.
  if (model < 0 || model >= kObjectModels) return;
  ObjectModelSettings& s = game.settings.object_models[model];
  s.health = row.health;
  s.fall_acceleration = row.fall;
  s.full_light = row.full_light;
  s.heart = row.heart;
  s.no_movement = row.no_move;
  s.shot_shield = row.shot_shield;
  s.light_radius = row.light_radius;
  s.light_intensity = row.light_intensity;
  s.light_third = row.light_third;
  s.light_flags = row.light_flags;
}

// Both ends are included: (11, 23) sets thirteen models.
void set_models(int first, int last, const ModelRow& row) {
  for (int m = first; m <= last; ++m) set_model(m, row);
}

// ---- level start ----

// The creature brought over from the previous level survives the clearing.
struct BroughtOver {
  // Kind 0 means that no creature was brought over.
  uint8_t kind;
  uint8_t level;
};

void clear_players_and_dungeons(bool keep_identity) {
  for (Player& p : game.players) {
    // The identity has to be read before the memset wipes the record it stands in.
    const uint8_t number = p.player_number;
    const uint8_t kind = p.kind;
    // Even when the identity is kept, just these two flag bits survive; the others start the level
    // at 0.
    const uint8_t flags = p.flags & (kPlayerInUse | kPlayerComputer);
    std::memset(&p, 0, sizeof p);
    if (keep_identity) {
      p.player_number = number;
      p.kind = kind;
      p.flags = flags;
    }
  }
  // Dungeons are wiped whether or not the identity is kept, owner included, which is why
  // init_level writes the owners again.
  std::memset(game.dungeons, 0, sizeof game.dungeons);
}

void clear_level_state_common(bool keep_identity) {
  free_all_structures();
  light_reset_all();
  clear_all_mapwho_lists();
  clear_entrance_room_chain();
  // The game's seed goes back to a fixed value instead of carrying on from where the previous
  // level left it.
  game.game_seed = 0;
  // This wipes record 0 as well, the default column that init_default_column makes.
  std::memset(game.columns, 0, sizeof game.columns);
  clear_players_and_dungeons(keep_identity);
}

// Reads the position store_heart saved, not the heart object itself, so find_player_dungeon_heart
// must have run for this player. Without a dungeon or a stored heart the result is (0, 0, 0),
// which is also a real map position; a caller that must tell the two apart has to test
// heart_thing, as reveal_start_area does.
Coord3d heart_position(int player) {
  const Dungeon* d = dungeon_get(player);
  Coord3d pos{};
  if (d && d->heart_thing) {
    pos.x = d->heart_position[0];
    pos.y = d->heart_position[1];
    pos.z = d->heart_position[2];
  }
  return pos;
}

void store_heart(int player, const Thing& heart) {
  Dungeon* d = dungeon_get(player);
  if (!d) return;
  // heart_thing doubles as the mark that a heart is known: 0 means none, so index and position are
  // stored together.
  d->heart_thing = heart.index;
  d->heart_position[0] = heart.pos.x;
  d->heart_position[1] = heart.pos.y;
  d->heart_position[2] = heart.pos.z;
}

// Decides whether a slab is visible to the player from the start: their own slabs, slab kind 0,
// gold, neutral rooms of kind 1 and the slabs touching such a room. The tests go from the slab
// itself to its neighbours, and the first that holds settles it.
bool slab_reveals_for(int player, int sx, int sy) {
  const SlabMap& slab = slab_at(sx, sy);
  if (slab_owner(slab) == player || slab.slab == 0) return true;
  // A slab covers 3 x 3 cells and its middle cell stands for it: slab (10, 4) is judged by cell
  // (31, 13).
  const MapElement& centre = map_element_at(3 * sx + 1, 3 * sy + 1);
  if (centre.flags & kCellGold) return true;
  if ((centre.flags & kCellRoom) && slab_owner(slab) == kNeutralPlayer) {
    const Room* room = room_get(slab.room);
    if (room && room->kind == 1) return true;
  }
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      // Corner neighbours count too. The map test keeps slabs on the edge from looking outside the
      // map.
      if ((dx || dy) && slab_on_map(sx + dx, sy + dy)) {
        const SlabMap& n = slab_at(sx + dx, sy + dy);
        // Slab kind 14 is the floor of room kind 1 (see room_kind_of_slab), so this reveals the
        // border around a neutral room of that kind.
        if (n.slab == 14 && slab_owner(n) == kNeutralPlayer) return true;
      }
    }
  return false;
}

// The rooms a creature found standing in one keeps to at the start: it is held there or
// guards it. In any other room it starts afresh.
bool room_holds_its_job(const Room* room) {
  // Null is accepted because a creature may stand outside every room.
  return room != nullptr && (room->kind == kRoomPrison || room->kind == kRoomTorture || room->kind == kRoomGuardPost);
}

// Room kind of a room floor slab kind, or 0.
int room_kind_of_slab(int kind) {
  // Even kinds 14 to 34 map in step to rooms 1 to 11: 14 gives 1, 20 gives 4, 34 gives 11. Odd
  // kinds in the range fall through to the switch and give 0.
  if (kind >= 14 && kind <= 34 && kind % 2 == 0) return (kind - 12) / 2;
  // These kinds do not follow the formula, which would give 12, 13 and 14 for 36, 38 and 40, so
  // each is listed.
  switch (kind) {
    case 36: return 13;
    case 38: return 14;
    case 40: return 12;
    case 51: return 15;
    case 53: return 16;
    default: return 0;
  }
}

// Record 0 is the default column: the content every cell without its own column shows.
void set_default_column(uint16_t index) {
  ++map_shape_writes;
  // A copy, so the source column's own record is not altered by the changes below.
  Column c = column_at(index);
  // Record 0 keeps its own use count and the low four bits of height_bits; the rest comes from the
  // new column. With 0x31 in the new column and 0x02 in record 0 the result is 0x32.
  c.use_count = game.columns[0].use_count;
  c.height_bits = static_cast<uint8_t>((c.height_bits & 0xF0) | (game.columns[0].height_bits & 0x0F));
  game.columns[0] = c;
}

// The level's music: one of three sound fonts, chosen by display_seed.
void start_level_music(const char* sound_font) {
  // The old music stops first, so a sound font that fails to load leaves silence.
  StopMusic();
  if (LoadAwe32Soundfont(sound_font)) StartMusic(1, 127);
}

}  // namespace

// ---- one-time tables ----

const SpiralStep (&spiral_offsets)[kSpiralSteps] = kSpiral.steps;

void init_ceiling_defaults() { ceiling_setup(8, 4, 3); }

void init_view_graphic_tables() {
  std::fill(std::begin(first_person_graphic), std::end(first_person_graphic), int16_t{-1});
  std::fill(std::begin(dungeon_view_graphic), std::end(dungeon_view_graphic), int16_t{-1});
  for (int g = 0; g < kViewGraphics; ++g) {
    const int other = first_person_twin(g);
    if (other < 0) continue;
    // Each pair is entered in both directions. The table is indexed by the dungeon-view graphic
    // and yields its first-person twin, the other one the reverse: for the pair 893 and 897,
    // dungeon_view_graphic[893] is 897 and first_person_graphic[897] is 893. The twin lies inside
    // the tables because first_person_twin checks it against kViewGraphics.
    dungeon_view_graphic[g] = static_cast<int16_t>(other);
    first_person_graphic[other] = static_cast<int16_t>(g);
  }
}

void init_object_model_settings() {
  // Models not listed below keep zeros in every setting.
  std::memset(game.settings.object_models, 0, sizeof game.settings.object_models);
  set_model(1, {100, 20, 0, 0, 0, 0, 0, 0, 0, 0});
  set_model(2, {100, 0, 1, 0, 1, 0, 1536, 50, 5, 0});
  set_model(3, {100, 20, 0, 0, 0, 0, 0, 0, 0, 0});
  set_model(8, {100, 20, 1, 0, 0, 0, 0, 0, 0, 0});
  set_model(4, {100, 20, 1, 0, 1, 0, 1792, 47, 5, 0});
  // The one row here with the heart flag; find_player_heart_object recognises a heart by that
  // flag, not by the model number.
  set_model(5, {1, 20, 0, 1, 1, 0, 3584, 36, 5, 1});
  set_model(6, {50, 8, 0, 0, 0, 0, 0, 0, 0, 0});
  set_model(43, {50, 8, 0, 0, 0, 0, 0, 0, 0, 0});
  set_model(7, {100, 0, 1, 0, 1, 0, 0, 0, 0, 0});
  set_model(10, {1000, 9, 0, 0, 0, 0, 0, 0, 0, 0});
  const ModelRow torch{0, 10, 0, 0, 1, 0, 1024, 62, 0, 0};
  set_models(11, 23, torch);
  set_models(45, 47, torch);
  set_model(134, torch);
  set_model(28, {100, 0, 1, 0, 1, 0, 1536, 46, 5, 0});
  set_model(49, {100, 0, 1, 0, 1, 0, 2560, 40, 5, 0});
  // Like the torch row but for no_movement, which is 0 here.
  set_models(86, 93, {0, 10, 0, 0, 0, 0, 1024, 62, 0, 0});
  const ModelRow still{0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int m : {26, 27, 31, 32, 125, 126}) set_model(m, still);
  set_models(57, 85, still);
  set_models(94, 99, still);
  set_models(106, 108, still);
  set_models(114, 119, still);
  // The one row that sets shot_shield.
  set_model(109, {0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
  set_model(128, {0, 10, 0, 0, 0, 0, 0, 0, 0, 0});
}

// Works in two passes: the first finds the highest total a kind reaches at the top level, the
// second scales each kind's total at each level so that this maximum becomes 200.
void compute_creature_scores() {
  int64_t m = 0;
  for (int k = 0; k < kCreatureKinds; ++k) {
    int64_t v[5];
    score_values(game.creature_stats[k], v);
    int64_t h = 0;
    // This is the value at level index 9: each level adds 35 percent, and 9 x 35 = 315. It must
    // stay in step with the 35 in the second pass, or the best score no longer comes out at 200.
    for (int64_t x : v) h += x + x * 315 / 100;
    // The first and last kinds may be without a score, so they are not reported.
    if (h == 0 && k != 0 && k != kCreatureKinds - 1)
      report(__LINE__, "COULDN'T GET A CREATURE SCORE (%d)", k);
    m = std::max(m, h);
  }
  // Leaving here avoids a division by zero below; the score table then keeps what it held.
  if (m == 0) {
    report(__LINE__, "CREATURES HAVE NO SCORE");
    return;
  }
  for (int k = 0; k < kCreatureKinds; ++k) {
    int64_t v[5];
    score_values(game.creature_stats[k], v);
    for (int level = 0; level < 10; ++level) {
      int64_t sum = 0;
      // Multiplying before dividing keeps the precision: for x = 100 at level index 3 this is 100
      // + 10500 / 100 = 205.
      for (int64_t x : v) sum += x + level * x * 35 / 100;
      // If the best kind has one value of 100 and four zeros, m is 415; it then scores 100 * 200 /
      // 415 = 48 at level index 0 and 200 at index 9. The clamp also turns negative totals into 0,
      // so the result fits a byte.
      const int64_t score = std::clamp<int64_t>(sum * 200 / m, 0, 200);
      game.level_values.creature_scores[k][level] = static_cast<uint8_t>(score);
      if (score == 0 && k != 0 && k != kCreatureKinds - 1)
        report(__LINE__, "COULDN'T GET A CREATURE SCORE (%d) LEV (%d)", k, level);
    }
  }
}

// Repairs combinations of settings that contradict each other, changing the loaded data in place
// and reporting each change. It has to run again whenever load_creature_data has, as both callers
// do.
void fix_creature_stats() {
  for (int k = 0; k < kCreatureKinds; ++k) {
    CreatureStats& c = game.creature_stats[k];
    // The heal threshold (+9) sends a creature to sleep, the wake threshold (+10) keeps
    // it asleep.
    if (c.lair_size == 0 && c.heal_threshold != 0) {
      report(__LINE__, "XLS - Creature:%d No LairSize But Heal Requirment - Fixing", k);
      c.heal_threshold = 0;
      c.wake_threshold = 0;
    }
    // With a wake threshold below the heal threshold, a creature between the two would be sent to
    // sleep and not kept asleep. Heal 40 and wake 30 become 40 and 40. Kinds without a lair have
    // had both set to 0 above and pass.
    if (c.wake_threshold < c.heal_threshold) {
      report(__LINE__, "XLS - Creature:%d Heal Requirment > Heal Threshold - Fixing", k);
      c.wake_threshold = c.heal_threshold;
    }
    if (c.hunger_rate != 0 && c.meals_per_visit == 0) {
      report(__LINE__, "XLS - Creature:%d HungerRate > 0 & Hunger Fill = 0 - Fixing", k);
      c.meals_per_visit = 1;
    }
    // Here the slab is dropped, not the experience raised: without an amount to gain the slab has
    // no use.
    if (c.sleep_experience_slab != 0 && c.sleep_experience == 0) {
      report(__LINE__, "XLS - Creature:%d SleepSlab & SleepExperience = 0 - Fixing", k);
      c.sleep_experience_slab = 0;
    }
    if (c.grow_up_kind > 30) {
      report(__LINE__, "XLS - Creature:%d Invalid GrowUp - Fixing", k);
      c.grow_up_kind = 0;
    }
    // Comes after the kind check, so a grow-up kind just cleared to 0 does not also get a level.
    if (c.grow_up_kind != 0 && (c.grow_up_level == 0 || c.grow_up_level > 10)) {
      report(__LINE__, "XLS - Creature:%d GrowUp & GrowUpLevel invalid - Fixing", k);
      c.grow_up_level = 1;
    }
    if (c.resurrection_level > 10) {
      report(__LINE__, "XLS - Creature:%d Rebirth Invalid - Fixing", k);
      c.resurrection_level = 0;
    }
    for (int slot = 0; slot < kInstanceSlots; ++slot) {
      // A used slot needs a level from 1 to 10 and falls back to 1; the messages count slots from
      // 1.
      const uint8_t level = c.instance_levels[slot];
      if (c.learned_instances[slot] != 0) {
        if (level == 0 || level > 10) {
          report(__LINE__, "XLS - Creature:%d Instance Level For Slot %d Invalid - Fixing", k,
                 slot + 1);
          c.instance_levels[slot] = 1;
        }
      } else if (level >= 1 && level <= 10) {
        report(__LINE__, "XLS - Creature:%d Instance Level For Not Used Spell %d - Fixing", k,
               slot + 1);
        c.instance_levels[slot] = 0;
      }
    }
  }
}

void init_random_offsets() {
  // Starting from a fixed seed gives the same table in every run.
  uint32_t seed = 0;
  for (int32_t& offset : random_offsets) {
    seed = seed_step(seed);
    // The remainder 0 to 126 is shifted to -63 to 63, evenly spread around 0.
    offset = static_cast<int32_t>(seed % 127) - 63;
  }
}

void init_game() {
  init_engine_tables();
  init_view_graphic_tables();
  init_object_model_settings();
  // The remaps are made from the palette the game's data lists loaded; without one
  // (a bare test set-up) there is nothing to make them from yet.
  if (palette_buffer) setup_palette_remaps(palette_buffer);
  init_key_name_table();
  // The order of the next three calls matters: the loaded data is repaired before the scores are
  // worked out from it.
  load_creature_data();
  fix_creature_stats();
  compute_creature_scores();
  load_cube_data();
  init_cube_lookup();
  load_texture_animation();
  game.player_numbers.neutral_player_number = kNeutralPlayer;
  // Translucent sprites mix through the game's own blend table (filled with the colour
  // tables at the end of the set-up).
  graphics_window.ghost_table = blend_table();
  game.header.flags12 = static_cast<uint8_t>(game.header.flags12 | kSidePanelRemembered);
  game.header.flags13 = static_cast<uint8_t>(game.header.flags13 | kViewLeavesPanel | kRoomSparklesOn);
  if (install_language == kLanguageGerman) creature_anim_slots[kGermanAnimKind][kGermanAnimSlot] = kGermanAnimGraphic;
}

// ---- level start ----

void clear_level_state() { clear_level_state_common(false); }
// Unlike clear_level_state this keeps each player's number, kind and the in-use and computer
// flags.
void reset_level_state() { clear_level_state_common(true); }

Thing* find_player_heart_object(int player) {
  const ThingList* list = thing_list_get(kListObjects);
  if (!list) return nullptr;
  uint32_t index = static_cast<uint32_t>(list->head);
  // The count bounds the walk, so a list whose links form a circle still ends.
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (!t) break;
    // The model is checked against the table's size before it is used as an index.
    if (t->model < kObjectModels && game.settings.object_models[t->model].heart &&
        t->owner == player)
      return t;
    index = t->class_next;
  }
  return nullptr;
}

void find_player_dungeon_heart(int player) {
  // When the player has no heart object the dungeon's record is left as it was, which after a
  // level clear means no heart.
  if (const Thing* heart = find_player_heart_object(player)) store_heart(player, *heart);
}

void init_default_column() {
  Column c{};
  c.cubes[0] = 22;
  c.floor_texture = 1;
  column_update_solid_mask(c);
  // An equal column is reused before a new one is taken. Index 0 stands for failure in both calls,
  // and if both fail record 0 is left alone.
  uint16_t index = find_matching_column(c);
  if (index == 0) index = column_allocate(c);
  if (index == 0) return;
  Column& column = column_at(index);
  // The flag goes into the record itself through the reference, before set_default_column copies
  // that record to record 0.
  column.height_bits = static_cast<uint8_t>(column.height_bits | kColumnPermanent);
  set_default_column(index);
}

void reset_texture_animation() {
  // Puts each of the 48 animated blocks back on its first frame; the table must have been loaded
  // by init_game.
  for (int row = 0; row < 48; ++row) animated_texture_blocks[row] = texture_animation_table[row][0];
}

void load_map_wlb_from(const std::vector<uint8_t>* wlb) {
  // Rooms from the slab map: each run of room floor slabs becomes a room of its kind.
  for (int sy = 0; sy < kSlabsPerSide; ++sy)
    for (int sx = 0; sx < kSlabsPerSide; ++sx) {
      SlabMap& slab = slab_at(sx, sy);
      const int kind = room_kind_of_slab(slab.slab);
      // A slab that already has a room number was taken in by a room made earlier in this scan, so
      // it does not start another. Slab coordinates times 3 give the slab's first cell.
      if (kind != 0 && slab.room == 0) create_room(slab_owner(slab), kind, sx * 3, sy * 3);
    }
  // Runs after the scan, when the rooms have their slabs.
  for (Room& room : game.rooms) {
    if (!(room.flags & kRoomInUse)) continue;
    update_room_efficiency(room);
    update_room_capacity(room, 0);
  }
  // Floor variants: 1 only on lava or bridges, 2 only on water or bridges.
  for (int i = 0; i < kSlabCount; ++i) {
    SlabMap& slab = game.slab_map[i];
    uint32_t v;
    if (wlb) {
      // The vector must hold a byte for each of the kSlabCount slabs, since its length is not
      // checked here. Only the low two bits count: a byte of 6 gives variant 2.
      v = (*wlb)[static_cast<size_t>(i)] & 3u;
      const bool fits = v == 0 || v == 3 || (v == 1 && (slab.slab == kSlabLava || slab.slab == kSlabBridge)) ||
                        (v == 2 && (slab.slab == kSlabWater || slab.slab == kSlabBridge));
      // A misfit costs that one slab its variant, not the whole file: it becomes 0 and the loop
      // goes on.
      if (!fits) {
        report(__LINE__, "WLB file is muddled - Fixing");
        v = 0;
      }
    } else {
      // Without a file nothing tells what lies under a bridge, so it is taken to be water.
      v = slab_kind_attributes(slab.slab == kSlabBridge ? kSlabWater : slab.slab).floor_variant_code & 3u;
    }
    slab_set_floor_variant(slab, v);
  }
}

void clear_map_flags(int player) {
  // Removes bits 0x80 and 0x04 from the entire map; the loop below sets them again for this one
  // player's tasks, so marks made for another player are gone.
  for (MapElement& m : game.map) m.flags = static_cast<uint8_t>(m.flags & ~0x84u);
  for (int i = 0; i < imp_task_used_length(player); ++i) {
    const int kind = imp_task_kind(player, i);
    const int cell = imp_task_cell(player, i);
    // The cell number is x in the low byte and y above it: 0x0D1F is cell (31, 13), which lies in
    // slab (10, 4).
    const int sx = (cell & 0xFF) / 3, sy = (cell >> 8) / 3;
    // Task kind 2 is marked with 0x80, kinds 1 and 3 with 0x04; other kinds leave no mark.
    const uint8_t bit = kind == 2 ? 0x80 : (kind == 1 || kind == 3) ? 0x04 : 0;
    if (!bit || !slab_on_map(sx, sy)) continue;
    for (int j = 0; j < 9; ++j) {
      MapElement& m = map_element_at(3 * sx + j % 3, 3 * sy + j / 3);
      m.flags = static_cast<uint8_t>(m.flags | bit);
    }
  }
}

void reveal_start_area(int player) {
  const Dungeon* d = dungeon_get(player);
  // Tested here because heart_position gives the origin for a missing heart, and the map's corner
  // would be revealed instead.
  if (d && d->heart_thing) {
    const Coord3d pos = heart_position(player);
    // Positions hold 256 units to a cell, so 8064 >> 8 is cell 31.
    reveal_area_from_position(player, pos.x >> 8, pos.y >> 8);
  }
  for (int sy = 0; sy < kSlabsPerSide; ++sy)
    for (int sx = 0; sx < kSlabsPerSide; ++sx)
      if (slab_reveals_for(player, sx, sy)) reveal_slab_for_player(player, sx, sy);
}

void init_player_cameras(int player) {
  Player* p = player_get(player);
  if (!p) return;
  // Needs the heart stored by find_player_dungeon_heart; without it the isometric and front
  // cameras start at the map's origin.
  const Coord3d heart = heart_position(player);
  Camera& iso = p->cameras[kCameraIsometric];
  iso = Camera{};
  iso.x = heart.x;
  iso.y = heart.y;
  iso.z = 0;
  iso.view_mode = kViewIsometric;
  iso.yaw = 256;
  iso.pitch = -266;
  iso.lens = 188;
  iso.zoom = 10000;
  Camera& eye = p->cameras[kCameraFirstPerson];
  // This camera and the parchment one get no position from the heart; their x and y stay at the
  // defaults.
  eye = Camera{};
  eye.z = 256;
  eye.view_mode = kViewFirstPerson;
  eye.yaw = 512;
  eye.lens = 188;
  Camera& map = p->cameras[kCameraParchment];
  map = Camera{};
  map.z = 32;
  map.view_mode = kViewParchment;
  map.lens = 188;
  Camera& front = p->cameras[kCameraFront];
  front = Camera{};
  front.x = heart.x;
  front.y = heart.y;
  front.z = 32;
  front.view_mode = kViewFront;
  front.lens = 188;
  front.zoom = 65536;
}

void init_level() {
  // Copied before the clearing and written back afterwards; init_level_things then uses the pair
  // up.
  const BroughtOver brought{game.gui_values.transfer_kind, game.gui_values.transfer_level};
  free_swipe_graphics();
  game.game_turn = 0;
  clear_level_state();
  reopen_creature_sprite_file();

  game.player_numbers.hero_player_number = kHeroPlayer;
  // Set after the clearing, which has just zeroed this player's record.
  Player& heroes = game.players[kHeroPlayer];
  heroes.flags = static_cast<uint8_t>(heroes.flags | kPlayerInUse | kPlayerComputer);
  heroes.player_number = kHeroPlayer;
  set_light_quality(1);
  // The clearing left every owner at 0, which would make each dungeon player 0's.
  for (int d = 0; d < kPlayerCount; ++d) game.dungeons[d].owner = static_cast<int8_t>(d);

  const int32_t level = static_cast<int32_t>(game.level_campaign.current_level);
  prescan_prepared_script(level);
  load_level_map_prepared(level);
  report_bad_engine_textures();
  init_navigation_map();
  clear_announcer_queue();

  // The display seed comes from the clock, so what is drawn from it differs between runs, while
  // the game's own seed was set to a fixed value by the clearing.
  game.display_seed = static_cast<uint32_t>(host::calendar_seconds());
  if (!sound_off) game.display_seed = seed_step(game.display_seed);

  set_light_quality(1);
  // Searches the object list, so it has to follow the loading of the map.
  find_player_dungeon_heart(kHeroPlayer);
  game.header.flags13 = static_cast<uint8_t>(game.header.flags13 | kComputerPlayersRun);
  game.gui_values.transfer_kind = brought.kind;
  game.gui_values.transfer_level = brought.level;
  clear_events();
  clear_battles();

  Thing* ambient = create_thing(Coord3d{}, kThingAmbientSound, 1, kNeutralPlayer, kNoParent);
  // A missing ambient sound is reported and the level starts without it.
  if (!ambient) {
    report(__LINE__, "Could not create ambient sound object");
  } else {
    ambient->draw_flags = static_cast<uint8_t>(ambient->draw_flags | kDrawHidden);
    set_ambient_sound_thing(ambient->index);
  }
  game.program_values.armageddon_start_turn = 0;
  game.program_values.armageddon_end_turn = 0;
  // The last level's chat lines carry turns of that level, which the new turn count
  // would keep on screen for as long again.
  std::memset(game.gui_values.chat_messages, 0, sizeof game.gui_values.chat_messages);
  game.gui_values.chat_count = 0;
  reset_announcer();
}

void init_player(int player, int no_reveal) {
  Player* p = player_get(player);
  if (!p) return;
  p->map_zoom = 256;
  p->player_number = static_cast<uint8_t>(player);
  p->previous_work_state = 1;
  p->work_state = 1;
  p->mouse_look_divisor = 2;
  set_engine_window(0, 0, 640, 480);  // the whole screen, as the window's clamps leave it
  const bool local = player == local_player_number;
  // Panel and menus belong to the player at this machine, so other players skip them.
  if (local) {
    game.header.flags12 = static_cast<uint8_t>(game.header.flags12 | kSidePanelRemembered);
    show_side_panel(1);
    reset_gui_state();
    open_menu_by_index(1);
    open_menu_by_index(2);
  }
  const uint8_t kind = current_game_kind();
  // Players outside these cases are reported and get no pointer light, stored heart or revealed
  // area, but the steps after the branch still run for them.
  if (kind == kGameKindOnePlayer || (kind == kGameKindNetwork && p->kind == kPlayerKindGaoler)) {
    p->hand_animation = 0;
    LightDescription light{};
    light.radius = 2560;
    light.intensity = 48;
    light.flicker = 5;
    light.dynamic = 1;
    p->pointer_light = light_create(light);
    light_set_size_flag(p->pointer_light);  // the hand's light moves: cast every turn
    // Comes before the reveal and the cameras, as both read the stored heart position.
    find_player_dungeon_heart(player);
    set_player_view_type_raw(*p, 1);
    // no_reveal has an effect in a one-player game; a network game reveals the start area
    // regardless.
    if (kind == kGameKindNetwork || no_reveal == 0) reveal_start_area(player);
  } else if (kind == kGameKindNetwork) {
    report(__LINE__, "Non Gaoler in Gaoler game");
  } else {
    report(__LINE__, "How do I set up this player?");
  }
  init_player_cameras(player);
  panmap_update_area(0, 0, 256, 256);
  p->chat_text[0] = 0;
  if (local) {
    const int32_t level = static_cast<int32_t>(game.level_campaign.current_level);
    // Tracks 3 to 6 in turn: level 1 gives 3, level 4 gives 6 and level 5 gives 3 again.
    game.header.cd_track = static_cast<uint8_t>(3 + (level - 1) % 4);
    static const char* const kSoundFonts[3] = {"halvard", "rirov1", "atmos2"};
    const uint32_t v = display_random(0);
    if (!sound_off) start_level_music(kSoundFonts[v % 3]);  // no sound: the library stays idle
  }
  // The player begins allied with itself alone, one bit per player: player 2 gets 4. The mask
  // keeps the shift within the byte.
  p->alliances = static_cast<uint8_t>(1u << (player & 7));
  p->hand_hold_turn = 0;
}

namespace {

// A trap the level placed starts armed; one placed with its shots already set keeps them.
void arm_level_traps() {
  walk_class_list(kListTraps, [](Thing& t) {
    if (trap_shots(t) == 0) arm_trap(t);
    return false;
  });
}

}  // namespace

void init_level_things() {
  recount_dungeon_areas();
  reset_texture_animation();
  init_computer_players();
  // The kinds are loaded afresh, so the swaps and the repairs have to be applied again on top. The
  // script comes after them, so that the values it sets are not overwritten.
  load_creature_data();
  reapply_creature_swaps();
  fix_creature_stats();
  load_level_script_prepared(static_cast<int32_t>(game.level_campaign.current_level));
  // The cleared index would name the list's first entry, researchable or not, until the
  // dungeon's first research turn, which never comes without a library.
  for (Dungeon& d : game.dungeons) d.current_research = get_next_research_item(d);
  const BroughtOver brought{game.gui_values.transfer_kind, game.gui_values.transfer_level};
  if (brought.kind != 0) {
    // Relies on init_player having stored the local player's heart. The creature starts there as a
    // neutral one, its level capped at index 9, the last of the ten.
    const Coord3d pos = heart_position(local_player_number);
    if (Thing* t = create_creature(pos, brought.kind, kNeutralPlayer))
      set_creature_level_stats(*t, std::min<int>(brought.level, 9));
    // Cleared so that the creature arrives in one level and not again in the next.
    game.gui_values.transfer_kind = 0;
    game.gui_values.transfer_level = 0;
  }
  compute_attraction_ratings();
  set_creature_generation_intervals();
  arm_level_traps();
  // Taken after the brought-over creature was made, so it gets a start state like the others.
  const ThingList* creatures = thing_list_get(kListCreatures);
  uint32_t index = creatures ? static_cast<uint32_t>(creatures->head) : 0;
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (!t) break;
    // The next index is read first, because setting a state may change the creature's links.
    index = t->class_next;
    set_creature_start_state(*t);
  }
  for (int player = 0; player < kPlayerCount; ++player) {
    const Player& p = game.players[player];
    // Computer-run Gaolers get their start area here, after the script has run.
    if ((p.flags & kPlayerInUse) && (p.flags & kPlayerComputer) && p.kind == kPlayerKindGaoler)
      reveal_start_area(player);
  }
}

void init_wander_lists() {
  const uint8_t kind = current_game_kind();
  for (int player = 0; player < kPlayerCount; ++player) {
    const Player& p = game.players[player];
    if (!(p.flags & kPlayerInUse)) continue;
    // In these two game kinds each player in use gets both lists, built with 1 and then 0. In
    // others a message appears unless it is a replay or the player is computer-run.
    if (kind == kGameKindOnePlayer || kind == kGameKindNetwork) {
      build_wander_list(player, 1);
      build_wander_list(player, 0);
    } else if (kind != kGameKindReplay && !(p.flags & kPlayerComputer)) {
      report(__LINE__, "Invalid GameMode");
    }
  }
}

void set_creature_start_state(Thing& creature) {
  Room* room = room_at_thing_position(creature);
  // A null room fails the first test, so its owner is not read.
  const bool own_holding_room = room_holds_its_job(room) && room->owner == creature.owner;
  // The job is tried last, for a creature with an owner standing in that owner's holding room; if
  // it is refused, the creature gets its initial state.
  if (creature.owner == kNeutralPlayer || !own_holding_room || !setup_creature_job_in_room(creature, room))
    initialise_creature_state(creature);
}

void set_creature_state_from_room(Thing& creature) {
  Room* room = room_at_thing_position(creature);
  // Unlike set_creature_start_state this does not ask who owns the room, so a creature in another
  // player's prison is given that room's job.
  if (creature.owner != kNeutralPlayer && room_holds_its_job(room) && setup_creature_job_in_room(creature, room)) return;
  initialise_creature_state(creature);
}

// The player's creature list: a Gaoler's imps keep a list of their own and are spared.
int anger_all_creatures_of_player(int player) {
  const Dungeon* d = dungeon_get(player);
  // A player without a dungeon gives index 0, and the walk ends before it starts.
  uint32_t index = d ? d->creature_list : 0;
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    const Person* p = t ? person_of(*t) : nullptr;
    if (!p) break;
    // The link is read before the anger changes, so the walk does not depend on what that call
    // does to the creature.
    index = p->owner_list_next;
    set_creature_anger_if_not_annoyed(*t, 4);
  }
  return 1;
}
