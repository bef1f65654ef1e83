#pragma once
// The game structure: all synchronised game state in one static, packed record. It
// is cleared when a level starts, written whole into saved games and the continue
// file, and sent whole to resynchronise a network game, so its layout is a file
// format. Every record in it is packed and built of fixed-width integers and byte
// arrays; records refer to each other by index, and index 0 means none.
//
// Blocks whose fields belong to a subsystem that is not written yet are sized byte
// arrays; the subsystem names its fields in place without moving anything.
#include <cstddef>
#include <cstdint>

#include "core/records/computer.h"
#include "core/records/battle.h"
#include "core/records/creature_stats.h"
#include "core/records/person.h"
#include "core/game_config.h"
#include "core/game_settings.h"
#include "core/layout.h"
#include "core/packet_record.h"
#include "core/player.h"
#include "core/thing.h"
#include "programs/variant.h"
#include "core/records/light_records.h"
#include "core/records/armageddon.h"
#include "core/records/creature_pool.h"
#include "core/records/dungeon_record.h"
#include "core/records/event.h"
#include "core/records/room_record.h"
#include "core/records/action_point.h"
#include "core/records/script_tables.h"
#include "core/records/column_records.h"
#include "core/records/map_drawing_tables.h"
#include "core/records/map_element.h"
#include "core/records/navigation_map.h"
#include "core/records/slab_map.h"

#pragma pack(push, 1)

// The first 10 bytes are also the save header.
struct GameHeader {
  uint8_t level_number;
  uint32_t version1;  // 1
  uint32_t version2;  // 12
  uint8_t zero;
  uint8_t network_flags;  // bit 0 network game; bit 1 out of sync; bit 2 seed out of sync
  uint8_t zero2;
  uint8_t flags12;  // bit 0 paused; bit 1 lenses allowed; bit 5 side panel; bit 6; bit 7 input
  uint8_t flags13;  // bits 0, 3 input; bit 2 computer players run; bit 4 one turn a second
  uint8_t flags14;  // bit 4 serial or modem; bit 5 "tarn"; bit 6 "usersfont"; bit 7 extra level
  uint8_t flags15;
  uint8_t one_player_only;
  uint8_t greeting_progress;
  uint8_t flags18;  // bit 0 replay running; bit 1 lens buffers; bit 4 "nocd"; bit 6 first pass
  uint8_t greeting_state;
  uint8_t cd_track;  // 0 none
  uint8_t anger_value;
  uint8_t load_slot;  // 0xFF none
  uint32_t next_level;
  uint8_t lens_kind_set_up;  // machine-local, like the lens bit of flags18
  uint8_t lens_kind_in_use;
};
GH_ASSERT_SIZE(GameHeader, 29);
GH_ASSERT_OFFSET(GameHeader, network_flags, 10);
GH_ASSERT_OFFSET(GameHeader, flags12, 12);
GH_ASSERT_OFFSET(GameHeader, flags18, 18);
GH_ASSERT_OFFSET(GameHeader, load_slot, 22);
GH_ASSERT_OFFSET(GameHeader, next_level, 23);
GH_ASSERT_OFFSET(GameHeader, lens_kind_set_up, 27);
GH_ASSERT_OFFSET(GameHeader, lens_kind_in_use, 28);

