#include "kernel/standin_startup_kernel.h"

#include <cstdio>
#include <cstring>

#include "kernel/GameStructure.h"
#include "platform/Kyfile.h"

char program_directory[kProgramDirectoryChars] = ".";
char install_path[kInstallPathChars + 1] = "";
Settings settings{};
int32_t settings_cpu_family = 0;
int32_t settings_memory_class = 0;
uint8_t game_kind = 0;

int load_install_config() {
  char name[kProgramDirectoryChars + 16];
  std::snprintf(name, sizeof name, "%s\\gaoler.cfg", program_directory);
  char text[1024] = {};
  int32_t len = KyFileLoad(name, text, sizeof text - 1);
  if (len <= 0) return 0;
  const char* key = std::strstr(text, "INSTALL_PATH=");
  if (!key) return 0;
  key += 13;
  size_t n = std::strcspn(key, "\r\n");
  if (n == 0 || n > size_t(kInstallPathChars)) return 0;
  std::memcpy(install_path, key, n);
  install_path[n] = 0;
  return 1;
}

int load_settings() {
  settings = Settings{127, 127, 0};
  return 1;
}

void setup_colour_tables(const uint8_t*, uint8_t*) {}
void init_game() {}
void init_random_offsets() {}
void read_modifier_keys() {}
