#include "tools/runner/runner.h"

#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>
#include <fstream>

#include "creatures/creature_graphics.h"
#include "host/audio.h"
#include "host/null/audio_null.h"
#include "host/null/display_null.h"
#include "host/null/fake_clock.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "core/class_list_walk.h"
#include "kernel/UPDATE.h"
#include "kernel/game_support.h"
#include "core/install_config.h"
#include "kernel/level_start.h"
#include "kernel/structure_check.h"
#include "kernel/local_input.h"
#include "kernel/SETUP.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "rooms/MAGIC.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"
#include "platform/Kyfile.h"
#include "platform/Kywin.h"
#include "platform/Sddsdk.h"
#include "programs/variant.h"
#include "gui/mouse_clicks.h"
#include "render/LIGHT.h"
#include "render/palettes.h"
#include "render/frame_drawing.h"
#include "render/eyelens.h"
#include "sound/SNDHEAP.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/demo.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/map_builder.h"
#include "tools/runner/runner_internal.h"
#include "world/MAPWHO.h"
#include "core/records/column_records.h"

namespace runner {

namespace {

struct Counters {
  int reports = 0;
  int out_of_sync = 0;
  bool print = false;
};
Counters counters;

void count_report(const char*, int, const char* message) {
  ++counters.reports;
  if (counters.print) std::fprintf(stderr, "turn %u: %s\n", game.game_turn, message);
  if (std::strstr(message, "Out of sync") != nullptr || std::strstr(message, "Out Of Sync") != nullptr ||
      std::strstr(message, "Checksums different") != nullptr)
    ++counters.out_of_sync;
}

// The script and the turn that the in-process peers answer with.
struct Peers {
  const Script* script = nullptr;
  uint32_t turn = 0;
  uint8_t humans = 0;
};
Peers peers;

// The other machines, peers on the in-memory transport: each answers the start
// exchanges as an honest peer does and sends its scripted packet in play, with the
// checksum byte this machine computed (an honest peer computes the same).
bool answer_exchange(int slot, const uint8_t* game_block, uint32_t size, uint8_t* block) {
  if (size != sizeof(Packet)) return true;  // the lobby's blocks: nothing to say
  Packet local;
  std::memcpy(&local, game_block, sizeof local);
  Packet packet{};
  packet.checksum = local.checksum;
  if (local.action == PCKT_START) {
    set_packet_action(packet, PCKT_START, kPlayerKindGaoler, static_cast<uint16_t>(local.param2));
  } else if (local.action == PCKT_START_CHECKSUM) {
    set_packet_action(packet, PCKT_START_CHECKSUM, 0, 0);
  } else if (peers.script != nullptr) {
    (*peers.script)(peers.turn, slot, packet);
    packet.checksum = local.checksum;
  }
  std::memcpy(block, &packet, sizeof packet);
  return true;
}

// What only the local machine does with palettes: a new base palette, a hit, an
// instance tint. None of it may reach the synchronised bytes.
void change_local_tint(Player& local, uint32_t step) {
  set_player_palette(local, step % 2 ? kPaletteBlue : kPaletteMain);
  add_palette_tint(local, 3);
  local.instance_tint = step % 3 ? 0 : 4;
}

// The program's start in the data directory, with "-nosound" when asked; the runner
// records no packet log of its own.
bool start_program(const std::string& dir, bool no_sound) {
  if (!datakit::start_program(dir, !no_sound)) return false;
  game.packet_recording.log_from_turn = -1;
  return true;
}

int human_count(uint8_t humans) {
  int n = 0;
  for (int i = 0; i < kNetworkSlots; ++i) n += (humans >> i) & 1;
  return n;
}

bool start_new_game(const Options& o) {
  const bool network = human_count(o.humans) > 1;
  if (!network) {  // a network game's slots come from its session
    for (int slot = 0; slot < kNetworkSlots; ++slot) net_player_info[slot].active = (o.humans >> slot) & 1;
    net_local_slot = o.local_player;
  }
  local_player_number = o.local_player;
  game_kind = network ? kGameKindNetwork : kGameKindOnePlayer;
  game.level_campaign.current_level = static_cast<uint32_t>(o.level);
  game.header.next_level = game.level_campaign.current_level;
  if (network) game.header.network_flags |= kNetworkGame;
  if (!o.record_path.empty()) {
    game.packet_recording.save_active = 1;
    std::snprintf(game.packet_recording.file_name, sizeof game.packet_recording.file_name, "%s",
                  o.record_path.c_str());
  }
  game.players[o.local_player].kind = kPlayerKindGaoler;
  return network_start_game() != 0;
}

bool start_replay(const Options& o) {
  game.packet_recording.load_active = 1;
  game.packet_recording.replay_view_player = o.local_player;
  std::snprintf(game.packet_recording.file_name, sizeof game.packet_recording.file_name, "%s",
                o.replay_path.c_str());
  packet_replay_start();
  // The level comes from the recording; the front end would have chosen it as the next one.
  game.header.next_level = game.level_campaign.current_level;
  return game.packet_recording.file_open != 0;
}

// A one-player game read in from a saved game, as the front end's load starts it.
bool start_from_save(const Options& o) {
  for (int slot = 0; slot < kNetworkSlots; ++slot) net_player_info[slot].active = slot == o.local_player;
  net_local_slot = o.local_player;
  local_player_number = o.local_player;
  game_kind = kGameKindOnePlayer;
  return load_saved_game(o.load_path);
}

// Counts the samples the turn started and forgets the device's notes of it.
int take_started_samples() {
  int n = 0;
  for (const auto& call : host::null::audio_calls()) n += call.name == "PlaySampleFromAddress";
  host::null::audio_clear_calls();
  return n;
}

// Creatures in their walk pose where the local player's footsteps are heard: nine cells
// each way from its camera.
int walking_near_local_camera() {
  Player* local = player_get(local_player_number);
  const Camera* camera = local != nullptr ? player_camera(*local) : nullptr;
  if (camera == nullptr) return 0;
  // Every creature in use is on the creatures' list: walking it, not every thing slot,
  // keeps this count from costing the runner as much as a small part of the turn.
  int n = 0;
  walk_class_list(kListCreatures, [&](const Thing& t) {
    if (t.thing_class != kThingCreature || !creature_shows_walk_anim(t)) return false;
    const int dx = std::abs(int(t.pos.x >> 8) - int(camera->x >> 8)), dy = std::abs(int(t.pos.y >> 8) - int(camera->y >> 8));
    n += dx <= 9 && dy <= 9;
    return false;
  });
  return n;
}

// A byte range of the game structure, with the bits of each byte that are compared.
struct LocalBytes {
  size_t offset;
  size_t size;
  uint8_t kept_bits;  // 0: the whole range is machine-local
};

#define GS_RANGE(field) offsetof(GameStructure, field), sizeof(GameStructure::field)

const LocalBytes kLocalBytes[] = {
    {offsetof(GameStructure, header.flags12), 1,
     uint8_t(~(kSidePanelShown | kSidePanelRemembered | kGamePausedSilently))},
    {offsetof(GameStructure, header.flags13), 1, uint8_t(~kOptionsOverPossession)},
    {offsetof(GameStructure, header.flags18), 1, 0},
    {offsetof(GameStructure, header.load_slot), 1, 0},
    {offsetof(GameStructure, header.level_number), 10, 0},  // the save header a save writes
    {GS_RANGE(shadow_angles), 0},
    {GS_RANGE(lights), 0},
    {GS_RANGE(light_cache), 0},
    {GS_RANGE(light_work), 0},
    {GS_RANGE(cell_light_map), 0},
    {GS_RANGE(packet_recording), 0},
    {GS_RANGE(save_catalogue), 0},
    {GS_RANGE(replay_turn), 0},
    {GS_RANGE(display_seed), 0},
    {GS_RANGE(turn_state.footstep_creatures), 0},  // the creatures heard nearest the local camera
    {offsetof(GameStructure, turn_state.minimap_pointer_state), 7, 0},  // and the local pointer
    {GS_RANGE(packets), 0},
    {GS_RANGE(front_end_values), 0},
    {offsetof(GameStructure, turn_state.footstep_creatures), sizeof(OtherTurnState::footstep_creatures), 0},
    {offsetof(GameStructure, program_values.audio_options), sizeof(ProgramValues::audio_options), 0},
    {offsetof(GameStructure, gui_values.flash_button_id), 8, 0},  // blinking button and frames
    {offsetof(GameStructure, program_values.skip_frames), 4, 0},  // the local input's frame skip
    // the sound counters of the objects and creatures heard near the local camera
    {offsetof(GameStructure, turn_state.object_sound_counter), 2, 0},
    // the options menu over a ride-along view, opened by the local input
    {offsetof(GameStructure, players) + 0 * sizeof(Player), 1, uint8_t(~0x08)},
    {offsetof(GameStructure, players) + 1 * sizeof(Player), 1, uint8_t(~0x08)},
    {offsetof(GameStructure, players) + 2 * sizeof(Player), 1, uint8_t(~0x08)},
    {offsetof(GameStructure, players) + 3 * sizeof(Player), 1, uint8_t(~0x08)},
    {offsetof(GameStructure, players) + 4 * sizeof(Player), 1, uint8_t(~0x08)},
    // the message, objective and information texts, written for the local player only
    {offsetof(GameStructure, gui_values.message_text), 3085, 0},
// The frame's pointer-over-target bit and the swing side of the first-person swipe.
#define PLAYER_DRAW_BITS(n)                                                        \
  {offsetof(GameStructure, players) + (n) * sizeof(Player) + 6, 1, uint8_t(~0x01)}, \
      {offsetof(GameStructure, players) + (n) * sizeof(Player) + 1, 1, uint8_t(~0x04)}
    PLAYER_DRAW_BITS(0), PLAYER_DRAW_BITS(1), PLAYER_DRAW_BITS(2), PLAYER_DRAW_BITS(3), PLAYER_DRAW_BITS(4),
#undef PLAYER_DRAW_BITS
// The map fade's progress, which the local player's frames advance.
#define PLAYER_FADE(p) {offsetof(GameStructure, players) + (p) * sizeof(Player) + offsetof(Player, map_fade_progress), 4, 0}
    PLAYER_FADE(0), PLAYER_FADE(1), PLAYER_FADE(2), PLAYER_FADE(3), PLAYER_FADE(4),
#undef PLAYER_FADE
    {offsetof(GameStructure, header.lens_kind_set_up), 2, 0},  // the local lens
#define PLAYER_FLASH(p) {offsetof(GameStructure, players) + (p) * sizeof(Player) + offsetof(Player, flags2), 1, uint8_t(~kPlayerSpecialPalette)}
    // the lightning flash shown to the local player
    PLAYER_FLASH(0), PLAYER_FLASH(1), PLAYER_FLASH(2), PLAYER_FLASH(3), PLAYER_FLASH(4),
#undef PLAYER_FLASH
};

// Per record: each thing's sound emitter handle, each creature record's footstep state.
struct LocalRecordByte {
  size_t block;
  size_t record_size;
  size_t count;
  size_t offset;
};
const LocalRecordByte kLocalRecordBytes[] = {
    {offsetof(GameStructure, things), sizeof(Thing), kThingSlots, offsetof(Thing, sound_emitter)},
    {offsetof(GameStructure, persons), sizeof(Person), kPersonSlots, offsetof(Person, footstep_counter)},
    {offsetof(GameStructure, persons), sizeof(Person), kPersonSlots, offsetof(Person, footstep_variant)},
    // a creature's status as the local frames drew it: last turn drawn and the count
    {offsetof(GameStructure, persons), sizeof(Person), kPersonSlots, offsetof(Person, last_status_turn) + 0},
    {offsetof(GameStructure, persons), sizeof(Person), kPersonSlots, offsetof(Person, last_status_turn) + 1},
    {offsetof(GameStructure, persons), sizeof(Person), kPersonSlots, offsetof(Person, last_status_turn) + 2},
    {offsetof(GameStructure, persons), sizeof(Person), kPersonSlots, offsetof(Person, last_status_turn) + 3},
    {offsetof(GameStructure, persons), sizeof(Person), kPersonSlots, offsetof(Person, status_count)},
};
#undef GS_RANGE

bool dump_structure(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&game), sizeof game);
  return bool(out);
}

