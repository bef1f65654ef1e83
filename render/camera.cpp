// Camera motion, zoom, the local view window, pointer-to-map conversion and the switch
// between view types. Cameras are synchronised: they change only while packets are
// processed and once per turn, and never from anything local to one machine.
#include "core/local_player.h"
#include "core/map_coords.h"
#include "render/camera.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/program_state.h"
#include "kernel/local_input.h"
#include "platform/Kymouse.h"
#include "platform/Sddsdk.h"
#include "render/engine_pick.h"
#include "render/front_view.h"
#include "sound/SOUND.h"
#include "sound/SOUND3D.h"

uint8_t view_graphics_set = 0;
EnginePointer engine_pointer;

namespace {


constexpr int32_t kIsometricZoomMin = 4100;
constexpr int32_t kIsometricZoomMax = 12000;
constexpr int32_t kMapScaleMin = 16;
constexpr int32_t kMapScaleMax = 1024;


// A yaw turned by an angle, within a turn; summed as unsigned, so that any yaw or turn
// (a camera may come from outside) turns by whole turns and never overflows.
int32_t turned_yaw(int32_t yaw, int32_t by) {
  // The mask keeps the low 11 bits, so a negative sum also lands in 0..2047: yaw 100 turned by
  // -512 gives 1636.
  return static_cast<int32_t>((static_cast<uint32_t>(yaw) + static_cast<uint32_t>(by)) & 2047);
}

// Each velocity is followed by its input flag; a packed field cannot be bound by
// reference, so an axis is read and written as a copy.
struct Axis {
  int32_t velocity;
  uint8_t input;
};
constexpr size_t kSideways = offsetof(Camera, sideways_velocity);
constexpr size_t kForward = offsetof(Camera, forward_velocity);
constexpr size_t kRotation = offsetof(Camera, rotation_velocity);
// read_axis and write_axis reach the flag at the velocity's offset plus 4; a changed Camera layout
// must fail the build here instead of corrupting a neighbouring field.
static_assert(offsetof(Camera, sideways_input) == kSideways + 4 && offsetof(Camera, forward_input) == kForward + 4 &&
              offsetof(Camera, rotation_input) == kRotation + 4);

Axis read_axis(const Camera& camera, size_t at) {
  Axis a{};
  std::memcpy(&a.velocity, reinterpret_cast<const uint8_t*>(&camera) + at, 4);
  a.input = reinterpret_cast<const uint8_t*>(&camera)[at + 4];
  return a;
}

void write_axis(Camera& camera, size_t at, const Axis& a) {
  std::memcpy(reinterpret_cast<uint8_t*>(&camera) + at, &a.velocity, 4);
  reinterpret_cast<uint8_t*>(&camera)[at + 4] = a.input;
}

void add_camera_velocity(Camera& camera, size_t at, int32_t delta, int32_t limit) {
  // The limit's sign is dropped, so callers may pass it with the sign of the motion. Widening
  // comes before the negation because INT32_MIN has no positive counterpart in 32 bits.
  const int64_t bound = limit < 0 ? -int64_t{limit} : int64_t{limit};
  Axis a = read_axis(camera, at);
  // The clamp applies to the whole sum, not to the delta: velocity -900 with delta -256 and limit
  // -1024 ends at -1024. A velocity left over from a higher limit is therefore cut at once when
  // the limit falls.
  a.velocity = static_cast<int32_t>(std::clamp<int64_t>(int64_t{a.velocity} + delta, -bound, bound));
  a.input = 1;
  write_axis(camera, at, a);
}

// Input this turn keeps the velocity for one more turn; without it, it halves.
void settle(Camera& camera, size_t at) {
  Axis a = read_axis(camera, at);
  // The flag is spent here, so a held key must set it again before the next call. Division rounds
  // towards zero, so a coasting velocity of either sign dies out: 5, 2, 1, 0 and -5, -2, -1, 0. A
  // right shift would stick at -1.
  if (a.input) a.input = 0;
  else a.velocity /= 2;
  write_axis(camera, at, a);
}

// Moves a world-view camera by d along heading h, or back along it.
void step_along(Camera& camera, int32_t heading, int64_t d, bool back) {
  // The product needs 64 bits: velocities run to tens of millions, and the sine is a fraction
  // scaled by 65536.
  int64_t dx = (d * angle_sin(heading)) >> 16;
  // Shift, negate, shift again is not the same as one shift by 16: a product of 255 gives 0 and
  // one of 256 gives -1. Folding the steps together would change where cameras land.
  int64_t dy = (-((d * angle_cos(heading)) >> 8)) >> 8;
  // Negating after the rounding makes a step back the exact opposite of the same step forward, so
  // the pair cancels unless clamp_coord cuts one of them.
  if (back) {
    dx = -dx;
    dy = -dy;
  }
  camera.x = clamp_coord(int64_t{camera.x} + dx);
  camera.y = clamp_coord(int64_t{camera.y} + dy);
}

// First person is left out, so camera_step moves nothing in that view.
bool world_view(const Camera& camera) {
  return camera.view_mode == kViewIsometric || camera.view_mode == kViewFront;
}

// The step of a direction: along the yaw or across it, forwards or backwards; in the
// parchment map straight along x or y.
struct StepRule {
  bool across;
  bool back;
  int map_dx;
  int map_dy;
};

void camera_step(Camera& camera, int32_t d, const StepRule& rule) {
  if (world_view(camera)) {
    // A turn has 2048 units, so 512 is a quarter turn: yaw 1792 gives the sideways heading 256.
    const int32_t heading = rule.across ? turned_yaw(camera.yaw, 512) : camera.yaw;
    step_along(camera, heading, d, rule.back);
  } else if (camera.view_mode == kViewParchment) {
    camera.x = clamp_coord(int64_t{camera.x} + int64_t{rule.map_dx} * d);
    camera.y = clamp_coord(int64_t{camera.y} + int64_t{rule.map_dy} * d);
  }
}

int32_t zoom_minimum(const Camera& camera) {
  return camera.view_mode == kViewFront ? kFrontZoomMin : kIsometricZoomMin;
}

// The control speed divides by the zoom: a zoom of 0 (only from a save or a peer)
// counts as the minimum there.
int32_t speed_zoom(const Camera& camera) { return camera.zoom != 0 ? camera.zoom : zoom_minimum(camera); }

int32_t map_scale_step(int32_t scale, int numerator, int denominator) {
  // Rounding down makes the steps uneven: zooming in from 16 gives 20, 25, 31, and zooming out
  // from 31 gives 24, not 25.
  int32_t s = static_cast<int32_t>(int64_t{scale} * numerator / denominator);
  if (s == scale) s = scale + 1;
  return std::clamp(s, kMapScaleMin, kMapScaleMax);
}

// In the isometric view the caller's max and min apply; the front view and the map use their own
// fixed limits and ignore both arguments. 8500 zoomed in by 100/85 becomes 10000.
void zoom_by(Camera& camera, int numerator, int denominator, int32_t max, int32_t min) {
  const int64_t zoom = int64_t{camera.zoom} * numerator / denominator;
  switch (camera.view_mode) {
    case kViewIsometric:
      // The minimum is tested first and wins if a caller passes min above max, a case std::clamp
      // does not define.
      camera.zoom = static_cast<int32_t>(zoom < min ? min : (zoom > max ? max : zoom));
      break;
    case kViewFront: camera.zoom = static_cast<int32_t>(std::clamp<int64_t>(zoom, kFrontZoomMin, kFrontZoomMax)); break;
    case kViewParchment: {
      // The map zooms the other way: closer is a larger scale.
      const bool in = numerator > denominator;
      // The scale lives in the 16-bit z and is read as signed, so a value from 0x8000 up counts as
      // negative and comes out as the minimum, 16. The ratio is a fixed 5:4, whatever fraction the
      // caller gave.
      camera.z = static_cast<uint16_t>(map_scale_step(static_cast<int16_t>(camera.z), in ? 5 : 4, in ? 4 : 5));
      break;
    }
    default: break;
  }
}


bool side_panel_shown() { return (game.header.flags12 & kSidePanelShown) != 0; }

// Camera control bits of a packet.
constexpr uint16_t kControlRotateLeft = 0x0001;
constexpr uint16_t kControlRotateRight = 0x0002;
constexpr uint16_t kControlForward = 0x0004;
constexpr uint16_t kControlBack = 0x0008;
constexpr uint16_t kControlLeft = 0x0010;
constexpr uint16_t kControlRight = 0x0020;
constexpr uint16_t kControlZoomIn = 0x0040;
constexpr uint16_t kControlZoomOut = 0x0080;

constexpr int32_t kIsometricControl = 2560000;
constexpr int32_t kFrontControl = 12800000;
constexpr int32_t kFastControl = 3;

// Gives the top speed for this packet, which process_camera_controls also divides by 4 for the
// acceleration. Closer views move more slowly over the map: isometric zoom 4100 gives 624 and zoom
// 12000 gives 213, while the parchment map stays at 256. Bit 0 of flag_byte triples the result.
int32_t control_speed(const Camera& camera, const Packet& packet) {
  int32_t c = 256;
  if (camera.view_mode == kViewIsometric) c = kIsometricControl / speed_zoom(camera);
  else if (camera.view_mode == kViewFront) c = kFrontControl / speed_zoom(camera);
  return (packet.flag_byte & 1) ? c * kFastControl : c;
}

// The front view jumps a quarter turn at once and leaves the rotation velocity alone. The
// isometric view gathers speed instead: a key held over four turns gives 16, 32, 48 and then 64
// units a turn.
void rotate_by_key(Camera& camera, int direction) {
  if (camera.view_mode == kViewFront) camera.yaw = turned_yaw(camera.yaw, direction * 512);
  else if (camera.view_mode == kViewIsometric) camera_rotate(camera, direction * 16, direction * 64);
}

// The tools that act on a whole slab aim with the top of its highlight box, a plane a
// wall's height up: building, placing a trap or a door, selling, and the hand while it
// holds something. Every other tool takes the first cube top or floor the ray meets.
bool pick_wall_tops(const Player& local) {
  switch (local.work_state) {
    case 2: case 8: case 16: case 18: case 23: return true;
    case 1: return local.pointer_target_kind != 0;
    default: return false;
  }
}

// Answers from the pick already stored in engine_pointer, so it takes no screen position of its
// own. It fails without a local player or when the pointer lies outside the view window.
int engine_map_pos(MapPos& out) {
  const Player* local = local_player();
  if (local == nullptr) return 0;
  // The window is kept in screen units and the pointer in pixels, so the window is scaled down:
  // 640 units at 2 per pixel accept x from 0 to 319. The floor of 1 guards the divisions below.
  const int32_t units = std::max(pointer_screen.units_per_pixel, 1);
  if (engine_pointer.x < 0 || engine_pointer.y < 0 || engine_pointer.x >= local->view_width / units ||
      engine_pointer.y >= local->view_height / units)
    return 0;
  const bool tops = pick_wall_tops(*local);
  // Clamping must precede the narrowing: a pick of -1 would otherwise wrap to 65535, the far side
  // of the map.
  out.x = static_cast<uint16_t>(std::clamp(tops ? engine_pointer.pick.top_x : engine_pointer.pick.floor_x, 0, 65279));
  out.y = static_cast<uint16_t>(std::clamp(tops ? engine_pointer.pick.top_y : engine_pointer.pick.floor_y, 0, 65279));
  return 1;
}

int parchment_map_pos(int32_t sx, int32_t sy, MapPos& out) {
  // The map covers 340 by 340 units from (150, 56), which is 85 cells of 4 units each way.
  if (sx < 150 || sx >= 490 || sy < 56 || sy >= 396) return 0;
  // Dividing before multiplying snaps to a cell, and 384 moves to the centre of its 768 map units:
  // sx 157 is cell 1 and gives 1152. The last cell, 84, gives 64896, so the result fits 16 bits.
  out.x = static_cast<uint16_t>((sx - 150) / 4 * 768 + 384);
  out.y = static_cast<uint16_t>((sy - 56) / 4 * 768 + 384);
  return 1;
}

struct ViewModeRule {
  uint8_t type;
  uint32_t camera;
  int graphics_set;  // -1: unchanged
  bool centre_pointer;
  int32_t full_volume_distance;  // the listener's, for the local player
};

constexpr ViewModeRule kViewModes[] = {
    {kViewFirstPerson, kCameraFirstPerson, 2, true, 0},
    {kViewIsometric, kCameraIsometric, 0, false, 1280},
    {kViewParchment, kCameraParchment, -1, false, 1280},
    {kViewFront, kCameraFront, 0, false, 1280},
};

}  // namespace

