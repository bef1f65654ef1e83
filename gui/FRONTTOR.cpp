// The torture screen: a picture with nine doors that the winner of the level opens with
// the pointer and sets going with the button, each with its animation and looping
// sound. Every machine runs the same door state from the winner's exchanged input.
#include "gui/FRONTTOR.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gui/FRONTEND.h"
#include "gui/mouse_clicks.h"
#include "gui/torture_screen.h"
#include "host/audio.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "platform/Kymouse.h"
#include "platform/Kypal.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "sound/SNDHEAP.h"
#include "core/key_bindings.h"

namespace {

// Turns each frame's input into door states, animation frames and sound volumes. fronttor_update
// clears the packets, writes the local input into one, exchanges them in a network game and hands
// the controlling player's packet to torture_step, which picks the next state. torture_animate,
// reached through fronttor_door_anim, moves the frame toward its target and ramps the volumes, and
// fronttor_draw shows the result. They share torture_screen; torture_step waits for the animation
// to reach its target, so both have to keep running. The per-frame functions do nothing until
// fronttor_load succeeds.
constexpr int kPictureBytes = 640 * 480;
constexpr uint8_t kLeave = 0x01, kClicked = 0x02, kHeld = 0x04;
constexpr int kSpaceKey = 57, kEnterKey = 28, kEscapeKey = 1;
constexpr uint32_t kSampleOwner = 0x544F5254;  // the screen's own voices

// One animation: the sprite data and its table of Sprite records, set up together by
// KySpriteSetup. Pointers from sprite() lead into the table's buffer, so they die with clear() or
// another load().
struct SpriteSet {
  std::vector<uint8_t> data, table;
  int count() const { return int(table.size() / sizeof(Sprite)); }
  const Sprite* sprite(int n) const {
    return n >= 0 && n < count() ? reinterpret_cast<const Sprite*>(table.data()) + n : nullptr;
  }
  bool load(const char* data_name, const char* table_name) {
    // A table that is empty or ends in part of a record is refused, since count() would silently
    // round it down.
    if (!read_ldata(data_name, data, 1 << 22) || !read_ldata(table_name, table, 1 << 16) || table.empty() ||
        table.size() % sizeof(Sprite) != 0) {
      data.clear();
      table.clear();
      return false;
    }
    const Sprite* first = sprite(0);
    return KySpriteSetup(first, first + count(), data.data(), data.size()) == 1;
  }
  void clear() {
    data.clear();
    table.clear();
  }
};

std::vector<uint8_t> picture;
// The front end's palette while this screen is up; its contents count only while loaded is true.
uint8_t backup_palette[768];
SpriteSet doors[kTortureDoors], pointers;
bool loaded = false;

void report(int line, const char* message) { report_error("FRONTTOR", line, message); }

bool inside_hot_box(const TortureDoor& d, int32_t x, int32_t y) {
  return x >= d.hot_x && x < d.hot_x + d.hot_width && y >= d.hot_y && y < d.hot_y + d.hot_height;
}

// torture_animate adds step until frame equals target exactly, so the steps must land on it: 3 to
// 7 by 1, or 12 to 8 by -1.
void set_frames(TortureScreen& s, int from, int to, int step) {
  s.frame = from;
  s.target = to;
  s.step = step;
}

void start_door_sample(TortureScreen& s, int door) {
  if (sound_off) return;
  play_heap_sample(kSampleOwner, kTortureDoorTable[door].sample, 0, 64, 100, -1, 3, 0);
  // The ramp adds 16 a frame: 16, 32 and so on to 112, then 128 is cut to 127 on the eighth frame.
  s.volume[door] = 0;
  s.ramp[door] = 16;
}

// The local player's input as its packet carries it.
void write_local_packet(TortureScreen& s) {
  Player* me = player_get(local_player_number);
  Packet* packet = me ? player_packet(*me) : nullptr;
  if (!packet || me->victory_state != 1) return;
  // The click is latched because torture_step ignores it while an animation runs. It is sent again
  // each frame until a door starts or the pointer leaves the hot box.
  if (mouse_clicks.left.clicked) s.pending_click = true;
  uint8_t action = 0;
  for (int key : {kSpaceKey, kEnterKey, kEscapeKey})
    if (key_down_in_frame(key)) {
      mark_key_used(key);
      action |= kLeave;
    }
  if (s.pending_click) action |= kClicked;
  if (mouse_clicks.left.held) action |= kHeld;
  packet->action = action;
  packet->param1 = int16_t(mouse_clicks.pointer_x);
  packet->param2 = int16_t(mouse_clicks.pointer_y);
}

}  // namespace

