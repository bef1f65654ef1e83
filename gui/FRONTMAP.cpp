// The campaign map: a 1280 × 960 picture scrolled under the pointer, the flag of the
// next level and the unlocked bonus flags, a drifting overlay at half speed, and the
// zoom into a clicked flag that starts its level.
#include "gui/FRONTMAP.h"
#include "gui/network_lobby.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gui/FRONTEND.h"
#include "gui/mouse_clicks.h"
#include "host/audio.h"
#include "host/clock.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/install_config.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/report_error.h"
#include "platform/Kyfile.h"
#include "core/key_bindings.h"
#include "platform/Kymouse.h"
#include "platform/Kypal.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "sound/SNDHEAP.h"

namespace {

constexpr int kMapWidth = 1280, kMapHeight = 960;
// One byte a pixel, 1,228,800 in all. A file may be up to 217 bytes longer, and the drawing does
// not read the excess.
constexpr int kMapBytes = kMapWidth * kMapHeight;
constexpr int kMaxMapBytes = 1229017;
constexpr int kWindLines = 720;
constexpr int kWindTable = kWindLines * 4;

// The camera point is the middle of the view for that level; the flag point is the left end of the
// flag's foot, from which the sprite rises.
struct Place {
  int16_t camera_x, camera_y, flag_x, flag_y;
};
// Indexed by campaign level, 1 to 20.
constexpr Place kPlaces[21] = {
    {0, 0, 0, 0},         {808, 546, 792, 546}, {927, 524, 911, 524}, {966, 704, 950, 704}, {838, 682, 826, 682},
    {717, 617, 701, 617}, {590, 748, 550, 748}, {469, 688, 429, 688}, {519, 577, 479, 577}, {459, 518, 419, 518},
    {403, 458, 363, 458}, {453, 379, 413, 379}, {559, 475, 519, 475}, {651, 550, 611, 550}, {694, 483, 654, 483},
    {558, 397, 518, 397}, {686, 415, 646, 415}, {852, 445, 812, 445}, {929, 357, 889, 357}, {656, 318, 616, 318},
    {601, 242, 525, 242},
};
struct BonusFlag {
  int16_t x, y;
  uint32_t level;
};
constexpr int kMoonSprite = 34;
constexpr BonusFlag kBonusFlags[6] = {{886, 488, 100}, {872, 556, 101}, {951, 524, 102},
                                      {940, 704, 103}, {866, 682, 104}, {741, 617, 105}};

// The sprites in flags_table are set up against flags_data, so the two are loaded and cleared
// together.
std::vector<uint8_t> picture, wind, flags_data, flags_table;
uint8_t palette[768];
// Holds the front end's colours while the map's stand in frontend_palette.
uint8_t backup_palette[768];
int flag_sprites = 0;

constexpr uint32_t kAmbientOwner = 0x4D415053;  // the map's own voices
constexpr int kAmbientUnwon = 189, kAmbientWon = 190;

// One visit's state, zeroed by frontmap_load and frontmap_reset_view. A zoom moves step by
// direction each frame, 4 inwards or -4 outwards, between about 1 and 240. Zero in end_state means
// the zoom ends on the map itself, and zero in speech_time that no speech is due. volume is 256 at
// full.
struct MapState {
  int32_t scroll_x, scroll_y, velocity_x, velocity_y;
  bool zooming;
  int32_t step, direction, centre_x, centre_y, target_x, target_y, end_state;
  int32_t fine_x, fine_y;  // the gliding view's corner in 1/256 pixel
  int32_t volume;
  uint32_t speech_time;
  bool good_speech, bad_speech;
  bool ambience;
  int32_t ambient_mix;  // 0..127: the share of the view's flags not yet won
} map;

void report(int line, const char* message) { report_error("FRONTMAP", line, message); }

const Sprite* flag_sprite(int n) {
  // A number outside the loaded table gives null, which callers check, so a short sprite file
  // leaves flags out instead of reading past it.
  if (n < 0 || n >= flag_sprites) return nullptr;
  return reinterpret_cast<const Sprite*>(flags_table.data()) + n;
}

int32_t view_width() { return graphics_window.screen_width > 0 ? graphics_window.screen_width : 640; }
int32_t view_height() { return graphics_window.screen_height > 0 ? graphics_window.screen_height : 480; }

// Keeps the view's corner where the whole view lies on the map: 0 to 640 across for a view 640
// wide. The view must not be larger than the map, as std::clamp needs its lower bound not above
// the upper.
void clamp_scroll(int32_t& x, int32_t& y) {
  x = std::clamp(x, 0, kMapWidth - view_width());
  y = std::clamp(y, 0, kMapHeight - view_height());
}

// Every line's offset and runs lie inside the file.
bool wind_is_sound(const std::vector<uint8_t>& w) {
  if (w.size() < size_t(kWindTable)) return false;
  const size_t body = w.size() - kWindTable;
  for (int line = 0; line < kWindLines; ++line) {
    uint32_t at;
    std::memcpy(&at, w.data() + line * 4, 4);
    // Offsets count from the end of the table, so a file with nothing after it is refused too.
    // Only the start of each line is checked here; draw_overlay checks the run lengths as it walks
    // them.
    if (at >= body) return false;
  }
  return true;
}

void release_picture() {
  picture.clear();
  wind.clear();
}

bool cd_on() { return !(game.header.flags18 & kNoCdTracks); }

void start_ambience() {
  map.ambient_mix = 127;
  if (memory_class < 16 || sound_off) return;
  map.ambience = true;
  for (int sample : {kAmbientUnwon, kAmbientWon}) play_heap_sample(kAmbientOwner, sample, 0, 64, 100, -1, 3, 0);
}

// The levels still to win against those won among the flags in view; with none in
// view the mix stays as it was.
void update_ambient_mix() {
  int ahead = 0, won = 0;
  for (int level = 0; level <= 20; ++level) {
    const int32_t x = kPlaces[level].flag_x - map.scroll_x, y = kPlaces[level].flag_y - map.scroll_y;
    // Only the flag's foot is tested, so a flag whose top alone shows does not count.
    if (x < 0 || y < 0 || x >= view_width() || y >= view_height()) continue;
    (level >= int(continue_level()) ? ahead : won) += 1;
  }
  // Three flags ahead and one won give 3 * 127 / 4 = 95. The test also keeps the division from a
  // zero count.
  if (ahead + won > 0) map.ambient_mix = ahead * 127 / (ahead + won);
}

// Scales all the map's sound by map.volume, so a zoom fades everything together. With a mix of 95
// the two ambient voices get 95 and 32 at full volume, and 47 and 16 at 128.
void set_map_volumes() {
  const int32_t v = map.volume;
  if (map.ambience) {
    SetSampleVolume(kAmbientOwner, kAmbientUnwon, map.ambient_mix * v / 256, 0);
    SetSampleVolume(kAmbientOwner, kAmbientWon, (127 - map.ambient_mix) * v / 256, 0);
  }
  SetStreamedSampleVolume(127 * v / 256);
  if (cd_on()) SetRedbookVolume(settings.music_volume * v / 256);
}

// Takes map coordinates, not screen ones. The box runs right and up from the foot, edges included:
// a sprite 20 wide and 30 high at (792, 546) covers 792 to 812 and 516 to 546.
bool over_flag(int32_t px, int32_t py, int32_t fx, int32_t fy, int sprite) {
  const Sprite* s = flag_sprite(sprite);
  if (!s) return false;
  return px >= fx && px <= fx + s->width && py >= fy - s->height && py <= fy;
}

void start_zoom_in(int32_t px, int32_t py) {
  map.zooming = true;
  map.step = 1;
  map.direction = 4;
  map.centre_x = px;
  map.centre_y = py;
  map.target_x = px - view_width() / 2;
  map.target_y = py - view_height() / 2;
  // The view stops at the map's border while the zoom's centre stays on the clicked point. In a
  // 640 wide view a click at 1250 asks for corner 930 and gets 640.
  clamp_scroll(map.target_x, map.target_y);
  map.fine_x = map.scroll_x * 256;
  map.fine_y = map.scroll_y * 256;
  // The default end; frontmap_start_zoom replaces it after this call.
  map.end_state = kFrontStartLevel;
}

void click_on_map() {
  const int32_t px = map.scroll_x + mouse_clicks.pointer_x, py = map.scroll_y + mouse_clicks.pointer_y;
  const int level = continue_level();
  // The campaign flag is tried first and wins where a bonus flag overlaps it. next_level is only
  // noted here and is used when the front end finishes after the zoom.
  if (level >= 1 && level <= 20 && over_flag(px, py, kPlaces[level].flag_x, kPlaces[level].flag_y, 10)) {
    game.header.next_level = uint32_t(level);
    start_zoom_in(px, py);
    return;
  }
  for (int i = 0; i < 6; ++i) {
    const uint8_t on = i < 5 ? game.gui_values.bonus_flags[i] : game.gui_values.full_moon;
    if (on && over_flag(px, py, kBonusFlags[i].x, kBonusFlags[i].y, 18)) {
      game.header.next_level = kBonusFlags[i].level;
      start_zoom_in(px, py);
      return;
    }
  }
}

void glide_to_target() {
  if (map.fine_x >> 8 != map.scroll_x) map.fine_x = map.scroll_x * 256;  // moved by other means
  if (map.fine_y >> 8 != map.scroll_y) map.fine_y = map.scroll_y * 256;
  const int32_t dx = map.target_x - map.scroll_x, dy = map.target_y - map.scroll_y;
  // The divisor is the longer distance, capped at 59, so far moves start fast and the last 59
  // pixels go at one pixel a frame. From dx 300 and dy 100, fine_x gains 76800 / 59 = 1301 and
  // fine_y 433, about 5.1 and 1.7 pixels.
  const int32_t d = std::clamp(std::max(std::abs(dx), std::abs(dy)), 0, 59);
  // Snapping to the target when this close also keeps d at 2 or more in the divisions below.
  if (d < 2) {
    map.scroll_x = map.target_x;
    map.scroll_y = map.target_y;
  } else {
    // Whole pixels only would hold back the shorter axis, and the glide would bend.
    map.fine_x += (dx * 256) / d;
    map.fine_y += (dy * 256) / d;
    map.scroll_x = map.fine_x >> 8;
    map.scroll_y = map.fine_y >> 8;
  }
  clamp_scroll(map.scroll_x, map.scroll_y);
  // When the clamp or the snap has moved the view, the fine position is taken from it again, or
  // the next frame would start from a place outside the map.
  if (d < 2 || map.scroll_x != map.fine_x >> 8) map.fine_x = map.scroll_x * 256;
  if (d < 2 || map.scroll_y != map.fine_y >> 8) map.fine_y = map.scroll_y * 256;
}

void draw_flag(int32_t fx, int32_t fy, int first, bool lit) {
  // Four pictures of 200 ms each, with the lit four following the plain four: first 10, lit, in
  // frame 2 gives sprite 16.
  const int frame = int((host::clock_ms() / 200) % 4);
  const Sprite* s = flag_sprite(first + (lit ? 4 : 0) + frame);
  if (s) KyDrawSprite(fx - map.scroll_x, fy - map.scroll_y - s->height, s);
}

// Each line in the file alternates a four-byte run length, that many pixels and a four-byte count
// of columns to leave untouched. The walk starts left of the screen by half the scroll, which
// makes the overlay drift at half the map's speed.
void draw_overlay() {
  if (wind.size() < size_t(kWindTable)) return;
  uint8_t* screen = graphics_window.screen_buffer;
  if (!screen) return;
  const int32_t w = std::min(view_width(), graphics_window.pitch), h = std::min(view_height(), graphics_window.physical_height);
  const uint8_t* body = wind.data() + kWindTable;
  const size_t body_size = wind.size() - kWindTable;
  for (int32_t i = 0; i < h; ++i) {
    const int line = (map.scroll_y / 2 + i) % kWindLines;
    uint32_t at;
    std::memcpy(&at, wind.data() + line * 4, 4);
    int32_t column = -(map.scroll_x / 2);
    uint8_t* row = screen + int64_t(i) * graphics_window.pitch;
    while (column < w && at + 4 <= body_size) {
      uint32_t n;
      std::memcpy(&n, body + at, 4);
      at += 4;
      // Compared with what is left instead of adding n to at, since such a sum could wrap around.
      // The loop's condition keeps at within body_size, so the subtraction cannot.
      if (n > body_size - at) return;  // a run past the end: the rest of the overlay is not drawn
      // The run's part inside the row.
      const int64_t from = std::max<int64_t>(column, 0), to = std::min<int64_t>(int64_t(column) + n, w);
      if (from < to) std::memcpy(row + from, body + at + (from - column), size_t(to - from));
      column += int32_t(n);
      at += n;
      if (at + 4 > body_size) break;
      uint32_t skip;
      std::memcpy(&skip, body + at, 4);
      at += 4;
      // The cap keeps column from overflowing on a wild value. It loses nothing, as 4096 already
      // carries the walk past the right edge from any start on this map.
      column += int32_t(std::min<uint32_t>(skip, 4096));
    }
  }
}

}  // namespace

