#pragma once
// The eight saved-game slots, their catalogue, and the refresh that rebuilds what is
// derived from the game structure after one has been read in. A saved game is the
// whole game structure byte for byte; the catalogue (8 × 17 bytes) lives inside it
// and in SAVE\XP1SAVE.CAT (base build SAVE.CAT) under the program directory.
#include <cstdint>

#include "core/GameStructure.h"

inline constexpr int kSaveSlots = 8;
inline constexpr int kSaveNameChars = 14;  // then the terminator
inline constexpr uint32_t kSaveVersion1 = 1;
inline constexpr uint32_t kSaveVersion2 = 12;
inline constexpr int kTextSaveFailed = 887;
// What the player is shown when a saved game is refused, and when a level cannot start.
inline constexpr int kTextLoadFailed = 888;
inline constexpr int kTextLevelCannotStart = 889;
inline constexpr int kAnnounceGameSaved = 103;
inline constexpr int kAnnounceGameLoaded = 102;

// Reads the catalogue; when it cannot be read (or is not exactly 136 bytes) the
// entries are zero-filled. Names always come back terminated.
void load_save_catalogue(SaveCatalogueEntry* catalogue);
// True when all 136 bytes were written.
bool save_save_catalogue(const SaveCatalogueEntry* catalogue);
// Marks the slot in use with the name, cut to 14 characters and terminated.
void set_save_catalogue_entry(SaveCatalogueEntry* catalogue, int slot, const char* name);

// The caller has marked the slot in use in the structure's catalogue. The game file
// is written first and the catalogue only after it, so a failed save leaves the
// catalogue as it was (in memory too). 1 or 0.
int save_game(int slot);
// 1 when play goes on (loaded, or the saved level restarted), 0 when the slot cannot
// be used or the saved level cannot start. A save is read into a side buffer and checked
// before it replaces the game; a refused one leaves the running game as it was.
int load_game(int slot);
// The part of a load after the file was read whole: `saved` is one game structure of
// this version. It is checked, and replaces the running game (1) or is refused (0).
int load_saved_structure(const uint8_t* saved);
bool saved_game_file_name(int slot, char* out, int size);

// The continue file SAVE\CONTINUE.SAV (base build SAVE\GAMECONT.SAV): the whole structure
// with the campaign level to go on with in header byte 9 (0 when flag is 0). Bytes written
// or -1. A base build's file under the expansion's name is first moved to its own name.
int32_t save_continue_game(uint32_t level, int flag);
// Byte 9 of the continue file's header (0 none), or -1 when the file is missing or
// not exactly one game structure long (then it is left untouched).
int32_t read_continue_level();

// The refresh after a saved game has replaced the structure, and the part of it that
// the resynchronisation runs after receiving one.
void refresh_after_load();
void reload_texture_set();
