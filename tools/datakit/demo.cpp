#include "tools/datakit/demo.h"
#include "tools/datakit/wav_writer.h"

#include <filesystem>
#include <fstream>

#include "tools/datakit/scripts.h"

namespace datakit {

std::string write_demo_directory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot create " + dir + ": " + ec.message();
  if (auto e = write_sound_files(dir); !e.empty()) return e;
  auto abs = std::filesystem::absolute(dir).string();
  std::ofstream cfg(dir + "/gaoler.cfg", std::ios::binary);
  if (!cfg) return "cannot write gaoler.cfg";
  cfg << "INSTALL_PATH=" << abs << "\r\nINSTALL_TYPE=MAX\r\nLANGUAGE=ENG\r\n";
  if (!cfg.good()) return "cannot write gaoler.cfg";
  return write_level_scripts(abs);
}

}  // namespace datakit