// Magnifies the map about one point by sampling it at a fraction of the screen distance. At step
// 128 the factor is 128, so a pixel 100 right of the centre shows the map 50 right of it, twice
// the size; at step 240 the factor is 16, sixteen times the size. Samples beyond the border repeat
// the edge.
void draw_mirrored_zoom(int32_t centre_x, int32_t centre_y, int32_t step) {
  uint8_t* screen = graphics_window.screen_buffer;
  if (!screen || picture.size() < size_t(kMapBytes)) return;
  const int32_t w = std::min(view_width(), graphics_window.pitch), h = std::min(view_height(), graphics_window.physical_height);
  // Where the centre lies on the screen at the present scroll. It is worked out each frame, so the
  // point stays under its own pixel while the view glides.
  const int32_t cx = centre_x - map.scroll_x, cy = centre_y - map.scroll_y;
  const int32_t factor = 256 - step;
  // Every row samples the same columns: work them out once a frame.
  static std::vector<int32_t> columns;
  columns.resize(size_t(std::max(0, w)));
  for (int32_t x = 0; x < w; ++x) columns[size_t(x)] = std::clamp(centre_x + (x - cx) * factor / 256, 0, kMapWidth - 1);
  // No map row is -1, so the first screen row is always sampled and the copy below never reads
  // above the buffer.
  int32_t last = -1;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t my = std::clamp(centre_y + (y - cy) * factor / 256, 0, kMapHeight - 1);
    uint8_t* row = screen + int64_t(y) * graphics_window.pitch;
    if (my == last) {  // magnified: the row above shows the same map row
      std::memcpy(row, row - graphics_window.pitch, size_t(w));
      continue;
    }
    last = my;
    const uint8_t* source = picture.data() + int64_t(my) * kMapWidth;
    const int32_t* c = columns.data();
    int32_t x = 0;
    // Eight pixels a store: the gather's bytes go out as one word.
    for (; x + 8 <= w; x += 8) {
      uint8_t eight[8];
      for (int k = 0; k < 8; ++k) eight[k] = source[c[x + k]];
      std::memcpy(row + x, eight, 8);
    }
    for (; x < w; ++x) row[x] = source[c[x]];
  }
}

