// The options menu and the dialogs it leads to: load, save, graphics, sound, the
// computer assistant and the confirmations. Settings go to the settings record and
// file; what changes the game goes out as packet actions.
#include "gui/option_dialogs.h"

#include <cstdio>
#include <cctype>
#include <cstring>

#include "core/local_player.h"
#include "gui/NEWGUI.h"
#include "gui/event_bars.h"
#include "gui/ingame_gui.h"
#include "gui/ingame_internal.h"
#include "gui/side_panel.h"
#include "host/audio.h"
#include "kernel/player_actions.h"
#include "core/report_error.h"
#include "kernel/saved_games.h"
#include "core/settings.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"

namespace {

// Routes this file's error reports to report_error under the "GUI" tag; callers pass __LINE__ so
// that the log names the failing place.
void report(int line, const char* message) { report_error("GUI", line, message); }

constexpr int kEmptySlotText = 342, kSaveFailedText = 887, kSavedMessage = 103, kTestSample = 61;
constexpr int kFrontEndSoundBarId = 75;


// Reloads the catalogue before filling ingame.slot_names. The stored name may use its whole field
// with no terminator, so it is copied into a buffer one byte longer and ended there before
// copy_text reads it as a string. A free slot shows text 342, the same text gui_save_slot compares
// with.
void read_slot_names() {
  load_save_catalogue(game.save_catalogue);
  for (int k = 0; k < kSaveSlots; ++k) {
    const SaveCatalogueEntry& e = game.save_catalogue[k];
    char name[sizeof e.name + 1];
    std::memcpy(name, e.name, sizeof e.name);
    name[sizeof e.name] = '\0';
    copy_text(ingame.slot_names[k], kSlotNameBytes, e.in_use ? name : language_string(kEmptySlotText));
  }
}

}  // namespace

// --- create callbacks ---------------------------------------------------------------------------

void load_menu_create(ActiveMenu&) {
  // Paired with the PCKT_TOGGLE_PAUSE that gui_load_slot and gui_save_slot send when a slot is
  // chosen.
  send_local_action(PCKT_SET_PAUSE, 1, 1);
  read_slot_names();
}

void save_menu_create(ActiveMenu&) {
  send_local_action(PCKT_SET_PAUSE, 1, 1);
  read_slot_names();
}

// Copies the current settings into the edit fields, so the dialog opens on the values in force.
// The graphics callbacks below read the edit fields back.
void options_create(ActiveMenu&) {
  ingame.edit_shadows = settings.shadow_lights;
  ingame.edit_view_distance = settings.view_distance;
  ingame.edit_low_walls = settings.display_option;
  ingame.edit_brightness = settings.palette_choice;
}

void sound_create(ActiveMenu&) {
  ingame.edit_music_volume = settings.music_volume;
  ingame.edit_sound_volume = settings.sound_volume;
}

// --- load and save ----------------------------------------------------------------------------------

void gui_load_slot(Button& b) {
  // The slot number is the low byte of the button's index. A failed load still falls through to
  // the pause toggle.
  if (!load_game(b.index & 0xFF)) {
    report(__LINE__, "Error in load!");
    show_text_box(kTextLoadFailed);  // the running game goes on: the player must know why
  }
  send_local_action(PCKT_TOGGLE_PAUSE);
}

void maintain_load_slot(Button& b) {
  const int k = b.index & 0xFF;
  // The range test comes first, so an index past the last slot disables the button instead of
  // reading beyond the catalogue.
  set_button_enabled(b, k < kSaveSlots && game.save_catalogue[k].in_use);
}

namespace {

// The empty slot's text in any letter case names no game.
bool same_letters(const char* a, const char* b) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // Equal here means that both strings ended together: "ab" against "abc" leaves the loop with
  // '\0' against 'c' and does not match.
  return *a == *b;
}

}  // namespace