const std::vector<uint8_t>& sync_mask() {
  static const std::vector<uint8_t> mask = [] {
    static_assert(sizeof(OtherTurnState) - offsetof(OtherTurnState, minimap_pointer_state) == 7);
    std::vector<uint8_t> m(sizeof(GameStructure), 0xFF);
    for (const LocalBytes& local : kLocalBytes)
      for (size_t i = 0; i < local.size; ++i) m[local.offset + i] = local.kept_bits;
    for (int p = 0; p < kPlayerCount; ++p) {
      const size_t at = offsetof(GameStructure, players) + sizeof(Player) * static_cast<size_t>(p) +
                        offsetof(Player, view_width);
      for (size_t i = 0; i < 8; ++i) m[at + i] = 0;  // the local view window
      const size_t player = at - offsetof(Player, view_width);
      m[player + offsetof(Player, flags2)] = static_cast<uint8_t>(~(kPlayerBluePalette | kPlayerSpecialPalette));
      for (size_t field : {offsetof(Player, forced_palette), offsetof(Player, damage_tint),
                           offsetof(Player, instance_tint), offsetof(Player, base_palette)})
        for (size_t i = 0; i < 4; ++i) m[player + field + i] = 0;  // palettes and tints
    }
    // The battle bar's three battle slots of each dungeon, refreshed per frame by the GUI.
    for (int p = 0; p < kPlayerCount; ++p)
      for (size_t i = 0; i < 3; ++i)
        m[offsetof(GameStructure, dungeons) + sizeof(Dungeon) * size_t(p) + offsetof(Dungeon, battle_panel_state) + i] = 0;
    // Where the local player's creature panel and keys stand in cycling through the
    // creatures of a kind and of a panel column; what they find goes out as packets.
    static_assert(offsetof(Dungeon, last_selected_of_column) ==
                  offsetof(Dungeon, last_selected_of_kind) + sizeof(Dungeon::last_selected_of_kind));
    constexpr size_t kCyclingBytes = sizeof(Dungeon::last_selected_of_kind) + sizeof(Dungeon::last_selected_of_column);
    for (int p = 0; p < kPlayerCount; ++p)
      for (size_t i = 0; i < kCyclingBytes; ++i)
        m[offsetof(GameStructure, dungeons) + sizeof(Dungeon) * size_t(p) + offsetof(Dungeon, last_selected_of_kind) + i] = 0;
    // Likewise where the annoyed-creature key stands in its cycle.
    for (int p = 0; p < kPlayerCount; ++p)
      for (size_t i = 0; i < sizeof(Dungeon::last_annoyed_creature); ++i)
        m[offsetof(GameStructure, dungeons) + sizeof(Dungeon) * size_t(p) + offsetof(Dungeon, last_annoyed_creature) + i] = 0;
    // The dig marks of every map cell: the local player's tagged slabs, as drawn.
    for (size_t i = 0; i < kMapCells; ++i)
      m[offsetof(GameStructure, map) + sizeof(MapElement) * i + offsetof(MapElement, flags)] =
          static_cast<uint8_t>(~(kCellDigMark | kCellGoldDigMark));
    for (const LocalRecordByte& r : kLocalRecordBytes)
      for (size_t i = 0; i < r.count; ++i) m[r.block + r.record_size * i + r.offset] = 0;
    for (size_t t = 0; t < kThingSlots; ++t) {  // hidden or translucent for the local player; the red flash
      const size_t at = offsetof(GameStructure, things) + sizeof(Thing) * t + offsetof(Thing, draw_flags);
      m[at] = uint8_t(~(kDrawHidden | 0x30 | 0x80));
    }
    // Each machine's clock when it entered the level, and the level statistics that only
    // the local player's dungeon record gathers (start and end time up to the last turn).
    constexpr size_t kLocalStatisticsBytes = 4887 - 4663;
    for (int p = 0; p < kPlayerCount; ++p) {
      const size_t at = offsetof(GameStructure, dungeons) + sizeof(Dungeon) * static_cast<size_t>(p) + kDungeonStartTime;
      for (size_t i = 0; i < kLocalStatisticsBytes; ++i) m[at + i] = 0;
    }
    return m;
  }();
  return mask;
}

