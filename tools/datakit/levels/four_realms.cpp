// Level 8, "Four realms": four computer players on the whole map, each in a corner
// with a heart, eight imps, a claimed hall and an entrance of its own, gold and gem
// seams near and far, neutral entrances and a neutral lair to claim, water and lava to
// bridge, walls that cannot be dug, and a hero gate in the middle whose parties and
// tunnellers the script sends out in waves, with a probe into each realm first.
// The realms start rich and the script has them dig and build several rooms at once, so
// that a short run sees every kind of room and fight; level 15 plays on ordinary money.
#include <string>

#include "core/model_tables.h"
#include "core/thing.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"

namespace datakit {

namespace {

constexpr int kSide = 85;
constexpr uint8_t kHoardModel = 56;
constexpr char kNeutralDigit = '5';

// Every slab of a feature is laid four times, mirrored into each player's corner;
// player 0 owns the top left.
struct Mirror {
  KitLevel& level;
  int mx(int x, int p) const { return p & 1 ? kSide - 1 - x : x; }
  int my(int y, int p) const { return p & 2 ? kSide - 1 - y : y; }
  void rect(int x0, int y0, int x1, int y1, char kind, char owner, int p) const {
    const int ax = mx(x0, p), bx = mx(x1, p), ay = my(y0, p), by = my(y1, p);
    const int lx = ax < bx ? ax : bx, hx = ax < bx ? bx : ax, ly = ay < by ? ay : by, hy = ay < by ? by : ay;
    for (int y = ly; y <= hy; ++y)
      for (int x = lx; x <= hx; ++x) level.rows[y][x] = kind;
    paint_owner(level.owners, lx, ly, hx, hy, owner);
  }
  void all(int x0, int y0, int x1, int y1, char kind, bool owned = false) const {
    for (int p = 0; p < 4; ++p) rect(x0, y0, x1, y1, kind, owned ? static_cast<char>('0' + p) : kNeutralDigit, p);
  }
};

const char* const kRooms[] = {"ENTRANCE", "TREASURE", "RESEARCH", "PRISON", "TORTURE", "TRAINING", "WORKSHOP",
                              "SCAVENGER", "TEMPLE", "GRAVEYARD", "BARRACKS", "GARDEN", "LAIR", "BRIDGE",
                              "GUARD_POST"};
const char* const kPowers[] = {"POWER_HAND", "POWER_IMP", "POWER_OBEY", "POWER_SLAP", "POWER_SIGHT",
                               "POWER_CALL_TO_ARMS", "POWER_CAVE_IN", "POWER_HEAL_CREATURE", "POWER_HOLD_AUDIENCE",
                               "POWER_LIGHTNING", "POWER_SPEED", "POWER_PROTECT", "POWER_CONCEAL", "POWER_DISEASE",
                               "POWER_CHICKEN", "POWER_DESTROY_WALLS", "POWER_POSSESS", "POWER_ARMAGEDDON"};
const char* const kTraps[] = {"BOULDER", "ALARM", "POISON_GAS", "LIGHTNING", "WORD_OF_POWER", "LAVA"};
const char* const kDoors[] = {"WOOD", "BRACED", "STEEL", "MAGIC"};
// The kinds the entrances attract, with the pool's count of each: 212 in all, enough
// for every player to pass 30 creatures while the others take their share.
const struct {
  const char* name;
  int count;
} kPool[] = {{"FLY", 24},      {"BUG", 24},        {"ORC", 20},       {"TROLL", 18},        {"DEMONSPAWN", 18},
             {"SPIDER", 16},   {"SORCEROR", 16},   {"BILE_DEMON", 14}, {"DARK_MISTRESS", 14}, {"HELL_HOUND", 14},
             {"SKELETON", 12}, {"VAMPIRE", 8},     {"GHOST", 8},      {"TENTACLE", 6},      {"DRAGON", 4},
             {"HORNY", 2}};

std::string four_realms_script() {
  std::string s =
      "REM Gloomhold data kit: level 8, four realms\r\n"
      "COMPUTER_PLAYER(PLAYER0,0)\r\n"
      "COMPUTER_PLAYER(PLAYER1,1)\r\n"
      "COMPUTER_PLAYER(PLAYER2,3)\r\n"
      "COMPUTER_PLAYER(PLAYER3,4)\r\n"
      // Each realm digs several rooms at once and keeps digging while its imps are busy.
      "SET_COMPUTER_GLOBALS(PLAYER0,300,1,1,3,100,1)\r\n"
      "SET_COMPUTER_GLOBALS(PLAYER1,300,1,8,3,100,1)\r\n"
      "SET_COMPUTER_GLOBALS(PLAYER2,300,1,10,3,100,1)\r\n"
      "SET_COMPUTER_GLOBALS(PLAYER3,300,1,6,3,100,1)\r\n"
      "SET_COMPUTER_CHECKS(ALL_PLAYERS,\"CHECK FOR ENOUGH IMPS\",150,32,5,0,0)\r\n"
      "SET_GENERATE_SPEED(60)\r\n"
      "START_MONEY(ALL_PLAYERS,800000)\r\n"
      // Rivals are attacked once a realm holds 15% of its creature limit, not 80%.
      "SET_COMPUTER_PROCESS(ALL_PLAYERS,\"ATTACK PLAN 1\",0,55,3,15,0)\r\n"
      "SET_COMPUTER_PROCESS(ALL_PLAYERS,\"ATTACK SAFE ATTACK\",0,25,3,15,0)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,20)\r\n";
  for (const char* room : kRooms) s += std::string("ROOM_AVAILABLE(ALL_PLAYERS,") + room + ",1,1)\r\n";
  for (const char* power : kPowers) s += std::string("MAGIC_AVAILABLE(ALL_PLAYERS,") + power + ",1,1)\r\n";
  for (const char* trap : kTraps) s += std::string("TRAP_AVAILABLE(ALL_PLAYERS,") + trap + ",1,2)\r\n";
  for (const char* door : kDoors) s += std::string("DOOR_AVAILABLE(ALL_PLAYERS,") + door + ",1,2)\r\n";
  for (const auto& kind : kPool) {
    s += std::string("CREATURE_AVAILABLE(ALL_PLAYERS,") + kind.name + ",1,1)\r\n";
    s += std::string("ADD_CREATURE_TO_POOL(") + kind.name + "," + std::to_string(kind.count) + ")\r\n";
  }
  s +=
      "\r\n"
      "CREATE_PARTY(SCOUTS)\r\n"
      "ADD_TO_PARTY(SCOUTS,ARCHER,2,100,ATTACK_ENEMIES,0)\r\n"
      "ADD_TO_PARTY(SCOUTS,BARBARIAN,2,100,ATTACK_ENEMIES,0)\r\n"
      "ADD_TO_PARTY(SCOUTS,DWARFA,1,50,STEAL_GOLD,200)\r\n"
      "CREATE_PARTY(PROBE)\r\n"
      "ADD_TO_PARTY(PROBE,ARCHER,1,0,ATTACK_ENEMIES,0)\r\n"
      "ADD_TO_PARTY(PROBE,BARBARIAN,1,0,ATTACK_ENEMIES,0)\r\n"
      "CREATE_PARTY(RAIDERS)\r\n"
      "ADD_TO_PARTY(RAIDERS,KNIGHT,4,400,ATTACK_DUNGEON_HEART,0)\r\n"
      "ADD_TO_PARTY(RAIDERS,WIZARD,3,200,ATTACK_ENEMIES,0)\r\n"
      "ADD_TO_PARTY(RAIDERS,MONK,3,200,ATTACK_ENEMIES,0)\r\n"
      "ADD_TO_PARTY(RAIDERS,THIEF,2,0,STEAL_SPELLS,0)\r\n"
      "\r\n";
  // A probe walks into each realm by the back door (action points 6-9), so that every
  // realm has fought before turn 5,000; tunnelling parties head for each Gaoler in
  // turn, then waves come from the gate and larger parties follow.
  for (int p = 0; p < 4; ++p) {
    s += "IF(PLAYER0,GAME_TURN,>=," + std::to_string(2500 + 200 * p) + ")\r\n";
    s += "    ADD_PARTY_TO_LEVEL(PLAYER_GOOD,PROBE," + std::to_string(6 + p) + ",1)\r\n";
    s += "ENDIF\r\n";
  }
  for (int p = 0; p < 4; ++p) {
    s += "IF(PLAYER0,GAME_TURN,>=," + std::to_string(1500 + 400 * p) + ")\r\n";
    s += "    ADD_TUNNELLER_PARTY_TO_LEVEL(PLAYER_GOOD,SCOUTS,-1,DUNGEON," + std::to_string(p) + ",2,100)\r\n";
    s += "ENDIF\r\n";
  }
  static const int kWaves[] = {4000, 6500, 9000, 11500, 14000, 16500, 19000};
  for (int i = 0; i < 7; ++i) {
    const std::string turn = std::to_string(kWaves[i]);
    s += "IF(PLAYER0,GAME_TURN,>=," + turn + ")\r\n";
    s += std::string("    ADD_PARTY_TO_LEVEL(PLAYER_GOOD,") + (i % 2 ? "RAIDERS" : "SCOUTS") + ",-1,1)\r\n";
    s += "ENDIF\r\n";
    s += "IF(PLAYER0,GAME_TURN,>=," + std::to_string(kWaves[i] + 1000) + ")\r\n";
    s += "    ADD_TUNNELLER_PARTY_TO_LEVEL(PLAYER_GOOD,RAIDERS,-1,DUNGEON," + std::to_string(i % 4) + ",3,300)\r\n";
    s += "ENDIF\r\n";
  }
  // A first lair sized for twenty; then room for forty each.
  s += "IF(PLAYER0,GAME_TURN,>=,5000)\r\n"
       "    MAX_CREATURES(ALL_PLAYERS,40)\r\n"
       "ENDIF\r\n";
  s += "IF(PLAYER0,GAME_TURN,>=,6000)\r\n"
       "    ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,-1,APPROPIATE_DUNGEON,0,4,100)\r\n"
       "ENDIF\r\n"
       "IF(PLAYER0,ALL_DUNGEONS_DESTROYED,==,1)\r\n"
       "    WIN_GAME\r\n"
       "ENDIF\r\n";
  return s;
}

}  // namespace

KitLevel four_realms() {
  KitLevel l;
  l.number = 8;
  l.name = "Four realms";
  l.players = 4;
  l.texture_set = 1;
  for (int y = 0; y < kSide; ++y) {
    std::string row(kSide, '.');
    row.front() = row.back() = '#';
    l.rows.push_back(y == 0 || y == kSide - 1 ? std::string(kSide, '#') : row);
  }
  l.owners.assign(kSide, std::string(kSide, ' '));
  const Mirror m{l};
  // Each realm: the heart in a claimed hall with its own entrance at the edge, gold
  // close by and further out, a gem seam, a neutral lair to claim, a pond, a lava pit
  // and two walls no imp can dig.
  m.all(4, 4, 11, 11, 'c', true);
  m.all(7, 7, 9, 9, 'H', true);
  // A treasury holding gold from the start: the start money is reserve gold, and a
  // creature sent to be paid at an empty treasury forfeits its pay and soon leaves.
  m.all(4, 4, 6, 6, 'T', true);
  m.all(12, 7, 14, 9, 'E', true);
  m.all(14, 4, 16, 7, '$');
  m.all(4, 15, 6, 17, '$');
  m.all(23, 21, 28, 23, '$');
  m.all(30, 6, 31, 7, 'g');
  m.all(11, 24, 13, 26, 'L');
  m.all(24, 29, 30, 33, '~');
  m.all(31, 15, 35, 17, '=');
  m.all(20, 2, 21, 9, '#');
  m.all(2, 33, 9, 34, '#');
  // Between the realms: gold along the middle lines, a neutral entrance on each, and
  // the heroes' yard with their gate at the centre, open to the earth around it.
  m.all(40, 10, 41, 14, '$');
  m.all(10, 40, 14, 41, '$');
  m.all(41, 24, 43, 26, 'E');
  m.all(24, 41, 26, 43, 'E');
  m.all(37, 37, 42, 42, '_');
  for (int p = 0; p < 4; ++p) m.rect(37, 37, 42, 42, '_', '4', p);
  l.rows[42][42] = '_';
  l.owners[42][42] = '4';

  for (int p = 0; p < 4; ++p) {
    const uint8_t owner = static_cast<uint8_t>(p);
    l.things.push_back(thing_on_slab(m.mx(8, p), m.my(8, p), kThingObject, kModelHeart, owner));
    for (int i = 0; i < 9; ++i)
      l.things.push_back(thing_on_slab(m.mx(4 + i % 3, p), m.my(4 + i / 3, p), kThingObject, kHoardModel, owner));
    for (int i = 0; i < 8; ++i)
      l.things.push_back(creature_on_slab(m.mx(5 + i % 4, p), m.my(10 + i / 4, p), kImpKind, owner, static_cast<uint8_t>(i % 2)));
    l.lights.push_back(static_light(m.mx(8, p), m.my(8, p), 2560, 40));
    l.lights.push_back(static_light(m.mx(19, p), m.my(14, p), 1536, 32));
  }
  l.things.push_back(hero_gate(42, 42, 1));
  l.lights.push_back(static_light(42, 42, 2560, 40));
  l.action_points = {action_point(42, 42, 1), action_point(42, 25, 2), action_point(25, 42, 3),
                     action_point(59, 42, 4), action_point(42, 59, 5)};
  for (int p = 0; p < 4; ++p)
    l.action_points.push_back(action_point(m.mx(11, p), m.my(11, p), static_cast<uint8_t>(6 + p)));
  l.script = four_realms_script();
  return l;
}

}  // namespace datakit
