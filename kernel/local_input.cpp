// The local input, frame by frame: keys and mouse to the local packet. Nothing here
// decides game rules; the packet is carried out on every machine by process_packets.
#include "core/local_player.h"
#include "kernel/local_input.h"

#include <algorithm>
#include <cstring>

#include "creatures/creature_kinds.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/player_instances.h"
#include "creatures/selection_and_discovery.h"
#include "gui/NEWGUI.h"
#include "gui/creature_panel.h"
#include "gui/event_bars.h"
#include "gui/mouse_clicks.h"
#include "gui/side_panel.h"
#include "gui/text_output.h"
#include "gui/tooltips.h"
#include "host/clock.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "kernel/game_support.h"
#include "core/settings.h"
#include "core/key_bindings.h"
#include "kernel/level_start.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "kernel/SETUP.h"
#include "network/KyNetwork.h"
#include "platform/Kykeybd.h"
#include "platform/Kymouse.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/engine_pick.h"
#include "render/frame_drawing.h"
#include "rooms/ROOM.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

// Refreshed by refresh_pointer_screen once per read_modifier_keys call, before the key handlers
// run, so the pointer conversions of one frame share the same screen mode and scale.
PointerScreenState pointer_screen;
CameraBookmark camera_bookmarks[kCameraBookmarks];

namespace {

// Measured in game units, like the pointer: chat_keys multiplies the text width by the units per
// pixel before comparing.
constexpr int32_t kChatWidthLimit = 450;
constexpr int32_t kEdge = 4;
constexpr uint32_t kFrontTurnMs = 250;
constexpr int32_t kMiniMapRadius = 58;

// The input's own state between frames (not synchronised).
struct InputState {
  // 0 to 6 counts the keys matched so far and 7 means complete. From there it runs on by one a
  // call up to 1001 and drops back to 0, which times how long the greeting stays available.
  int sequence = 0;
  // The pointer at the last look, in game units. side_panel_map takes the movement from it, so
  // whatever moves the pointer by program must update it too, or the jump reads as a drag.
  int32_t map_previous_x = 0, map_previous_y = 0;
  bool map_dragging = false;
  // Set only by a press inside the map circle and cleared when the pointer is found outside it, so
  // a button pressed elsewhere and slid onto the map neither drags nor clicks.
  bool map_left_pressed = false;
  // One slot for each turning direction, so a turn one way does not delay a turn the other way.
  uint32_t last_front_turn_ms[2] = {0, 0};
};
InputState input;

// ---- the frame's view of the local player ----

struct Frame {
  Player& p;
  Packet& packet;
  bool local_action_taken = false;

