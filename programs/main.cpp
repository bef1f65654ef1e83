// The entry of both programs; which one is chosen by GH_VARIANT_XP.
#include "platform/Kywin.h"
#include "programs/variant.h"

int main(int argc, char** argv) {
  static char command_line[CommandLine::kBufferSize];
  join_arguments(argc, argv, command_line, sizeof command_line);
  return KyWinMain(command_line);
}
