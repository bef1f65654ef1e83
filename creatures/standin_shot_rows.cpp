/*
 * Picks one of two constant rows: kinds divisible by 4, such as 8, get heavy.
 */
#include "creatures/standin_shot_rows.h"

const ShotCreationRow& shot_creation_row(int kind) {
  static const ShotCreationRow plain{0, 0, 0, 0, 0, 0, 900, 256, 1, 0, 0, 64, 64, 1, 0, 0, 0};
  static const ShotCreationRow heavy{64, 12, 3, 128, 16, 1, 901, 300, 0, 2, 0, 128, 128, 2, 1024, 30, 1};
  return kind % 4 == 0 ? heavy : plain;
}