  bool has_action() const { return packet.action != 0; }
  // The arguments are cut to 16 bits, so a negative value would arrive as a large one: -1 becomes
  // 65535. Callers check ranges first, as with on_map.
  void send(uint8_t action, int p1 = 0, int p2 = 0) {
    set_packet_action(packet, action, static_cast<uint16_t>(p1), static_cast<uint16_t>(p2));
  }
  void control(uint16_t bits) { packet_add_control(packet, bits); }
};

bool key(int code) { return key_down_in_frame(code); }
void key_used(int code) { mark_key_used(code); }
// A key with exactly these modifiers, marked up once taken.
bool take_key(int code, uint8_t modifiers) {
  // The modifiers must match exactly: Ctrl with Shift gives 0x03 and does not satisfy a key asked
  // for with 0x02. A key that fails the test is left unmarked for later handlers.
  if (!key(code) || key_modifiers != modifiers) return false;
  key_used(code);
  return true;
}
bool take_binding(int binding) {
  int code = 0;
  // The binding reports which key satisfied it through code, and that key is the one marked as
  // used.
  if (!key_binding_pressed(binding, &code, 0)) return false;
  key_used(code);
  return true;
}
bool binding_held(int binding, bool ignore_modifiers = false) { return key_binding_pressed(binding, nullptr, ignore_modifiers) != 0; }

bool paused() { return (game.header.flags12 & kGamePaused) != 0; }
// A pause that also carries the silent flag does not count here, so the GUI and the panel keys go
// on working under it.
bool paused_by_other_than_menu() { return paused() && !(game.header.flags12 & kGamePausedSilently); }
bool one_player_game() { return game_kind == kGameKindOnePlayer; }
bool panel_shown() { return (game.header.flags12 & kSidePanelShown) != 0; }

int32_t pointer_x() { return mouse_clicks.pointer_x; }
int32_t pointer_y() { return get_pointer_y(); }
int32_t screen_units_wide() { return gui_screen_width() * std::max(gui_units_per_pixel(), 1); }
int32_t screen_units_high() { return gui_screen_height() * std::max(gui_units_per_pixel(), 1); }

// Returns the controlled thing, or null once it is gone. The creation turn is compared as well as
// the index, so another thing that has since taken the same slot is not mistaken for it. An
// unconscious creature counts as gone, which makes the view handlers send the packet that leaves
// it.
const Thing* controlled_thing_still_there(const Player& p) {
  const Thing* t = p.controlled_thing != 0 ? thing_get(p.controlled_thing) : nullptr;
  if (t == nullptr || !(t->flags & kThingInUse) || t->creation_turn != p.controlled_thing_turn) return nullptr;
  if (t->thing_class == kThingCreature) {
    const Person* person = person_of(*t);
    if (person != nullptr && (person->person_state_flags & kPersonUnconscious)) return nullptr;
  }
  return t;
}

// ---- control bits and the panel keys ----

void add_control_bits(Frame& f) {
  const ButtonClicks& l = mouse_clicks.left;
  const ButtonClicks& r = mouse_clicks.right;
  if (l.held) f.control(kControlLeftHeld);
  if (r.held) f.control(kControlRightHeld);
  if (l.clicked) f.control(kControlLeftDown);
  if (r.clicked) f.control(kControlRightDown);
  if (l.released) f.control(kControlLeftReleased);
  if (r.released) f.control(kControlRightReleased);
}

void escape_key(Frame&) {
  if (!take_key(scan::kEscape, 0)) return;
  // One press does one thing: the menu opens only if there was no dialog to close.
  if (!close_all_dialogs()) open_menu_by_index(8);
}

void dungeon_right_release(Frame& f) {
  // Dialogs have first claim on the release. Only when none was closed does it cancel the current
  // work state.
  if (close_all_dialogs()) return;
  const int state = f.p.work_state;
  const bool holding = game.dungeons[f.p.player_number].hand_count > 0;
  // Nothing is sent in states 1 and 15, nor in state 5 while the hand holds something. With an
  // empty hand, state 5 falls through and goes back to state 1 like the others.
  if (state == 1 || state == 15 || (state == 5 && holding)) return;
  if (state == 12) close_creature_query_panel();
  f.send(PCKT_SET_WORK_STATE, 1, 0);
}

void panel_keys(Frame& f) {
  if (paused_by_other_than_menu()) return;
  const bool right_release = mouse_clicks.right.released != 0;
  if (f.p.view_type == 3 && right_release && !pointer_over_gui()) {
    // The player's flag and the game's flag are set and cleared together. possession_pointer reads
    // the player's one and reports a centred pointer while it is set.
    if (f.p.flags & kPlayerOptionsOverView) {
      close_all_dialogs();
      f.p.flags = static_cast<uint8_t>(f.p.flags & ~kPlayerOptionsOverView);
      game.header.flags13 = static_cast<uint8_t>(game.header.flags13 & ~kOptionsOverPossession);
    } else {
      open_menu_by_index(7);
      f.p.flags |= kPlayerOptionsOverView;
      game.header.flags13 |= kOptionsOverPossession;
    }
  } else if (f.p.view_type == 1 && right_release && !f.has_action()) {
    // Reached only if no action is in the packet yet. A right release on the side-panel map has
    // already sent its drop, and this would otherwise compete with it for the packet's action.
    dungeon_right_release(f);
  }
  escape_key(f);
  if (pointer_over_gui()) f.control(kControlOverGui);
}

void control_bits_unless_paused(Frame& f) {
  // While paused the mouse buttons stay out of the packet, though panel_keys may still have added
  // its over-GUI bit.
  if (!paused()) add_control_bits(f);
}

// ---- camera keys ----

void edge_bits(Frame& f, bool rotate_held) {
  const int32_t x = pointer_x(), y = pointer_y();
  // The four edges are tested separately, so a corner gives two bits and scrolls diagonally. With
  // a screen 640 units wide, the left edge is x up to 4 and the right edge is x from 636.
  struct Edge {
    bool at;
    uint16_t bit;
    int binding;
  } edges[] = {{x <= kEdge, 0x0010, kBindLeft},
               {x >= screen_units_wide() - kEdge, 0x0020, kBindRight},
               {y <= kEdge, 0x0004, kBindUp},
               {y >= screen_units_high() - kEdge, 0x0008, kBindDown}};
  for (const Edge& e : edges) {
    if (!e.at) continue;
    f.control(e.bit);
    // Pushing against an edge while holding the key of the same direction sets the same speed bit
    // as the speed modifier. With the rotate modifier held, those keys turn or zoom instead, so
    // they do not count.
    if (!rotate_held && binding_held(e.binding, true)) f.packet.flag_byte |= 0x01;
  }
}

// The front view turns by quarter turns: each rotation bit at most every 250 ms.
uint16_t front_view_turn(uint16_t bit) {
  const int slot = bit == 0x0001 ? 0 : 1;
  const uint32_t now = host::clock_ms();
  // The unsigned subtraction stays right when the clock wraps round. After a turn at 1000 ms, a
  // request at 1100 gives 0 and one at 1250 passes. A refused request leaves the stored time
  // alone, so holding the key turns once per interval.
  if (now - input.last_front_turn_ms[slot] < kFrontTurnMs) return 0;
  input.last_front_turn_ms[slot] = now;
  return bit;
}

void camera_keys(Frame& f, bool front_view) {
  if (f.p.flags & kPlayerCameraKeysOff) return;
  const bool speed = binding_held(kBindSpeedModifier);
  const bool rotate = binding_held(kBindRotateModifier);
  if (speed) f.packet.flag_byte |= 0x01;
  // The edges send their bits straight to the packet, so scrolling at an edge works alongside
  // whichever key table is used below.
  edge_bits(f, rotate);
  struct KeyBit {
    int binding;
    uint16_t bit;
  };
  static constexpr KeyBit kRotated[] = {{kBindLeft, 0x0001}, {kBindRight, 0x0002}, {kBindUp, 0x0040}, {kBindDown, 0x0080}};
  static constexpr KeyBit kTurns[] = {{kBindRotateLeft, 0x0001}, {kBindRotateRight, 0x0002}, {kBindZoomIn, 0x0040}, {kBindZoomOut, 0x0080}};
  static constexpr KeyBit kMoves[] = {{kBindLeft, 0x0010}, {kBindRight, 0x0020}, {kBindUp, 0x0004}, {kBindDown, 0x0008}};
  uint16_t bits = 0;
  if (rotate) {
    // Modifiers are ignored here because the rotate modifier is itself held down; an exact match
    // would reject the keys it is meant to change.
    for (const KeyBit& k : kRotated) bits |= binding_held(k.binding, true) ? k.bit : 0;
  } else {
    for (const KeyBit& k : kTurns) bits |= binding_held(k.binding) ? k.bit : 0;
    // With the speed modifier held the move keys ignore modifiers, otherwise holding it would stop
    // the movement it should hasten. The turn and zoom bindings above still need their own
    // modifiers.
    for (const KeyBit& k : kMoves) bits |= binding_held(k.binding, speed) ? k.bit : 0;
  }
  // Each turn bit is taken out and put back only if its interval has passed. The zoom and move
  // bits are not limited.
  if (front_view)
    for (uint16_t turn : {uint16_t(0x0001), uint16_t(0x0002)})
      if (bits & turn) bits = static_cast<uint16_t>((bits & ~turn) | front_view_turn(turn));
  f.control(bits);
}

void parchment_scroll_keys(Frame& f) {
  const bool rotate = binding_held(kBindRotateModifier);
  edge_bits(f, rotate);
  // The parchment map has no turning, so with the rotate modifier held only up and down act,
  // sending the same zoom bits as the camera does.
  if (rotate) {
    if (binding_held(kBindUp, true)) f.control(0x0040);
    if (binding_held(kBindDown, true)) f.control(0x0080);
  } else {
    if (binding_held(kBindLeft, true)) f.control(0x0010);
    if (binding_held(kBindRight, true)) f.control(0x0020);
    if (binding_held(kBindUp, true)) f.control(0x0004);
    if (binding_held(kBindDown, true)) f.control(0x0008);
  }
}

void camera_keys_by_view(Frame& f) {
  switch (f.p.view_mode) {
    case kViewIsometric: camera_keys(f, false); break;
    case kViewFront: camera_keys(f, true); break;
    case kViewParchment: parchment_scroll_keys(f); break;
    default: break;
  }
}

// ---- the dungeon pointer ----

bool pointer_in_view(const Player& p) {
  // The view size is divided by the units per pixel to match the pick's coordinates: at two units
  // per pixel, a view 640 wide accepts x from 0 to 319. The floor of 1 avoids a division by zero.
  const int32_t units = std::max(pointer_screen.units_per_pixel, 1);
  return engine_pointer.x >= 0 && engine_pointer.y >= 0 && engine_pointer.x < p.view_width / units &&
         engine_pointer.y < p.view_height / units;
}

// Where the pointer aims, in map units of 256 to a cell, and a kind that store_pointer packs into
// the packet. The position may still be off the map; store_pointer clamps it.
struct PointerChoice {
  int32_t x, y;
  uint8_t kind;
};

// The slab actions (a door, a dig, a drop) aim with the wall-top pick, the top of the
// highlight box drawn round the slab; things are looked for at the floor pick.
PointerChoice hand_pointer(const Player& p) {
  const PickResult& pick = engine_pointer.pick;
  // 65279 is 255 * 256 - 1, so after the shift by 8 the cell is at most 254 and the slab lookup
  // stays within the map.
  const int hx = std::clamp(pick.top_x, 0, 65279), hy = std::clamp(pick.top_y, 0, 65279);
  const int cx = hx >> 8, cy = hy >> 8;
  const SlabMap& slab = slab_at_cell(uint32_t(cx), uint32_t(cy));
  const int player = p.player_number;
  // The first matching case wins. The player's own slab of these kinds comes before a full hand,
  // and a full hand before the test for revealed ground.
  if (slab.slab >= 42 && slab.slab <= 49 && slab_owner(slab) == player) return {hx, hy, 2};
  if (game.dungeons[player].hand_count > 0) return {hx, hy, 3};
  // The shift picks this player's bit of the cell. Players numbered 4 and up take this branch
  // before the shift. Unrevealed ground is aimed at by its wall top, so no search for things gives
  // away what lies there.
  if (player >= 4 || !((map_revealed_bits(map_element_at(uint32_t(cx), uint32_t(cy))) >> player) & 1)) return {hx, hy, 1};
  // The floor pick is not clamped as the top pick is, so one off the map is turned away before the
  // search below uses it. A slab is 768 units wide: three cells of 256.
  if (pick.floor_x < 0 || pick.floor_y < 0 || pick.floor_x >= kSlabsPerSide * 768 || pick.floor_y >= kSlabsPerSide * 768)
    return {pick.floor_x, pick.floor_y, 0};
  if (slab_kind_attributes(slab.slab).tall_flags & 0x29) return {hx, hy, 1};
  if (find_nearest_selectable_thing_around(player, pick.floor_x, pick.floor_y) != nullptr)
    return {pick.floor_x, pick.floor_y, 3};
  return {pick.floor_x, pick.floor_y, 0};
}

void store_pointer(Frame& f, int32_t x, int32_t y, uint8_t kind) {
  f.packet.pointer_x = static_cast<uint16_t>(std::clamp(x, 0, 65279));
  f.packet.pointer_y = static_cast<uint16_t>(std::clamp(y, 0, 65279));
  f.control(kControlMapPosition);
  // The kind goes into bits 1 to 4, so kind 3 is stored as 0x06. The speed bit 0x01 and the
  // held-key bits 0x20 and 0x40 share this byte and must survive the write.
  f.packet.flag_byte = static_cast<uint8_t>((f.packet.flag_byte & ~0x1E) | ((kind & 0x0F) << 1));
}

void dungeon_pointer(Frame& f) {
  // The bit is cleared first and set again only by store_pointer, so a frame whose pointer finds
  // no map position does not claim one.
  f.packet.control_bits = static_cast<uint16_t>(f.packet.control_bits & ~kControlMapPosition);
  // Work state 1 uses the engine's pick, which tells wall tops, floor and things apart. The other
  // states need only a position, so they project the pointer through the camera and always send
  // kind 0.
  if (f.p.work_state == 1) {
    if (pointer_in_view(f.p)) {
      const PointerChoice c = hand_pointer(f.p);
      store_pointer(f, c.x, c.y, c.kind);
    }
  } else if (const Camera* camera = player_camera(f.p)) {
    MapPos pos{};
    if (screen_to_map_pos(*camera, pointer_x(), pointer_y(), pos)) store_pointer(f, pos.x, pos.y, 0);
  }
  camera_keys_by_view(f);
}

// ---- the side-panel map and the bookmarks ----

struct MapCell {
  int x, y;
};

// Turns an offset on the side-panel map into a map cell, starting from the camera's cell. The
// result may lie off the map, so callers check it with on_map.
MapCell minimap_cell(const Player& p, int32_t dx, int32_t dy) {
  const Camera* camera = &p.cameras[p.current_camera < 4 ? p.current_camera : 0];
  const int32_t yaw = camera->yaw;
  // The sine and cosine carry 16 fraction bits, hence the shift. The products are 64 bits wide so
  // that they cannot overflow.
  const int64_t rx = (int64_t{dx} * angle_cos(yaw) - int64_t{dy} * angle_sin(yaw)) >> 16;
  const int64_t ry = (int64_t{dx} * angle_sin(yaw) + int64_t{dy} * angle_cos(yaw)) >> 16;
  // Cells per pointer unit, with 8 fraction bits. With a zoom of 256 and no turn, 10 units are 10
  // cells at two units per pixel, but 5 cells at one, where the scale is halved to 128.
  const int64_t scale = p.map_zoom / (3 - std::clamp(pointer_screen.units_per_pixel, 1, 2));
  return {static_cast<int>((camera->x >> 8) + ((rx * scale) >> 8)), static_cast<int>((camera->y >> 8) + ((ry * scale) >> 8))};
}

bool on_map(const MapCell& c) { return c.x >= 0 && c.x <= 254 && c.y >= 0 && c.y <= 254; }

// Holds the pointer at the screen centre for a drag; the next frame's movement is
// measured from there.
void hold_pointer_at_screen_centre() {
  const int32_t x = screen_metrics.width / 2, y = screen_metrics.height / 2;
  KyMouseSetPosition(x, y);
  input.map_previous_x = x * std::max(gui_units_per_pixel(), 1);
  // The height goes through the full conversion rather than a plain multiplication, because some
  // screen modes shift the picture. A leftover offset would read as movement on each frame of a
  // drag.
  input.map_previous_y = pointer_y_in_game_units(y, std::max(gui_units_per_pixel(), 1), pointer_screen.screen_mode,
                                                 pointer_screen.minimal_files_loaded);
}

// 1 when the side-panel map took the pointer this frame. Movement is measured from the
// previous frame's pointer, so a press is a click unless the pointer moves while held;
// a drag moves the camera by the movement turned and scaled as the map is.
bool side_panel_map(Frame& f) {
  if (!panel_shown()) return false;
  const int32_t mx = pointer_x() - input.map_previous_x, my = pointer_y() - input.map_previous_y;
  input.map_previous_x = pointer_x();
  input.map_previous_y = pointer_y();
  const ButtonClicks& l = mouse_clicks.left;
  // A drag is handled before the circle test, because the pointer is then held at the screen
  // centre, away from the map. The frame that ends the drag is still taken, so its release does
  // not fall through to other handlers.
  if (input.map_dragging) {
    if (!l.held) {
      input.map_dragging = false;
    } else if (mx != 0 || my != 0) {
      // Here the offset is the movement since the last frame, not the distance from the map's
      // centre, so the camera shifts by what the mouse travelled.
      const MapCell c = minimap_cell(f.p, mx, my);
      if (on_map(c)) f.send(PCKT_SET_CAMERA_POSITION, c.x, c.y);
      hold_pointer_at_screen_centre();
    }
    return true;
  }
  const int32_t cx = f.p.minimap_x + kMiniMapRadius, cy = f.p.minimap_y + kMiniMapRadius;
  const int32_t dx = pointer_x() - cx, dy = pointer_y() - cy;
  // Squares are compared, so no root is needed. 58 * 58 is 3364, so an offset of 40 and 42 (1600 +
  // 1764) lies exactly on the rim and still counts as inside.
  if (dx * dx + dy * dy > kMiniMapRadius * kMiniMapRadius) {
    input.map_left_pressed = false;
    return false;
  }
  const MapCell c = minimap_cell(f.p, dx, dy);
  if (l.clicked) {
    input.map_left_pressed = true;
  } else if (l.held && input.map_left_pressed && std::abs(mx) + std::abs(my) > 1) {
    // Movement of more than one unit turns the press into a drag, while a jitter of a single unit
    // still leaves it a click.
    input.map_dragging = true;
    hold_pointer_at_screen_centre();
  } else if (l.released && input.map_left_pressed) {
    input.map_left_pressed = false;
    // A click acts on release, since at the press it is not yet known whether a drag will follow.
    if (on_map(c)) f.send(PCKT_SET_CAMERA_POSITION, c.x, c.y);
  } else if (mouse_clicks.right.released && on_map(c)) {
    f.send(PCKT_DROP_THING_AT, c.x, c.y);
  }
  // Inside the circle the pointer is taken even when nothing was sent, so dungeon_view_keys reads
  // no further keys that frame.
  return true;
}

bool camera_bookmark_keys(Frame& f) {
  for (int n = 1; n <= kCameraBookmarks; ++n) {
    CameraBookmark& b = camera_bookmarks[n - 1];
    // Ctrl with a digit stores the camera's cell, and Shift with the digit, below, goes back to
    // it. Bit 0 of the flags marks a bookmark as set; going to an unset one uses up the key but
    // sends nothing.
    if (take_key(scan::digit(n), 0x02)) {
      const Camera* camera = player_camera(f.p);
      if (camera != nullptr) b = {static_cast<uint8_t>(camera->x >> 8), static_cast<uint8_t>(camera->y >> 8), 1};
      return true;
    }
    if (take_key(scan::digit(n), 0x01)) {
      if (b.flags & 1) f.send(PCKT_SET_CAMERA_POSITION, b.x, b.y);
      return true;
    }
  }
  return false;
}

// ---- the parchment map ----

void open_parchment_map(Frame& f) {
  if (f.p.view_mode == 7 || gui.dragged_bar >= 0) return;
  close_all_dialogs();
  // The panel's state has to be saved before set_panel_visible hides it, since leave_parchment_map
  // restores it from this flag.
  game.header.flags12 = static_cast<uint8_t>(panel_shown() ? (game.header.flags12 | kSidePanelRemembered)
                                                           : (game.header.flags12 & ~kSidePanelRemembered));
  // In this case the map opens by way of view type 5, and view_type_input hides the panel and
  // moves on to type 4 once the view mode is no longer 6.
  if (one_player_game() && engine_window_is_narrow()) {
    f.send(PCKT_SET_VIEW_TYPE, 5);
  } else {
    set_panel_visible(0);
    f.send(PCKT_SET_VIEW_TYPE_SAVE_MODE, 4);
  }
  close_option_dialogs();
}

void leave_parchment_map(Frame& f) {
  if (one_player_game() && engine_window_is_narrow()) {
    f.send(PCKT_SET_VIEW_TYPE, 6);
    return;
  }
  set_panel_visible((game.header.flags12 & kSidePanelRemembered) ? 1 : 0);
  f.send(PCKT_SET_VIEW_TYPE_AND_MODE, 1);
}

bool parchment_pointer_over_map(int32_t x, int32_t y) {
  // The map is a square starting at 150, 56 with four units to a slab. The right and bottom limits
  // are excluded, so the slab worked out from a click stays within the map.
  return x >= 150 && x < 150 + kSlabsPerSide * 4 && y >= 56 && y < 56 + kSlabsPerSide * 4;
}

void parchment_input(Frame& f) {
  const int32_t x = pointer_x(), y = pointer_y();
  if (parchment_pointer_over_map(x, y) && mouse_clicks.left.released) {
    // Gives the middle cell of the clicked slab. With x at 163, 13 / 4 is slab 3, which covers
    // cells 9 to 11, and 3 * 3 + 1 is 10.
    f.send(PCKT_LEAVE_PARCHMENT_AT, (x - 150) / 4 * 3 + 1, (y - 56) / 4 * 3 + 1);
    return;
  }
  if (mouse_clicks.right.released) {
    leave_parchment_map(f);
  } else if (take_binding(kBindParchment)) {
    close_all_dialogs();
    leave_parchment_map(f);
  }
  if (take_key(scan::kF8, 0)) toggle_tooltips_and_save();
}

void parchment_pointer(Frame& f) {
  const int32_t x = pointer_x(), y = pointer_y();
  // In this view the packet carries the pointer in screen units, not map units, though it uses the
  // same fields and the same control bit as the dungeon view.
  f.packet.pointer_x = static_cast<uint16_t>(std::clamp(x, 0, 65535));
  f.packet.pointer_y = static_cast<uint16_t>(std::clamp(y, 0, 65535));
  if (parchment_pointer_over_map(x, y)) f.control(kControlMapPosition);
  if (f.p.view_mode == kViewParchment && !paused()) parchment_scroll_keys(f);
}

// ---- keys of every view ----

void start_chat(Frame& f) {
  forget_typed_key();  // the line starts empty, whatever was typed before it opened
  f.send(PCKT_CHAT_START);
}

// While a line is being typed this returns true whatever happened, so letters meant for the text
// do not also work as commands.
bool chat_keys(Frame& f) {
  if (!(f.p.flags & kPlayerChatTyping)) return false;
  if (take_key(scan::kEnter, 0)) {
    f.send(PCKT_CHAT_END);
    return true;
  }
  const uint8_t code = take_typed_key().code;
  if (code == 0) return true;
  // Once the line is full, characters are dropped, but backspace still goes through so that the
  // line can be shortened.
  if (code != scan::kBackspace && get_text_width(f.p.chat_text) * std::max(gui_units_per_pixel(), 1) >= kChatWidthLimit)
    return true;
  f.send(PCKT_CHAT_CHAR, code);
  return true;
}

void change_frame_skip(int delta) {
  // Changed on this machine directly, without a packet, and kept between 0 and 64.
  game.program_values.skip_frames = std::clamp(game.program_values.skip_frames + delta, 0, 64);
}

// 1 when a key was taken.
bool keys_of_every_view(Frame& f) {
  if (chat_keys(f)) return true;
  if (f.p.view_type == 1 && network_game() && take_key(scan::kEnter, 0)) {
    start_chat(f);
    return true;
  }
  for (int n = 0; n < 8; ++n)
    if (take_key(scan::kF1 + n, 0x04)) {
      f.send(PCKT_SPEAK, n);
      return true;
    }
  // Stands before the paused test below, because the same key must also end a pause.
  if (f.p.player_instance != 14 && f.p.player_instance != 15 && take_binding(kBindPause)) {
    f.send(PCKT_TOGGLE_PAUSE, 0);
    return true;
  }
  if (paused()) return false;
  if (take_key(scan::kKeypadPlus, 0x02)) change_frame_skip(2);
  else if (take_key(scan::kKeypadMinus, 0x02)) change_frame_skip(-2);
  else if (take_key(scan::kKeypadMinus, 0)) {
    // The zoom doubles or halves and the limits are tested first: 1024 becomes 2048 and then
    // stays, and 256 becomes 128 and then stays. A larger value covers more cells on the
    // side-panel map.
    if (f.p.map_zoom < 2048) f.send(PCKT_SET_MAP_ZOOM, f.p.map_zoom * 2);
  } else if (take_key(scan::kKeypadPlus, 0)) {
    if (f.p.map_zoom > 128) f.send(PCKT_SET_MAP_ZOOM, f.p.map_zoom / 2);
  } else if (take_key(scan::kR, 0x04)) {
    f.send(PCKT_TOGGLE_SCREEN_MODE);
  } else if (f.p.victory_state != kVictoryNone && take_key(scan::kSpace, 0)) {
    f.send(PCKT_FINISH_LEVEL);
  } else if (take_binding(kBindDropHere)) {
    f.send(PCKT_DROP_AT_HAND);
  } else {
    return false;
  }
  return true;
}

// ---- the dungeon view ----

constexpr uint8_t kRoomOfBinding[] = {2, 3, 14, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 15};

bool dungeon_view_keys(Frame& f) {
  // An action already in the packet counts as taken, so the keys below cannot replace it.
  if (f.has_action()) return true;
  // The side-panel map goes first: it has to see the pointer each frame to measure movement, and
  // the bookmark keys are not read while it holds the pointer.
  if (side_panel_map(f) || camera_bookmark_keys(f)) return true;
  if (take_key(scan::kF8, 0)) {
    toggle_tooltips_and_save();
    return true;
  }
  if ((f.p.view_mode == kViewIsometric || f.p.view_mode == kViewFront) && take_key(scan::kTab, 0)) {
    toggle_side_panel();
    return true;
  }
  if (take_binding(kBindBattle)) {
    if (const int battle = player_has_battle(f.p.player_number)) {
      f.send(PCKT_ZOOM_TO_BATTLE, battle);
      update_player_battle(f.p.player_number);
    }
    return true;
  }
  if (take_binding(kBindAnnoyed)) {
    // The cycle goes on from the dungeon's own mark, which a loaded game brings back.
    const Dungeon* d = dungeon_get(f.p.player_number);
    // A missing dungeon or no creature found gives 0, and then nothing is sent, though the key
    // still counts as used.
    const int found = d != nullptr ? find_next_annoyed_creature(f.p.player_number, d->last_annoyed_creature) : 0;
    const Thing* t = found != 0 ? thing_get(static_cast<uint32_t>(found)) : nullptr;
    if (t != nullptr) f.send(PCKT_ZOOM_TO_POSITION, t->pos.x, t->pos.y);
    return true;
  }
  for (int b = kBindFirstRoom; b <= kBindLastRoom; ++b)
    if (take_binding(b)) {
      // The table is indexed by the distance from the first room binding, so it must have an entry
      // for each binding in the range: the first gives 2 and the third gives 14.
      zoom_to_next_room_centre(kRoomOfBinding[b - kBindFirstRoom]);
      return true;
    }
  if (take_binding(kBindParchment)) {
    open_parchment_map(f);
    return true;
  }
  if (take_key(scan::kF, 0x04)) {
    game.header.flags18 ^= kStatusUnderPointer;
    return true;
  }
  for (int n = 1; n <= 5; ++n)
    if (take_key(scan::digit(n), 0)) {
      press_button_by_id(n);
      return true;
    }
  return false;
}

// ---- possession ----

bool possession_keys(Frame& f) {
  const Thing* creature = controlled_thing_still_there(f.p);
  // Leaving is also sent when the creature has died, been replaced or fallen unconscious, so the
  // player is not left in a body that is gone.
  if (mouse_clicks.right.released || creature == nullptr) {
    f.send(PCKT_LEAVE_POSSESSION, f.p.controlled_thing);
    return true;
  }
  if (take_key(scan::kTab, 0)) {
    toggle_side_panel();
    return true;
  }
  if (creature->thing_class != kThingCreature) return false;
  for (int n = 0; n <= 9; ++n) {
    if (!key(scan::digit(n)) || key_modifiers != 0) continue;
    key_used(scan::digit(n));
    // The digits count from 1, and 0 stands for the tenth.
    const int wanted = n == 0 ? 10 : n;
    int found = 0;
    for (uint8_t instance : creature_stats_of(creature->model).learned_instances) {
      if (instance == 0 || !creature_instance_is_available(*creature, instance)) continue;
      // Only learned and available instances are counted, so the numbering closes up over gaps.
      // With 5, 0, 8, 9 learned and 8 not available, key 1 chooses 5 and key 2 chooses 9.
      if (++found == wanted) {
        f.send(PCKT_CHOOSE_INSTANCE, instance);
        break;
      }
    }
    return true;
  }
  return false;
}

// Stretches or shrinks the distance from the centre value 127; a setting of 5 leaves it unchanged.
// With a setting of 3 the distance is halved, so 227 becomes 177. With 7 it is doubled, so 200
// would give 273 and is held at 255.
int32_t sensitivity_scaled(int32_t v) {
  const int k = settings.possession_sensitivity + 1;
  int32_t d = v - 127;
  if (k < 6) d /= 6 - k;
  else if (k > 6) d *= k - 6;
  return std::clamp(127 + d, 0, 255);
}

// One warp a frame back to the horizontal centre, never a loop.
void possession_pointer(Frame& f) {
  // 127 is the centre in both directions and is what the packet carries while the options lie over
  // the view. The mouse is then not warped, so it can reach the dialog.
  int32_t px = 127, py = 127;
  if (!(f.p.flags & kPlayerOptionsOverView)) {
    const int32_t width = std::max(screen_metrics.width, 1), height = std::max(screen_metrics.height, 1);
    const int32_t x = draw_state.pointer_x.load(), y = draw_state.pointer_y.load();
    // Only the horizontal position is reset, so sideways movement is read afresh each frame while
    // the height stays where the mouse is. At a width of 640 the centre gives 320 * 255 / 640,
    // which is 127.
    KyMouseSetPosition(width / 2, y);
    px = sensitivity_scaled(x * 255 / width);
    py = sensitivity_scaled((settings.possession_invert ? height - y : y) * 255 / height);
  }
  f.packet.pointer_x = static_cast<uint16_t>(px);
  f.packet.pointer_y = static_cast<uint16_t>(py);
  const Thing* creature = controlled_thing_still_there(f.p);
  if (creature == nullptr || creature->thing_class != kThingCreature) return;
  // A press drops its press and release flags before view_type_input adds the control bits, so for
  // a controlled creature only the held state of that frame goes out. A release that comes in a
  // later frame is still sent.
  for (ButtonClicks* b : {&mouse_clicks.left, &mouse_clicks.right})
    if (b->clicked) b->clicked = b->released = 0;
  if (binding_held(kBindLeft, true)) f.control(0x0010);
  if (binding_held(kBindRight, true)) f.control(0x0020);
  if (binding_held(kBindUp, true)) f.control(0x0004);
  if (binding_held(kBindDown, true)) f.control(0x0008);
}

bool ride_along_keys(Frame& f) {
  if (mouse_clicks.right.released || controlled_thing_still_there(f.p) == nullptr) {
    f.send(PCKT_LEAVE_RIDE_ALONG, f.p.controlled_thing);
    return true;
  }
  if (take_key(scan::kTab, 0)) {
    toggle_side_panel_flag();
    return true;
  }
  return false;
}

// ---- by view type ----

void view_type_input(Frame& f, bool taken) {
  // Handling the pointer does not depend on taken, so the packet keeps a current position even on
  // a frame when a key or the GUI took the input.
  switch (f.p.view_type) {
    case 1:
      if (!taken) dungeon_view_keys(f);
      dungeon_pointer(f);
      break;
    case 2:
      if (!taken) possession_keys(f);
      possession_pointer(f);
      break;
    case 3:
      if (!taken) ride_along_keys(f);
      break;
    case 4:
      if (!taken) parchment_input(f);
      parchment_pointer(f);
      break;
    case 5:
      // Types 5 and 6 are steps on the way into and out of the parchment map. They wait for the
      // view mode to change before sending the next type, and return early so that no panel keys
      // or buttons act meanwhile.
      if (f.p.view_mode != 6) {
        game.header.flags12 = static_cast<uint8_t>(panel_shown() ? (game.header.flags12 | kSidePanelRemembered)
                                                                 : (game.header.flags12 & ~kSidePanelRemembered));
        set_panel_visible(0);
        f.send(PCKT_SET_VIEW_TYPE, 4);
      }
      return;
    case 6:
      if (f.p.view_mode != 7) f.send(PCKT_SET_VIEW_TYPE, 1);
      return;
    default: return;
  }
  // Comes after the view's own handler, because the right release in the dungeon view is dropped
  // if that handler has already put an action in the packet.
  panel_keys(f);
  control_bits_unless_paused(f);
}

// ---- after defeat ----

bool controls_spirit(const Player& p) {
  const Thing* t = controlled_thing_still_there(p);
  const Person* person = t != nullptr ? person_of(*t) : nullptr;
  return p.kind == kPlayerKindGaoler && person != nullptr && (person->possession_flags & 0x02);
}

void after_defeat_keys(Frame& f) {
  // While chatting, Escape is not read either, since this returns before escape_key at the end.
  if (chat_keys(f)) return;
  if (network_game() && take_key(scan::kEnter, 0)) start_chat(f);
  else if (take_key(scan::kSpace, 0)) f.send(PCKT_FINISH_LEVEL);
  else if (f.p.view_type == 1 && take_key(scan::kTab, 0)) toggle_side_panel();
  else if (f.p.view_type == 1 && take_binding(kBindParchment)) open_parchment_map(f);
  else if (f.p.view_type == 4 && (take_binding(kBindParchment) || mouse_clicks.right.released)) leave_parchment_map(f);
  else if (f.p.view_type == 4 && mouse_clicks.left.released && parchment_pointer_over_map(pointer_x(), pointer_y()))
    f.send(PCKT_LEAVE_PARCHMENT_AT, (pointer_x() - 150) / 4 * 3 + 1, (pointer_y() - 56) / 4 * 3 + 1);
  escape_key(f);
}

void after_defeat_input(Frame& f) {
  after_defeat_keys(f);
  switch (f.p.view_type) {
    case 1:
      if (panel_shown()) open_menu_by_index(38);
      // Input the GUI took goes no further. Otherwise the map, the bookmarks and the pointer still
      // work, so a defeated player can look around.
      if (handle_gui_input(1)) break;
      if (f.p.work_state == 15) set_player_instance(f.p, 10, 0);
      else if (!side_panel_map(f)) {
        camera_bookmark_keys(f);
        dungeon_pointer(f);
      }
      break;
    case 2:
      // Possession is left on each frame it is found here, except when controls_spirit holds.
      if (!controls_spirit(f.p)) f.send(PCKT_LEAVE_POSSESSION, f.p.controlled_thing);
      break;
    case 3: f.send(PCKT_LEAVE_RIDE_ALONG, f.p.controlled_thing); break;
    case 4: close_menu_by_type(38); break;
    default: break;
  }
}

// ---- recorded input ----

bool any_end_key() {
  // The tests stop at the first hit, so only one key is marked as used.
  return take_key(scan::kEscape, 0) || take_key(scan::kSpace, 0) || take_key(scan::kEnter, 0) ||
         take_key(scan::kX, 0x04) || mouse_clicks.left.released;
}

void load_recorded_turn() {
  // Each call loads one turn and moves on, so it must run exactly once for each turn played, or
  // the recording falls out of step.
  load_packets_for_turn(game.replay_turn);
  game.replay_turn += 1;
}

// ---- the hidden sequence ----

constexpr uint8_t kHiddenSequence[7] = {34, 23, 32, 32, 19, 18, 49};  // "g i d d r e n"
constexpr const char* kGreeting = "Greetings from the deep, Gaoler";

void hidden_sequence() {
  if (input.sequence >= 7) {
    input.sequence = input.sequence > 1000 ? 0 : input.sequence + 1;
    return;
  }
  // A modifier must stay down for the whole sequence; a call that finds none held starts it again
  // from the beginning.
  if (key_modifiers == 0) {
    input.sequence = 0;
    return;
  }
  const uint8_t code = keyboard_state.last_key.load();
  if (code == 0 || !key(code)) return;
  if (code == kHiddenSequence[input.sequence]) {
    // Marking the key stops a later call from matching the same press against the next step.
    key_used(code);
    if (++input.sequence == 7) play_announcer_message(94, 0, 1);
  } else if (code != scan::kLeftShift && code != scan::kRightShift && code != scan::kLeftControl &&
             code != scan::kRightControl && code != scan::kLeftAlt && code != scan::kRightAlt) {
    // A wrong key starts the sequence over. The modifier keys are exempt, because they have to be
    // held and may be the last key seen.
    input.sequence = 0;
  }
}

uint8_t read_modifiers() {
  // Left and right keys count alike. Shift is 1, Ctrl 2 and Alt 4, so Shift with Alt gives 0x05,
  // the form that take_key compares.
  uint8_t bits = 0;
  if (key(scan::kLeftShift) || key(scan::kRightShift)) bits |= 0x01;
  if (key(scan::kLeftControl) || key(scan::kRightControl)) bits |= 0x02;
  if (key(scan::kLeftAlt) || key(scan::kRightAlt)) bits |= 0x04;
  return bits;
}

void refresh_pointer_screen() {
  pointer_screen.pointer_pixel_y = draw_state.pointer_y.load();
  pointer_screen.units_per_pixel = gui_units_per_pixel();
  // The display's own mode, not the settings' choice: the high choice shows 640 x 400
  // wherever the display offers it, and only a 640 x 480 display moves the picture down.
  pointer_screen.screen_mode = draw_state.mode_index;
  pointer_screen.minimal_files_loaded = minimal_files_loaded;
}

}  // namespace

