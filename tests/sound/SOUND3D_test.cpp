/*
 * Checks how an emitter's place relative to the listener becomes volume, pan and pitch, and how
 * the fixed table of playing records is shared out and freed. The first tests hand a bare emitter
 * to sound3d_volume_pan_pitch and need no sound bank; the later ones open a SoundKit, make
 * emitters by handle and look at the records and the audio calls. Settings and records outlive a
 * single test, so the fixture resets them before and after each one. A change to an emitter
 * reaches its playing records through sound3d_update, which the tests call by hand.
 */
#include <gtest/gtest.h>

#include "support/error_capture.h"
#include "support/sound_kit.h"

namespace {

// The moved flag is left clear and the pitch equals its target, so the pitch stays at 100 unless a
// test sets the flag itself.
SoundEmitter emitter_at(int x, int y, int z, uint8_t mode = 0) {
  SoundEmitter e{};
  e.flags = kEmitterInUse;
  e.mode = mode;
  e.x = uint16_t(x);
  e.y = uint16_t(y);
  e.z = uint16_t(z);
  e.pitch_percent = e.target_pitch_percent = 100;
  return e;
}

// An obstruction callback that answers 0, a blocked line, for whatever two points it is given.
int refuse_all(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

class Positional : public ::testing::Test {
 protected:
  void SetUp() override {
    sound3d_reset();
    sound3d_set_max_distance(kHearing);
    sound3d_set_listener_position(kAt, kAt, 0);
    sound3d_set_listener_angles(0, 0, 0);  // facing -y
  }
  void TearDown() override { sound3d_reset(); }
  static constexpr int kHearing = 5120;
  // Far enough from both ends of the 16-bit range that the offsets used here do not wrap: 20000 -
  // 9000 is 11000 and 20000 + 5121 is 25121.
  static constexpr int kAt = 20000;
};

TEST_F(Positional, VolumeAndPanByPlace) {
  // Volume falls in a straight line from 127 at the listener to 1 at the hearing distance, with
  // whole-number division. At 3000 of 5120 the loss is 3000 * 127 / 5120 = 74, which leaves 53,
  // and the pan shifts by 3000 * 64 / 5120 = 37, to 101 on the right or 27 on the left. Within the
  // full-volume distance the pan stays at 64 even for a sound at the side. Obstruction halves 127
  // to 63, but does nothing when the full-volume distance is not below the hearing distance.
  struct Case {
    const char* name;
    int full;  // full-volume distance
    int dx, dy;
    bool obstructed;
    int volume, pan;
  } cases[] = {
      {"at the listener", 0, 0, 0, false, 127, 64},
      {"at F", 1280, 1280, 0, false, 127, 64},
      {"at H - 1", 0, 0, -(kHearing - 1), false, 1, 64},
      {"beyond H", 0, 0, -9000, false, 1, 64},
      {"obstructed", 0, 0, 0, true, 63, 64},
      {"right", 0, 3000, 0, false, 127 - 3000 * 127 / kHearing, 64 + 3000 * 64 / kHearing},
      {"left", 0, -3000, 0, false, 127 - 3000 * 127 / kHearing, 64 - 3000 * 64 / kHearing},
      {"behind", 0, 0, 3000, false, 127 - 3000 * 127 / kHearing, 64},
      {"H not beyond F", 9000, 3000, 0, true, 127, 64},
  };
  for (const Case& c : cases) {
    sound3d_set_full_volume_distance(c.full);
    // The callback outlasts a case, so a null has to take away the one that the case before may
    // have set.
    sound3d_set_obstruction_callback(c.obstructed ? refuse_all : nullptr);
    SoundEmitter e = emitter_at(kAt + c.dx, kAt + c.dy, 0);
    const HeardAs heard = sound3d_volume_pan_pitch(e);
    EXPECT_EQ(heard.volume, c.volume) << c.name;
    EXPECT_EQ(heard.pan, c.pan) << c.name;
    EXPECT_EQ(heard.pitch_percent, 100) << c.name;
  }
  // Non-positional and never-obstructed emitters ignore place and callback.
  SoundEmitter far = emitter_at(0, 0, 0, kEmitterNonPositional);
  // This emitter is 20000 units off on both x and y, far past the hearing distance of 5120, and
  // still gets full volume.
  EXPECT_EQ(sound3d_volume_pan_pitch(far).volume, 127);
  sound3d_set_obstruction_callback(refuse_all);
  SoundEmitter clear = emitter_at(kAt, kAt, 0, kEmitterNeverObstructed);
  EXPECT_EQ(sound3d_volume_pan_pitch(clear).volume, 127);
}

TEST_F(Positional, PitchFallsWhileTheEmitterRecedes) {
  SoundEmitter e = emitter_at(kAt + 1000, kAt, 0);
  e.last_distance = 1000;
  // The steps build on each other, since the emitter keeps its last pitch and distance. The
  // expected values fit a pitch that goes half of the way to its target on each call, 80 while
  // receding and 100 otherwise: (100 + 80) / 2 = 90, (90 + 80) / 2 = 85, (85 + 100) / 2 = 92 and
  // (92 + 100) / 2 = 96.
  struct Step {
    int x;
    int pitch;
  } steps[] = {{1256, 90}, {1512, 85}, {1300, 92}, {1300, 96}};  // receding twice, approaching, still
  for (const Step& s : steps) {
    e.x = uint16_t(kAt + s.x);
    e.flags |= kEmitterMoved;
    EXPECT_EQ(sound3d_volume_pan_pitch(e).pitch_percent, s.pitch) << s.x;
  }
  e.flags &= uint8_t(~kEmitterMoved);
  // Without the moved flag the pitch returns to 100 at once; another half step would give 98.
  EXPECT_EQ(sound3d_volume_pan_pitch(e).pitch_percent, 100);
}

int records_in_use() {
  int n = 0;
  for (int i = 0; i < kPlayingSamples; ++i) n += sound3d_playing_samples()[i].in_use;
  return n;
}

// The pointer leads into the live table, so comparing two results tells whether a sample kept its
// record. When a sample has several records, the first in use is returned.
const PlayingSample* record_of(int sample) {
  for (int i = 0; i < kPlayingSamples; ++i)
    if (sound3d_playing_samples()[i].in_use && sound3d_playing_samples()[i].sample == sample)
      return &sound3d_playing_samples()[i];
  return nullptr;
}

TEST_F(Positional, SixteenVoicesYieldOnlyToAHigherPriority) {
  SoundKit kit;
  sound3d_set_listener_position(kAt, kAt, 0);
  for (int s = 1; s <= kPlayingSamples; ++s)
    ASSERT_NE(sound_emitter_create(kAt, kAt, 0, s, 0, 100, 256, 0, 0, 2), 0) << s;
  EXPECT_EQ(records_in_use(), kPlayingSamples);
  EXPECT_EQ(sound_emitter_create(kAt, kAt, 0, 40, 0, 100, 256, 0, 0, 2), 0);
  // This counts on handles being given out in order from 1: the sixteen emitters above hold 1 to
  // 16, so the refused one would have had 17.
  EXPECT_FALSE(sound_emitter_in_use(kPlayingSamples + 1));  // the refused emitter was freed
  // The last argument is the priority: 3 beats the sixteen records at 2, while the equal 2 above
  // was refused.
  const int handle = sound_emitter_create(kAt, kAt, 0, 41, 0, 100, 256, 0, 0, 3);
  EXPECT_NE(handle, 0);
  EXPECT_NE(record_of(41), nullptr);
  EXPECT_EQ(record_of(1), nullptr);  // the first of the lowest gave way
  EXPECT_EQ(records_in_use(), kPlayingSamples);
}

TEST_F(Positional, PlayKind3RestartsInTheSameRecord) {
  SoundKit kit;
  sound3d_set_listener_position(kAt, kAt, 0);
  const int h = sound_emitter_create(kAt, kAt, 0, 5, 0, 100, 256, 0, 0, 2);
  ASSERT_NE(h, 0);
  const PlayingSample* first = record_of(5);
  // The seventh argument is the play kind: 3 reuses the record that already plays this sample on
  // this emitter.
  ASSERT_EQ(sound_emitter_play(h, 5, 0, 100, 256, 0, 3, 0, 2), 1);
  EXPECT_EQ(record_of(5), first);
  EXPECT_EQ(records_in_use(), 1);
  ASSERT_EQ(sound_emitter_play(h, 5, 0, 100, 256, 0, 1, 0, 2), 1);  // kind 1 takes a record of its own
  EXPECT_EQ(records_in_use(), 2);
}

TEST_F(Positional, UpdateDropsSilentUnheardAndFinishedSamples) {
  SoundKit kit;
  sound3d_set_listener_position(kAt, kAt, 0);
  const int quiet = sound_emitter_create(kAt, kAt, 0, 5, 0, 100, 0, 0, 0, 2);
  const int moving = sound_emitter_create(kAt, kAt, 0, 6, 0, 100, 256, 255, 0, 2);
  const int flat = sound_emitter_create(0, 0, 0, 7, 0, 100, 256, 255, kEmitterNonPositional, 2);
  ASSERT_TRUE(quiet && moving && flat);
  // It is created within hearing and then moved one unit past the limit, so it is the update that
  // has to drop it, not the creation.
  sound_emitter_set_position(moving, kAt + kHearing + 1, kAt, 0);
  host::null::audio_clear_calls();
  sound3d_update();
  EXPECT_EQ(record_of(5), nullptr);  // volume 0
  EXPECT_EQ(record_of(6), nullptr);  // out of hearing
  ASSERT_NE(record_of(7), nullptr);  // a non-positional one is heard anywhere
  EXPECT_FALSE(sound_emitter_is_silent(flat));
  // The playing bit is looked at after a second update, when the first has already taken the
  // record away.
  sound3d_update();
  EXPECT_TRUE(sound_emitter_is_silent(quiet));  // no record left: the playing bit goes
  EXPECT_TRUE(sound_emitter_in_use(quiet));
  // Volume and pan follow the emitter; pitch does not while fixed.
  const int positional = sound_emitter_create(kAt + 3000, kAt, 0, 8, 0, 100, 256, 255, kSampleFixedPitch, 2);
  host::null::audio_clear_calls();
  sound3d_update();
  bool panned = false, pitched = false;
  for (const auto& c : host::null::audio_calls()) {
    // The library knows a voice by its emitter's handle plus 4000. The expected pan is 64 + 37 =
    // 101, as for the emitter on the right in the table of places.
    panned |= c.name == "SetSamplePan" && c.args[0] == positional + 4000 && c.args[2] == 64 + 3000 * 64 / kHearing;
    pitched |= c.name == "SetSamplePitch" && c.args[0] == positional + 4000;
  }
  EXPECT_TRUE(panned);
  EXPECT_FALSE(pitched);
  // A finished one-shot frees its record.
  const int once = sound_emitter_create(kAt, kAt, 0, 9, 0, 100, 256, 0, 0, 2);
  host::null::audio_render(22050);
  sound3d_update();
  EXPECT_EQ(record_of(9), nullptr);
  EXPECT_FALSE(sound_emitter_has_sample(once));
  // The library is asked about a voice by its handle alone.
  int asked = 0;
  // The log was last cleared before the update that panned sample 8, so it holds the questions of
  // both updates since then.
  for (const auto& c : host::null::audio_calls()) {
    if (c.name != "IsSamplePlaying") continue;
    ++asked;
    EXPECT_EQ(c.args[0], 0);
    EXPECT_EQ(c.args[1], 0);
    EXPECT_NE(c.args[2], 0);
  }
  EXPECT_GT(asked, 0);
}

TEST_F(Positional, ReleaseStopsOnlyEndlessSamples) {
  SoundKit kit;
  sound3d_set_listener_position(kAt, kAt, 0);
  const int h = sound_emitter_create(kAt, kAt, 0, 5, 0, 100, 256, 255, 0, 2);
  // Loop count 0 makes sample 6 a one-shot beside the endless sample 5 (255), and kind 1 gives it
  // its own record, so one release meets both sorts.
  ASSERT_EQ(sound_emitter_play(h, 6, 0, 100, 256, 0, 1, 0, 2), 1);
  sound_emitter_release(h);
  EXPECT_FALSE(sound_emitter_in_use(h));
  EXPECT_EQ(record_of(5), nullptr);
  ASSERT_NE(record_of(6), nullptr);
  EXPECT_EQ(record_of(6)->emitter, nullptr);  // plays out, no longer followed
  // Delete stops everything.
  const int d = sound_emitter_create(kAt, kAt, 0, 7, 0, 100, 256, 0, 0, 2);
  sound_emitter_delete(d);
  EXPECT_EQ(record_of(7), nullptr);
  EXPECT_FALSE(sound_emitter_in_use(d));
  EXPECT_FALSE(sound_emitter_in_use(0));
  EXPECT_FALSE(sound_emitter_in_use(128));
}

TEST_F(Positional, SettingsAreClamped) {
  sound3d_set_max_distance(0);
  EXPECT_EQ(sound3d_hearing_distance(), 1);
  sound3d_set_max_distance(100000);
  EXPECT_EQ(sound3d_hearing_distance(), 65536);
  sound3d_set_max_samples(40);
  EXPECT_EQ(sound3d_max_samples(), 16);
  sound3d_set_max_samples(-3);
  EXPECT_EQ(sound3d_max_samples(), 1);
  // Unlike the settings above, angles wrap instead of stopping at a limit. A full turn is 2048:
  // 2053 becomes 5, while -1 and 4095 both become 2047.
  sound3d_set_listener_angles(2048 + 5, -1, 4095);
  EXPECT_EQ(sound3d_listener().angles[0], 5);
  EXPECT_EQ(sound3d_listener().angles[1], 2047);
  EXPECT_EQ(sound3d_listener().angles[2], 2047);
}

}  // namespace