void camera_move_forward(Camera& camera, int32_t delta, int32_t limit) { add_camera_velocity(camera, kForward, delta, limit); }
void camera_move_sideways(Camera& camera, int32_t delta, int32_t limit) { add_camera_velocity(camera, kSideways, delta, limit); }
void camera_rotate(Camera& camera, int32_t delta, int32_t limit) { add_camera_velocity(camera, kRotation, delta, limit); }

void camera_step_forward(Camera& camera, int32_t d) { camera_step(camera, d, {false, false, 0, -1}); }
void camera_step_back(Camera& camera, int32_t d) { camera_step(camera, d, {false, true, 0, 1}); }
void camera_step_left(Camera& camera, int32_t d) { camera_step(camera, d, {true, true, -1, 0}); }
void camera_step_right(Camera& camera, int32_t d) { camera_step(camera, d, {true, false, 1, 0}); }

// Each velocity acts in full before settle may halve it. Negative forward velocity means forwards
// and negative sideways velocity means left, matching the signs process_camera_controls passes.
void update_camera(Camera& camera) {
  const int32_t sideways = camera.sideways_velocity;
  if (sideways < 0) camera_step_left(camera, -sideways);
  else if (sideways > 0) camera_step_right(camera, sideways);
  settle(camera, kSideways);
  const int32_t forward = camera.forward_velocity;
  if (forward < 0) camera_step_forward(camera, -forward);
  else if (forward > 0) camera_step_back(camera, forward);
  settle(camera, kForward);
  // Rotation comes last, so both moves above use the yaw from before this turn's rotation; moving
  // it up would change the path of a camera that turns while it moves.
  if (camera.rotation_velocity != 0) camera.yaw = turned_yaw(camera.yaw, camera.rotation_velocity);
  settle(camera, kRotation);
}

