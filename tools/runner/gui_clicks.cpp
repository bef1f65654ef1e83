// The GUI-clicks script: the local player plays through the in-game menus, one click a
// turn on a fixed cycle of panels and buttons, so that what the buttons send is recorded
// and replayed like any other packet.
#include <vector>

#include "gui/NEWGUI.h"
#include "gui/ingame_gui.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "tools/runner/runner.h"

namespace runner {
namespace {

struct Click {
  uint8_t type, row;
  bool right;
};

// Rooms, powers, workshop items, the creature and information tabs, event buttons,
// the map zoom buttons and the assistant; clicks that leave the level or would end it
// in armageddon are left out.
constexpr Click kClicks[] = {
    {2, 0, false},  {2, 3, false},  {2, 7, false},  {2, 15, false}, {2, 2, true},   {3, 0, false},
    {3, 1, false},  {3, 3, false},  {3, 5, false},  {3, 1, true},   {3, 8, false},  {4, 0, false},
    {4, 4, false},  {4, 7, false},  {4, 15, false}, {5, 0, false},  {5, 1, false},  {5, 0, true},
    {7, 0, false},  {7, 2, false},  {7, 3, false},  {1, 0, false},  {1, 1, false},  {1, 3, false},
    {1, 10, false}, {1, 11, false}, {1, 10, true},  {37, 1, false}, {37, 2, false}, {13, 4, false},
};
constexpr uint32_t kTurnsPerClick = 7;

std::vector<Button*> rows_of(int type) {
  std::vector<Button*> found;
  const int slot = menu_slot_of_type(type);
  for (Button& b : gui.buttons)
    if (slot >= 0 && (b.flags & kButtonInUse) && b.menu_slot == slot) found.push_back(&b);
  return found;
}

void click(Button& b, bool right) {
  if (b.maintain) b.maintain(b);
  uint8_t& state = right ? b.right_state : b.left_state;
  const ButtonCallback callback = right ? b.right_click : b.left_click;
  press_button(b, state, callback);
  release_button(b, state, callback);
}

// A side-panel page opens through its tab, as a player opens it: the tab closes the
// page shown before, so that the pages do not all hold their buttons at once. Any
// other menu opens by itself.
void open_menu(int type) {
  for (Button* tab : rows_of(1))
    if (tab->left_click == gui_click_tab && (tab->index & 0xFF) == type) {
      click(*tab, false);
      return;
    }
  open_menu_by_index(type);
}

}  // namespace

void gui_clicks_packet(uint32_t turn, int player, Packet& packet) {
  scripted_packet(turn, player, packet);
  set_packet_action(packet, PCKT_NONE, 0, 0);
  if (player != local_player_number || turn % kTurnsPerClick != 0) return;
  if (menu_list[1] == nullptr) install_ingame_menus();
  const Click& c = kClicks[turn / kTurnsPerClick % (sizeof kClicks / sizeof kClicks[0])];
  if (!menu_is_open(c.type)) open_menu(c.type);
  std::vector<Button*> rows = rows_of(c.type);
  if (c.row < rows.size()) click(*rows[c.row], c.right);
}

}  // namespace runner
