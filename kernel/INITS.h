#pragma once
// Game, level and player initialisation: the one-time tables of start-up, and the
// level start that empties the game structure and fills it again from the level's
// files (init_level, init_player per player, init_level_things, init_wander_lists).
#include <cstdint>
#include <vector>

#include "core/GameStructure.h"

inline constexpr int kViewGraphics = 982;

// Dungeon-view graphics and their first-person counterparts. The table is game data:
// graphics come in pairs with the first-person one after its dungeon-view one, mostly
// (g, g + 1); a stretch of creature graphics lies further apart, and the growing
// food's four stages have theirs four on.
struct GraphicPairRun {
  int16_t first;   // first dungeon-view graphic of the run
  int16_t last;    // last one
  int16_t step;    // between dungeon-view graphics of the run
  int16_t offset;  // its counterpart lies this far on
};
inline constexpr GraphicPairRun kGraphicPairs[] = {
    {0, 774, 2, 1}, {776, 888, 4, 3}, {893, 896, 1, 4}, {904, 944, 4, 2}, {948, 962, 2, 1},
};
// The first-person counterpart of a dungeon-view graphic, or -1.
constexpr int first_person_twin(int g) {
  for (const GraphicPairRun& run : kGraphicPairs)
    if (g >= run.first && g <= run.last && (g - run.first) % run.step == 0 && g + run.offset < kViewGraphics)
      return g + run.offset;
  return -1;
}
// The dungeon-view graphic a first-person graphic is the counterpart of, or -1.
constexpr int dungeon_view_twin(int g) {
  for (const GraphicPairRun& run : kGraphicPairs)
    if (first_person_twin(g - run.offset) == g) return g - run.offset;
  return -1;
}
inline constexpr int kRandomOffsets = 512;

// Graphic replacement tables of the two views; -1: the graphic itself.
extern int16_t first_person_graphic[kViewGraphics];
extern int16_t dungeon_view_graphic[kViewGraphics];
extern int32_t random_offsets[kRandomOffsets];

// The ceiling pass's parameters of program start, before the set-up sets those of play.
void init_ceiling_defaults();
// The one-time tables; called once by the game's set-up.
void init_game();
void init_view_graphic_tables();
void init_object_model_settings();
void compute_creature_scores();
void init_random_offsets();

// Level start, in this order: init_level, init_player for each player taking part,
// init_level_things, init_wander_lists.
void init_level();
void init_player(int player, int no_reveal);
void init_level_things();
void init_wander_lists();
void clear_level_state();
void reset_level_state();

void init_player_cameras(int player);
void reveal_start_area(int player);
void find_player_dungeon_heart(int player);
// The first object of the object list with the heart flag that the player owns.
Thing* find_player_heart_object(int player);

void init_default_column();
void reset_texture_animation();
// Rooms from the slab map, then the slabs' floor variants from the level's .wlb bytes
// (read with the level's other files); nullptr: no usable file.
void load_map_wlb_from(const std::vector<uint8_t>* wlb);
void fix_creature_stats();
void clear_map_flags(int player);
void set_creature_state_from_room(Thing& creature);
// A creature of the level as it starts: in its owner's prison, torture room or guard
// post it takes up that room's job, anywhere else (or when the job fails) its initial
// state.
void set_creature_start_state(Thing& creature);
int anger_all_creatures_of_player(int player);

// The outward square rings of cell offsets, entry 0 being (0, 0).
struct SpiralStep {
  int8_t dy;
  int8_t dx;
  int16_t both;  // dy * 256 + dx
};
inline constexpr int kSpiralSteps = 2500;
extern const SpiralStep (&spiral_offsets)[kSpiralSteps];
