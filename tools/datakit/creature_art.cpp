/*
 * Draws each creature kind from a short description: a body shape, a colour ramp, a mark and
 * perhaps a weapon. creature_picture() looks the description up by row and paints it on a Canvas,
 * either as a standing figure or as one on the ground, and adds the dark rim last. Shapes are laid
 * over one another, so the order of drawing decides what is visible, and whatever falls outside
 * the canvas is dropped by Canvas::dot().
 */
#include "tools/datakit/creature_art.h"

#include <algorithm>
#include <cstdlib>

#include "render/graphic_frames.h"
#include "tools/datakit/art_canvas.h"

namespace datakit {
namespace {

// upright() has its own drawing for kBlob and kBeast; the others share one figure with changes in
// size, legs or wings. lying() ignores the body.
enum Body { kHuman, kBlob, kBeast, kWinged, kRobed, kThin, kSmall };
enum Mark { kNone, kHorns, kHat, kTail, kCrest, kBeard, kSpikes };
// ramp and weapon_ramp are Ramp values. Only the shared two-legged figure draws a weapon, so one
// given to a blob or beast would not show.
struct Look {
  Body body;
  int ramp;
  Mark mark;
  int weapon_ramp;  // -1 none
};

// Rows 1..13 are the heroes' kinds, the rest the Gaolers'; 32 is unused, 33 and 34
// the new creatures.
constexpr Look kLooks[35] = {
    {kHuman, kGrey, kNone, -1},      // 0
    {kHuman, kBlue, kHat, kStone},   {kRobed, kPurple, kHat, kGlow},  {kHuman, kGreen, kNone, kWood},
    {kHuman, kStone, kCrest, kGrey}, {kSmall, kEarth, kBeard, kStone}, {kHuman, kYellow, kBeard, kGrey},
    {kRobed, kPale, kNone, kGold},   {kSmall, kWood, kBeard, kStone}, {kHuman, kRed, kCrest, kGrey},
    {kRobed, kGreen, kHat, kGem},    {kHuman, kGold, kCrest, kPale},  {kHuman, kGem, kHat, kWood},
    {kHuman, kPale, kBeard, kGold},
    {kBeast, kRed, kHorns, -1},      {kBlob, kGreen, kSpikes, -1},   {kHuman, kRock, kHorns, kStone},
    {kBeast, kLava, kTail, -1},      {kThin, kPale, kNone, kGrey},    {kWinged, kPurple, kNone, -1},
    {kHuman, kRed, kHorns, kLava},   {kRobed, kRed, kHorns, kLava},   {kBlob, kYellow, kNone, -1},
    {kSmall, kRed, kHorns, kWood},   {kBeast, kGem, kSpikes, -1},     {kHuman, kGreen, kTail, kStone},
    {kBeast, kEarth, kTail, -1},     {kHuman, kLava, kCrest, kRed},   {kThin, kWater, kNone, -1},
    {kRobed, kStone, kSpikes, kGrey}, {kHuman, kPurple, kHorns, kGem}, {kWinged, kLava, kTail, -1},
    {kHuman, kGrey, kNone, -1},      {kBlob, kGlow, kSpikes, -1},    {kBeast, kGlow, kHorns, -1},
};

// Eyes by view: two facing the viewer, shifted towards the side turned to, one in
// profile, none from behind.
void eyes(Canvas& c, int cx, int y, int view, int16_t colour) {
  // View 3 falls to the default with view 4, so a creature turned partly away shows no eyes
  // either.
  switch (view) {
    case 0: c.dot(cx - 2, y, colour), c.dot(cx + 2, y, colour); break;
    case 1: c.dot(cx, y, colour), c.dot(cx + 3, y, colour); break;
    case 2: c.dot(cx + 3, y, colour); break;
    default: break;
  }
}

void mark(Canvas& c, Mark m, int cx, int top, int ramp, int view) {
  // Turned figures face right, so in views 1 to 3 the crest moves one column back and the beard
  // one column forward.
  const int side = view >= 1 && view <= 3 ? 1 : 0;
  switch (m) {
    case kHorns:
      c.box(cx - 4, top - 3, cx - 3, top, shade(kPale, 13));
      c.box(cx + 3, top - 3, cx + 4, top, shade(kPale, 13));
      break;
    case kHat:
      c.box(cx - 5, top, cx + 5, top + 1, shade(ramp, 6));
      c.box(cx - 2, top - 4, cx + 2, top - 1, shade(ramp, 7));
      break;
    case kCrest: c.box(cx - 1 - side, top - 3, cx + 1 - side, top, shade(kRed, 12)); break;
    case kBeard: c.box(cx - 3 + side, top + 6, cx + 3 + side, top + 9, shade(kPale, 12)); break;
    case kSpikes:
      for (int k = -4; k <= 4; k += 2) c.box(cx + k, top - 2, cx + k, top, shade(kPale, 14));
      break;
    // upright() draws the tail itself, because its place depends on the body and not on the head.
    case kTail:
    case kNone: break;
  }
}

// An upright figure; pose bends arms and legs.
// The stride of a walk frame: the legs swing out, back and out the other way.
int walk_stride(int frame) {
  // The table has eight steps: a smaller kWalkFrames would not compile, and a larger one would pad
  // the cycle with zeros. frame must not be negative, or the index would be too.
  constexpr int kStride[kWalkFrames] = {0, 1, 2, 1, 0, -1, -2, -1};
  return kStride[frame % kWalkFrames];
}

void upright(Canvas& c, const Look& look, int pose, int view, int frame) {
  // Feet stand on row 30 of 0..31, which leaves the bottom row for the rim.
  const int cx = 12, base = kCreatureArtHeight - 2;
  // Three shades of one ramp: for kRed (7) they are 123, 119 and 126.
  const int16_t body = shade(look.ramp, 11), dark = shade(look.ramp, 7), light = shade(look.ramp, 14);
  const bool hurt = pose == kPoseHurt;
  const int16_t eye = hurt ? shade(kRed, 15) : shade(kYellow, 15);
  const bool walking = pose == kPoseWalk, attacking = pose == kPoseAttack, alert = pose == kPoseAlert;
  const int squash = hurt ? 4 : 0;
  switch (look.body) {
    case kBlob: {
      // When hurt, the centre drops from row 22 to 24 and the radius shrinks from 8 to 6. The blob
      // still rests on row 30 while its top sinks from 14 to 18, the four rows by which the mark
      // moves too.
      c.disc(cx, base - 8 + squash / 2, 9, 8 - squash / 2, body);
      c.disc(cx - 2, base - 11, 4, 3, light);
      eyes(c, cx, base - 10, view, eye);
      if (attacking) c.box(cx + 7, base - 10, cx + 10, base - 8, dark);
      mark(c, look.mark, cx, base - 16 + squash, look.ramp, view);
      break;
    }
    case kBeast: {
      const int y = base - 12 + squash;
      c.disc(cx, y, 10, 5, body);
      const int stride = walking ? walk_stride(frame) : 0;
      for (int leg : {-7, -3, 3, 7}) c.box(cx + leg + (leg < 0 ? stride : -stride), y + 4, cx + leg + 1, base, dark);
      // Seen from the front or back the head sits over the body at column 12, otherwise at column
      // 20, where its right edge passes column 23 and is clipped.
      const int head = view == 4 ? cx : (view == 0 ? cx : cx + 8);
      c.disc(head, y - 5, 5, 4, light);
      eyes(c, head, y - 6, view, eye);
      // Hidden in the front view, where the body would be in the way.
      if (look.mark == kTail && view != 0) c.box(cx - 12, y - 4, cx - 9, y - 2, dark);
      if (attacking) c.box(head - 2, y - 1, head + 2, y, shade(kPale, 15));
      mark(c, look.mark, head, y - 9, look.ramp, view);
      break;
    }
    default: {
      const bool small = look.body == kSmall, thin = look.body == kThin, robed = look.body == kRobed;
      // The head disc reaches from top - 1 to top + 7, so the mark further down is given top - 1
      // to sit on it.
      const int head_r = small ? 4 : 4, top = small ? base - 20 : base - 27;
      const int waist = small ? base - 7 : base - 11;
      const int half = thin ? 2 : (small ? 3 : 4);
      if (look.body == kWinged) {
        // Only the upper edge of the wings rises, so they grow from 7 rows to 10 in poses other
        // than idle and walking.
        const int lift = pose == kPoseIdle || walking ? 0 : -3;
        c.box(cx - 11, top + 6 + lift, cx - half - 1, top + 12, shade(look.ramp, 5));
        c.box(cx + half + 1, top + 6 + lift, cx + 11, top + 12, shade(look.ramp, 5));
      }
      // legs, or a robe to the ground
      if (robed) {
        for (int y = top + 8; y <= base; ++y) {
          // The robe widens by one column a side every two rows, from 4 at the shoulders to 13 at
          // the ground, where the canvas clips it. It has no stride, so a robed kind's walk frames
          // look alike.
          const int w = half + (y - top - 8) / 2;
          c.box(cx - w, y, cx + w, y, y == base ? dark : body);
        }
      } else {
        // The legs shift in opposite directions: at half 4 they stand on columns 9..11 and 13..15,
        // part to 7..9 and 15..17 at stride 2, and meet on 11..13 at stride -2.
        const int stride = walking ? walk_stride(frame) : 0;
        c.box(cx - half + 1 - stride, waist, cx - 1 - stride, base, dark);
        c.box(cx + 1 + stride, waist, cx + half - 1 + stride, base, dark);
      }
      // Being hurt lowers the shoulders but not the waist, so the trunk gets shorter and the feet
      // stay put.
      c.box(cx - half, top + 8 + squash, cx + half, waist, body);  // trunk
      c.box(cx - half + 1, top + 9 + squash, cx - half + 1, waist - 2, light);
      // arms: down, reaching out in an attack, up when alert
      if (alert) {
        c.box(cx - half - 2, top + 2, cx - half - 1, top + 10, body);
        c.box(cx + half + 1, top + 2, cx + half + 2, top + 10, body);
      } else if (attacking) {
        c.box(cx - half - 2, top + 9, cx - half - 1, waist - 1, body);
        c.box(cx + half + 1, top + 9, cx + half + 8, top + 10, body);
        // At half 4 the weapon fills columns 22 and 23, the last of the canvas, so a wider trunk
        // would push it out of sight.
        if (look.weapon_ramp >= 0) c.box(cx + half + 6, top + 2, cx + half + 7, top + 14, shade(look.weapon_ramp, 14));
      } else {
        c.box(cx - half - 2, top + 9, cx - half - 1, waist, body);
        c.box(cx + half + 1, top + 9, cx + half + 2, waist, body);
        if (look.weapon_ramp >= 0 && view != 4)
          c.box(cx + half + 3, top + 5, cx + half + 3, waist + 2, shade(look.weapon_ramp, 14));
      }
      if (look.mark == kTail && view != 0) c.box(cx - half - 5, waist - 2, cx - half - 1, waist - 1, dark);
      // The head moves a column forward in profile, and from behind it is dark, as no face shows.
      c.disc(cx + (view == 2 ? 1 : 0), top + 3 + squash, head_r, head_r, view == 4 ? dark : light);
      eyes(c, cx, top + 3 + squash, view, eye);
      // Drawn after the head so that hats and beards cover it.
      mark(c, look.mark, cx, top - 1 + squash, look.ramp, view);
      break;
    }
  }
}

// A figure on the ground: asleep, unconscious or dead.
void lying(Canvas& c, const Look& look, int pose) {
  const bool dead = pose == kPoseDead;
  const int ramp = dead ? kGrey : look.ramp;
  const int base = kCreatureArtHeight - 2;
  // The body's disc ends on row 30, level with the feet of standing figures.
  c.disc(11, base - 3, 9, 3, shade(ramp, dead ? 6 : 10));
  c.disc(20, base - 4, 3, 3, shade(ramp, dead ? 8 : 13));
  if (!dead && pose != kPoseUnconscious) c.dot(21, base - 5, shade(kYellow, 15));
  if (pose == kPoseAsleep) {  // asleep: a rising z
    // Two bars on rows 16 and 19, joined by dots that step down to the left.
    c.box(16, base - 14, 19, base - 14, shade(kPale, 15));
    c.dot(18, base - 13, shade(kPale, 15)), c.dot(17, base - 12, shade(kPale, 15));
    c.box(16, base - 11, 19, base - 11, shade(kPale, 15));
  }
  if (dead) c.disc(9, base - 1, 5, 1, shade(kRed, 9));  // blood
}

}  // namespace

// A row outside 0..34 is drawn as row 0, the plain grey figure. frame matters only in the walking
// pose.
Bitmap creature_picture(int row, int pose, int view, int frame) {
  const Look& look = kLooks[row >= 0 && row < 35 ? row : 0];
  Canvas c(kCreatureArtWidth, kCreatureArtHeight);
  // This relies on the order of the pose values: kPoseHeld must be below kPoseAsleep, or a held
  // creature would be drawn lying down.
  if (pose >= kPoseAsleep) lying(c, look, pose);
  else if (pose == kPoseHeld) {  // dangling, drawn upside down
    upright(c, look, kPoseIdle, view, 0);
    // Reversing the whole pixel array is a half turn, (x, y) to (23 - x, 31 - y), so left and
    // right swap as well and feet from row 30 land on row 1.
    std::reverse(c.b.pixels.begin(), c.b.pixels.end());
  } else upright(c, look, pose, view, frame);
  // The rim comes after the turn and after all shapes, so it follows the finished silhouette and
  // not the parts inside it.
  c.outline(shade(kGrey, 1));
  return c.b;
}

}  // namespace datakit