// The lower bound admits map scales as get_camera_zoom returns them: a stored z of 40000 reads as
// -25536.
bool saved_zoom_in_range(int32_t zoom) { return zoom >= INT16_MIN && zoom <= kFrontZoomMax; }

bool camera_in_range(const Camera& camera) {
  constexpr int32_t kLensMax = 4096;  // the game sets 188
  // This is 38400000, the tripled control_speed of the front view at a zoom of 1 or -1, where the
  // division reduces nothing. Raising either control constant widens this check with it.
  constexpr int32_t kVelocityMax = kFrontControl * kFastControl;
  auto within = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
  return within(camera.yaw, 0, UINT16_MAX) && within(camera.pitch, -2048, 2047) && within(camera.roll, -2048, 2047) &&
         within(camera.lens, 0, kLensMax) && saved_zoom_in_range(camera.zoom) &&
         within(camera.rotation_velocity, -kVelocityMax, kVelocityMax) &&
         within(camera.sideways_velocity, -kVelocityMax, kVelocityMax) &&
         within(camera.forward_velocity, -kVelocityMax, kVelocityMax);
}

// The maximum comes before the minimum; swapped arguments would still compile.
void camera_zoom_in(Camera& camera, int32_t max, int32_t min) { zoom_by(camera, 100, 85, max, min); }
void camera_zoom_out(Camera& camera, int32_t max, int32_t min) { zoom_by(camera, 85, 100, max, min); }

