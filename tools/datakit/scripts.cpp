/*
 * Keeps the kit's level scripts as arrays of lines, turns them into script text and files, and
 * lays out the markers that they name. write_level_scripts asks script_levels for the numbers and
 * level_script_text for each text, which joins the arrays and, for level 1, puts the output of
 * grant_everything in the middle. A new level needs both an entry in script_levels and a case in
 * level_script_text; with the entry alone its file is written empty. lay_script_markers stands
 * apart from this path and works on the game structure, not on files.
 */
#include "tools/datakit/scripts.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"

namespace datakit {
namespace {

// Level 1: a first dungeon; one Gaoler, a few heroes, won by doing what its objective
// asks (a treasury built on, beyond the nine slabs it starts with, and a lair) or by
// destroying the good. The
// Gaoler has every room, power, trap and door at hand from the start (the lines of
// grant_everything go between the head and the rest), so the demo shows all of the panels.
const char* const kLevel1Head[] = {
    "REM Gloomhold data kit: level 1, first steps",
    "SET_GENERATE_SPEED(500)",
    "START_MONEY(PLAYER0,3000)",
    "MAX_CREATURES(PLAYER0,12)",
};
// Nested IF blocks need both conditions: the first WIN_GAME asks for TREASURE above 9 and LAIR of
// at least 1, so ten treasury slabs without a lair do not win. The block on PLAYER_GOOD's dungeon
// stands by itself, which makes it a second way to win. CREATE_PARTY has to stay ahead of the
// lines that name SCOUTS, and the IF_ACTION_POINT block relies on action point 3 being on the map.
const char* const kLevel1[] = {
    "CREATURE_AVAILABLE(PLAYER0,FLY,1,1)",
    "CREATURE_AVAILABLE(PLAYER0,BUG,1,1)",
    "ADD_CREATURE_TO_POOL(FLY,6)",
    "ADD_CREATURE_TO_POOL(BUG,4)",
    "DISPLAY_OBJECTIVE(31,PLAYER0)",
    "",
    "CREATE_PARTY(SCOUTS)",
    "ADD_TO_PARTY(SCOUTS,ARCHER,2,100,ATTACK_ENEMIES,0)",
    "ADD_TO_PARTY(SCOUTS,DWARFA,1,50,STEAL_GOLD,200)",
    "",
    "IF(PLAYER0,GAME_TURN,>=,2400)",
    "    ADD_PARTY_TO_LEVEL(PLAYER_GOOD,SCOUTS,-1,1)",
    "    DISPLAY_INFORMATION(32)",
    "ENDIF",
    "",
    "IF(PLAYER0,TRAINING,>=,9)",
    "    ROOM_AVAILABLE(PLAYER0,RESEARCH,1,1)",
    "    IF(PLAYER0,TOTAL_CREATURES,>=,6)",
    "        DISPLAY_OBJECTIVE_WITH_POS(33,40,41)",
    "        ADD_CREATURE_TO_LEVEL(PLAYER_GOOD,WIZARD,2,2,3,150)",
    "    ENDIF",
    "ENDIF",
    "",
    "IF_ACTION_POINT(3,PLAYER0)",
    "    NEXT_COMMAND_REUSABLE",
    "    ADD_CREATURE_TO_LEVEL(PLAYER_GOOD,MONK,1,1,2,0)",
    "ENDIF",
    "",
    "IF(PLAYER0,TREASURE,>,9)",
    "    IF(PLAYER0,LAIR,>=,1)",
    "        WIN_GAME",
    "    ENDIF",
    "ENDIF",
    "IF(PLAYER_GOOD,DUNGEON_DESTROYED,==,1)",
    "    WIN_GAME",
    "ENDIF",
    "IF(PLAYER0,DUNGEON_DESTROYED,==,1)",
    "    LOSE_GAME",
    "ENDIF",
};

// Level 2: a rival Gaoler run by the computer, research, a tunneller party. Each Gaoler,
// the computer's or a second player's, starts with the rooms, powers and creatures the
// objective needs, and the first with that objective on screen: it is the last one the
// head of the script shows.
const char* const kLevel2[] = {
    "REM Gloomhold data kit: level 2, a rival",
    "COMPUTER_PLAYER(PLAYER1,3)",
    "SET_COMPUTER_PROCESS(PLAYER1,\"dig to close gold\",0,2000,0,0,0)",
    "START_MONEY(ALL_PLAYERS,2500)",
    "MAX_CREATURES(ALL_PLAYERS,20)",
    "RESEARCH(ALL_PLAYERS,ROOM,WORKSHOP,4000)",
    "RESEARCH(ALL_PLAYERS,MAGIC,POWER_SPEED,9000)",
    "RESEARCH(ALL_PLAYERS,CREATURE,TROLL,1)",
    "TRAP_AVAILABLE(ALL_PLAYERS,BOULDER,1,0)",
    "DOOR_AVAILABLE(ALL_PLAYERS,WOOD,1,0)",
    "SET_CREATURE_MAX_LEVEL(PLAYER0,ORC,6)",
    "SET_HATE(1,0,60)",
    "SET_TIMER(PLAYER0,TIMER0)",
    "SET_FLAG(PLAYER0,FLAG2,1)",
    "ALLY_PLAYERS(PLAYER2,PLAYER3)",
    "ROOM_AVAILABLE(ALL_PLAYERS,TREASURE,1,1)",
    "ROOM_AVAILABLE(ALL_PLAYERS,LAIR,1,1)",
    "ROOM_AVAILABLE(ALL_PLAYERS,GARDEN,1,1)",
    "ROOM_AVAILABLE(ALL_PLAYERS,TRAINING,1,1)",
    "ROOM_AVAILABLE(ALL_PLAYERS,RESEARCH,1,1)",
    "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)",
    "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_IMP,1,1)",
    "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_SLAP,1,1)",
    "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_POSSESS,1,1)",
    "CREATURE_AVAILABLE(ALL_PLAYERS,FLY,1,1)",
    "CREATURE_AVAILABLE(ALL_PLAYERS,BUG,1,1)",
    "ADD_CREATURE_TO_POOL(FLY,6)",
    "ADD_CREATURE_TO_POOL(BUG,4)",
#if GH_VARIANT_XP
    "REM the expansion's own commands, before the objective that the level starts with",
    "QUICK_OBJECTIVE(2,\"Hold the gate\",PLAYER0)",
    "QUICK_INFORMATION(3,\"A rival digs near\")",
#endif
    "DISPLAY_OBJECTIVE(34,PLAYER1)",
    "",
    "CREATE_PARTY(DIGGERS)",
    "ADD_TO_PARTY(DIGGERS,KNIGHT,5,400,ATTACK_DUNGEON_HEART,0)",
    "ADD_TO_PARTY(DIGGERS,THIEF,3,0,STEAL_SPELLS,0)",
    "",
    "IF(PLAYER0,TIMER0,>,3600)",
    "    ADD_TUNNELLER_PARTY_TO_LEVEL(PLAYER_GOOD,DIGGERS,-1,DUNGEON,0,4,300)",
    "    IF_AVAILABLE(PLAYER0,MAGIC,==,1)",
    "        SET_FLAG(PLAYER0,FLAG3,1)",
    "    ENDIF",
    "ENDIF",
    "IF(PLAYER0,FLAG2,==,1)",
    "    ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,2,ACTION_POINT,1,2,0)",
    "ENDIF",
    "",
    "",
    "REM the rival's computer and the kinds' values",
    "SET_COMPUTER_GLOBALS(PLAYER1,60,1,1,1,100,1)",
    "SET_COMPUTER_CHECKS(PLAYER1,\"check money\",10,0,0,0,0)",
    "SET_COMPUTER_EVENT(PLAYER1,\"event pay day\",1,2)",
    "SET_MUSIC(3)",
    "SET_CREATURE_HEALTH(TROLL,900)",
    "SET_CREATURE_STRENGTH(TROLL,40)",
    "SET_CREATURE_ARMOUR(TROLL,20)",
    "SET_CREATURE_FEAR(TROLL,30)",
    "DEAD_CREATURES_RETURN_TO_POOL(1)",
    "TUTORIAL_FLASH_BUTTON(3,60)",
    "BONUS_LEVEL_TIME(12000)",
    "",
    "REM one condition of every kind",
    "IF(PLAYER0,MONEY,>=,100000)",
    "    SET_FLAG(PLAYER0,FLAG4,1)",
    "ENDIF",
    "IF(PLAYER0,BREAK_IN,>,0)",
    "    DISPLAY_INFORMATION_WITH_POS(35,10,12)",
    "    RESET_ACTION_POINT(1)",
    "ENDIF",
    "IF(PLAYER0,TROLL,>=,2)",
    "    SET_FLAG(PLAYER0,FLAG5,2)",
    "ENDIF",
    "IF(PLAYER0,TOTAL_IMPS,<,2)",
    "    ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,PLAYER0,1,1,0)",
    "ENDIF",
    "IF(PLAYER0,TOTAL_RESEARCH,>=,50)",
    "    ROOM_AVAILABLE(PLAYER0,WORKSHOP,1,1)",
    "ENDIF",
    "IF(PLAYER0,TOTAL_DOORS,>=,3)",
    "    DOOR_AVAILABLE(PLAYER0,BRACED,1,0)",
    "ENDIF",
    "IF(PLAYER0,TOTAL_AREA,>,200)",
    "    MAX_CREATURES(PLAYER0,25)",
    "ENDIF",
    "IF(PLAYER0,TOTAL_CREATURES_LEFT,>,5)",
    "    SET_HATE(4,0,100)",
    "ENDIF",
    "IF(PLAYER0,CREATURES_ANNOYED,>,3)",
    "    ADD_CREATURE_TO_POOL(TROLL,2)",
    "ENDIF",
    "IF(PLAYER0,BATTLES_LOST,>,2)",
    "    ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,-1,DUNGEON_HEART,0,3,100)",
    "ENDIF",
    "IF(PLAYER0,BATTLES_WON,>,2)",
    "    ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,3,APPROPIATE_DUNGEON,0,2,0)",
    "ENDIF",
    "IF(PLAYER0,ROOMS_DESTROYED,>,0)",
    "    DISPLAY_OBJECTIVE(36,-2)",
    "ENDIF",
    "IF(PLAYER0,SPELLS_STOLEN,>,0)",
    "    DISPLAY_OBJECTIVE(37,4)",
    "ENDIF",
    "IF(PLAYER0,TIMES_BROKEN_INTO,>,0)",
    "    SET_TIMER(PLAYER0,TIMER1)",
    "ENDIF",
    "IF(PLAYER0,GOLD_POTS_STOLEN,>,0)",
    "    SET_FLAG(PLAYER0,FLAG6,1)",
    "ENDIF",
    "IF(PLAYER0,TOTAL_GOLD_MINED,>=,5000)",
    "    MAGIC_AVAILABLE(PLAYER0,POWER_LIGHTNING,1,1)",
    "ENDIF",
    "IF(PLAYER0,DOORS_DESTROYED,>,0)",
    "    TRAP_AVAILABLE(PLAYER0,ALARM,1,1)",
    "ENDIF",
    "IF(PLAYER0,CREATURES_SCAVENGED_LOST,>,0)",
    "    CREATURE_AVAILABLE(PLAYER0,ORC,1,0)",
    "ENDIF",
    "IF(PLAYER0,CREATURES_SCAVENGED_GAINED,>,0)",
    "    RESEARCH(PLAYER0,ROOM,TRAINING,3000)",
    "ENDIF",
    "IF(PLAYER0,TREASURE,>=,9)",
    "    SET_GENERATE_SPEED(300)",
    "ENDIF",
    "IF(PLAYER0,WOOD,==,1)",
    "    SET_FLAG(PLAYER0,FLAG0,1)",
    "ENDIF",
    "IF_AVAILABLE(PLAYER0,BOULDER,==,1)",
    "    SET_FLAG(PLAYER0,FLAG1,1)",
    "ENDIF",
    "IF_AVAILABLE(PLAYER0,TREASURE,==,1)",
    "    SET_FLAG(PLAYER0,FLAG7,1)",
    "ENDIF",
    "IF_AVAILABLE(PLAYER0,POWER_SPEED,==,1)",
    "    SET_FLAG(PLAYER0,FLAG7,2)",
    "ENDIF",
    "IF_AVAILABLE(PLAYER0,WOOD,==,1)",
    "    SET_FLAG(PLAYER0,FLAG6,2)",
    "ENDIF",
    "",
    "IF(PLAYER1,DUNGEON_DESTROYED,==,1)",
    "    IF(PLAYER_GOOD,TOTAL_CREATURES,==,0)",
    "        WIN_GAME",
    "    ENDIF",
    "ENDIF",
    "IF(PLAYER0,ALL_DUNGEONS_DESTROYED,==,1)",
    "    WIN_GAME",
    "ENDIF",
    "IF(PLAYER0,DUNGEON_DESTROYED,==,1)",
    "    LOSE_GAME",
    "ENDIF",
    "IF(ALL_PLAYERS,TOTAL_CREATURES,>,40)",
    "    IF(PLAYER1,MONEY,<,100)",
    "        LOSE_GAME",
    "    ENDIF",
    "ENDIF",
};

// Level 5: a script that plays itself. The objective comes on the first turn, a hero
// party arrives at action point 1, a tunneller leaves gate 1 for PLAYER0's realm, and
// the level is won once PLAYER0 holds out; it is lost if the heart falls.
const char* const kLevel5[] = {
    "REM Gloomhold data kit: level 5, arrivals",
    "MAX_CREATURES(PLAYER0,10)",
    "START_MONEY(PLAYER0,1000)",
    "CREATE_PARTY(VANGUARD)",
    "ADD_TO_PARTY(VANGUARD,ARCHER,1,0,ATTACK_ENEMIES,0)",
    "ADD_TO_PARTY(VANGUARD,KNIGHT,4,50,ATTACK_DUNGEON_HEART,20)",
    "ADD_TO_PARTY(VANGUARD,ARCHER,2,0,ATTACK_ENEMIES,0)",
    "",
    "IF(PLAYER0,GAME_TURN,>=,1)",
    "    DISPLAY_OBJECTIVE(31,PLAYER0)",
    "ENDIF",
    "IF(PLAYER0,GAME_TURN,>=,40)",
    "    ADD_PARTY_TO_LEVEL(PLAYER_GOOD,VANGUARD,1,1)",
    "ENDIF",
    "IF(PLAYER0,GAME_TURN,>=,60)",
    "    ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,-1,DUNGEON,0,1,0)",
    "ENDIF",
    "IF(PLAYER0,GAME_TURN,>=,300)",
    "    WIN_GAME",
    "ENDIF",
    "IF(PLAYER0,DUNGEON_DESTROYED,==,1)",
    "    LOSE_GAME",
    "ENDIF",
};

// Takes the array by reference so that its length comes from the type; adding or removing a script
// line needs no count to be changed. Every line gets its CR LF, the last one too, so joined texts
// can be put one after another without two commands running together. An empty string in an array
// becomes a blank line.
template <size_t N>
std::string join_crlf(const char* const (&lines)[N]) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

// Each number here needs its own case in level_script_text. The order is the order in which the
// files are written.
std::vector<int> script_levels() { return {1, 2, 5}; }

// Builds 42 lines: 14 rooms, 18 powers, 6 traps and 4 doors, in that order. The player keyword is
// put in just as given, so a wrong one shows up only when the script is read, not here.
std::string grant_everything(const char* player) {
  std::string lines;
  // Writes one command with the third argument fixed at 1. For PLAYER0, a grant of TRAP_AVAILABLE,
  // LAVA and 2 gives TRAP_AVAILABLE(PLAYER0,LAVA,1,2). The command is made a std::string first
  // because two plain C strings cannot be added with +.
  auto grant = [&](const char* command, const char* what, const char* amount) {
    lines += std::string(command) + "(" + player + "," + what + ",1," + amount + ")\r\n";
  };
  for (const char* room : {"TREASURE", "RESEARCH", "PRISON", "TORTURE", "TRAINING", "WORKSHOP", "SCAVENGER", "TEMPLE",
                           "GRAVEYARD", "BARRACKS", "GARDEN", "LAIR", "BRIDGE", "GUARD_POST"})
    grant("ROOM_AVAILABLE", room, "1");
  for (const char* power : {"POWER_HAND", "POWER_IMP", "POWER_OBEY", "POWER_SLAP", "POWER_SIGHT", "POWER_CALL_TO_ARMS",
                            "POWER_CAVE_IN", "POWER_HEAL_CREATURE", "POWER_HOLD_AUDIENCE", "POWER_LIGHTNING",
                            "POWER_SPEED", "POWER_PROTECT", "POWER_CONCEAL", "POWER_DISEASE", "POWER_CHICKEN",
                            "POWER_DESTROY_WALLS", "POWER_POSSESS", "POWER_ARMAGEDDON"})
    grant("MAGIC_AVAILABLE", power, "1");
  // The last argument is the number of crates here, so 2 puts traps at hand at once, where level
  // 2's own BOULDER line, ending in 0, gives none. LIGHTNING in this list is the trap; the power
  // of that kind is POWER_LIGHTNING above.
  for (const char* trap : {"BOULDER", "ALARM", "POISON_GAS", "LIGHTNING", "WORD_OF_POWER", "LAVA"})
    grant("TRAP_AVAILABLE", trap, "2");
  for (const char* door : {"WOOD", "BRACED", "STEEL", "MAGIC"}) grant("DOOR_AVAILABLE", door, "2");
  return lines;
}

// With PLAYER1 present, its heart stands at the first check, so FLAG7 becomes 1: the second block
// then waits for the heart to fall and the third stays shut. With the seat free, DUNGEON_DESTROYED
// is 1 from the start, FLAG7 stays 0, and only the third block can win, at turn 100,000. The
// script that these lines are added to must not use FLAG7 of PLAYER0 for anything else; level 2's
// script does, so the two do not mix.
std::string rival_win_lines() {
  // These literals do not pass through join_crlf, so each carries its own CR LF.
  return "IF(PLAYER1,DUNGEON_DESTROYED,==,0)\r\n"
         "    SET_FLAG(PLAYER0,FLAG7,1)\r\n"
         "ENDIF\r\n"
         "IF(PLAYER0,FLAG7,==,1)\r\n"
         "    IF(PLAYER1,DUNGEON_DESTROYED,==,1)\r\n"
         "        WIN_GAME\r\n"
         "    ENDIF\r\n"
         "ENDIF\r\n"
         "IF(PLAYER0,FLAG7,==,0)\r\n"
         "    IF(PLAYER0,GAME_TURN,>=,100000)\r\n"
         "        WIN_GAME\r\n"
         "    ENDIF\r\n"
         "ENDIF\r\n";
}

// ALL_PLAYERS covers every seat in one line, so a script needs this text once, whereas
// grant_everything is called for each player that is to have its lines.
std::string dig_and_fight_powers() {
  return "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_IMP,1,1)\r\n"
         "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_POSSESS,1,1)\r\n";
}

// An unknown number gives an empty text and no error, so a caller that needs a script has to test
// for that.
std::string level_script_text(int level) {
  switch (level) {
    // The granted lines come before the rest of the script, so every room and power is available
    // by the time the objective is displayed. The three parts can simply be added up because each
    // ends in CR LF.
    case 1: return join_crlf(kLevel1Head) + grant_everything("PLAYER0") + join_crlf(kLevel1);
    case 2: return join_crlf(kLevel2);
    case 5: return join_crlf(kLevel5);
    default: return {};
  }
}

// Existing things are wiped here, so creatures or objects that a test wants beside the markers
// have to be made after this call. The wipe and the fresh thing tables must also come before the
// gates, which are things themselves and would be lost the other way round.
void lay_script_markers() {
  std::memset(game.action_points, 0, sizeof game.action_points);
  free_all_structures();
  init_thing_tables();
  // Entry 0 stays zeroed; a point's number is also its index in the table, so a script's action
  // point 3 is entry 3.
  for (int n = 1; n <= 5; ++n) {
    ActionPoint& ap = game.action_points[n];
    ap.flags = 0x01;
    // Positions are in 256ths of a cell, hence the shift by 8. Point 1 lands on cell (50, 60) and
    // point 5 on (170, 140); the largest value, 170 * 256 = 43520, still fits in 16 bits.
    ap.x = static_cast<uint16_t>((20 + 30 * n) << 8);
    ap.y = static_cast<uint16_t>((40 + 20 * n) << 8);
    ap.range = 3 << 8;
    ap.number = static_cast<uint16_t>(n);
  }
  // Gate 1 stands on cell (150, 30) and gate 2 on (200, 30), both owned by the hero player.
  for (int g = 1; g <= 2; ++g) {
    const Coord3d pos{static_cast<uint16_t>((100 + 50 * g) << 8), static_cast<uint16_t>(30 << 8), 0};
    // The gate's number goes into class_data[0], which tells the two gates apart. If no object can
    // be made, that gate is left out without any report, so a caller that depends on both has to
    // look for them.
    if (Thing* gate = create_object(pos, 49, game.player_numbers.hero_player_number, -1))
      gate->class_data[0] = static_cast<uint8_t>(g);
  }
}

// Stops at the first failure and returns its message; scripts written before that stay on disk. A
// LEVELS directory that is already there is no error, and older scripts of the same name are
// overwritten.
std::string write_level_scripts(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir + "/LEVELS", ec);
  if (ec) return "cannot create " + dir + "/LEVELS: " + ec.message();
  for (int level : script_levels()) {
    char name[32];
    // Five digits with leading zeros: level 5 becomes /LEVELS/map00005.txt. That is 20 characters
    // and the ending zero, well inside the buffer.
    std::snprintf(name, sizeof name, "/LEVELS/map%05d.txt", level);
    // Binary mode keeps the CR LF pairs as they are; a text stream on Windows would turn each into
    // CR CR LF.
    std::ofstream out(dir + name, std::ios::binary);
    std::string text = level_script_text(level);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that could not be opened also leaves the stream in a failed state, and the write then
    // does nothing, so this one test covers the opening too.
    if (!out) return std::string("cannot write ") + name;
  }
  return "";
}

}  // namespace datakit
