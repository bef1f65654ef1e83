#include "core/local_player.h"
#include "render/palettes.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/install_config.h"
#include "core/player.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "platform/Kyfile.h"
#include "platform/Kypal.h"
#include "platform/Sddsdk.h"

uint8_t flash_palette[kPaletteBytes];

namespace {

constexpr const char* kModule = "palettes";
constexpr int kBrightnessLevels = 5;
constexpr uint8_t kInstancesHoldingTint[] = {17, 18};
constexpr uint8_t kInstancesRaisingTint[] = {5, 6};

uint8_t* const* const kLoadedPalettes[kPaletteIds] = {
    nullptr, &palette_buffer, &blue_palette, &red_palette, &lightning_palette, &dog_palette, &vampire_palette, nullptr};

uint8_t tinted_palette[kPaletteBytes];


void show_palette(const uint8_t* palette) {
  if (!palette) return;
  KyScreenWaitVbl();
  KyPaletteSet(palette);
}

bool one_of(uint8_t value, const uint8_t (&list)[2]) { return value == list[0] || value == list[1]; }

// A 768-byte file of 6-bit components, or nothing.
bool read_palette_file(const char* name, uint8_t* out) {
  std::vector<uint8_t> buffer(kPaletteBytes + 1024);
  if (KyFileUnpackedLength(name) != kPaletteBytes) return false;
  if (KyFileLoad(name, buffer.data(), static_cast<uint32_t>(buffer.size())) != kPaletteBytes) return false;
  for (int i = 0; i < kPaletteBytes; ++i)
    if (buffer[i] > 63) return false;
  std::memcpy(out, buffer.data(), kPaletteBytes);
  return true;
}

uint32_t tint_share(uint32_t damage, uint32_t instance) {
  int64_t t = 0;
  if (damage && instance) t = 12 * int64_t{damage} + 10 * int64_t{instance} - 22;
  else if (damage) t = 12 * int64_t{damage} - 12;
  else t = 10 * int64_t{instance} - 10;
  return static_cast<uint32_t>(t > 120 ? 120 : t);
}

// The base palette pulled towards pure red: m / 120 of each colour stays.
void tint_towards_red(const uint8_t* base, int m, uint8_t* out) {
  for (int i = 0; i < kPaletteBytes; i += 3) {
    const int red = (base[i] - 63) * m / 120 + 63;
    const int green = base[i + 1] * m / 120;
    const int blue = base[i + 2] * m / 120;
    out[i] = static_cast<uint8_t>(red > 63 ? 63 : red);
    out[i + 1] = static_cast<uint8_t>(green > 63 ? 63 : green);
    out[i + 2] = static_cast<uint8_t>(blue > 63 ? 63 : blue);
  }
}

void decay_tints(Player& player) {
  if (player.damage_tint) --player.damage_tint;
  if (!player.instance_tint || one_of(player.player_instance, kInstancesHoldingTint)) return;
  if (!one_of(player.player_instance, kInstancesRaisingTint)) --player.instance_tint;
  else if (player.instance_tint < kInstanceTintMax) ++player.instance_tint;
}

}  // namespace

const uint8_t* palette_of(uint32_t id) {
  if (id == kPaletteFlash) return flash_palette;
  if (id >= kPaletteIds || !kLoadedPalettes[id]) return nullptr;
  return *kLoadedPalettes[id];
}

void load_palette_file(int level, int apply) {
  if (level < 0 || (level & 0x80)) level = 0;
  if (level >= kBrightnessLevels) level = kBrightnessLevels - 1;
  settings.palette_choice = static_cast<uint8_t>(level);
  char relative[32], name[kProgramDirectoryChars + 32];
  std::snprintf(relative, sizeof relative, "DATA\\pal%05d.dat", level);
  if (!program_file_name(name, sizeof name, relative)) std::snprintf(name, sizeof name, "%s", relative);
  uint8_t palette[kPaletteBytes];
  if (!read_palette_file(name, palette)) {
    char message[kProgramDirectoryChars + 64];
    std::snprintf(message, sizeof message, "Cannot load palette file %s", name);
    report_error(kModule, __LINE__, message);
  } else if (palette_buffer) {
    std::memcpy(palette_buffer, palette, kPaletteBytes);
  }
  // The main palette is put back even when this level's file failed: the player asked
  // for the normal view, tints and the blue palette included.
  Player* local = player_get(local_player_number);
  if (apply && local) set_player_palette(*local, kPaletteMain);
}

void set_player_palette(Player& player, uint32_t palette_id) {
  if (palette_id == kPaletteNone || palette_id >= kPaletteIds) return;
  if (palette_id == kPaletteBlue) {
    if (player.flags2 & kPlayerBluePalette) return;
    player.flags2 = static_cast<uint8_t>(player.flags2 | kPlayerBluePalette);
  } else {
    player.flags2 = static_cast<uint8_t>(player.flags2 & ~kPlayerBluePalette);
  }
  if (player.forced_palette != kPaletteNone &&
      (palette_id != player.forced_palette || player.base_palette == palette_id))
    return;
  player.base_palette = palette_id;
  player.damage_tint = 0;
  player.instance_tint = 0;
  if (is_local(player.player_number)) show_palette(palette_of(palette_id));
}

void set_player_palette_normal(Player& player) { set_player_palette(player, kPaletteMain); }

void add_palette_tint(Player& player, int32_t amount) {
  if (!is_local(player.player_number)) return;
  const int64_t d = int64_t{player.damage_tint} + amount;
  player.damage_tint = static_cast<uint32_t>(d < 1 ? 1 : (d > kDamageTintMax ? kDamageTintMax : d));
}

int update_palette_tint(Player& player) {
  if (!is_local(player.player_number) || (player.damage_tint == 0 && player.instance_tint == 0)) return 0;
  const int m = 120 - static_cast<int>(tint_share(player.damage_tint, player.instance_tint));
  const uint8_t* base = palette_of(player.base_palette);
  if (!base) base = palette_of(kPaletteMain);
  decay_tints(player);
  if (base) {
    tint_towards_red(base, m, tinted_palette);
    show_palette(tinted_palette);
  }
  return m;
}

void check_player_palettes(Player& player) {
  if (player.base_palette >= kPaletteIds) {
    report_error(kModule, __LINE__, "Unknown base palette, main palette used");
    player.base_palette = kPaletteMain;
  }
  if (player.forced_palette >= kPaletteIds) {
    report_error(kModule, __LINE__, "Unknown forced palette, none used");
    player.forced_palette = kPaletteNone;
  }
  if (player.damage_tint > kDamageTintMax) player.damage_tint = kDamageTintMax;
  if (player.instance_tint > kInstanceTintMax) player.instance_tint = kInstanceTintMax;
}