const TortureDoor kTortureDoorTable[kTortureDoors] = {
    {102, 13, 102, 20, 97, 155, 200},  {253, 0, 257, 0, 103, 118, 201},  {399, 0, 413, 0, 114, 144, 202},
    {511, 65, 546, 85, 94, 160, 203},  {149, 211, 153, 232, 55, 84, 204}, {258, 176, 262, 178, 60, 84, 205},
    {364, 183, 375, 191, 70, 95, 206}, {466, 257, 473, 261, 67, 94, 207}, {254, 368, 260, 391, 128, 80, 208},
};

TortureScreen torture_screen;

void torture_reset(TortureScreen& s) { s = TortureScreen{}; }

// Decides from the action bits and never reads pending_click, which is set on the winner's machine
// alone; reading it here would make the machines disagree.
bool torture_step(TortureScreen& s, uint8_t action, int32_t x, int32_t y) {
  if (action & kLeave) return true;
  // While a door is active only its own hot box counts, so moving to another door closes the first
  // one before the second can open.
  int over = -1;
  for (int d = 0; d < kTortureDoors; ++d)
    if ((s.active < 0 || s.active == d) && inside_hot_box(kTortureDoorTable[d], x, y)) over = d;
  if (over < 0) s.pending_click = false;
  // State changes wait for the running animation; leaving, tested above, does not.
  if (s.frame != s.target) return false;
  switch (s.state) {
    case kDoorIdle:
      if (over >= 0) {
        s.state = kDoorOpen;
        s.active = over;
        set_frames(s, 3, 7, 1);
      }
      break;
    case kDoorOpen:
      if (over < 0) {
        s.state = kDoorClosing;
        set_frames(s, 8, 4, -1);
      } else if (action & (kClicked | kHeld)) {
        s.state = kDoorInAction;
        s.pending_click = false;
        set_frames(s, 7, 11, 1);
        start_door_sample(s, s.active);
      }
      break;
    case kDoorClosing:
      s.state = kDoorIdle;
      s.active = -1;
      break;
    case kDoorInAction:
      // The frame rests at 11 while the button is held over the door. Otherwise frames 12 down to
      // 8 play and the sound starts to fade.
      if (!((action & kHeld) && over >= 0)) {
        s.state = kDoorEnding;
        set_frames(s, 12, 8, -1);
        if (s.active >= 0) s.ramp[s.active] = -16;
      }
      break;
    case kDoorEnding:
      s.state = kDoorOpen;
      // Frame and target are both 7, so the next step can react at once by closing the door or
      // starting it again.
      set_frames(s, 7, 7, 0);
      break;
    default: break;
  }
  return false;
}

void torture_animate(TortureScreen& s) {
  if (s.state != kDoorIdle && s.frame != s.target) s.frame += s.step;
  // Every door's ramp is run, not just the active one's, because each door keeps its own volume
  // and fade.
  for (int d = 0; d < kTortureDoors; ++d) {
    if (s.ramp[d] == 0) continue;
    s.volume[d] += s.ramp[d];
    // Fading from 127 by 16 gives 15 after seven frames and -1 on the eighth, which stops the
    // sample and ends the ramp.
    if (s.volume[d] <= 0) {
      StopSample(kSampleOwner, kTortureDoorTable[d].sample);
      s.volume[d] = s.ramp[d] = 0;
    } else if (s.volume[d] > 126) {
      s.volume[d] = 127;
      s.ramp[d] = 0;
    } else {
      SetSampleVolume(kSampleOwner, kTortureDoorTable[d].sample, s.volume[d], 0);
    }
  }
}