// GameHeader::network_flags
inline constexpr uint8_t kNetworkGame = 0x01;
inline constexpr uint8_t kOutOfSync = 0x02;
inline constexpr uint8_t kSeedOutOfSync = 0x04;
// GameHeader::flags12
inline constexpr uint8_t kGamePaused = 0x01;
inline constexpr uint8_t kStartWithoutFrontEnd = 0x02;  // the next level; also lets the lenses allocate
inline constexpr uint8_t kSidePanelShown = 0x20;
inline constexpr uint8_t kSidePanelRemembered = 0x40;  // shown again after the map or a possession
inline constexpr uint8_t kGamePausedSilently = 0x80;   // paused by a menu, without the pause notice
// GameHeader::flags13
inline constexpr uint8_t kComputerPlayersRun = 0x04;
inline constexpr uint8_t kOptionsOverPossession = 0x08;  // the pointer is busy meanwhile
inline constexpr uint8_t kOneTurnASecond = 0x10;
inline constexpr uint8_t kViewLeavesPanel = 0x20;  // a change of view hides the side panel
inline constexpr uint8_t kRoomSparklesOn = 0x40;
// GameHeader::flags14
inline constexpr uint8_t kBonusBoxFound = 0x02;
inline constexpr uint8_t kSerialLink = 0x10;  // serial or modem
inline constexpr uint8_t kTarnSwitch = 0x20;     // "tarn"
inline constexpr uint8_t kUserSoundFont = 0x40;  // "usersfont"
inline constexpr uint8_t kExtraLevelGame = 0x80;
// GameHeader::flags15
inline constexpr uint8_t kBackToMainMenu = 0x01;
inline constexpr uint8_t kSpiritInFlight = 0x08;  // a possession spirit floats up from a heart
// GameHeader::flags18
inline constexpr uint8_t kReplayRunning = 0x01;
inline constexpr uint8_t kLensMemoryAvailable = 0x02;  // machine-local
inline constexpr uint8_t kDeadReturnToPool = 0x08;
inline constexpr uint8_t kNoCdTracks = 0x10;  // "nocd"
inline constexpr uint8_t kFirstFrontEndVisit = 0x40;
inline constexpr uint8_t kStatusUnderPointer = 0x80;  // only the creature under the pointer shows its status

struct SaveCatalogueEntry {
  uint8_t in_use;
  uint8_t unread;
  char name[15];
};
GH_ASSERT_SIZE(SaveCatalogueEntry, 17);

struct LevelCampaignValues {
  uint32_t current_level;
  uint8_t campaign_level;  // the count of levels played
  uint8_t texture_set;     // the level's texture set (its .inf file)
  uint8_t unnamed_6[14];
  int16_t builtin_columns[18];
  uint8_t unnamed_56[variant::kLevelCampaignValuesSize - 56];
};
GH_ASSERT_SIZE(LevelCampaignValues, variant::kLevelCampaignValuesSize);
GH_ASSERT_OFFSET(LevelCampaignValues, builtin_columns, 1353773 - 1353753);

struct OtherTurnState {
  int32_t relight_radius_x;  // map cells
  int32_t relight_radius_y;
  uint8_t texture_anim_frame;  // 0..7
  uint8_t object_sound_counter;
  uint8_t creature_sound_counter;
  uint16_t footstep_creatures[3];
  CeilingParameters ceiling;
  uint8_t unnamed_37[1166];
  uint8_t minimap_pointer_state;
  Coord3d local_pointer;  // the local player's pointer on the map (machine-local)
};
GH_ASSERT_SIZE(OtherTurnState, 1210);
GH_ASSERT_OFFSET(OtherTurnState, minimap_pointer_state, 1359898 - 1358695);

struct PlayerNumbers {
  uint8_t human_players;  // the humans the game started with (network start, replay start)
  uint8_t hero_player_number;
  uint8_t neutral_player_number;
  uint16_t neutral_creature_list;  // head of the neutral player's creature list
  uint8_t unnamed_5[4];
  uint16_t total_creatures;
  int32_t total_gold;
  uint16_t total_imps;
};
GH_ASSERT_SIZE(PlayerNumbers, 17);
GH_ASSERT_OFFSET(PlayerNumbers, total_creatures, 1369267 - 1369258);
GH_ASSERT_OFFSET(PlayerNumbers, human_players, 0);