// What of the things is kept by this machine alone: an ambient sound's position (where
// this machine's camera is heard from) and a room flag's turn stamp and count (bytes
// 21..25 of a thing of draw class 5, kept by the frames this machine draws).
void mask_local_thing_bytes(std::vector<uint8_t>& mask) {
  for (size_t i = 0; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    const size_t at = offsetof(GameStructure, things) + sizeof(Thing) * i;
    if (t.thing_class == kThingAmbientSound)
      for (size_t b = 0; b < sizeof(Coord3d); ++b) mask[at + offsetof(Thing, pos) + b] = 0;
    if ((t.draw_class >> 2) == 5)
      for (size_t b = 21; b <= 25; ++b) mask[at + b] = 0;
  }
}

}  // namespace

uint64_t sync_hash() {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&game);
  static std::vector<uint8_t> mask;
  mask = sync_mask();
  mask_local_thing_bytes(mask);
  // Eight bytes at a time: the soak runs hash every turn of long games.
  uint64_t hash = 14695981039346656037ull;
  size_t i = 0;
  for (; i + 8 <= sizeof game; i += 8) {
    uint64_t word, kept;
    std::memcpy(&word, bytes + i, 8);
    std::memcpy(&kept, mask.data() + i, 8);
    hash ^= word & kept;
    hash *= 1099511628211ull;
  }
  for (; i < sizeof game; ++i) {
    hash ^= static_cast<uint8_t>(bytes[i] & mask[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

void scripted_packet(uint32_t turn, int player, Packet& packet) {
  const uint32_t t = turn + static_cast<uint32_t>(player) * 5;
  packet.pointer_x = static_cast<uint16_t>((t * 37 % 200 + 20) * 256 + 128);
  packet.pointer_y = static_cast<uint16_t>((t * 53 % 200 + 20) * 256 + 128);
  packet.control_bits = kControlMapPosition;
  if (t % 9 == 0) packet.control_bits |= kControlLeftDown;
  if (t % 9 == 1) packet.control_bits |= kControlLeftReleased;
  packet.control_bits |= static_cast<uint16_t>(4u << (t % 4));  // camera moves
  packet.flag_byte = static_cast<uint8_t>((t % 3 == 0) | ((t % 7 == 0) << 5));
  switch (t % 23) {
    case 1:
      if (t % 230 == 1) set_packet_action(packet, PCKT_SPEAK, static_cast<uint16_t>(t % 15), 0);  // speech
      break;
    case 3: set_packet_action(packet, PCKT_SET_CAMERA_POSITION, static_cast<uint16_t>(t % 85 * 3), 40); break;
    case 6: set_packet_action(packet, PCKT_SET_MAP_ZOOM, static_cast<uint16_t>(200 + t % 300), 0); break;
    case 9: set_packet_action(packet, PCKT_SET_WORK_STATE, 1, 0); break;
    case 12: set_packet_action(packet, PCKT_TOGGLE_ALLY, static_cast<uint16_t>((player + 1) % 4), 0); break;
    case 15: set_packet_action(packet, PCKT_ZOOM_TO_POSITION, packet.pointer_x, packet.pointer_y); break;
    case 18: set_packet_action(packet, PCKT_SET_CAMERA_POSITION, 300, 7); break;  // out of range: dropped
    case 21: set_packet_action(packet, PCKT_PICK_UP_THING, 4000, 0); break;       // no such thing: dropped
    default: break;
  }
}

namespace {

// The first creature in use owned (or, with rival set, not owned) by the player; 0 none.
int16_t creature_of(int player, bool rival) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature) continue;
    if ((t.owner == player) != rival) return static_cast<int16_t>(i);
  }
  return 0;
}

}  // namespace