// Uses the same circle and conversion as side_panel_map, but changes no drag state. The outputs
// are written only when it returns true.
bool minimap_cell_under_pointer(int32_t* x, int32_t* y) {
  const Player* p = player_get(local_player_number);
  if (p == nullptr || !panel_shown()) return false;
  const int32_t dx = pointer_x() - (p->minimap_x + kMiniMapRadius), dy = pointer_y() - (p->minimap_y + kMiniMapRadius);
  if (dx * dx + dy * dy > kMiniMapRadius * kMiniMapRadius) return false;
  const MapCell c = minimap_cell(*p, dx, dy);
  if (!on_map(c)) return false;
  *x = c.x;
  *y = c.y;
  return true;
}

int hidden_sequence_counter() { return input.sequence; }
// Null until the sequence is complete, and again once the counter has dropped back to 0.
const char* hidden_greeting_text() { return input.sequence > 6 ? kGreeting : nullptr; }

void reset_local_input() {
  input = InputState{};
  // Starts from the present pointer, so the first frame does not see a jump from 0, 0 as movement.
  input.map_previous_x = pointer_x();
  input.map_previous_y = pointer_y();
  std::memset(camera_bookmarks, 0, sizeof camera_bookmarks);
  forget_key_presses();
}

void read_modifier_keys() {
  // The order matters: the frame's key presses are taken first, the modifiers are worked out from
  // them, and the key handlers compare against those modifiers.
  take_key_presses();
  refresh_pointer_screen();
  key_modifiers = read_modifiers();
  hidden_sequence();
  // Shift is left down: a capital typed next needs it.
  if (text_input_active() && !is_modifier_key(keyboard_state.last_key.load())) key_used(keyboard_state.last_key.load());
  if (Player* p = player_get(local_player_number)) {
    if (Packet* packet = player_packet(*p)) {
      const uint8_t held = static_cast<uint8_t>((binding_held(kBindPossess) ? 0x20 : 0) | (binding_held(kBindQuery) ? 0x40 : 0));
      // Both held bits are replaced on each call, so a released key clears its bit. The rest of
      // the byte is kept.
      packet->flag_byte = static_cast<uint8_t>((packet->flag_byte & ~0x60) | held);
    }
  }
  process_local_input();
}