namespace {

// One frame of a running zoom: the glide and the volume while zooming in, the step,
// and the palette fades; 1 once it has ended in a state that was entered.
int zoom_step() {
  if (map.direction > 0) {
    glide_to_target();
    // Step 1 gives 256, step 41 gives 206, and from step 209 on the sum is negative and held at 0,
    // so the sound is gone before the zoom ends.
    map.volume = std::max(0, (1 - map.step) / 4 * 5 + 256);
  }
  map.step += map.direction;
  // A zoom in runs 1, 5, 9 and so on and ends at 241; a zoom out starts at 240, moves to 236 first
  // and ends at 0. Both take 60 frames.
  if (map.step < 2 || map.step >= 240) {
    KyPaletteFadeStop();
    map.zooming = false;
    if (map.direction < 0) {
      KyPaletteSet(palette);
      // The zoom out at arrival ends on the map, and the level's speech follows a second later.
      map.speech_time = host::clock_ms() + 1000;
    }
    if (map.end_state) {
      // Entering the state runs the map's leave step, which unloads the picture, so callers must
      // not touch the map after a 1.
      frontend_set_state(map.end_state);
      KyScreenClear(0);
      KyScreenSwap();
      return 1;
    }
    return 0;
  }
  // Zooming out, the colours come up over steps 236 to 124, 29 frames. The last of them sets the
  // exact palette, so no rounding of the fade remains.
  if (map.direction < 0 && map.step > 120) {
    if (map.step + map.direction <= 120)
      KyPaletteSet(palette);
    else
      KyPaletteFade(palette, 29, 0);
  }
  if (map.direction > 0 && map.step >= 120) KyPaletteFade(nullptr, 29, 0);
  return 0;
}

}  // namespace