void powers_packet(uint32_t turn, int player, Packet& packet) {
  scripted_packet(turn, player, packet);
  packet.action = PCKT_NONE;
  packet.param1 = packet.param2 = 0;
  const uint32_t t = turn + static_cast<uint32_t>(player) * 7;
  // Powers cast on a creature: {kind, on a rival's creature}, at the level the player's
  // held button has charged.
  static const int kOnThing[][2] = {{kPowerHeal, 0},    {kPowerSpeed, 0},   {kPowerProtect, 0},
                                    {kPowerConceal, 0}, {kPowerLightning, 1}, {kPowerDisease, 1},
                                    {kPowerChicken, 1}, {kPowerCallToArms, 0}, {kPowerPossess, 0},
                                    {kPowerSpeed, 1}};
  switch (t % 29) {
    case 2: set_packet_action(packet, PCKT_TOGGLE_OBEY, 0, 0); break;
    case 5: set_packet_action(packet, PCKT_HOLD_AUDIENCE, 0, 0); break;
    case 8: set_packet_action(packet, PCKT_CLOSE_SIGHT, 0, 0); break;
    case 11: set_packet_action(packet, PCKT_CALL_TO_ARMS_OFF, 0, 0); break;
    case 14: if (t > 600) set_packet_action(packet, PCKT_ARMAGEDDON, 0, 0); break;
    case 17: case 20: case 23: case 26: {
      const int* cast = kOnThing[(t / 29 + t % 29) % 10];
      set_packet_action(packet, PCKT_USE_POWER_ON_THING, static_cast<uint16_t>(cast[0]),
                        static_cast<uint16_t>(creature_of(player, cast[1] != 0)));
      break;
    }
    default: break;
  }
}