// The front view and first person report 0, and set_camera_zoom ignores them, so the front view's
// zoom does not pass through this pair.
int32_t get_camera_zoom(const Camera& camera) {
  if (camera.view_mode == kViewIsometric) return camera.zoom;
  if (camera.view_mode == kViewParchment) return static_cast<int16_t>(camera.z);
  return 0;
}

void set_camera_zoom(Camera& camera, int32_t value) {
  // Keeping the low 16 bits reverses the signed read in get_camera_zoom: -25536 is stored as 40000
  // again.
  if (camera.view_mode == kViewIsometric) camera.zoom = value;
  else if (camera.view_mode == kViewParchment) camera.z = static_cast<uint16_t>(value & 0xFFFF);
}

void process_camera_controls(Player& player, const Packet& packet) {
  Camera* camera = player_camera(player);
  if (camera == nullptr) return;
  const int32_t c = control_speed(*camera, packet);
  const uint16_t bits = packet.control_bits;
  // A quarter of the top speed is added per packet: at c = 624 a held key gives 156, 312, 468,
  // 624. Opposite bits both run, so from rest they cancel out.
  if (bits & kControlForward) camera_move_forward(*camera, -c / 4, -c);
  if (bits & kControlBack) camera_move_forward(*camera, c / 4, c);
  if (bits & kControlLeft) camera_move_sideways(*camera, -c / 4, -c);
  if (bits & kControlRight) camera_move_sideways(*camera, c / 4, c);
  if (bits & kControlRotateRight) rotate_by_key(*camera, 1);
  if (bits & kControlRotateLeft) rotate_by_key(*camera, -1);
  if (bits & (kControlZoomIn | kControlZoomOut)) {
    if (bits & kControlZoomIn) camera_zoom_in(*camera, kIsometricZoomMax, kIsometricZoomMin);
    if (bits & kControlZoomOut) camera_zoom_out(*camera, kIsometricZoomMax, kIsometricZoomMin);
    if (camera->view_mode == kViewIsometric)
      set_camera_zoom(*camera, std::clamp(get_camera_zoom(*camera), kIsometricZoomMin, kIsometricZoomMax));
  }
}

