/*
 * Checks camera motion, zoom, player controls, the engine window's limits, the screen-to-map
 * conversion and the effect of a view mode change on picture and sound. Control packets change
 * velocities on the player's current camera, and update_camera then moves the camera and lets
 * velocities without fresh input decay. Each view type has its own rules for stepping, zooming and
 * picking, so many tests are tables of cases run through one loop. The game structure, the engine
 * pointer and the sound state are globals; the fixture resets the first two, and the sound test
 * resets its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/GameStructure.h"
#include "core/program_state.h"
#include "render/camera.h"
#include "render/engine_pick.h"
#include "sound/SOUND3D.h"

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    // Window and view mode calls act on the local player, so the tests read their results from
    // players[0].
    local_player_number = 0;
    engine_pointer = EnginePointer{};
  }
  static Camera camera_of(uint8_t type, int32_t zoom = 0) {
    Camera c{};
    c.view_mode = type;
    c.zoom = zoom;
    // The middle of the 16-bit map range, far enough from the edges that small moves are not
    // clamped.
    c.x = c.y = 32768;
    return c;
  }
  static Packet packet_with(uint16_t bits, uint8_t flags = 0) {
    Packet p{};
    p.control_bits = bits;
    p.flag_byte = flags;
    return p;
  }
};

TEST_F(CameraTest, ReleasedVelocityDecaysByHalves) {
  Camera c = camera_of(kViewIsometric, 10000);
  c.forward_velocity = 100;
  std::vector<int> seen;
  for (int t = 0; t < 7; ++t) {
    update_camera(c);
    seen.push_back(+c.forward_velocity);
  }
  // Halving drops the fraction, so 25 becomes 12 and 1 becomes 0.
  EXPECT_EQ(seen, (std::vector<int>{50, 25, 12, 6, 3, 1, 0}));
  c.sideways_velocity = -1;
  update_camera(c);
  // Division rounds towards zero, so -1 comes to rest. An arithmetic shift would stay at -1 and
  // the camera would creep on.
  EXPECT_EQ(+c.sideways_velocity, 0);
  camera_rotate(c, 16, 64);  // input this turn: kept, then the flag clears
  update_camera(c);
  EXPECT_EQ(+c.rotation_velocity, 16);
  EXPECT_EQ(+c.rotation_input, 0);
  EXPECT_EQ(+c.yaw, 16);
}

// Fields from outside at their type's ends turn the camera by whole turns.
TEST_F(CameraTest, YawAndTurnsWrapForEveryValue) {
  Camera c = camera_of(kViewIsometric, 10000);
  c.yaw = 2047;
  c.rotation_velocity = INT32_MAX;
  c.rotation_input = 1;
  update_camera(c);
  // A full turn is 2048, and INT32_MAX is 2047 modulo that, so the sum 4094 wraps to 2046. Adding
  // the raw values would overflow a signed integer.
  EXPECT_EQ(+c.yaw, (2047 + 2047) & 2047);
  c.yaw = INT32_MAX;
  camera_step_right(c, 256);  // across the yaw, a quarter turn on
  // A reference camera whose yaw is already in range. INT32_MAX must step exactly as its wrapped
  // value 2047 does.
  Camera turned = camera_of(kViewIsometric, 10000);
  turned.yaw = 2047;
  camera_step_right(turned, 256);
  EXPECT_EQ(+c.x, +turned.x);
  EXPECT_EQ(+c.y, +turned.y);
  Player& p = game.players[0];
  p.current_camera = kCameraFront;
  p.cameras[kCameraFront] = camera_of(kViewFront, 65536);
  p.cameras[kCameraFront].yaw = INT32_MAX;
  process_camera_controls(p, packet_with(0x0002));  // a quarter turn right
  // 2047 + 512 = 2559 wraps to 511.
  EXPECT_EQ(+p.cameras[kCameraFront].yaw, (2047 + 512) & 2047);
}

TEST_F(CameraTest, StepsMoveByViewTypeAndClamp) {
  struct Case {
    uint8_t type;
    int32_t yaw;
    uint16_t x, y;
    // Each case carries the step function it tests. Moves past the map's ends stop there and do
    // not wrap: 10 - 64 gives 0, and 65500 + 64 gives 65535. A first-person camera is not moved by
    // these calls.
    void (*step)(Camera&, int32_t);
    int32_t d;
    uint16_t want_x, want_y;
  } cases[] = {
      {kViewParchment, 0, 10, 500, camera_step_left, 64, 0, 500},
      {kViewParchment, 0, 65500, 500, camera_step_right, 64, 65535, 500},
      {kViewParchment, 0, 500, 500, camera_step_forward, 64, 500, 436},
      {kViewIsometric, 0, 1000, 1000, camera_step_forward, 256, 1000, 744},   // yaw 0 looks to -y
      {kViewIsometric, 512, 1000, 1000, camera_step_forward, 256, 1256, 1000},
      {kViewIsometric, 0, 1000, 1000, camera_step_right, 256, 1256, 1000},
      {kViewFront, 0, 1000, 100, camera_step_forward, 256, 1000, 0},
      {kViewFirstPerson, 0, 1000, 1000, camera_step_forward, 256, 1000, 1000},
  };
  for (const Case& c : cases) {
    Camera cam = camera_of(c.type);
    cam.yaw = c.yaw;
    cam.x = c.x;
    cam.y = c.y;
    c.step(cam, c.d);
    EXPECT_EQ(+cam.x, c.want_x) << int(c.type) << " yaw " << c.yaw;
    EXPECT_EQ(+cam.y, c.want_y) << int(c.type) << " yaw " << c.yaw;
  }
}

TEST_F(CameraTest, ZoomStepsAndLimitsPerViewType) {
  // Isometric zoom goes in by 100 / 85, so 10000 becomes 11764, and the next step, 13840, is cut
  // to 12000. Going out multiplies by 85 / 100, so 4500 would be 3825 and is raised to 4100. The
  // parchment map steps by a quarter, 100 to 125, and stays within 16 to 1024.
  struct Case {
    uint8_t type;
    bool in;
    int32_t from;
    int32_t want;
  } cases[] = {
      {kViewIsometric, true, 10000, 11764}, {kViewIsometric, true, 11764, 12000},
      {kViewIsometric, false, 4500, 4100},  {kViewIsometric, true, 0, 4100},  // 0 × 100 / 85 is below the least
      {kViewParchment, false, 16, 16},      {kViewParchment, true, 1000, 1024},
      {kViewParchment, true, 3, 16},        {kViewParchment, true, 100, 125},
      {kViewFront, true, 60000, 65536},     {kViewFront, false, 17000, 16384},
      {kViewFront, true, -5, 16384},
      {kViewFirstPerson, true, 500, 500},
  };
  for (const Case& c : cases) {
    Camera cam = camera_of(c.type, c.from);
    // The parchment map keeps its zoom in z, so the start value goes there and is read back
    // through get_camera_zoom.
    if (c.type == kViewParchment) cam.z = static_cast<uint16_t>(c.from);
    // The limits 12000 and 4100 bind the isometric view only; the cases show the parchment and
    // front views keeping to their own.
    if (c.in) camera_zoom_in(cam, 12000, 4100);
    else camera_zoom_out(cam, 12000, 4100);
    const int32_t got = c.type == kViewParchment ? get_camera_zoom(cam) : cam.zoom;
    EXPECT_EQ(got, c.want) << int(c.type) << (c.in ? " in " : " out ") << c.from;
  }
}

TEST_F(CameraTest, ControlsAccelerateToTheSpeedLimit) {
  Player& p = game.players[0];
  p.current_camera = kCameraIsometric;
  p.cameras[kCameraIsometric] = camera_of(kViewIsometric, 10000);
  // A reference, so each pass of the loop reads the velocity the controls have just changed.
  const Camera& cam = p.cameras[kCameraIsometric];
  std::vector<int> velocity, rotation;
  for (int t = 0; t < 5; ++t) {
    process_camera_controls(p, packet_with(0x0004 | 0x0002));
    velocity.push_back(+cam.forward_velocity);
    rotation.push_back(+cam.rotation_velocity);
  }
  // With c = 256 each turn adds a quarter, 64, and the speed stops at c itself. Rotation gains 16
  // a turn up to 64.
  EXPECT_EQ(velocity, (std::vector<int>{-64, -128, -192, -256, -256}));  // c = 2,560,000 / 10,000
  EXPECT_EQ(rotation, (std::vector<int>{16, 32, 48, 64, 64}));
  process_camera_controls(p, packet_with(0x0020, 1));  // tripled
  // The flag byte makes the step 3 * 64 = 192 at once.
  EXPECT_EQ(+cam.sideways_velocity, 192);

  p.current_camera = kCameraFront;
  p.cameras[kCameraFront] = camera_of(kViewFront, 65536);
  p.cameras[kCameraFront].yaw = 1800;
  process_camera_controls(p, packet_with(0x0002));
  // 1800 + 512 = 2312 wraps to 264.
  EXPECT_EQ(+p.cameras[kCameraFront].yaw, (1800 + 512) & 2047);  // a quarter turn at once
  process_camera_controls(p, packet_with(0x0004));
  // In whole numbers 12800000 / 65536 is 195, and a quarter of that is 48, so the velocity is -48.
  EXPECT_EQ(+p.cameras[kCameraFront].forward_velocity, -(12800000 / 65536) / 4);

  p.current_camera = kCameraIsometric;
  p.cameras[kCameraIsometric].zoom = 11900;
  process_camera_controls(p, packet_with(0x0040));
  // One step in from 11900 would give 14000, which the upper limit cuts to 12000.
  EXPECT_EQ(+p.cameras[kCameraIsometric].zoom, 12000);
}

TEST_F(CameraTest, EngineWindowIsClampedToThePlayScreen) {
  // The play screen is 640 by 400, and the side panel takes the left 140. With the panel, x 100 is
  // raised to 140, leaving a width of 500. Position is clamped before size, so a window at y 390
  // keeps a height of 10, and negative sizes become 0.
  struct Case {
    bool panel;
    int32_t x, y, w, h;
    uint16_t want_x, want_y, want_w, want_h;
  } cases[] = {
      {true, 100, 0, 600, 400, 140, 0, 500, 400},
      {false, 100, 0, 600, 400, 100, 0, 540, 400},
      {false, -5, 390, 50, 50, 0, 390, 50, 10},
      {false, 700, 500, -3, -3, 640, 400, 0, 0},
  };
  for (const Case& c : cases) {
    game.header.flags12 = c.panel ? kSidePanelShown : 0;
    set_engine_window(c.x, c.y, c.w, c.h);
    const Player& p = game.players[0];
    EXPECT_EQ(+p.view_x, c.want_x);
    EXPECT_EQ(+p.view_y, c.want_y);
    EXPECT_EQ(+p.view_width, c.want_w);
    EXPECT_EQ(+p.view_height, c.want_h);
  }
  game.header.flags12 = kSidePanelShown;
  set_engine_window(0, 0, 300, 200);
  centre_engine_window();
  EXPECT_EQ(+game.players[0].view_x, (640 - 300 - 140) / 2 + 140);
  EXPECT_EQ(+game.players[0].view_y, 100);
  // The arguments are changes, not sizes. The window starts at x 240, so 300 + 1000 is cut to 400,
  // while the height becomes 200 - 50 = 150.
  resize_engine_window(1000, -50);
  EXPECT_EQ(+game.players[0].view_width, 640 - 240);
  EXPECT_EQ(+game.players[0].view_height, 150);
}

TEST_F(CameraTest, ScreenToMapInTheParchmentMap) {
  const Camera map = camera_of(kViewParchment);
  // The parchment map starts at pixel (150, 56), with 4 pixels to a slab of 768 units, and the
  // answer is the slab's centre. Pixel 489 is 339 in, slab 84, giving 64896; pixel 490 is already
  // outside.
  struct Case {
    int32_t sx, sy;
    int valid;
    uint16_t x, y;
  } cases[] = {
      {150, 56, 1, 384, 384},
      {489, 395, 1, 84 * 768 + 384, 84 * 768 + 384},  // slab 84: the formula's answer
      {490, 56, 0, 7, 7},
      {149, 100, 0, 7, 7},
  };
  for (const Case& c : cases) {
    // The 7s show that a miss outside the parchment map leaves the caller's position as it was.
    MapPos out{7, 7};
    EXPECT_EQ(screen_to_map_pos(map, c.sx, c.sy, out), c.valid) << c.sx << "," << c.sy;
    EXPECT_EQ(+out.x, c.x);
    EXPECT_EQ(+out.y, c.y);
  }
  MapPos high{65535, 65400};
  EXPECT_EQ(screen_to_map_pos(camera_of(4), 0, 0, high), 0);
  EXPECT_EQ(+high.x, 65279);  // lowered even when not valid
  EXPECT_EQ(+high.y, 65279);
}

TEST_F(CameraTest, ScreenToMapInTheWorldViewsUsesTheEnginePick) {
  Player& p = game.players[0];
  p.view_width = 400;
  p.view_height = 300;
  // The first pair is the floor pick and the second the wall-top pick. 70000 does not fit a 16-bit
  // coordinate, so it shows the limiting to 65279.
  engine_pointer.pick = PickResult{1000, 2000, 3000, 70000};
  const Camera iso = camera_of(kViewIsometric);
  MapPos out{};
  EXPECT_EQ(screen_to_map_pos(iso, 0, 0, out), 0);  // no pointer in the last frame
  engine_pointer.x = 399;
  engine_pointer.y = 10;
  // The screen position passed is 0, 0 throughout; what counts here is the engine pointer, which
  // must lie inside the 400 by 300 view.
  EXPECT_EQ(screen_to_map_pos(iso, 0, 0, out), 1);
  EXPECT_EQ(+out.x, 1000);
  EXPECT_EQ(+out.y, 2000);
  // The slab tools aim with the wall-top pick; the plain hand only while it holds something.
  struct Case {
    uint8_t work_state, target_kind;
    bool tops;
  } cases[] = {{1, 0, false}, {1, 3, true}, {2, 0, true},  {8, 0, true},
               {16, 0, true}, {18, 0, true}, {23, 0, true}, {15, 0, false}};
  for (const Case& c : cases) {
    p.work_state = c.work_state;
    p.pointer_target_kind = c.target_kind;
    EXPECT_EQ(screen_to_map_pos(iso, 0, 0, out), 1);
    EXPECT_EQ(+out.x, c.tops ? 3000 : 1000) << +c.work_state << " " << +c.target_kind;
    EXPECT_EQ(+out.y, c.tops ? 65279 : 2000) << +c.work_state << " " << +c.target_kind;  // tops: 70000 lowered
  }
  // One past the last column of the view, so the pointer no longer counts.
  engine_pointer.x = 400;
  EXPECT_EQ(screen_to_map_pos(iso, 0, 0, out), 0);
}

// Returning 0 refuses the sound, so a halved volume tells that this callback is still installed.
int refuse_all(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

// How loud a sample 1280 from the listener is heard: full within the full-volume distance,
// halved when the obstruction test refuses it.
int heard_at_1280() {
  SoundEmitter e{};
  e.flags = kEmitterInUse;
  e.x = 20000 + 1280;
  e.y = 20000;
  e.pitch_percent = e.target_pitch_percent = 100;
  return sound3d_volume_pan_pitch(e).volume;
}

// The view type sets the camera, and for the local player the sprite set and how the
// listener hears: every change installs the game's obstruction test (which hears all),
// and first person hears at full volume only at the listener.
TEST_F(CameraTest, ViewModeChoosesTheCameraAndTheLocalSpriteSet) {
  sound3d_reset();
  sound3d_set_max_distance(5120);
  sound3d_set_listener_position(20000, 20000, 0);
  // Shrinks the full-volume distance to the listener itself, so that beyond_full records the faded
  // volume at 1280.
  sound3d_set_full_volume_distance(0);
  const int beyond_full = heard_at_1280();
  // If the sound were still full there, the cases below could not tell first person from the other
  // views.
  ASSERT_LT(beyond_full, 127);
  struct Case {
    uint8_t type;
    uint32_t camera;
    uint8_t graphics_set;
    int volume;  // at 1280 from the listener
  } cases[] = {
      {kViewFirstPerson, kCameraFirstPerson, 2, beyond_full}, {kViewParchment, kCameraParchment, 2, 127},
      {kViewIsometric, kCameraIsometric, 0, 127},             {kViewFront, kCameraFront, 0, 127},
  };
  Player& p = game.players[0];
  for (const Case& c : cases) {
    // Put back before each change, because the change itself should replace it. Had it stayed, the
    // volume would be halved.
    sound3d_set_obstruction_callback(refuse_all);
    set_player_view_mode(p, c.type);
    EXPECT_EQ(+p.view_mode, c.type);
    EXPECT_EQ(+p.current_camera, c.camera);
    EXPECT_EQ(view_graphics_set, c.graphics_set);
    EXPECT_EQ(heard_at_1280(), c.volume) << int(c.type);
  }
  // Types 4, 6 and 7 keep the camera and the listener.
  sound3d_set_obstruction_callback(refuse_all);
  set_player_view_mode(p, 6);
  EXPECT_EQ(+p.view_mode, 6);
  EXPECT_EQ(+p.current_camera, kCameraFront);
  // The full-volume distance is still the one from the front view, so the sound is 127 halved to
  // 63 by the callback that type 6 left in place.
  EXPECT_EQ(heard_at_1280(), 63);
  sound3d_reset();
  Player& other = game.players[1];
  // The zeroed game leaves this number at 0, the local player's, so it must be set for players[1]
  // to count as someone else.
  other.player_number = 1;
  set_player_view_mode(other, kViewFirstPerson);
  EXPECT_EQ(+other.current_camera, kCameraFirstPerson);
  // Still 0 from the front view; first person for the local player would have made it 2.
  EXPECT_EQ(view_graphics_set, 0);  // another player's view changes nothing here
}

}  // namespace