std::string write_kit_data(const std::string& dir) { return datakit::write_demo_directory(dir); }

static std::vector<uint8_t> screen;
static int32_t screen_width = 0, screen_height = 0;

// The local player's frame, drawn into a screen of the runner's own, of the game's
// mode, while the display is not locked, as the game loop draws it after a turn. The
// engine's units follow the GUI's while it draws, as the game's input step leaves them.
static void draw_local_frame() {
  const GraphicsWindow saved = graphics_window;
  const int32_t saved_units = pointer_screen.units_per_pixel;
  if (graphics_window.screen_buffer == nullptr) {
    const int32_t units = gui_units_per_pixel();
    screen_width = screen_metrics.width > 0 ? screen_metrics.width / units : 640;
    screen_height = screen_metrics.height > 0 ? screen_metrics.height / units : 480;
    screen.assign(size_t(screen_width) * size_t(screen_height), 0);
    graphics_window.screen_buffer = screen.data();
    graphics_window.pitch = graphics_window.screen_width = screen_width;
    graphics_window.physical_height = graphics_window.screen_height = screen_height;
    KySetGraphicsWindow(0, 0, screen_width, screen_height);
  }
  pointer_screen.units_per_pixel = gui_units_per_pixel();
  redraw_display();
  pointer_screen.units_per_pixel = saved_units;
  graphics_window = saved;
}