// The level values of the rooms, scripts and computer players, with the script
// tables in their midst.
struct LevelValues {
  uint8_t unnamed_0[2];
  int16_t slab_health_table[9];  // BLOCK rows 0..8
  uint8_t unnamed_20[18];
  int16_t generation_speed;  // the script's creature generation speed, -1: ratings every turn
  uint8_t unnamed_40[6];
  int32_t last_rating_turn;  // the turn the attraction ratings were last taken
  uint8_t unnamed_50[6];
  uint16_t gold_per_hoard;  // GAME rule 1
  uint16_t gold_rule_56;    // GAME rule 56
  uint16_t gold_rule_2;     // GAME rule 2
  int16_t gold_pile_maximum;  // GAME rule 3
  uint8_t unnamed_64[261];
  uint8_t routes_changed;
  uint8_t creature_scores[32][10];
  uint8_t unnamed_646[26];
  ScriptTables script;
  uint16_t entrance_head;   // the newest entrance of the global entrance list, 0 none
  uint16_t entrance_count;  // entrances in that list
  uint8_t unnamed_6560[11];
};
GH_ASSERT_SIZE(LevelValues, 6571);
GH_ASSERT_OFFSET(LevelValues, slab_health_table, 1370397 - 1370395);
GH_ASSERT_OFFSET(LevelValues, generation_speed, 1370433 - 1370395);
GH_ASSERT_OFFSET(LevelValues, last_rating_turn, 1370441 - 1370395);
GH_ASSERT_OFFSET(LevelValues, gold_per_hoard, 1370451 - 1370395);
GH_ASSERT_OFFSET(LevelValues, gold_rule_56, 1370453 - 1370395);
GH_ASSERT_OFFSET(LevelValues, gold_rule_2, 1370455 - 1370395);
GH_ASSERT_OFFSET(LevelValues, gold_pile_maximum, 1370457 - 1370395);
GH_ASSERT_OFFSET(LevelValues, routes_changed, 1370720 - 1370395);
GH_ASSERT_OFFSET(LevelValues, creature_scores, 1370721 - 1370395);
GH_ASSERT_OFFSET(LevelValues, script, 1371067 - 1370395);
GH_ASSERT_OFFSET(LevelValues, entrance_head, 1376951 - 1370395);

// Program values kept with the game (switches, the sound options record, the turn
// rate) and game-wide rules of the creature data text.
struct ProgramValues {
  int32_t skip_frames;  // 0 draws every turn; the one offset of this block that is given
  // GAME rules 55, 59, 62, 60, 61, 58 and 63-65 of the creature data text land here,
  // at the offsets its reader names.
  uint8_t unnamed_4[32];
  int32_t armageddon_start_turn;  // 0 none
  int32_t armageddon_end_turn;
  int8_t armageddon_caster;
  uint8_t unnamed_45[21];  // GAME rules 66-68 and 12-14
  // The one stretch clear of every GAME rule, which the creature data text rewrites at
  // every level start.
  uint8_t audio_options[26];  // the sound library's start options (AudioOptions)
  uint8_t no_intro;
  int32_t turns_per_second;
  uint8_t unnamed_97[17];  // GAME rules 53 and 69-71
};
GH_ASSERT_SIZE(ProgramValues, 114);
GH_ASSERT_OFFSET(ProgramValues, skip_frames, 0);
GH_ASSERT_OFFSET(ProgramValues, armageddon_start_turn, 1377131 - 1377095);
GH_ASSERT_OFFSET(ProgramValues, armageddon_caster, 1377139 - 1377095);
GH_ASSERT_OFFSET(ProgramValues, audio_options, 1377161 - 1377095);
GH_ASSERT_OFFSET(ProgramValues, turns_per_second, 1377188 - 1377095);

inline constexpr int kChatMessages = 3;
struct ChatMessage {
  char text[64];  // NUL-terminated
  uint8_t player;
  uint32_t turn;
};
GH_ASSERT_SIZE(ChatMessage, 69);

// A scrolling text: the text, then its scroll state (offset, a pending request, the
// measured text height, 0 until measured, and the window height).
struct TextScrollWindow {
  char text[1024];
  int32_t scroll_offset;
  uint8_t scroll_request;  // 0 none, 1 up 8, 2 down 8, 3 page up, 4 page down, 5 page down wrapping
  int32_t text_height;
  int32_t window_height;
};
GH_ASSERT_SIZE(TextScrollWindow, 1037);

