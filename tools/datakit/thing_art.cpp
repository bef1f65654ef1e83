#include "tools/datakit/thing_art.h"

#include <map>

#include "creatures/shot_model.h"
#include "core/model_tables.h"
#include "tools/datakit/art_canvas.h"

namespace datakit {
namespace {

enum Kind { kNoArt, kGoldPile, kGoldPot, kFood, kChicken, kBook, kTrapBox, kDoorBox, kHeart, kBanner, kTrap, kShot };
struct Art {
  Kind kind = kNoArt;
  int variant = 0;  // which of its kind: book, box, owner, trap or shot number
};

constexpr PictureSize kSizes[] = {{0, 0},   {16, 12}, {14, 16}, {12, 12}, {14, 14}, {14, 12},
                                  {16, 16}, {16, 16}, {24, 26}, {14, 28}, {16, 12}, {12, 12}};

// The owners' banners (red, blue, green, yellow), three graphics each, drawn by number.
constexpr int kBannerGraphics[4][3] = {{867, 868, 869}, {873, 874, 875}, {879, 880, 881}, {885, 886, 887}};
constexpr int kOwnerRamps[4] = {kRed, kBlue, kGreen, kYellow};

std::map<int, Art> make_arts() {
  std::map<int, Art> arts;
  auto model = [&](int m, Kind kind, int variant) { arts[object_model_info(m).graphic] = {kind, variant}; };
  for (int m : {6, 43, 128}) model(m, kGoldPile, 1);
  for (int m = 52; m <= 56; ++m) model(m, kGoldPile, m - 52);  // treasure hoards by size
  model(3, kGoldPot, 0);
  model(9, kFood, 0), model(40, kFood, 1), model(41, kFood, 2), model(42, kFood, 3);
  model(10, kChicken, 0);
  arts[820] = {kChicken, 1};  // standing still
  arts[122] = {kChicken, 2};  // held
  for (int m = 11; m <= 23; ++m) model(m, kBook, m - 11);
  for (int m = 45; m <= 48; ++m) model(m, kBook, m - 32);
  model(134, kBook, 17);
  for (int m = 94; m <= 99; ++m) model(m, kTrapBox, m - 93);
  for (int m = 106; m <= 109; ++m) model(m, kDoorBox, m - 105);
  model(5, kHeart, 0);
  for (int owner = 0; owner < 4; ++owner)
    for (int g : kBannerGraphics[owner]) arts[g] = {kBanner, owner};
  for (int k = 1; k < kTrapKinds; ++k) arts[trap_kind(k).graphic] = {kTrap, k};
  for (int k = 1; k < kShotModelRows; ++k)
    if (shot_model_row(k).graphic != 0) arts[shot_model_row(k).graphic] = {kShot, shot_model_row(k).graphic};
  return arts;
}

Art art_of(int graphic) {
  static const std::map<int, Art> arts = make_arts();
  const auto it = arts.find(graphic);
  return it == arts.end() ? Art{} : it->second;
}

// A heap of coins, higher for a bigger hoard.
void gold_pile(Canvas& c, int size, int frame) {
  const int top = 5 - size;
  c.disc(8, 9, 7, 2, shade(kGold, 8));
  c.disc(8, 8, 5, 2 + size / 2, shade(kGold, 11));
  c.disc(7, top + 2, 2, 2, shade(kGold, 14));
  for (int i = 0; i < 4; ++i) c.dot(3 + 3 * i, 9 - (i % 2), shade(kGold, 15));
  c.dot(4 + (frame * 5) % 9, 6 + frame % 3, shade(kPale, 15));  // a glint that moves
}

void gold_pot(Canvas& c, int frame) {
  c.disc(7, 10, 6, 5, shade(kRock, 6));
  c.box(3, 4, 11, 6, shade(kRock, 8));
  c.disc(7, 4, 4, 2, shade(kGold, 12));
  c.dot(5 + frame % 4, 3, shade(kPale, 15));
  c.box(5, 9, 9, 10, shade(kRock, 9));
}

// Growing food: an egg that swells, cracks and lets a chick out.
void food(Canvas& c, int stage) {
  const int r = 3 + stage;
  c.disc(6, 11 - r, r - 1, r, shade(kPale, 14));
  c.disc(5, 10 - r, 1, 1, shade(kPale, 15));
  if (stage >= 2) {
    for (int x = 6 - r + 2, i = 0; x <= 6 + r - 2; ++x, ++i) c.dot(x, 11 - r + (i % 2), shade(kGrey, 4));
  }
  if (stage == 3) {
    c.disc(6, 3, 2, 2, shade(kYellow, 14));
    c.dot(8, 3, shade(kLava, 12));
  }
}

// A chicken: white body, red comb, yellow beak and legs that step.
void chicken(Canvas& c, int variant, int frame, int view) {
  const bool held = variant == 2, walking = variant == 0;
  const int head_x = view == 4 ? 7 : (view == 0 ? 7 : 10);
  c.disc(6, 8, 5, 3, shade(kPale, 14));
  c.disc(4, 7, 2, 1, shade(kPale, 11));
  c.disc(head_x, 4, 2, 2, shade(kPale, 15));
  c.box(head_x, 1, head_x + 1, 2, shade(kRed, 12));
  if (view != 4) c.box(head_x + 2, 4, head_x + 3, 4, shade(kYellow, 13));
  if (view != 4) c.dot(head_x + (view == 0 ? -1 : 1), 3, shade(kGrey, 1));
  const int step = walking && frame % 2 ? 1 : 0;
  c.box(5 - step, 11, 5 - step, 13, shade(kYellow, 12));
  c.box(8 + step, 11, 8 + step, 13, shade(kYellow, 12));
  if (held) std::reverse(c.b.pixels.begin(), c.b.pixels.end());
}

// A closed spell book whose cover and sign change with the spell.
void book(Canvas& c, int variant, int frame) {
  constexpr int kCovers[] = {kRed, kBlue, kGreen, kPurple, kLava, kWater, kGem, kEarth, kYellow};
  const int cover = kCovers[variant % 9];
  c.box(1, 3, 12, 10, shade(cover, 7));
  c.box(2, 2, 13, 9, shade(cover, 10));
  c.box(2, 10, 12, 10, shade(kPale, 14));  // the pages
  c.box(13, 3, 13, 9, shade(kPale, 13));
  c.box(2, 2, 2, 9, shade(cover, 5));  // the spine
  const int16_t sign = shade(kGlow, 12 + frame % 3);
  c.box(6, 4, 9, 4, sign), c.box(6, 7, 9, 7, sign), c.box(7, 4, 8, 7, sign);
}

// A workshop crate: planks and braces, marked red for a trap and blue for a door.
void crate(Canvas& c, bool door, int variant) {
  c.box(1, 3, 14, 15, shade(kWood, 8));
  c.box(1, 3, 14, 4, shade(kWood, 11));
  for (int y : {7, 11}) c.box(2, y, 13, y, shade(kWood, 5));
  for (int i = 0; i < 10; ++i) c.dot(3 + i, 5 + i, shade(kWood, 5));
  const int16_t mark = shade(door ? kBlue : kRed, 12);
  c.disc(8, 9, 2, 2, mark);
  for (int i = 0; i < variant; ++i) c.dot(3 + 2 * i, 14, shade(kPale, 15));  // which one
}

// The dungeon heart: a glowing heart that beats with the frames.
void heart(Canvas& c, int frame) {
  const int beat = frame % 2;
  const int16_t red = shade(kRed, 10 + 2 * beat), light = shade(kRed, 14);
  c.disc(7, 8, 5 + beat, 5 + beat, red);
  c.disc(16, 8, 5 + beat, 5 + beat, red);
  for (int y = 8; y <= 22; ++y) {
    const int w = (22 - y) * 11 / 14 + beat;
    c.box(12 - w, y, 11 + w, y, red);
  }
  c.disc(7, 6, 2, 2, light);
  c.box(10, 24, 13, 25, shade(kStone, 8));  // its pedestal
  c.box(8, 24, 15, 24, shade(kStone, 10));
}

// A banner on its pole in its owner's colour, raised as far as the frame goes.
void banner(Canvas& c, int owner, int frame) {
  c.box(2, 0, 3, 27, shade(kWood, 9));
  c.box(1, 27, 4, 27, shade(kWood, 6));
  const int top = 1 + (frame * 3) % 10;
  const int ramp = kOwnerRamps[owner];
  c.box(4, top, 12, top + 9, shade(ramp, 10));
  c.box(4, top, 12, top, shade(ramp, 13));
  for (int x = 5; x <= 12; x += 2) c.dot(x, top + 10, shade(ramp, 8));  // a fringe
  c.disc(8, top + 5, 2, 2, shade(kYellow, 14));
}

// Traps: boulder, alarm bell, gas vent, lightning plate, rune of power, lava plate.
void trap(Canvas& c, int kind, int frame) {
  switch (kind) {
    case 1:
      c.disc(8, 6, 7, 5, shade(kRock, 8));
      c.disc(6, 4, 3, 2, shade(kRock, 12));
      c.dot(10 + frame % 2, 8, shade(kRock, 4));
      break;
    case 2:
      c.disc(8, 6, 5, 4, shade(kGold, 10));
      c.box(3, 9, 13, 10, shade(kGold, 7));
      c.dot(8, 11, shade(kGold, 13));
      c.dot(1 + frame % 2 * 13, 4, shade(kPale, 15));
      break;
    case 3:
      c.box(3, 9, 12, 11, shade(kStone, 7));
      c.disc(7, 5 - frame % 2, 4, 3, shade(kGreen, 11));
      c.disc(10, 4, 2, 2, shade(kGreen, 13));
      break;
    case 4:
      c.box(2, 8, 13, 11, shade(kStone, 8));
      for (int i = 0; i < 6; ++i) c.dot(6 + (i % 2) * 2 - i / 3, 1 + i, shade(kYellow, 15));
      c.box(7, 7, 9, 7, shade(kYellow, 14));
      break;
    case 5:
      c.disc(8, 7, 7, 4, shade(kPurple, 7));
      c.disc(8, 7, 4, 2, shade(kPurple, 12 + frame % 3));
      c.dot(8, 7, shade(kPale, 15));
      break;
    default:
      c.box(1, 6, 14, 11, shade(kRock, 5));
      c.disc(8, 8, 5, 2, shade(kLava, 11 + frame % 3));
      break;
  }
}

// A shot: a glowing ball with a tail, in a colour of its own.
void shot(Canvas& c, int graphic, int frame) {
  constexpr int kRamps[] = {kLava, kBlue, kGreen, kPurple, kYellow, kWater, kRed, kGlow};
  const int ramp = kRamps[graphic % 8];
  c.disc(3, 8, 2, 1, shade(ramp, 6));
  c.disc(7, 6, 4, 4, shade(ramp, 10));
  c.disc(7 + frame % 2, 5, 2, 2, shade(ramp, 14));
  c.dot(8, 4, shade(kPale, 15));
}

}  // namespace

PictureSize thing_picture_size(int graphic) { return kSizes[art_of(graphic).kind]; }

Bitmap thing_picture(int graphic, int frame, int view) {
  const Art art = art_of(graphic);
  const PictureSize size = kSizes[art.kind];
  Canvas c(size.width, size.height);
  switch (art.kind) {
    case kNoArt: return c.b;
    case kGoldPile: gold_pile(c, art.variant, frame); break;
    case kGoldPot: gold_pot(c, frame); break;
    case kFood: food(c, art.variant); break;
    case kChicken: chicken(c, art.variant, frame, view); break;
    case kBook: book(c, art.variant, frame); break;
    case kTrapBox: crate(c, false, art.variant); break;
    case kDoorBox: crate(c, true, art.variant); break;
    case kHeart: heart(c, frame); break;
    case kBanner: banner(c, art.variant, frame); break;
    case kTrap: trap(c, art.variant, frame); break;
    case kShot: shot(c, graphic, frame); break;
  }
  c.outline(shade(kGrey, 1));
  return c.b;
}

}  // namespace datakit