// The runner's screen through the palette last set on the display (the local player's).
static bool write_picture(const std::string& path) {
  host::null::Frame f;
  f.width = screen_width;
  f.height = screen_height;
  f.pixels = screen;
  const std::array<uint8_t, 768>* palette = host::null::display_palette();
  const uint8_t* six_bit = palette_of(1);
  for (size_t i = 0; i < 768; ++i)
    f.palette[i] = palette ? (*palette)[i] : six_bit ? uint8_t(six_bit[i] << 2 | six_bit[i] >> 4) : uint8_t(i / 3);
  return host::null::frame_write_png(f, path);
}

namespace {

// One machine's game from the program's start to its end.
void run_game(const Options& o, uint32_t turns, const Script& script, Result& result) {
  light_maps_kept = o.draw || o.picture_turn >= 0 || o.save_turn >= 0 || o.dump_turn >= 0;
  const bool program_started = start_program(o.data_dir, o.no_sound);
  const uint32_t fresh_turn = game.game_turn;
  if (!o.load_path.empty()) result.started = program_started && start_from_save(o);
  else result.started = program_started && (o.replay_path.empty() ? start_new_game(o) : start_replay(o));
  if (result.started) enter_level();
  if (!o.load_path.empty()) result.first_turn = game.game_turn - fresh_turn;
  if (result.started && o.grant_all_powers)
    for (int p = 0; p < kPlayerCount; ++p)
      for (int kind = 1; kind < kPowerKinds; ++kind)
        if (kind != kPowerUnused17) player_add_spell(kind, p);
  game.display_seed = o.display_seed;
  // A file it was asked for and could not write fails the run, which plays on.
  const auto failed_to_write = [&result](const std::string& what) {
    std::fprintf(stderr, "gh_runner: %s\n", what.c_str());
    if (result.unwritten.empty()) result.unwritten = what;
  };
  for (uint32_t turn = 0; result.started && turn < turns && !leave_level && !quit_game; ++turn) {
    Player* local = player_get(local_player_number);
    Packet* packet = local != nullptr ? player_packet(*local) : nullptr;
    if (packet == nullptr) break;
    if (!o.replay_path.empty()) {
      if (game.replay_turn >= game.packet_recording.turns_in_file) break;
      load_packets_for_turn(game.replay_turn);
      game.replay_turn += 1;
    } else {
      peers.turn = result.first_turn + turn;
      script(peers.turn, local_player_number, *packet);
    }
    if (o.tint_every > 0 && turn % o.tint_every == 0) change_local_tint(*local, turn / o.tint_every);
    update_game_turn();
    const bool picture = static_cast<int32_t>(turn) == o.picture_turn && !o.picture_path.empty();
    if (o.draw || picture) draw_local_frame();
    if (picture && !write_picture(o.picture_path)) failed_to_write("cannot write " + o.picture_path);
    if (!sound_off) mark_playing_samples();
    result.samples_started += take_started_samples();
    result.walking_near_camera += walking_near_local_camera();
    packet = player_packet(*local);
    const bool hashed = o.hash_every > 0 && ((turn + 1) % o.hash_every == 0 || turn + 1 == turns);
    result.turns.push_back(
        {packet != nullptr ? packet->checksum : uint8_t{0}, things_checksum(), hashed ? sync_hash() : 0});
    if (static_cast<int32_t>(turn) == o.dump_turn && !o.dump_path.empty() && !dump_structure(o.dump_path))
      failed_to_write("cannot write " + o.dump_path);
    if (static_cast<int32_t>(turn) == o.hold_turn && !o.hold_path.empty()) hold_game(turn, o.hold_path);
    if (static_cast<int32_t>(turn) == o.diverge_turn) game.game_seed ^= 0x5A5A5A5Au;
    const auto save_to = [&](const std::string& path) {
      const std::string failed = write_saved_game(path);
      if (!failed.empty()) failed_to_write(failed);
    };
    if (static_cast<int64_t>(turn) + 1 == o.save_turn && !o.save_path.empty()) save_to(o.save_path);
    const uint32_t played = result.first_turn + turn;
    if (o.save_every > 0 && (played + 1) % o.save_every == 0) save_to(o.save_prefix + std::to_string(played + 1) + ".sav");
    if (o.check_lists_every > 0 && (played + 1) % o.check_lists_every == 0) {
      if (const char* fault = game_structure_fault()) {
        result.lists_broken_turn = int32_t(played);
        result.lists_broken = fault;
        break;
      }
    }
  }
  if (result.started) result.table = collect_table();
  if (result.started && (leave_level || quit_game)) result.level_end_turn = int32_t(result.first_turn + result.turns.size()) - 1;
  if (const Player* local = player_get(local_player_number)) result.local_victory = local->victory_state;
  if (game.packet_recording.file_open) {
    KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
    game.packet_recording.file_open = 0;
  }
  if (result.started) end_level_cleanup();
  if (program_started) datakit::end_program();
}

}  // namespace