struct GuiLevelValues {
  // Machine-local: written for the local player only, read only by the GUI.
  TextScrollWindow message_text;
  char objective_text[1024];
  char information_text[1024];
  uint8_t unnamed_3085[1297];
  int32_t flash_button_id;      // machine-local: the blinking button
  int32_t flash_button_frames;  // machine-local: -1 forever
  uint8_t unnamed_4390[17];
  ChatMessage chat_messages[kChatMessages];  // newest first
  uint8_t chat_count;
  uint8_t bonus_flags[5];  // bonus levels 100..104
  uint8_t full_moon;
  int32_t bonus_level_end_turn;
  uint8_t transfer_kind;  // the creature brought to the next level, 0 none
  uint8_t transfer_level;
};
GH_ASSERT_SIZE(GuiLevelValues, 4627);
GH_ASSERT_OFFSET(GuiLevelValues, full_moon, 1382390 - 1377770);
GH_ASSERT_OFFSET(GuiLevelValues, chat_messages, 1382177 - 1377770);
GH_ASSERT_OFFSET(GuiLevelValues, chat_count, 1382384 - 1377770);
GH_ASSERT_OFFSET(GuiLevelValues, flash_button_id, 1382152 - 1377770);
GH_ASSERT_OFFSET(GuiLevelValues, flash_button_frames, 1382156 - 1377770);

// The side panel's machine-local bytes (1,382,411): the current panel type, the
// assistant choice, the three remembered tools and the mirrors of the two tendencies.
struct RememberedTool {
  int32_t kind;  // room kind, power or workshop item; 0 none
  int32_t sprite;
  int32_t tooltip;
};
struct PanelLocalValues {
  uint8_t current_panel_type;
  uint8_t assistant_choice[4];
  RememberedTool room_tool, power_tool, workshop_tool;
  uint8_t tendency_mirror[2];
  uint8_t spare[4];
};
GH_ASSERT_SIZE(PanelLocalValues, 47);

struct GameStructure {
  GameHeader header;
  Player players[kPlayerCount];
  Column columns[kColumnSlots];
  CubeKind cube_kinds[kCubeKinds];
  GameSettingsTables settings;
  // Pointer tables keep their 4-byte slots; the real tables live outside (STRUCTS.cpp).
  uint32_t thing_pointer_slots[kThingSlots + 1];
  uint32_t person_pointer_slots[kPersonSlots + 1];
  uint32_t column_pointer_slots[kColumnSlots + 1];
  MapDrawingTables map_drawing;
  LightOffset light_offsets[1024];
  uint8_t shadow_angles[2048];
  Light lights[kLightSlots];
  LightCache light_cache[kLightCacheRows];
  LightWorkArea light_work;
  uint16_t cell_light_map[256 * 256];
  Person persons[kPersonSlots];
  Thing things[kThingSlots];
  NavigationMap navigation_map;
  MapElement map[kMapCells];
  ComputerTask computer_tasks[kComputerTaskSlots];
  Computer computers[kPlayerCount];
  SlabMap slab_map[kSlabCount];
  Room rooms[kRoomSlots];
  Dungeon dungeons[kPlayerCount];
  uint8_t creature_room_byte;
  ThingList thing_lists[kThingListCount];
  PacketRecording packet_recording;
  SaveCatalogueEntry save_catalogue[8];
  Event events[kEventSlots];
  LevelCampaignValues level_campaign;
  FreeThings free_things;
  uint32_t game_turn;
  uint32_t replay_turn;  // index of the next recorded turn
  uint32_t game_seed;
  uint32_t display_seed;
  OtherTurnState turn_state;
  Packet packets[kPacketSlots];
  CreatureStats creature_stats[kCreatureKinds];
  GameConfig game_config;
  ActionPoint action_points[kActionPointSlots];
  PlayerNumbers player_numbers;
  GoldLookup gold_lookup[kGoldLookupSlots];
  LevelValues level_values;
  CreaturePool creature_pool;
  ProgramValues program_values;
  Battle battles[kBattleSlots];
  GuiLevelValues gui_values;
  Armageddon armageddon;
  PanelLocalValues front_end_values;
};