void frontmap_play_speech(int good) {
  // The good speech belongs to the level ahead and the bad one to the level before it: with
  // continue_level at 5, GOOD05.WAV and BAD04.WAV.
  const int level = good ? continue_level() : continue_level() - 1;
  char name[kProgramDirectoryChars + 40];
  std::snprintf(name, sizeof name, "%s\\SOUND\\ATLAS\\%s%02d.WAV", program_directory, good ? "GOOD" : "BAD", level);
  PlayStreamedSample(name, 1622, 0, 1);
  (good ? map.good_speech : map.bad_speech) = true;
}

int frontmap_load_picture(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "GHMAP%02d.RAW", n);
  char path[400];
  ldata_path(path, sizeof path, name);
  if (KyFileUnpackedLength(path) > kMaxMapBytes) {
    report(__LINE__, "Not enough memory in game structure for map");
    return 0;
  }
  // The full size is demanded here because the drawing copies whole rows without checking each
  // one.
  if (!read_ldata(name, picture, kMaxMapBytes) || picture.size() < size_t(kMapBytes)) {
    report(__LINE__, "Unable to load MAP SCREEN");
    release_picture();
    return 0;
  }
  std::snprintf(name, sizeof name, "GHWIND%02d.DAT", n);
  if (!read_ldata(name, wind, 1 << 24) || !wind_is_sound(wind)) {
    report(__LINE__, "Unable to load MAP WINDOW after generate");
    release_picture();
    return 0;
  }
  // Read into a local first, so the palettes are exchanged only once picture, overlay and colours
  // have all been read.
  std::vector<uint8_t> pal;
  std::snprintf(name, sizeof name, "GHMAP%02d.PAL", n);
  if (!read_ldata(name, pal, 768) || pal.size() != 768) {
    report(__LINE__, "Unable to load MAP SCREEN PALETTE");
    release_picture();
    return 0;
  }
  std::memcpy(palette, pal.data(), 768);
  // The map's palette stands in for the front end's while the map is shown.
  std::memcpy(backup_palette, frontend_palette, 768);
  // frontend_frame fades up to frontend_palette, so the new screen appears in the map's colours
  // without knowing of the map.
  std::memcpy(frontend_palette, palette, 768);
  return 1;
}