void gui_save_slot(Button& b) {
  const int k = b.index & 0xFF;
  const char* name = ingame.slot_names[k % kSaveSlots];
  // A slot that still bears the empty text has been given no name, so nothing is saved and just
  // the pause toggle goes out.
  if (!same_letters(name, language_string(kEmptySlotText))) {
    SaveCatalogueEntry& e = game.save_catalogue[k % kSaveSlots];
    // Kept for the failure branch, because the entry is rewritten before save_game has succeeded.
    const SaveCatalogueEntry before = e;
    // Clears the whole field, so that no tail of a longer former name stays behind the new one.
    std::memset(e.name, 0, sizeof e.name);
    copy_text(e.name, sizeof e.name, name);
    e.in_use = 1;
    if (save_game(k)) {
      play_announcer_message(kSavedMessage, 0, 0);
    } else {
      // Puts back the former name and in_use mark, then writes the catalogue out again, so a
      // failed save does not leave the slot listed under the new name.
      e = before;
      save_save_catalogue(game.save_catalogue);
      report(__LINE__, "Error in save!");
      show_text_box(kSaveFailedText);
    }
  }
  send_local_action(PCKT_TOGGLE_PAUSE);
}

void maintain_network_disabled(Button& b) { set_button_enabled(b, !network_game()); }

// --- graphics -----------------------------------------------------------------------------------------

void gui_set_shadows(Button&) { settings.shadow_lights = ingame.edit_shadows; }
void gui_set_view_distance(Button&) { settings.view_distance = ingame.edit_view_distance; }

void gui_set_front_view(Button& b) {
  // The cycle's content is the settings byte itself.
  (void)b;
  // View mode 5 is the one in which maintain_low_walls disables its button.
  send_local_action(PCKT_SET_VIEW_MODE, settings.view_type_option ? 5 : 2);
  save_settings();
}

void gui_set_low_walls(Button&) { send_local_action(PCKT_SET_DISPLAY_OPTION, ingame.edit_low_walls); }

void maintain_low_walls(Button& b) {
  const Player* p = local_player();
  // With no local player the button stays enabled.
  set_button_enabled(b, !(p && p->view_mode == 5));
}

void gui_cycle_brightness(Button&) {
  // Steps through 0 to 4 and wraps: 4 + 1 = 5, and 5 % 5 = 0.
  ingame.edit_brightness = uint8_t((ingame.edit_brightness + 1) % 5);
  send_local_action(PCKT_SET_PALETTE, ingame.edit_brightness);
}

// --- sound ---------------------------------------------------------------------------------------------

void gui_set_sound_volume(Button& b) {
  // The content must point to an int32_t. Without content the stored setting is applied again.
  const int32_t value = b.content ? *static_cast<int32_t*>(b.content) : settings.sound_volume;
  // Must run before the setting is overwritten, since it compares the new value with the old one;
  // an unchanged bar plays no test sample.
  if (b.id == kFrontEndSoundBarId && value != settings.sound_volume) play_non_3d_sample_once(kTestSample);
  settings.sound_volume = uint8_t(value);
  save_settings();
  SetSoundMasterVolume(settings.sound_volume);
  // The sound volume drives both master volumes. The music setting goes to SetRedbookVolume
  // instead, in gui_set_music_volume.
  SetMusicMasterVolume(settings.sound_volume);
}

void gui_set_music_volume(Button& b) {
  const int32_t value = b.content ? *static_cast<int32_t*>(b.content) : settings.music_volume;
  settings.music_volume = uint8_t(value);
  save_settings();
  SetRedbookVolume(settings.music_volume);
}

// --- assistant and confirmations -------------------------------------------------------------------------

void gui_choose_assistant(Button&) {
  int type = 0;
  // The first nonzero choice wins and its place plus one is the type: choices {0, 0, 1, 0} give
  // type 3.
  for (int i = 0; i < 4 && !type; ++i)
    if (game.front_end_values.assistant_choice[i]) type = i + 1;
  // With no choice set, type 1 is used, so the packet carries a value from 1 to 4.
  if (!type) {
    report(__LINE__, "ILLEGAL AUTOPILOT TYPE");
    type = 1;
  }
  send_local_action(PCKT_SET_ASSIST_TYPE, uint16_t(type));
}

void gui_quit_level(Button&) { send_local_action(PCKT_QUIT_LEVEL); }
void gui_cast_hold_audience(Button&) { send_local_action(PCKT_HOLD_AUDIENCE); }
void gui_cast_armageddon(Button&) { send_local_action(PCKT_ARMAGEDDON); }