#pragma pack(pop)

// Offsets in the text are the expansion build's; the base build's shorter `Dungeon`
// and level values move the blocks behind them.
constexpr std::size_t gs_offset(std::size_t xp_offset) {
  constexpr std::size_t dungeon_shift = 5 * (5388 - variant::kDungeonSize);
  constexpr std::size_t level_shift = 830 - variant::kLevelCampaignValuesSize;
  if (xp_offset < 1351194) return xp_offset;  // up to the end of the Dungeon block
  if (xp_offset < 1354583) return xp_offset - dungeon_shift;
  return xp_offset - dungeon_shift - level_shift;
}

#define GH_ASSERT_GS(field, xp_off) GH_ASSERT_OFFSET(GameStructure, field, gs_offset(xp_off))
GH_ASSERT_SIZE(GameStructure, variant::kGameStructureSize);
GH_ASSERT_GS(players, 29);
GH_ASSERT_GS(columns, 6344);
GH_ASSERT_GS(cube_kinds, 55496);
GH_ASSERT_GS(settings, 64712);
GH_ASSERT_GS(thing_pointer_slots, 72017);
GH_ASSERT_GS(person_pointer_slots, 80213);
GH_ASSERT_GS(column_pointer_slots, 81241);
GH_ASSERT_GS(map_drawing, 89437);
GH_ASSERT_GS(light_offsets, 122178);
GH_ASSERT_GS(shadow_angles, 130370);
GH_ASSERT_GS(lights, 132418);
GH_ASSERT_GS(lights[1], 132464);
GH_ASSERT_GS(light_cache, 150818);
GH_ASSERT_GS(light_cache[1], 150947);
GH_ASSERT_GS(light_work, 155978);
GH_ASSERT_GS(cell_light_map, 287064);
GH_ASSERT_GS(persons, 418136);
GH_ASSERT_GS(things, 616792);
GH_ASSERT_GS(navigation_map, 835928);
GH_ASSERT_GS(map, 901464);
GH_ASSERT_GS(computer_tasks, 1229144);
GH_ASSERT_GS(computers, 1243944);
GH_ASSERT_GS(slab_map, 1270554);
GH_ASSERT_GS(rooms, 1313904);
GH_ASSERT_GS(dungeons, 1324254);
GH_ASSERT_GS(creature_room_byte, 1351194);
GH_ASSERT_GS(thing_lists, 1351195);
GH_ASSERT_GS(packet_recording, 1351299);
GH_ASSERT_GS(save_catalogue, 1351517);
GH_ASSERT_GS(events, 1351653);
GH_ASSERT_GS(level_campaign, 1353753);
GH_ASSERT_GS(free_things, 1354583);
GH_ASSERT_GS(game_turn, 1358679);
GH_ASSERT_GS(replay_turn, 1358683);
GH_ASSERT_GS(game_seed, 1358687);
GH_ASSERT_GS(display_seed, 1358691);
GH_ASSERT_GS(turn_state, 1358695);
GH_ASSERT_GS(packets, 1359905);
GH_ASSERT_GS(creature_stats, 1359990);
GH_ASSERT_GS(game_config, 1367350);
GH_ASSERT_GS(action_points, 1368938);
GH_ASSERT_GS(player_numbers, 1369258);
GH_ASSERT_GS(gold_lookup, 1369275);
GH_ASSERT_GS(level_values, 1370395);
GH_ASSERT_GS(level_values.script, 1371067);
GH_ASSERT_GS(creature_pool, 1376966);
GH_ASSERT_GS(program_values, 1377095);
GH_ASSERT_GS(battles, 1377209);
GH_ASSERT_GS(gui_values, 1377770);
GH_ASSERT_GS(armageddon, 1382397);
GH_ASSERT_GS(front_end_values, 1382411);
#undef GH_ASSERT_GS

// The one game structure. All code reaches it by this name (`game.things[i]`); the
// accessors of core/STRUCTS.h read its stored indices with range checks.
extern GameStructure game;