int frontmap_load() {
  map = MapState{};
  if (continue_level() > 20) {
    // Past the last campaign level there is no map to show. The change of state runs inside the
    // map's own enter step, and 1 tells enter_map not to override it.
    frontend_set_state(kFrontMainMenu);
    return 1;
  }
  if (continue_level() == 0) continue_level() = 1;
  // Set before anything is read, because enter_map starts this level when the loading fails.
  game.header.next_level = continue_level();
  KyPaletteFade(nullptr, 0, 0);
  if (!frontmap_load_picture(continue_level())) return 0;
  if (!read_ldata("GHFLAG00.DAT", flags_data, 1 << 22) || !read_ldata("GHFLAG00.TAB", flags_table, 1 << 16) ||
      flags_table.size() % sizeof(Sprite) != 0) {
    report(__LINE__, "Unable to load MAP SCREEN sprites");
    release_picture();
    return 0;
  }
  flag_sprites = int(flags_table.size() / sizeof(Sprite));
  const Sprite* first = flag_sprite(0);
  KySpriteSetup(first, first + flag_sprites, flags_data.data(), flags_data.size());
  if (!(game.header.flags18 & kNoCdTracks)) PlayRedbookTrack(2);
  const Player& p = game.players[local_player_number < kPlayerCount ? local_player_number : 0];
  const bool quit = p.leave_flags & kPlayerLeftLevel;
  // The view zooms out of the level just played: the same level when the player left it, otherwise
  // the one before the next. With continue_level at 5 after a win it starts at place 4. At level
  // 1, or with victory_state 2 or 3, there is no zoom and the speech is set at once.
  if (quit || (continue_level() != 1 && p.victory_state != 2 && p.victory_state != 3)) {
    const Place& at = kPlaces[quit ? continue_level() : continue_level() - 1];
    map.zooming = true;
    map.step = 240;
    map.direction = -4;
    map.centre_x = at.camera_x;
    map.centre_y = at.camera_y;
  } else {
    map.speech_time = host::clock_ms() + 1000;
  }
  // The view opens where the zoom out is centred. For place 4 and a 640 by 480 view the corner is
  // (518, 442).
  const Place& here = kPlaces[map.zooming && !quit ? continue_level() - 1 : continue_level()];
  map.scroll_x = here.camera_x - view_width() / 2;
  map.scroll_y = here.camera_y - view_height() / 2;
  map.volume = 256;
  clamp_scroll(map.scroll_x, map.scroll_y);
  KyMouseSetSpriteAndHotspot(flag_sprite(1), 0, 0);
  KyMouseSetPosition(view_width() / 2, view_height() / 2);
  start_ambience();
  if (cd_on()) SetRedbookVolume(settings.music_volume);
  // A campaign level gives no empty place to the computer, whatever a lobby chose before.
  net_front.computer_players = 0;
  return 1;
}