Result run(const Options& given, uint32_t turns, const Script& script) {
  Result result;
  if (given.local_player >= kNetworkSlots) return result;
  // The game starts from inside its data directory, where a relative name would be
  // looked up a second time.
  Options o = given;
  o.data_dir = std::filesystem::absolute(given.data_dir).lexically_normal().string();
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(o.data_dir);  // the creature data text is read from here
  host::null::fake_clock_install(o.clock_start_ms);
  counters = {};
  counters.print = o.print_reports;
  set_error_sink(count_report);
  peers = {&script, 0, o.humans};
  const int humans = human_count(o.humans);
  if (humans > 1 && o.replay_path.empty() && o.load_path.empty()) {
    if (!(o.humans >> o.local_player & 1)) {
      std::fprintf(stderr, "gh_runner: the local player is not one of the humans\n");
    } else if (!o.udp_session.empty() || !o.serial_device.empty()) {
      run_network_session(o, uint32_t(humans), [&] { run_game(o, turns, script, result); });
    } else {
      MemoryPeers session(o.humans, o.local_player);
      session.answer_exchanges(answer_exchange);
      if (!session.run(net_player_info, &net_local_slot, [&] { run_game(o, turns, script, result); }))
        std::fprintf(stderr, "gh_runner: the in-memory session could not be made\n");
    }
  } else {
    run_game(o, turns, script, result);
  }
  light_maps_kept = true;
  host::null::audio_clear_calls();
  set_error_sink(nullptr);
  host::null::fake_clock_uninstall();
  std::filesystem::current_path(old_cwd);
  result.reports = counters.reports;
  result.out_of_sync_reports = counters.out_of_sync;
  return result;
}

std::string format_turns(const Result& result) {
  std::string out;
  char line[96];
  for (size_t i = 0; i < result.turns.size(); ++i) {
    const Turn& t = result.turns[i];
    std::snprintf(line, sizeof line, "%zu %u %d %016llx\n", i + result.first_turn, t.checksum, t.things_checksum,
                  static_cast<unsigned long long>(t.sync_hash));
    out += line;
  }
  return out;
}

}  // namespace runner
