/*
 * Notes the requested sample in the journal instead of playing it.
 */
#include "sound/standin_gui_sound.h"

#include "kernel/standin_journal.h"
#include "sound/standin_sound_services.h"

void play_non_3d_sample_once(int sample) { note_standin_call(standin_sound_journal(), StandinSoundCall{4, sample}); }