void frontmap_scroll(int32_t* x, int32_t* y) {
  *x = map.scroll_x;
  *y = map.scroll_y;
}

void frontmap_unload() {
  KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
  // A loaded picture is the sign that backup_palette was filled. Without one, copying it would
  // overwrite good colours with stale or empty ones.
  if (!picture.empty()) std::memcpy(frontend_palette, backup_palette, 768);
  release_picture();
  flags_data.clear();
  flags_table.clear();
  flag_sprites = 0;
  StopAllSamples();
  map.ambience = false;
  if (map.good_speech || map.bad_speech) StopStreamedSample();
  if (cd_on()) {
    StopRedbookTrack();
    // The zoom in has turned the music down to nothing, so the player's own setting is restored
    // for the next screen.
    SetRedbookVolume(settings.music_volume);
  }
}

// The map's input step. A running zoom ignores keys and pointer, so the chosen level cannot change
// under it.
void frontmap_update() {
  if (map.zooming) {
    return;
  }
  if (key_down_in_frame(1)) {
    KyPaletteFadeStop();
    frontend_set_state(kFrontMainMenu);
    return;
  }
  frontmap_edge_scroll();
  // A frame with a click does not scroll, so the flag is tested at the position that was drawn
  // under the pointer.
  if (!mouse_clicks.left.clicked) {
    frontmap_apply_scroll();
    return;
  }
  // Consumed even when no flag is hit, so the click does not reach a later screen.
  mouse_clicks.left.clicked = 0;
  click_on_map();
}

// The map's update step; 1 makes the front end's loop end.
int frontmap_input() {
  if (map.speech_time && host::clock_ms() >= map.speech_time) {
    // Cleared before playing, so the speech is started once.
    map.speech_time = 0;
    frontmap_play_speech(1);
  }
  update_ambient_mix();
  set_map_volumes();
  // Returns at once, because the map has been unloaded by now and going on would start again the
  // track that the unload stopped.
  if (map.zooming && zoom_step()) return 1;
  if (map.good_speech && StreamedSampleFinished()) map.good_speech = false;
  // Asked again every frame, the track starts over once it has played to its end.
  if (cd_on()) PlayRedbookTrack(2);
  return 0;
}

