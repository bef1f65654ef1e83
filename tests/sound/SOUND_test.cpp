/*
 * Checks the layer that ties sounds to game things: creature voices and footsteps, room ambience,
 * non-positional and speech samples, and what a load does to them. A thing keeps its emitter's
 * handle in sound_emitter, 0 for none, and its samples share that emitter; the audio library sees
 * the handle plus 4000. The tests fill the global game structure by hand, call the layer and read
 * the started samples back from the null audio library's log. That log grows until it is cleared,
 * so a test clears it wherever earlier starts would be counted too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "creatures/creature_kinds.h"
#include "core/records/person.h"
#include "kernel/game_support.h"
#include "core/GameStructure.h"
#include "core/random.h"
#include "support/error_capture.h"
#include "support/sound_kit.h"

namespace {

constexpr uint16_t kAt = 20000;

// The kit is a member and so is built before SetUp runs: the listener is placed after the banks
// have opened, and the calls made by opening them are cleared. The game structure and sound_off
// are globals, so TearDown puts them back for the next test.
class SoundLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    sound3d_set_listener_position(kAt, kAt, 0);
    host::null::audio_clear_calls();
  }
  void TearDown() override {
    sound_off = false;
    std::memset(&game, 0, sizeof game);
  }
  // A creature thing of the kind at the listener, with control record 1.
  Thing& creature(int kind, uint16_t index = 10) {
    // Only the fields below are written. A second call for the same index keeps the rest of the
    // thing, its sound emitter included.
    Thing& t = game.things[index];
    t.flags = kThingInUse;
    t.thing_class = kThingCreature;
    t.index = index;
    t.model = uint8_t(kind);
    t.pos = {kAt, kAt, 0};
    t.person = 1;
    return t;
  }
  SoundKit kit;
};

TEST_F(SoundLayer, AThingBeyondHearingGetsNoEmitter) {
  struct Case {
    int dx;
    bool heard;
  } cases[] = {{5119, true}, {5120, false}, {5121, false}};
  for (const Case& c : cases) {
    Thing t{};
    t.pos = {uint16_t(kAt + c.dx), kAt, 0};
    // Hearing ends just before 5120: at 5119 the thing gets an emitter, at 5120 it gets none and
    // its handle stays 0.
    EXPECT_EQ(thing_play_sample(t, 5, 100, 0, 3, 0, 2, 256) != 0, c.heard) << c.dx;
    EXPECT_EQ(t.sound_emitter != 0, c.heard) << c.dx;
    // The thing is a local that is about to go, so its emitter has to be freed here; in the
    // unheard cases the handle passed is 0.
    sound_emitter_delete(t.sound_emitter);
  }
}

TEST_F(SoundLayer, ThingSamplesShareTheThingsEmitter) {
  Thing t{};
  t.pos = {kAt, kAt, 0};
  ASSERT_NE(thing_play_sample(t, 5, 100, 0, 3, 0, 2, 256), 0);
  const int handle = t.sound_emitter;
  // The thing has an emitter by now, so the sample is added to it and the handle must not change.
  EXPECT_EQ(thing_play_sample(t, 6, 100, 0, 3, 0, 2, 256), 1);
  EXPECT_EQ(t.sound_emitter, handle);
  EXPECT_TRUE(thing_sample_playing(t, 6));
  thing_stop_sample(t, 6);
  EXPECT_FALSE(thing_sample_playing(t, 6));
  EXPECT_EQ(SoundKit::started()[0].first, handle + 4000);
  // A handle that is not in use is dropped with a report and replaced.
  Thing stale{};
  stale.pos = t.pos;
  // No emitter was made with this handle, as can happen when a thing outlives its emitter.
  stale.sound_emitter = 99;
  ErrorCapture errors;
  EXPECT_NE(thing_play_sample(stale, 5, 100, 0, 3, 0, 2, 256), 0);
  EXPECT_TRUE(errors.saw("Thing has a sound emitter that is not in use"));
  EXPECT_NE(stale.sound_emitter, 99);
  stop_all_thing_emitters();
}

TEST_F(SoundLayer, SoundOffStartsNothingAndChangesNoByte) {
  sound_off = true;
  Thing& c = creature(1);
  // The creature is set up before the copy is taken, so any byte that differs afterwards was
  // changed by a sound call. A game without sound has to stay equal to one with it, turn by turn,
  // as the soak tests demand of a --nosound process.
  const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&game), reinterpret_cast<uint8_t*>(&game) + sizeof game);
  EXPECT_EQ(thing_play_sample(c, 5, 100, 0, 3, 0, 2, 256), 0);
  thing_play_creature_sound(c, kOccasionHurt, 3, 0);
  play_non_3d_sample(5);
  play_announcer_message(87, 0, 1);
  play_creature_footstep(c, 256);
  EXPECT_TRUE(SoundKit::started().empty());
  EXPECT_EQ(std::memcmp(before.data(), &game, sizeof game), 0);
}

TEST_F(SoundLayer, CreatureSoundSets) {
  // There are two ways to have no sound. Kind 32 and occasions 0 and 12 lie outside the table and
  // give a null pointer; a kind that is merely silent on an occasion, such as 28 for footsteps,
  // gives a pair with a count of 0. A caller has to handle both.
  struct Case {
    int kind, occasion;
    bool exists;
    int first, count;
  } cases[] = {
      {1, kOccasionFootsteps, true, 1, 4},   {1, 2, true, 609, 3},           {1, kOccasionHurt, true, 609, 3},
      {1, kOccasionDying, true, 612, 2},     {1, kOccasionFighting, true, 604, 3}, {30, kOccasionAppearing, true, 369, 1},
      {14, kOccasionTortured, true, 344, 3}, {28, kOccasionFootsteps, true, 0, 0}, {28, 8, true, 585, 1},
      {31, kOccasionHurt, true, 0, 0},       {0, kOccasionHurt, true, 0, 0},     {1, 0, false, 0, 0},
      {1, 12, false, 0, 0},               {32, kOccasionHurt, false, 0, 0},
  };
  for (const Case& c : cases) {
    Thing t{};
    t.model = uint8_t(c.kind);
    const SoundSetPair* pair = get_creature_sound_set(t, c.occasion);
    ASSERT_EQ(pair != nullptr, c.exists) << c.kind << " " << c.occasion;
    if (!pair) continue;
    EXPECT_EQ(pair->first, c.first) << c.kind << " " << c.occasion;
    EXPECT_EQ(pair->count, c.count) << c.kind << " " << c.occasion;
  }
}

TEST_F(SoundLayer, TwoRequestsForOneOccasionPlayOneSample) {
  Thing& c = creature(2);
  thing_play_creature_sound(c, kOccasionHurt, 3, 0);
  // The first sample still plays, so this request starts nothing, even though the set has three
  // samples to pick from.
  thing_play_creature_sound(c, kOccasionHurt, 3, 0);
  ASSERT_EQ(SoundKit::started().size(), 1u);
  const int sample = int(SoundKit::started()[0].second);
  EXPECT_GE(sample, 626);  // BARBARIAN: 621 + 5, three samples
  EXPECT_LE(sample, 628);
  thing_stop_creature_sound(c, kOccasionHurt);
  EXPECT_FALSE(thing_sample_playing(c, sample));
  thing_play_creature_sound(c, kOccasionHurt, 3, 0);
  // The log was not cleared, so 2 means the first start plus one more after the stop.
  EXPECT_EQ(SoundKit::started().size(), 2u);
}

TEST_F(SoundLayer, TheFourthFootstepPicksANewVariant) {
  Thing& c = creature(4);  // MONK: footsteps from 9
  Person& person = game.persons[1];
  // The variant is the order in which the four footstep samples are used. Added to the first
  // sample, 9, the offsets 0, 3, 1, 2 give 9, 12, 10, 11.
  person.footstep_variant = 2;  // {0, 3, 1, 2}
  game.display_seed = 77;
  for (int step = 0; step < 4; ++step) play_creature_footstep(c, 50);
  std::vector<int64_t> samples;
  for (const auto& s : SoundKit::started()) samples.push_back(s.second);
  EXPECT_EQ(samples, (std::vector<int64_t>{9, 12, 10, 11}));
  EXPECT_EQ(person.footstep_counter, 0);
  // The new variant comes from the display seed, and the mask keeps it within 0 to 3. Processes
  // with different display seeds must still play the same game, so such a draw may not touch the
  // game's own random numbers.
  EXPECT_EQ(person.footstep_variant, seed_step(77) & 3);
  // On the special floor the steps are 181..184; in water a splash follows.
  person.surface_flags = 0x81;
  host::null::audio_clear_calls();
  // A fixed seed makes the splash predictable, so it can be compared exactly below.
  set_footstep_seed(1);
  play_creature_footstep(c, 50);
  ASSERT_EQ(SoundKit::started().size(), 2u);
  EXPECT_GE(SoundKit::started()[0].second, 181);
  EXPECT_LE(SoundKit::started()[0].second, 184);
  const uint32_t r1 = seed_step(1);
  // The remainders are taken from left to right, which gives 21 to 24: if r1 % 67 is 66, then 66 %
  // 4 is 2 and the splash is 23.
  EXPECT_EQ(SoundKit::started()[1].second, 21 + r1 % 67 % 4);
  // Kind 28 has a footstep set with no samples in it, so its steps are silent. It gets control
  // record 2 because record 1 still carries the surface flags set above.
  Thing& ghost = creature(28, 11);
  ghost.person = 2;
  host::null::audio_clear_calls();
  play_creature_footstep(ghost, 50);
  EXPECT_TRUE(SoundKit::started().empty());
}

// A creature near the camera steps when its walk animation turns to frame 1 or 4 while
// it moves: possessed, by its forward speed; otherwise by what it moved this turn, since
// the turn has spent its forward speed by then.
TEST_F(SoundLayer, AWalkingCreatureStepsOnItsWalkFrames) {
  game.players[0].cameras[0].x = kAt;
  game.players[0].cameras[0].y = kAt;
  struct Case {
    const char* name;
    int16_t forward_speed, moved;
    uint8_t frame, last_frame;
    bool steps;
  } const cases[] = {
      {"walking, frame 1", 0, 40, 1, 0, true},       {"walking, frame 4", 0, 40, 4, 3, true},
      {"walking, frame 2", 0, 40, 2, 1, false},      {"walking, still on frame 1", 0, 40, 1, 1, false},
      {"standing", 0, 0, 1, 0, false},               {"possessed", 128, 0, 4, 3, true},
  };
  for (const Case& c : cases) {
    Thing& t = creature(4);
    Person& person = game.persons[1];
    // A fresh record restarts the step counter and variant, so each case that steps plays the
    // first sample of the set, 9.
    person = Person{};
    t.graphic = uint16_t(creature_anim_sprite(t, kAnimWalk));
    t.current_frame = c.frame;
    // The frame of the last turn is kept in units of 256: frame 3 is stored as 768. A step needs a
    // change of frame, which is why staying on frame 1 is silent.
    person.walk_animation = uint32_t(c.last_frame) * 256;
    person.move_speed = c.forward_speed;
    person.distance_moved = c.moved;
    host::null::audio_clear_calls();
    update_creature_footsteps(t);
    EXPECT_EQ(SoundKit::started().size(), c.steps ? 1u : 0u) << c.name;
    if (c.steps && !SoundKit::started().empty()) EXPECT_EQ(SoundKit::started()[0].second, 9) << c.name;  // MONK's first step
  }
}

TEST_F(SoundLayer, AnAirborneFlyBuzzesNearTheCamera) {
  Player& local = game.players[0];
  local.current_camera = 0;
  local.cameras[0].x = kAt;
  // Nine cells of 256 units are 2304. The listener stays at the fly, so only the distance to the
  // camera changes in this test.
  local.cameras[0].y = uint16_t(kAt + 9 * 256);
  Thing& fly = creature(19);
  fly.physics_flags = kPhysNoGravity;
  fly.pos.z = 300;
  update_creature_footsteps(fly);
  // The second update finds the buzz still playing and must not start it again.
  update_creature_footsteps(fly);
  EXPECT_EQ(SoundKit::started_count(25), 1);
  fly.pos.z = 0;
  update_creature_footsteps(fly);
  EXPECT_FALSE(thing_sample_playing(fly, 25));
  fly.pos.z = 300;
  // 2560 units is still well inside the 5120 at which emitters are heard, so the limit of ten
  // cells is a separate one, measured from the camera.
  local.cameras[0].y = uint16_t(kAt + 10 * 256);  // ten cells away: not heard stepping
  host::null::audio_clear_calls();
  update_creature_footsteps(fly);
  EXPECT_TRUE(SoundKit::started().empty());
}

TEST_F(SoundLayer, NonPositionalAndSpeechEmitters) {
  EXPECT_EQ(play_non_3d_sample(5), 1);
  // The "once" form refuses a sample that is still playing, whereas 6 is new and starts.
  EXPECT_EQ(play_non_3d_sample_once(5), 0);
  EXPECT_EQ(play_non_3d_sample_once(6), 1);
  const int handle = non_3d_emitter();
  EXPECT_EQ(SoundKit::started()[0].first, handle + 4000);
  // The emitter is deleted behind the layer's back. The next play has to notice the dead handle,
  // report it and make a new emitter.
  sound_emitter_delete(handle);
  ErrorCapture errors;
  EXPECT_EQ(play_non_3d_sample(7), 1);
  EXPECT_TRUE(errors.saw("Non 3d Emitter has been deleted!"));
  EXPECT_EQ(play_speech_sample(3), 1);
  EXPECT_TRUE(speech_is_playing());
  EXPECT_EQ(play_speech_sample(4), 0);  // one at a time
  sound_emitter_delete(speech_emitter());
  EXPECT_EQ(play_speech_sample(4), 1);
  EXPECT_TRUE(errors.saw("Speech Emitter has been deleted!"));
}

TEST_F(SoundLayer, RoomAmbience) {
  ErrorCapture errors;
  // Index 0 stands for no ambient thing, so the request below is reported and plays nothing.
  set_ambient_sound_thing(0);
  set_room_ambient_sound({kAt, kAt, 0}, 300);
  EXPECT_TRUE(errors.saw("No room ambient sound object"));
  Thing& ambient = game.things[5];
  ambient.flags = kThingInUse;
  ambient.thing_class = kThingAmbientSound;
  ambient.index = 5;
  set_ambient_sound_thing(5);
  const Coord3d at{uint16_t(kAt + 100), kAt, 0};
  set_room_ambient_sound(at, 300);
  // The same sample at the same place is asked for again and must go on playing without a restart.
  set_room_ambient_sound(at, 300);
  EXPECT_EQ(SoundKit::started_count(300), 1);
  EXPECT_EQ(ambient.pos.x, at.x);
  for (const auto& call : host::null::audio_calls()) {
    if (call.name == "PlaySampleFromAddress") {
      EXPECT_EQ(call.args[5], 255);  // endless
    }
  }
  set_room_ambient_sound(at, 301);
  EXPECT_FALSE(thing_sample_playing(ambient, 300));
  EXPECT_TRUE(thing_sample_playing(ambient, 301));
  // The handle is copied first, because sample 0 ends the ambience and clears the thing's own
  // field.
  const int handle = ambient.sound_emitter;
  set_room_ambient_sound(at, 0);
  EXPECT_EQ(ambient.sound_emitter, 0);
  EXPECT_FALSE(sound_emitter_in_use(handle));
}

TEST_F(SoundLayer, ALoadClearsEveryHandleAndRestartsTheMusic) {
  Thing& c = creature(1);
  ASSERT_NE(thing_play_sample(c, 5, 100, 0, 3, 0, 2, 256), 0);
  play_non_3d_sample(5);
  // Thing 20 is not in use and no emitter was made for it, but its handle must be cleared all the
  // same: left in place, it could later point at an emitter that belongs to another thing.
  game.things[20].sound_emitter = 40;  // as a saved game may hold it
  host::null::audio_clear_calls();
  stop_all_sounds_restart_music();
  EXPECT_EQ(c.sound_emitter, 0);
  EXPECT_EQ(game.things[20].sound_emitter, 0);
  EXPECT_EQ(non_3d_emitter(), 0);
  for (int h = 1; h <= kSoundEmitters; ++h) EXPECT_FALSE(sound_emitter_in_use(h)) << h;
  std::vector<std::string> names;
  for (const auto& call : host::null::audio_calls())
    if (call.name == "StartMusic" || call.name == "StopMusic" || call.name == "LoadAwe32Soundfont")
      names.push_back(call.name);
  // The order counts as well as the names; other audio calls are filtered out above.
  EXPECT_EQ(names, (std::vector<std::string>{"StartMusic", "StopMusic", "LoadAwe32Soundfont"}));
}

// At a master volume of 0 the load still frees every emitter, but no music starts.
TEST_F(SoundLayer, ALoadAtMasterVolumeZeroStartsNoMusic) {
  Thing& c = creature(1);
  ASSERT_NE(thing_play_sample(c, 5, 100, 0, 3, 0, 2, 256), 0);
  // The master volume outlasts the test, so it is put back right after the call. The one ASSERT
  // stands before the change, so an early return cannot leave the volume at 0.
  const int was = GetCurrentSoundMasterVolume();
  SetSoundMasterVolume(0);
  host::null::audio_clear_calls();
  stop_all_sounds_restart_music();
  SetSoundMasterVolume(was);
  EXPECT_EQ(c.sound_emitter, 0);
  for (int h = 1; h <= kSoundEmitters; ++h) EXPECT_FALSE(sound_emitter_in_use(h)) << h;
  // StopMusic is allowed here; only starting music or loading its soundfont would be wrong.
  for (const auto& call : host::null::audio_calls())
    EXPECT_TRUE(call.name != "StartMusic" && call.name != "LoadAwe32Soundfont") << call.name;
}

}  // namespace