// The winner's pointer drives the doors even without a click: a packet with no action
// bits still carries where the pointer is.
int torture_controller() {
  for (int p = 0; p < kPlayerCount; ++p) {
    const Player& player = game.players[p];
    if ((player.flags & kPlayerInUse) && player.victory_state == 1 && player_packet(player)) return p;
  }
  return -1;
}

void fronttor_load() {
  loaded = false;
  std::memcpy(backup_palette, frontend_palette, 768);
  std::vector<uint8_t> pal;
  bool ok = read_ldata("TORTURE.RAW", picture, kPictureBytes) && picture.size() == size_t(kPictureBytes) &&
            read_ldata("TORTURE.PAL", pal, 768) && pal.size() == 768;
  for (int d = 0; ok && d < kTortureDoors; ++d) {
    char dat[24], tab[24];
    std::snprintf(dat, sizeof dat, "DOOR%02d.DAT", d + 1);
    std::snprintf(tab, sizeof tab, "DOOR%02d.TAB", d + 1);
    ok = doors[d].load(dat, tab);
  }
  if (!ok || !pointers.load("FRONTTOR.DAT", "FRONTTOR.TAB")) {
    report(__LINE__, "Unable to load torture load files");
    // loaded is still false here, so the unload frees what was read but leaves frontend_palette
    // alone, which has not been changed yet.
    fronttor_unload();
    frontend_set_state(kFrontStatistics);
    return;
  }
  std::memcpy(frontend_palette, pal.data(), 768);
  KyPaletteSet(frontend_palette);
  torture_reset(torture_screen);
  const Player* me = player_get(local_player_number);
  KyMouseSetSpriteAndHotspot(me && me->victory_state == 1 ? pointers.sprite(1) : nullptr, 0, 0);
  loaded = true;
}

void fronttor_unload() {
  // The pointer sprite lies in `pointers`, so the mouse has to let go of it before the set is
  // cleared.
  KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
  pointers.clear();
  for (SpriteSet& d : doors) d.clear();
  picture.clear();
  if (loaded) std::memcpy(frontend_palette, backup_palette, 768);
  loaded = false;
  StopAllSamples();
}

void fronttor_update() {
  if (!loaded) return;
  // Cleared first so that a packet nobody fills this frame carries no old action into
  // torture_step.
  for (Packet& p : game.packets) p.action = 0, p.param1 = p.param2 = 0;
  write_local_packet(torture_screen);
  const bool network = game.header.network_flags & kNetworkGame;
  if (network) {
    Player* me = player_get(local_player_number);
    Packet* local = me ? player_packet(*me) : nullptr;
    if (!local || KyNetwork_Exchange(local) != 0) report(__LINE__, "KyNetwork_Exchange failed");
  }
  const int p = torture_controller();
  const Packet* input = p >= 0 ? player_packet(game.players[p]) : nullptr;
  if (input && torture_step(torture_screen, input->action, input->param1, input->param2)) {
    if (network) KyNetwork_Stop();
    frontend_set_state(kFrontStatistics);
  }
}

void fronttor_door_anim() {
  if (loaded) torture_animate(torture_screen);
}

void fronttor_draw() {
  if (!loaded || !graphics_window.screen_buffer) return;
  // The copy is clipped to the smaller of picture and screen. Rows lie 640 bytes apart in the
  // picture but pitch bytes apart on the screen.
  const int32_t w = std::min(640, graphics_window.pitch), h = std::min(480, graphics_window.physical_height);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(graphics_window.screen_buffer + int64_t(y) * graphics_window.pitch, picture.data() + y * 640, size_t(w));
  for (int d = 0; d < kTortureDoors; ++d) {
    const bool active = torture_screen.active == d && torture_screen.state != kDoorIdle;
    // A door at rest shows sprite 1; the active one follows the animation frame.
    const Sprite* s = doors[d].sprite(active ? torture_screen.frame : 1);
    if (s) KyDrawSprite(kTortureDoorTable[d].sprite_x, kTortureDoorTable[d].sprite_y, s);
  }
}