void frontmap_draw() {
  if (map.zooming) {
    draw_mirrored_zoom(map.centre_x, map.centre_y, map.step);
  } else if (uint8_t* screen = graphics_window.screen_buffer; screen && picture.size() >= size_t(kMapBytes)) {
    // The copies below have no clipping on the map's side. They rely on the scroll having been
    // clamped to the view's size.
    const int32_t w = std::min(view_width(), graphics_window.pitch), h = std::min(view_height(), graphics_window.physical_height);
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(screen + int64_t(y) * graphics_window.pitch,
                  picture.data() + int64_t(map.scroll_y + y) * kMapWidth + map.scroll_x, size_t(w));
    const int level = continue_level();
    const int32_t px = map.scroll_x + mouse_clicks.pointer_x, py = map.scroll_y + mouse_clicks.pointer_y;
    if (level >= 1 && level <= 20) {
      // Levels 1 to 5 use the sprite set starting at 2, later ones the set at 10. Hovering is
      // tested with the set that is drawn.
      const int first = level < 6 ? 2 : 10;
      draw_flag(kPlaces[level].flag_x, kPlaces[level].flag_y, first,
                over_flag(px, py, kPlaces[level].flag_x, kPlaces[level].flag_y, first));
    }
    for (int i = 0; i < 6; ++i) {
      const uint8_t on = i < 5 ? game.gui_values.bonus_flags[i] : game.gui_values.full_moon;
      const int first = i < 5 ? 18 : 26;
      if (on) draw_flag(kBonusFlags[i].x, kBonusFlags[i].y, first, over_flag(px, py, kBonusFlags[i].x, kBonusFlags[i].y, first));
    }
    // A moon nearly full, waxing or waning, rises where the full moon's flag stands.
    if ((moon_phase > -0.1f && moon_phase <= -0.05f) || (moon_phase >= 0.05f && moon_phase < 0.1f))
      if (const Sprite* moon = flag_sprite(kMoonSprite))
        KyDrawSprite(kBonusFlags[5].x - map.scroll_x, kBonusFlags[5].y - map.scroll_y - moon->height, moon);
  }
  // Drawn last, so it passes over the flags and the zoomed picture alike.
  draw_overlay();
}

// --- shared with the network map ----------------------------------------------------------

void frontmap_release_picture() {
  if (!picture.empty()) std::memcpy(frontend_palette, backup_palette, 768);
  release_picture();
}

void frontmap_reset_view() {
  map = MapState{};
  map.scroll_x = (kMapWidth - view_width()) / 2;
  map.scroll_y = (kMapHeight - view_height()) / 2;
  map.volume = 256;
  clamp_scroll(map.scroll_x, map.scroll_y);
}

bool frontmap_zooming() { return map.zooming; }
int32_t frontmap_volume() { return map.volume; }

void frontmap_start_zoom(int32_t x, int32_t y, int32_t end_state) {
  start_zoom_in(x, y);
  // Must follow start_zoom_in, which sets its own end state.
  map.end_state = end_state;
}

// The zoom's step, glide, volume and fades; 1 once it has ended and its state is entered.
int frontmap_zoom_step() {
  if (!map.zooming) return 0;
  return zoom_step();
}

// Only changes the speed; frontmap_apply_scroll moves the view. Speeds are in quarter pixels, gain
// 8 a frame at an edge and stop at 48, so the map moves 12 pixels a frame at most.
void frontmap_edge_scroll() {
  const int32_t px = mouse_clicks.pointer_x, py = mouse_clicks.pointer_y;
  if (px < 8) map.velocity_x = std::max(-48, map.velocity_x - 8);
  if (px > view_width() - 8) map.velocity_x = std::min(48, map.velocity_x + 8);
  if (py < 8) map.velocity_y = std::max(-48, map.velocity_y - 8);
  if (py > view_height() - 8) map.velocity_y = std::min(48, map.velocity_y + 8);
}

void frontmap_apply_scroll() {
  map.scroll_x += map.velocity_x / 4;
  map.scroll_y += map.velocity_y / 4;
  clamp_scroll(map.scroll_x, map.scroll_y);
  // Friction of 2 a frame, held at zero so that it never reverses the motion. Away from the edge,
  // a speed of 46 runs out in 23 frames and the map coasts to rest.
  for (int32_t* v : {&map.velocity_x, &map.velocity_y}) *v = *v > 0 ? std::max(0, *v - 2) : std::min(0, *v + 2);
}

void frontmap_draw_view() {
  uint8_t* screen = graphics_window.screen_buffer;
  if (!screen || picture.size() < size_t(kMapBytes)) return;
  const int32_t w = std::min(view_width(), graphics_window.pitch), h = std::min(view_height(), graphics_window.physical_height);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(screen + int64_t(y) * graphics_window.pitch,
                picture.data() + int64_t(map.scroll_y + y) * kMapWidth + map.scroll_x, size_t(w));
}

void frontmap_draw_zoom() { draw_mirrored_zoom(map.centre_x, map.centre_y, map.step); }
void frontmap_draw_overlay() { draw_overlay(); }
