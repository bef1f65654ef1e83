#pragma once
// The key-definition list's capture and the texts of its rows.

void key_capture_reset();
// True while the list waits for a key (then the menu takes no input).
bool key_capture_waiting();
bool key_capture_input();
void key_capture_select(int binding);
// The key's text of a binding: modifiers, then the key name.
void key_binding_text(int binding, char* out, int size);
// The language text of a binding's action.
int key_action_text(int binding);
