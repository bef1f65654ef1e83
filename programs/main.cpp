// The entry of both programs; which one is chosen by GH_VARIANT_XP.
#include "programs/variant.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
