// The runner's table of what each Gaoler has at the end of a run, and the saved games
// it writes at a turn and starts from.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/game_rules.h"
#include "creatures/imp_common.h"
#include "core/GameStructure.h"
#include "core/install_config.h"
#include "host/files.h"
#include "kernel/saved_games.h"
#include "platform/Kyfile.h"
#include "rooms/room_kinds.h"
#include "tools/runner/runner.h"
#include "tools/runner/runner_internal.h"

namespace runner {

namespace {

// The slot the runner's saves pass through on their way to and from the given file.
constexpr int kRunnerSaveSlot = kSaveSlots - 1;

bool counts_as_built(int kind) { return kind != kRoomEntrance && kind != kRoomHeart && kind > 0 && kind < kRoomKinds; }

bool is_gaoler(int p) {
  const Player& player = game.players[p];
  return (player.flags & kPlayerInUse) && player.kind == kPlayerKindGaoler;
}

// A dungeon's hate of a player grows by the game's kill value each time that player's
// creatures kill or knock out one of its own, and by nothing else but a script.
int gaoler_kills_by(int p) {
  const int32_t weight = game_rules::kill_value();
  if (weight <= 0) return 0;
  int32_t hate = 0;
  for (int q = 0; q < 4; ++q)
    if (q != p && is_gaoler(q)) hate += game.dungeons[q].hate[p];
  return static_cast<int>(hate / weight);
}

}  // namespace

int PlayerTable::room_kinds() const {
  int n = 0;
  for (int kind = 0; kind < kRoomKinds; ++kind) n += counts_as_built(kind) && rooms_of_kind[kind] > 0;
  return n;
}

std::vector<PlayerTable> collect_table() {
  std::vector<PlayerTable> table;
  for (int p = 0; p < 4; ++p) {
    if (!is_gaoler(p)) continue;
    const Dungeon& d = game.dungeons[p];
    PlayerTable row;
    row.player = p;
    for (const Thing& t : game.things) {
      if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature || t.owner != p) continue;
      ++(t.model == kImpKind ? row.imps : row.creatures);
    }
    for (const Room& r : game.rooms)
      if ((r.flags & 1) && r.owner == p && r.kind < kRoomKinds) ++row.rooms_of_kind[r.kind];
    row.gold = d.total_gold;
    row.gold_mined = d.gold_mined;
    row.slabs_dug = d.slabs_dug;
    row.kills = d.script_counters[2];
    row.deaths = d.script_counters[1];
    row.gaoler_kills = gaoler_kills_by(p);
    if (d.heart_thing > 0 && d.heart_thing < kThingSlots && (game.things[d.heart_thing].flags & kThingInUse))
      row.heart_health = game.things[d.heart_thing].health;
    table.push_back(row);
  }
  return table;
}

std::string format_table(const Result& result) {
  std::string out;
  for (const PlayerTable& row : result.table) {
    std::string rooms;
    for (int kind = 0; kind < kRoomKinds; ++kind)
      if (row.rooms_of_kind[kind] > 0)
        rooms += (rooms.empty() ? "" : ",") + std::to_string(kind) + ":" + std::to_string(row.rooms_of_kind[kind]);
    char line[512];
    std::snprintf(line, sizeof line,
                  "player %d creatures %d imps %d room_kinds %d rooms %s gold %d mined %d dug %d kills %d deaths %d "
                  "heart %d gaoler_kills %d\n",
                  row.player, row.creatures, row.imps, row.room_kinds(), rooms.empty() ? "-" : rooms.c_str(), row.gold,
                  row.gold_mined, row.slabs_dug, row.kills, row.deaths, row.heart_health, row.gaoler_kills);
    out += line;
  }
  return out;
}

std::string write_saved_game(const std::string& path) {
  set_save_catalogue_entry(game.save_catalogue, kRunnerSaveSlot, "runner");
  char name[kProgramDirectoryChars + 32];
  if (!saved_game_file_name(kRunnerSaveSlot, name, sizeof name) || !save_game(kRunnerSaveSlot))
    return "the game could not be saved";
  std::vector<uint8_t> bytes(sizeof game);
  if (KyFileLoad(name, bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
    return "the saved game could not be read back";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? "" : "cannot write " + path;
}

bool load_saved_game(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  char name[kProgramDirectoryChars + 32];
  if (!saved_game_file_name(kRunnerSaveSlot, name, sizeof name)) return false;
  // Written under a name of this process's own and renamed into the slot, so runners
  // loading games on one data folder at once never read each other's half-written copy.
  const std::string own = std::string(name) + "." + std::to_string(std::random_device{}());
  if (KyFileSave(own.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()) ||
      !host::file_rename(own, name)) {
    host::file_delete(own);
    return false;
  }
  set_save_catalogue_entry(game.save_catalogue, kRunnerSaveSlot, "runner");
  if (!load_game(kRunnerSaveSlot)) return false;
  game.header.load_slot = kRunnerSaveSlot;
  return true;
}

}  // namespace runner