int process_local_input() {
  // While a replay or a loaded recording runs, the packets come from the recording, so live input
  // is read only for the keys that end it.
  if (game.header.flags18 & kReplayRunning) {
    load_recorded_turn();
    if (any_end_key()) leave_level = true;
    return 0;
  }
  if (game.packet_recording.load_active) {
    load_recorded_turn();
    if (take_key(scan::kX, 0x04)) {
      if (network_game()) KyNetwork_Stop();
      leave_level = true;
      quit_game = true;
    }
    return 0;
  }
  Player* p = player_get(local_player_number);
  Packet* packet = p != nullptr ? player_packet(*p) : nullptr;
  if (packet == nullptr) return 0;
  Frame f{*p, *packet};
  if (p->flags & kPlayerViewHeld) {
    // With the view held the pointer is reported as centred, and the only key accepted is the one
    // that ends a pause.
    packet->pointer_x = packet->pointer_y = 127;
    if (paused() && take_binding(kBindPause)) f.send(PCKT_TOGGLE_PAUSE, 0);
    return 0;
  }
  if (p->victory_state == kVictoryLost && !controls_spirit(*p)) {
    after_defeat_input(f);
    return 1;
  }
  bool taken = false;
  // The GUI has first claim on the input, then the keys common to all views, then those of the
  // current view. Each later stage is told whether the input was already taken.
  if (!paused_by_other_than_menu()) taken = handle_gui_input(1) != 0;
  if (!taken) taken = keys_of_every_view(f);
  // While text is being entered the view gets neither keys nor pointer, so typing cannot move the
  // camera.
  if (text_input_active()) return taken ? 1 : 0;
  view_type_input(f, taken);
  return (taken || f.has_action()) ? 1 : 0;
}
