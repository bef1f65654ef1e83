#pragma once
// STAND-INS for the columns of the creature kind and shot rows that the per-class thing
// updates read and that no row holds yet, until those rows are built. Invented values:
// odd creature kinds are hurt by lava (4 a turn), even ones are not; every kind bleeds
// and walks on ordinary feet; shots have no flight sample and their life runs down.
int creature_lava_damage(int kind);
int creature_bleeds(int kind);
int creature_foot_type(int kind);
int creature_corpse_anger(int kind, int own_corpse);
int shot_flight_sample(int shot_kind);
int shot_life_counts_down(int shot_kind);

