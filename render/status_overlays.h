#pragma once
// What the thing layer shows over and under creatures and rooms: the status icon and
// health flower above a creature, floating amounts, the room flag pole and status
// flag, and the flat shadows creatures cast away from nearby lights. The status count
// and turn stamp it keeps in a creature's Person record are machine-local.
#include <cstdint>

#include "core/thing.h"

struct ViewVertex;

// GUI sprite numbers of the overlays.
inline constexpr int kStatusBackSprite = 70;
inline constexpr int kAmountDigitSprite = 71;
inline constexpr int kFlowerSprite = 81;
inline constexpr int kLevelDigitSprite = 184;
inline constexpr uint8_t kOwnerColours[6] = {133, 94, 167, 142, 31, 15};
// Each owner's second colour: its rooms on the maps, its creatures' health bars.
inline constexpr uint8_t kOwnerRoomColours[6] = {132, 92, 164, 183, 21, 132};

// The health flower's GUI sprite for a creature (0 when its maximum health is 0).
int creature_status_value(const Thing& creature);
// The maximum health of a creature at its level.
int32_t creature_maximum_health(const Thing& creature);

void add_sprite_at_height(const Thing& creature, const ViewVertex& relative);
void add_thing_sprite(const Thing& creature, const ViewVertex& relative, const Coord3d& light);

void draw_creature_status(uint16_t thing, int32_t x, int32_t y, int32_t zoom);
void draw_amount_digits(int32_t x, int32_t y, int32_t value);
void draw_room_flag(uint16_t room, int32_t x, int32_t y);
void draw_room_flag_2(uint16_t room, int32_t x, int32_t y);

// Clears the highlight bits of the slab's nine cells and redraws them on the mini-map.
void clear_slab_display_flags(int cell_x, int cell_y);