void set_engine_window(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The corner is settled first because the size is trimmed against it. With the side panel shown,
  // x 100 and width 640 become x 140 and width 500. The results are then non-negative and fit the
  // 16-bit fields.
  x = std::clamp(x, side_panel_shown() ? kSidePanelWidth : 0, kPlayWidth);
  y = std::clamp(y, 0, kPlayHeight);
  if (width < 0) width = 0;
  if (x + width > kPlayWidth) width = kPlayWidth - x;
  if (height < 0) height = 0;
  else if (y + height > kPlayHeight) height = kPlayHeight - y;
  Player* local = local_player();
  if (local == nullptr) return;
  local->view_x = static_cast<uint16_t>(x);
  local->view_y = static_cast<uint16_t>(y);
  local->view_width = static_cast<uint16_t>(width);
  local->view_height = static_cast<uint16_t>(height);
}

void resize_engine_window(int32_t dw, int32_t dh) {
  const Player* local = local_player();
  if (local == nullptr) return;
  // The top-left corner stays put; growth past the play area is trimmed and shrinking stops at 0.
  set_engine_window(local->view_x, local->view_y, local->view_width + dw, local->view_height + dh);
}

void centre_engine_window() {
  const Player* local = local_player();
  if (local == nullptr) return;
  const int32_t w = local->view_width;
  const int32_t h = local->view_height;
  // With the panel shown, the window is centred in the 500 units right of it: width 300 gives x
  // 240, against 170 without the panel. A width of 600 gives 90, which set_engine_window moves to
  // 140 while trimming the width to 500.
  const int32_t x = side_panel_shown() ? (kPlayWidth - w - kSidePanelWidth) / 2 + kSidePanelWidth : (kPlayWidth - w) / 2;
  set_engine_window(x, (kPlayHeight - h) / 2, w, h);
}

// sx and sy count in the parchment map alone; the 3D views use the pick stored for the pointer.
int screen_to_map_pos(const Camera& camera, int32_t sx, int32_t sy, MapPos& out) {
  int valid = 0;
  switch (camera.view_mode) {
    case kViewParchment: valid = parchment_map_pos(sx, sy, out); break;
    case kViewFirstPerson:
    case kViewIsometric:
    case kViewFront: valid = engine_map_pos(out); break;
    default: break;
  }
  // This reads out even when no position was found, so the caller must pass an initialised MapPos.
  out.x = std::min<uint16_t>(out.x, 65279);
  out.y = std::min<uint16_t>(out.y, 65279);
  return valid;
}

void set_player_view_mode(Player& player, uint8_t type) {
  for (const ViewModeRule& rule : kViewModes) {
    if (rule.type != type) continue;
    player.current_camera = rule.camera;
    // The camera and view mode change for the given player on whichever machine runs this; sprite
    // set, sound and mouse belong to one machine and follow its own player alone.
    if (player.player_number == local_player_number) {
      // The parchment map's -1 keeps the set of the view it was opened from.
      if (rule.graphics_set >= 0) view_graphics_set = static_cast<uint8_t>(rule.graphics_set);
      sound3d_set_obstruction_callback(sound_always_clear);
      sound3d_set_full_volume_distance(rule.full_volume_distance);
      if (rule.centre_pointer) KyMouseSetPosition(graphics_window.screen_width / 2, graphics_window.screen_height / 2);
    }
  }
  // Standing outside the loop, this also stores a type that has no row, in which case the current
  // camera stays as it was.
  player.view_mode = type;
}
