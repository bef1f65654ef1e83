#pragma once
// GoogleTest's comparisons bind their arguments to const references, which is
// undefined for a multi-byte field of a packed record (UBSan reports it). pv() copies
// the value first: EXPECT_EQ(pv(game.game_turn), 5u).
template <typename T>
constexpr T pv(T value) {
  return value;
}
