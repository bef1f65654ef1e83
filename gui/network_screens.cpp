// The service menu, the session menu, the lobby and the serial settings screen, and
// the network interface calls behind them. The rules the exchanged blocks follow are
// in network_lobby.cpp; this file draws, reads clicks and talks to the interface.
#include "gui/network_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/key_bindings.h"
#include "gui/FRONTEND.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_widgets.h"
#include "gui/level_list.h"
#include "gui/network_lobby.h"
#include "gui/network_map.h"
#include "gui/network_settings.h"
#include "gui/text_output.h"
#include "host/clock.h"
#include "core/GameStructure.h"
#include "core/report_error.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/serial_sp.h"
#include "platform/Kymouse.h"
#include "platform/Kysprite.h"
#include "platform/Kywin.h"
#include "platform/Sddsdk.h"

namespace {

void report(int line, const char* message) { report_error("FRONTEND", line, message); }


// The serial link record KyNetwork_Init hands to the cable's transport; the four
// modem strings stay null on a cable.
SerialLinkSettings link_record;

// The serial cable and the modem link two players only, so they get their own player limit,
// exchange timeout and session handling below.
bool is_com(int service) { return service == 0 || service == 1; }

void show_front_pointer() { KyMouseSetSpriteAndHotspot(front_sprite(1), 0, 0); }

void set_enabled(Button& b, bool on) {
  if (on)
    b.flags |= kButtonEnabled;
  else
    b.flags &= uint8_t(~kButtonEnabled);
}
bool enabled(const Button& b) { return b.flags & kButtonEnabled; }

void text_at(int32_t x, int32_t y, int32_t w, int32_t h, const char* text, int font, uint16_t align = kTextLeft) {
  select_front_font(font);
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | align);
  set_text_window(x, y, w, h);
  draw_text_block(0, std::max<int32_t>(0, (h - text_line_height()) / 2), text);
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

// A message box drawn over the screen each frame until `done` says so.
template <typename Done>
void message_box_until(const char* text, Done done) {
  // The caller is held here, so the loop draws and swaps the screen itself. Since `done` is asked
  // after the swap, the box is shown at least once. The loop also ends when the application stops
  // running, so callers go on after it whether or not `done` ever said yes.
  while (KyAppIsRunning()) {
    frontend_error_box(text);
    KyScreenSwap();
    if (done()) return;
    host::sleep_ms(10);
  }
}

void clear_keys(std::initializer_list<int> keys) {
  for (int k : keys) mark_key_used(k);
}

// --- buttons -----------------------------------------------------------------------------------

// Buttons keep their text number in `sprite` and a hover number in `content`.
ButtonInit button(int16_t x, int16_t y, uint16_t w, uint16_t h, int hover, int text, ButtonCallback draw,
                  ButtonCallback click = nullptr, ButtonCallback maintain = nullptr, uint8_t kind = kButtonNormal) {
  ButtonInit b{};
  b.kind = kind;
  b.x = b.hit_x = x;
  b.y = b.hit_y = y;
  b.width = w;
  b.height = h;
  b.draw = draw;
  b.left_click = click;
  b.hover = click ? frontend_button_hover : nullptr;
  b.maintain = maintain;
  b.tooltip = kNoTooltip;
  b.sprite = int16_t(text);
  // The number is stored in the pointer itself, and row_of and font_of read it back through
  // content_of. It is not an address and must not be followed.
  b.content = reinterpret_cast<void*>(intptr_t(hover));
  return b;
}
ButtonInit panel(int16_t x, int16_t y, uint16_t w, uint16_t h, ButtonCallback draw, int text = kNoButtonText) {
  ButtonInit b = button(x, y, w, h, 0, text, draw);
  b.index = kIndexIgnoresPointer;
  return b;
}
// A menu is handed over as a bare pointer to its first button, with no count, so every list of
// rows has to finish with this entry.
ButtonInit list_end() {
  ButtonInit b{};
  b.kind = kButtonListEnd;
  return b;
}

void draw_title(Button& b) { frontend_draw_button(b, 2, frontend_text(b.sprite), kTextCentre); }
void draw_medium(Button& b) { frontend_draw_button(b, 1, frontend_text(b.sprite), kTextCentre); }
void draw_small(Button& b) { frontend_draw_button(b, 0, frontend_text(b.sprite), kTextCentre); }
void draw_label(Button& b) { text_at(b.x, b.y, b.width, b.height, frontend_text(b.sprite), kFontNormal); }
void go_main_menu(Button&) { frontend_set_state(kFrontMainMenu); }

// The hover numbers of a list run on from its first row, so 122 in the service list, which starts
// at 120, is row 2.
int row_of(const Button& b, int first) { return content_of(b) - first; }
int font_of(const Button& b) { return frontend_hovered_last == content_of(b) && enabled(b) ? kFontHighlight : kFontNormal; }

// --- service menu (20) ---------------------------------------------------------------------

constexpr int kServiceRow = 120;  // 120..125
int one_player_entry = -1;        // the index of the one-player entry, -1 none

// With the list scrolled by 1, row 3 stands for entry 4 and is enabled only when at least five
// entries exist.
void service_row_maintain(Button& b) {
  set_enabled(b, net_front.service_scroll + row_of(b, kServiceRow) < net_front.service_count);
}
void service_row_draw(Button& b) {
  const int n = net_front.service_scroll + row_of(b, kServiceRow);
  if (n < net_front.service_count) text_at(b.x + 4, b.y, b.width - 8, b.height, net_front.services[n], font_of(b));
}
void service_row_click(Button& b) {
  const int n = net_front.service_scroll + row_of(b, kServiceRow);
  if (n >= net_front.service_count) return;
  // The one-player entry is tested first because its index is the number of services found, which
  // may itself be 0 or 1 and would then be taken for one of the services below.
  if (n == one_player_entry) {
    network_map_several = false;
    game.header.flags15 |= kBackToMainMenu;
    frontend_set_state(kFrontNetMap);
  } else if (n == 0) {
    frontend_set_state(kFrontSerial);
  } else {
    // Row 1 of the list is the datagram service, whereas service number 1 is the modem, so the row
    // cannot be passed on as it is.
    start_network_service(n == 1 ? int(kServiceDatagram) : n, nullptr);
  }
}
void service_frame_draw(Button& b) {
  draw_label_plate(b.x, b.y - 36);
  draw_list_frame(b.x, b.y, 7, false, false);
  draw_caption_plate(b.x + 100, b.y - 34, 250, frontend_text(397), kFontNormal);
}

std::vector<ButtonInit> service_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(panel(kCentred, 30, 496, 46, draw_title, 350));
  rows.push_back(panel(82, 150, 450, 180, service_frame_draw));
  for (int r = 0; r < 6; ++r)
    rows.push_back(button(95, int16_t(160 + 28 * r), 424, 26, kServiceRow + r, 0, service_row_draw, service_row_click,
                          service_row_maintain));
  rows.push_back(button(kCentred, 404, 371, 46, 130, 348, draw_medium, go_main_menu));
  rows.push_back(list_end());
  return rows;
}

void service_found(const char* name, void*) { service_list_add(name); }

// --- session menu (21) -----------------------------------------------------------------------

constexpr int kSessionRow = 140, kSessionUp = 143, kSessionDown = 144, kPlayerRow = 145, kPlayerUp = 147,
              kPlayerDown = 148, kNameField = 149, kJoin = 150, kCreate = 151, kSessionBack = 152;

void session_row_maintain(Button& b) {
  set_enabled(b, net_front.session_scroll + row_of(b, kSessionRow) < net_front.session_count);
}
void session_row_draw(Button& b) {
  const int n = net_front.session_scroll + row_of(b, kSessionRow);
  if (n >= net_front.session_count) return;
  char name[kNetNameBytes];
  copy_net_name(name, sizeof name, net_front.sessions[n].name, kNetNameBytes);
  text_at(b.x + 4, b.y, b.width - 8, b.height, name, n == net_front.session_row ? kFontHighlight : font_of(b));
}
void session_row_click(Button& b) {
  const int n = net_front.session_scroll + row_of(b, kSessionRow);
  if (n >= net_front.session_count) return;
  // The row is kept for drawing and joining, the id for finding the session again:
  // frontnet_session_update rebuilds the list, after which the same row may hold another session.
  net_front.session_row = n;
  net_front.session_id = net_front.sessions[n].id;
}
// `count` is the number of scroll positions, which need not be the number of entries. The upper
// limit is applied before the lower one, so an empty list gives -1 and then 0. A step of 0 only
// brings the position back into range after the list has shrunk.
void scroll_by(int& scroll, int count, int step) {
  scroll += step;
  if (scroll > count - 1) scroll = count - 1;
  if (scroll < 0) scroll = 0;
}
void session_up(Button&) { scroll_by(net_front.session_scroll, net_front.session_count, -1); }
void session_down(Button&) { scroll_by(net_front.session_scroll, net_front.session_count, 1); }
void session_up_maintain(Button& b) { set_enabled(b, net_front.session_scroll > 0); }
void session_down_maintain(Button& b) { set_enabled(b, net_front.session_scroll < net_front.session_count - 1); }
void session_frame_draw(Button& b) {
  draw_list_frame(b.x, b.y, 3, true, false);
  draw_scroll_knob(b.x + 450, b.y + 24, 30, net_front.session_scroll, net_front.session_count);
  char name[kNetNameBytes] = "";
  if (net_front.session_row >= 0)
    copy_net_name(name, sizeof name, net_front.sessions[net_front.session_row].name, kNetNameBytes);
  draw_caption_plate(b.x + 100, b.y - 34, 250, name, kFontNormal);
}
void player_row_draw(Button& b) {
  const int n = net_front.player_scroll + row_of(b, kPlayerRow);
  if (n >= net_front.player_count) return;
  if (const Sprite* s = front_sprite(21 + n)) KyDrawSprite(b.x, b.y, s);
  text_at(b.x + 30, b.y, b.width - 34, b.height, net_front.player_names[n], kFontNormal);
}
void player_up(Button&) { scroll_by(net_front.player_scroll, net_front.player_count, -1); }
void player_down(Button&) { scroll_by(net_front.player_scroll, net_front.player_count, 1); }
void player_up_maintain(Button& b) { set_enabled(b, net_front.player_scroll > 0); }
void player_down_maintain(Button& b) { set_enabled(b, net_front.player_scroll < net_front.player_count - 1); }
// A narrow list's knob fills the bar between its arrows.
constexpr int32_t kNarrowKnobBar = 24;
void player_frame_draw(Button& b) {
  draw_list_frame(b.x, b.y, 2, true, true);
  draw_scroll_knob(b.x + 300, b.y + 24, kNarrowKnobBar, net_front.player_scroll, net_front.player_count);
}
// The text field works on player_name_edit. Only confirming it copies the text to player_name,
// which is the name used when a session is created or joined.
void name_confirm(Button&) { save_player_name(); }
void join_maintain(Button& b) { set_enabled(b, net_front.session_row >= 0); }
void join_click(Button&) { join_selected_session(); }
void create_click(Button&) { create_session(); }
void session_back(Button&) {
  // If the transport does not stop, the player stays in this menu; the main menu is entered only
  // once the network has been shut down.
  if (KyNetwork_Stop() != 0) {
    report(__LINE__, "KyNetwork_Stop() failed");
    return;
  }
  frontend_set_state(kFrontMainMenu);
}

std::vector<ButtonInit> session_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(panel(kCentred, 14, 496, 46, draw_title, 351));
  rows.push_back(panel(40, 74, 160, 34, draw_label, 396));
  ButtonInit name = button(200, 70, 300, 34, kNameField, 0, frontend_draw_input_field, name_confirm, nullptr, kButtonTextField);
  // Here `content` is the address of the edited text and replaces the hover number that button()
  // put there, so row_of and font_of must not be used on this field. The buffer belongs to the
  // global net_front and outlives the menu.
  name.content = net_front.player_name_edit;
  name.max = kLobbyNameBytes;
  name.id = -1;  // a name as its player types it: capitals and any printable character
  rows.push_back(name);
  rows.push_back(panel(40, 112, 160, 34, draw_label, 395));
  rows.push_back(panel(82, 146, 450, 90, session_frame_draw));
  rows.push_back(button(532, 145, 24, 24, kSessionUp, 0, frontend_draw_scroll_up, session_up, session_up_maintain,
                        kButtonRepeat));
  rows.push_back(button(532, 202, 24, 24, kSessionDown, 0, frontend_draw_scroll_down, session_down,
                        session_down_maintain, kButtonRepeat));
  for (int r = 0; r < 3; ++r)
    rows.push_back(button(95, int16_t(154 + 24 * r), 424, 22, kSessionRow + r, 0, session_row_draw, session_row_click,
                          session_row_maintain));
  rows.push_back(panel(40, 240, 160, 30, draw_label, 405));
  rows.push_back(panel(82, 270, 300, 66, player_frame_draw));
  rows.push_back(button(382, 269, 24, 24, kPlayerUp, 0, frontend_draw_scroll_up, player_up, player_up_maintain,
                        kButtonRepeat));
  rows.push_back(button(382, 315, 24, 24, kPlayerDown, 0, frontend_draw_scroll_down, player_down, player_down_maintain,
                        kButtonRepeat));
  for (int r = 0; r < 2; ++r)
    rows.push_back(button(95, int16_t(276 + 26 * r), 280, 24, kPlayerRow + r, 0, player_row_draw));
  // The buttons end above the screen's foot, where the background writes the game's name.
  rows.push_back(button(20, 346, 300, 46, kJoin, 400, draw_small, join_click, join_maintain));
  rows.push_back(button(320, 346, 300, 46, kCreate, 399, draw_small, create_click));
  rows.push_back(button(kCentred, 400, 371, 46, kSessionBack, 348, draw_medium, session_back));
  rows.push_back(list_end());
  return rows;
}

void session_found(const ServiceProviderSession* session, void*) {
  if (net_front.session_count > 31) {
    report(__LINE__, "Too many sessions in enumeration");
    return;
  }
  // A cable or modem link has a single session, so later reports are dropped. Its name is replaced
  // by a language text for the kind of link, while the rest of the record, with the id used for
  // joining, is kept as reported.
  if (is_com(net_front.selected_service)) {
    if (net_front.session_count > 0) return;
    ServiceProviderSession& s = net_front.sessions[net_front.session_count++];
    s = *session;
    std::snprintf(s.name, sizeof s.name, "%s", frontend_text(net_front.selected_service == 0 ? 874 : 875));
    return;
  }
  ServiceProviderSession& s = net_front.sessions[net_front.session_count++];
  s = *session;
  // The name may fill its whole field, so the last byte is made a terminator before anything reads
  // it as text.
  s.name[kNetNameBytes - 1] = '\0';
}

// Collects names for both the session menu and the lobby. Each caller sets player_count to 0
// before it enumerates, otherwise the names of the last frame would stay and fill the four places;
// a fifth player is reported and dropped.
void player_found(const ServiceProviderPlayer* player, void*) {
  if (net_front.player_count >= kLobbyPlaces) {
    report(__LINE__, "Too many players in enumeration");
    return;
  }
  copy_net_name(net_front.player_names[net_front.player_count++], kLobbyNameBytes, player->name, kNetNameBytes);
}

// --- lobby (22) ---------------------------------------------------------------------------------

constexpr int kAllianceCell = 160;  // 160..175
constexpr int kComputerSwitch = 176, kChatUp = 177, kChatDown = 178, kLobbyStartButton = 179, kLobbyBack = 180;

int local_place() { return int(net_front.local_place % kLobbyPlaces); }

void lobby_players_draw(Button& b) {
  // The line on the screen is counted apart from the place: with places 0 and 2 active, place 2
  // stands on the second line but keeps its own sprite, 23.
  int row = 0;
  for (int p = 0; p < kLobbyPlaces; ++p) {
    if (!net_player_info[p].active) continue;
    const int32_t y = b.y + 26 * row++;
    if (const Sprite* s = front_sprite(21 + p)) KyDrawSprite(b.x, y, s);
    char name[kNetNameBytes];
    copy_net_name(name, sizeof name, net_player_info[p].name, kNetNameBytes);
    text_at(b.x + 30, y, b.width - 30, 24, name, p == local_place() ? kFontHighlight : kFontNormal);
  }
}
void alliance_maintain(Button& b) {
  // The sixteen cells run row by row: number 166 is cell 6, which is the pair of places 1 and 2.
  // The cells from the top left to the bottom right pair a place with itself and stay disabled.
  const int cell = row_of(b, kAllianceCell), r = cell / 4, c = cell % 4;
  set_enabled(b, r < net_front.player_count && c < net_front.player_count && r != c);
}
void alliance_draw(Button& b) {
  const int cell = row_of(b, kAllianceCell), r = cell / 4, c = cell % 4;
  if (r >= net_front.player_count || c >= net_front.player_count) return;
  // A place is shown as allied with itself, without asking the lobby's alliances.
  if (const Sprite* s = front_sprite(r == c || players_are_allied(r, c) ? 87 : 84)) KyDrawSprite(b.x, b.y, s);
}
void alliance_click(Button& b) {
  const int cell = row_of(b, kAllianceCell), r = cell / 4, c = cell % 4;
  // A player may only change pairs they belong to. Nothing changes here: the request travels in
  // the local block, and lobby_apply_blocks carries it out on every machine, this one included.
  // lobby_send can refuse when another message is still waiting, and the click is then lost.
  if (r == local_place() || c == local_place()) lobby_send(kLobbyAlliance, r, c);
}
void grid_labels_draw(Button& b) {
  for (int i = 0; i < kLobbyPlaces && i < net_front.player_count; ++i) {
    if (const Sprite* s = front_sprite(21 + i)) {
      KyDrawSprite(b.x + 30 + 30 * i, b.y, s);
      KyDrawSprite(b.x, b.y + 30 + 30 * i, s);
    }
  }
}
void computer_draw(Button& b) {
  frontend_draw_button(b, 0, frontend_text(net_front.computer_players == 1 ? 847 : 848), kTextCentre);
}
// Only a setting of 0 asks for 1. Both 1 and the unset value 2 ask for 0, so the first click on an
// unset switch turns it off.
void computer_click(Button&) { lobby_send(kLobbyComputerPlayers, net_front.computer_players == 0 ? 1 : 0, 0); }
void chat_draw(Button& b) {
  draw_list_frame(b.x, b.y, 4, true, false);
  // The bar runs between the arrows (y + 24 to y + 82); the log scrolls over count - 3 places.
  draw_scroll_knob(b.x + 450, b.y + 24, 58, net_front.chat_scroll, std::max(1, net_front.chat_count - kLobbyChatShown + 1));
  for (int i = 0; i < kLobbyChatShown; ++i) {
    const int n = net_front.chat_scroll + i;
    if (n >= net_front.chat_count) break;
    const LobbyChatLine& line = net_front.chat[n];
    char text[120];
    char name[kNetNameBytes];
    // The place of a chat line is brought into 0..3 before it is used as an index, and the name is
    // looked up at drawing time, so the line shows the name that place has now.
    copy_net_name(name, sizeof name, net_player_info[line.place % kLobbyPlaces].name, kNetNameBytes);
    std::snprintf(text, sizeof text, "%s: %s", name, line.text);
    text_at(b.x + 14, b.y + 8 + 17 * i, 420, 18, text, kFontNormal);
  }
  // The line being typed ends in an underscore for 100 ms out of every 200, which makes the cursor
  // blink.
  char typed[70];
  std::snprintf(typed, sizeof typed, "%s%s", game.players[local_place()].chat_text,
                (host::clock_ms() / 100) % 2 == 0 ? "_" : "");
  text_at(b.x + 14, b.y + 12 + 17 * kLobbyChatShown, 420, 18, typed, kFontHighlight);
}
void chat_up(Button&) {
  if (net_front.chat_scroll > 0) --net_front.chat_scroll;
}
void chat_down(Button&) {
  // Unlike the lists that use scroll_by, the log stops as soon as its last four lines are in view:
  // with eight lines the last position is 4.
  if (net_front.chat_scroll + kLobbyChatShown < net_front.chat_count) ++net_front.chat_scroll;
}
void chat_up_maintain(Button& b) { set_enabled(b, net_front.chat_scroll > 0); }
void chat_down_maintain(Button& b) { set_enabled(b, net_front.chat_scroll + kLobbyChatShown < net_front.chat_count); }
void start_maintain(Button& b) { set_enabled(b, net_front.player_count > 1); }
// The click only sends the request. The map opens in frontnet_net_lobby_update once the start
// comes back with the exchanged blocks, so that the machines leave the lobby on the same exchange.
void start_click(Button&) { lobby_send(kLobbyStart, 0, 0); }
void lobby_back(Button&) {
  if (KyNetwork_Stop() != 0) {
    report(__LINE__, "KyNetwork_Stop() failed");
    return;
  }
  // Starting the service again is what leads back to the session menu, since start_network_service
  // sets that state. When it cannot be started, the main menu is the way out.
  if (!start_selected_network_service()) frontend_set_state(kFrontMainMenu);
}

std::vector<ButtonInit> lobby_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(panel(kCentred, 14, 496, 46, draw_title, 402));
  rows.push_back(panel(40, 68, 200, 30, draw_label, 405));
  rows.push_back(panel(40, 100, 260, 110, lobby_players_draw));
  rows.push_back(panel(360, 66, 150, 150, grid_labels_draw));
  // Cell 6, in column 2 of row 1, lies at x 450 and y 126. The player sprites of grid_labels_draw
  // stand on the same columns and rows only because its panel starts at (360, 66), so the two have
  // to be moved together.
  for (int cell = 0; cell < 16; ++cell)
    rows.push_back(button(int16_t(390 + 30 * (cell % 4)), int16_t(96 + 30 * (cell / 4)), 28, 28, kAllianceCell + cell,
                          0, alliance_draw, alliance_click, alliance_maintain));
  rows.push_back(panel(40, 220, 240, 40, draw_label, 845));
  rows.push_back(button(280, 218, 300, 46, kComputerSwitch, 0, computer_draw, computer_click));
  rows.push_back(panel(40, 262, 200, 28, draw_label, 398));
  // Four units: the four lines of the log and the line being typed below them.
  rows.push_back(panel(82, 290, 450, 112, chat_draw));
  rows.push_back(button(532, 289, 24, 24, kChatUp, 0, frontend_draw_scroll_up, chat_up, chat_up_maintain, kButtonRepeat));
  rows.push_back(button(532, 372, 24, 24, kChatDown, 0, frontend_draw_scroll_down, chat_down, chat_down_maintain,
                        kButtonRepeat));
  rows.push_back(button(20, 406, 300, 46, kLobbyStartButton, 401, draw_small, start_click, start_maintain));
  rows.push_back(button(320, 406, 300, 46, kLobbyBack, 403, draw_small, lobby_back));
  rows.push_back(list_end());
  return rows;
}

// --- serial settings (24) ----------------------------------------------------------------------

constexpr int kPortRow = 190, kPortUp = 192, kPortDown = 193, kSpeedRow = 194, kSpeedUp = 196, kSpeedDown = 197,
              kSerialStart = 198, kSerialBack = 199;

void port_row_draw(Button& b) {
  const int n = serial_screen.port_scroll + row_of(b, kPortRow);
  if (n < kSerialPorts)
    text_at(b.x + 4, b.y, b.width - 8, b.height, kSerialPortNames[n], n == serial_screen.port ? kFontHighlight : font_of(b));
}
void speed_row_draw(Button& b) {
  const int n = serial_screen.speed_scroll + row_of(b, kSpeedRow);
  if (n < kSerialSpeedsOffered)
    text_at(b.x + 4, b.y, b.width - 8, b.height, kSerialSpeeds[n], n == serial_screen.speed ? kFontHighlight : font_of(b));
}
// The visible row, 0 or 1, is passed on without the scroll position added.
void port_click(Button& b) { serial_choose_port(row_of(b, kPortRow)); }
void speed_click(Button& b) { serial_choose_speed(row_of(b, kSpeedRow)); }
// Two rows are shown at a time, so one position fewer than there are ports is passed: with four
// ports the scroll stops at 2, which shows ports 2 and 3 and leaves no row empty.
void port_up(Button&) { scroll_by(serial_screen.port_scroll, kSerialPorts - 1, -1); }
void port_down(Button&) { scroll_by(serial_screen.port_scroll, kSerialPorts - 1, 1); }
void speed_up(Button&) { scroll_by(serial_screen.speed_scroll, kSerialSpeedsOffered - 1, -1); }
void speed_down(Button&) { scroll_by(serial_screen.speed_scroll, kSerialSpeedsOffered - 1, 1); }
void port_frame_draw(Button& b) {
  draw_list_frame(b.x, b.y, 2, true, true);
  draw_scroll_knob(b.x + 300, b.y + 24, kNarrowKnobBar, serial_screen.port_scroll, kSerialPorts);
  draw_caption_plate(b.x + 160, b.y - 40, 200, serial_screen.port >= 0 ? kSerialPortNames[serial_screen.port] : "",
                     kFontNormal);
}
void speed_frame_draw(Button& b) {
  draw_list_frame(b.x, b.y, 2, true, true);
  draw_scroll_knob(b.x + 300, b.y + 24, kNarrowKnobBar, serial_screen.speed_scroll, kSerialSpeedsOffered);
  draw_caption_plate(b.x + 160, b.y - 40, 200, serial_screen.speed >= 0 ? kSerialSpeeds[serial_screen.speed] : "",
                     kFontNormal);
}
void serial_start_maintain(Button& b) { set_enabled(b, serial_start_enabled()); }
void serial_start_click(Button&) { start_serial_service(); }

std::vector<ButtonInit> serial_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(panel(kCentred, 30, 496, 46, draw_title, 410));
  rows.push_back(panel(82, 110, 150, 34, draw_label, 353));
  rows.push_back(panel(82, 150, 300, 60, port_frame_draw));
  rows.push_back(button(382, 149, 24, 24, kPortUp, 0, frontend_draw_scroll_up, port_up, nullptr, kButtonRepeat));
  rows.push_back(button(382, 196, 24, 24, kPortDown, 0, frontend_draw_scroll_down, port_down, nullptr, kButtonRepeat));
  for (int r = 0; r < 2; ++r)
    rows.push_back(button(95, int16_t(156 + 24 * r), 260, 22, kPortRow + r, 0, port_row_draw, port_click));
  rows.push_back(panel(82, 240, 150, 34, draw_label, 352));
  rows.push_back(panel(82, 280, 300, 60, speed_frame_draw));
  rows.push_back(button(382, 279, 24, 24, kSpeedUp, 0, frontend_draw_scroll_up, speed_up, nullptr, kButtonRepeat));
  rows.push_back(button(382, 326, 24, 24, kSpeedDown, 0, frontend_draw_scroll_down, speed_down, nullptr, kButtonRepeat));
  for (int r = 0; r < 2; ++r)
    rows.push_back(button(95, int16_t(286 + 24 * r), 260, 22, kSpeedRow + r, 0, speed_row_draw, speed_click));
  rows.push_back(button(20, 404, 300, 46, kSerialStart, 534, draw_small, serial_start_click, serial_start_maintain));
  rows.push_back(button(320, 404, 300, 46, kSerialBack, 403, draw_small, go_main_menu));
  rows.push_back(list_end());
  return rows;
}

MenuDefinition full_screen(uint8_t type, const ButtonInit* buttons) {
  MenuDefinition d{};
  d.type = type;
  d.fade_time = 1;
  d.buttons = buttons;
  d.width = 640;
  d.height = 480;
  d.frame_draw = frontend_draw_menu_background;
  return d;
}

}  // namespace

void install_network_menus() {
  // menu_list keeps pointers to the menus, and each menu keeps a pointer into its row list, so all
  // of them are static. Adding to a list after its data() has been taken could move the rows and
  // leave the menu pointing at freed memory.
  static std::vector<ButtonInit> service, session, lobby, serial;
  static MenuDefinition menus[4];
  service = service_rows();
  session = session_rows();
  lobby = lobby_rows();
  serial = serial_rows();
  menus[0] = full_screen(20, service.data());
  menus[1] = full_screen(21, session.data());
  menus[2] = full_screen(22, lobby.data());
  menus[3] = full_screen(24, serial.data());
  for (MenuDefinition& m : menus) menu_list[m.type] = &m;
}

// --- the service menu ------------------------------------------------------------------------------

void frontnet_service_setup() {
  net_front.service_count = 0;
  net_front.service_scroll = 0;
  one_player_entry = -1;
  if (KyNetwork_EnumerateServices(service_found, nullptr) != 0) report(__LINE__, "KyNetwork_EnumerateServices() failed");
  // Added after the transport has reported its services, so that its index is simply the count so
  // far. The limit of 16 is the size of the service array.
  if (game.header.one_player_only && net_front.service_count < 16) {
    one_player_entry = net_front.service_count;
    std::snprintf(net_front.services[net_front.service_count++], 64, "%s", frontend_text(870));
  }
  parse_level_name_file();
  // Loaded before any service is started, because the session menu takes the player's name from
  // these settings.
  load_network_settings();
  open_menu_by_index(20);
  show_front_pointer();
}

void frontnet_service_update() {
  if (net_front.service_scroll > net_front.service_count - 1) net_front.service_scroll = net_front.service_count - 1;
  if (net_front.service_scroll < 0) net_front.service_scroll = 0;
}

void frontnet_service_leave() { close_menu_by_type(20); }

// Opens the transport for a service and moves on to the session menu; returns 0 with the state
// unchanged when that fails. `link` matters only for the cable and the modem. It is called from
// the service menu and again after a lobby ends, so it clears what an earlier session left behind.
int start_network_service(int service, const SerialLinkChoice* link) {
  void* settings = nullptr;
  uint32_t max_players = 4;
  if (is_com(service)) {
    game.header.flags14 |= kSerialLink;
    max_players = 2;
    // Cleared first, so a port or speed from an earlier link cannot stay behind when no choice is
    // given. The record lives at file scope, so the address handed to KyNetwork_Init stays valid
    // after this function returns.
    link_record = SerialLinkSettings{};
    if (link) {
      link_record.portIndex = link->port_index;
      link_record.speed = link->speed_bps;
      link_record.interruptLine = link->interrupt_line;
    }
    settings = &link_record;
  } else {
    game.header.flags14 &= uint8_t(~kSerialLink);
  }
  // The player and block arrays are handed to KyNetwork_Init below and shared with it from then
  // on. Entries left from an earlier session would otherwise show as active players or present
  // messages.
  std::memset(net_player_info, 0, sizeof net_player_info);
  net_local_slot = 0;
  std::memset(net_front.blocks, 0, sizeof net_front.blocks);
  if (KyNetwork_Init(uint32_t(service), kApplicationGuid, max_players, net_front.blocks, sizeof(LobbyMessage),
                     net_player_info, settings) != 0) {
    // A failure on the serial cable brings up no box here; the caller learns of it only from the 0
    // returned.
    if (service != 0) show_network_error(-800);
    return 0;
  }
  // Recorded only after the transport has opened, so start_selected_network_service goes back to
  // the last service that really worked.
  net_front.selected_service = service;
  if (is_com(service)) KyNetwork_SetExchangeTimeout(10);
  frontend_set_state(kFrontNetSession);
  return 1;
}

// Opens the last service again after a session has ended. A result of 0 means that no service was
// chosen, no serial link could be made up or the transport failed; the callers here then go to the
// main menu.
int start_selected_network_service() {
  const int service = net_front.selected_service;
  if (service < 0) return 0;
  if (!is_com(service)) return start_network_service(service, nullptr);
  // The link goes on with the port and speed chosen before.
  SerialLinkChoice link{};
  // The settings mark a missing port or speed with kNoSetting, while serial_link_choice is given
  // -1 for it, so both are translated.
  if (!serial_link_choice(network_settings.port == kNoSetting ? -1 : network_settings.port,
                          network_settings.speed == kNoSetting ? -1 : network_settings.speed, link))
    return 0;
  return start_network_service(service, &link);
}

// --- the session menu ------------------------------------------------------------------------------

void frontnet_session_setup() {
  // The stored name is taken only while there is none yet, so coming back from a lobby keeps the
  // name in use. The edit buffer is filled from the same copy, so the field opens showing that
  // name.
  if (net_front.player_name[0] == '\0') {
    copy_net_name(net_front.player_name, kLobbyNameBytes, network_settings.player_name, sizeof network_settings.player_name);
    std::memcpy(net_front.player_name_edit, net_front.player_name, kLobbyNameBytes);
  }
  net_front.session_row = -1;
  net_front.session_id = 0xFFFFFFFF;
  net_front.computer_players = kComputerPlayersUnset;
  // A key pressed in an earlier screen is dropped here, so it does not turn up in the name field.
  forget_typed_key();
  open_menu_by_index(21);
  show_front_pointer();
}

void frontnet_session_leave() { close_menu_by_type(21); }

// Sessions keep the rows they were first listed in, new ones below: the transport
// reports them in an order of its own that may change between two looks, and a row
// that moves under the pointer gets the click meant for another session.
namespace {
// A session seen before ranks by its old row, and a new one ranks after all of those. The stable
// sort leaves new sessions in the order reported: with 7, 9 listed before and 9, 4, 7 reported
// now, the rows become 7, 9, 4. When a session has gone, the ones below move up.
void keep_session_order(const uint32_t* before, int before_count) {
  const auto rank = [&](const ServiceProviderSession& s) {
    for (int i = 0; i < before_count; ++i)
      if (before[i] == s.id) return i;
    return before_count;
  };
  std::stable_sort(net_front.sessions, net_front.sessions + net_front.session_count,
                   [&](const ServiceProviderSession& a, const ServiceProviderSession& b) { return rank(a) < rank(b); });
}
}  // namespace

void frontnet_session_update() {
  uint32_t before[32];
  const int before_count = net_front.session_count;
  // The ids are saved before the count is cleared, since the enumeration writes over the same
  // array. session_found stops at 32 entries, so they fit.
  for (int i = 0; i < before_count; ++i) before[i] = net_front.sessions[i].id;
  net_front.session_count = 0;
  if (KyNetwork_EnumerateSessions(session_found, nullptr) != 0) report(__LINE__, "KyNetwork_EnumerateSessions() failed");
  keep_session_order(before, before_count);
  if (net_front.session_count == 0) {
    net_front.session_row = -1;
    net_front.session_id = 0xFFFFFFFF;
  } else if (net_front.session_row >= net_front.session_count ||
             (net_front.session_row >= 0 && net_front.sessions[net_front.session_row].id != net_front.session_id)) {
    // The selected row is past the end or now holds another session, so the session is looked up
    // by its id. If it has gone, both row and id are cleared, which also disables the join button.
    net_front.session_row = -1;
    for (int i = 0; i < net_front.session_count; ++i)
      if (net_front.sessions[i].id == net_front.session_id) net_front.session_row = i;
    if (net_front.session_row < 0) net_front.session_id = 0xFFFFFFFF;
  }
  scroll_by(net_front.session_scroll, net_front.session_count, 0);
  net_front.player_count = 0;
  // The players of a session are asked for only on services other than the cable and the modem. A
  // failure is not reported but drops the selection, so the player has to pick a session again.
  if (net_front.session_row >= 0 && !is_com(net_front.selected_service) &&
      KyNetwork_EnumeratePlayers(&net_front.sessions[net_front.session_row], player_found, nullptr) != 0) {
    net_front.player_count = 0;
    net_front.session_row = -1;
    net_front.session_id = 0xFFFFFFFF;
  }
  scroll_by(net_front.player_scroll, net_front.player_count, 0);
}

// The text goes from the edit field to the name in use and from there to the stored settings. The
// second step copies all 20 bytes, so the field in network_settings must be at least that long.
void save_player_name() {
  copy_net_name(net_front.player_name, kLobbyNameBytes, net_front.player_name_edit, kLobbyNameBytes);
  std::memcpy(network_settings.player_name, net_front.player_name, kLobbyNameBytes);
  save_network_settings();
}

namespace {
// The place given by the transport is kept by the lobby, the player slots and the game. All three
// are set before the state changes, so that the lobby starts with one answer to which player is
// local.
void enter_lobby_at(uint32_t place) {
  net_front.local_place = place;
  net_local_slot = int(place);
  set_local_player(int(place));
  frontend_set_state(kFrontNetLobby);
}
}  // namespace

int join_selected_session() {
  if (net_front.session_row < 0 || net_front.session_row >= net_front.session_count) return 0;
  // The box is drawn and swapped in before the join, because nothing more is drawn from here until
  // KyNetwork_Join returns.
  frontend_error_box(frontend_text(868));
  KyScreenSwap();
  uint32_t place = 0;
  if (KyNetwork_Join(&net_front.sessions[net_front.session_row], net_front.player_name, &place, nullptr) != 0) {
    show_network_error(-802);
    return 0;
  }
  enter_lobby_at(place);
  return 1;
}

int create_session() {
  char name[kLobbyNameBytes];
  make_session_name(net_front.player_name, name, sizeof name);
  uint32_t place = 0;
  if (KyNetwork_Create(name, net_front.player_name, &place, nullptr) != 0) {
    show_network_error(-801);
    return 0;
  }
  // The player who creates the session starts with computer players off. One who joins keeps the
  // unset value from frontnet_session_setup, so a joining machine does not come in with a setting
  // of its own.
  net_front.computer_players = 0;
  enter_lobby_at(place);
  return 1;
}

// --- the lobby -------------------------------------------------------------------------------------

void frontnet_net_lobby_init() {
  lobby_reset();
  forget_typed_key();  // the chat line starts with the keys typed in the lobby
  net_front.player_scroll = 0;
  open_menu_by_index(22);
  show_front_pointer();
}

void frontnet_lobby_leave() { close_menu_by_type(22); }

void frontnet_lobby_input() {
  // One key is taken for each call, and a code of 0 means that none is waiting. The key goes to
  // lobby_key as a message for the exchange instead of being written to the chat line here.
  const TypedKey typed = take_typed_key();
  if (typed.code == 0) return;
  lobby_key(typed.code, typed.shifted);
}

namespace {

// On a two-player link the lobby ends when the other player leaves.
bool other_player_left() {
  int active = 0;
  for (const NetPlayerInfo& info : net_player_info)
    if (info.active) ++active;
  // active_count holds the highest number seen so far, so waiting alone is no reason to end:
  // counts of 1, 1, 2 keep the lobby open, and a later 1 closes it and stops the network.
  if (active >= net_front.active_count) {
    net_front.active_count = active;
    return false;
  }
  if (KyNetwork_Stop() != 0) report(__LINE__, "KyNetwork_Stop() failed");
  if (frontend_state == kFrontNetSession)
    frontend_set_state(kFrontMainMenu);
  else if (!start_selected_network_service()) frontend_set_state(kFrontMainMenu);
  return true;
}

}  // namespace

// One frame of the lobby. The local block has to be complete before the exchange, and the requests
// in the blocks are applied only after it, so that the machines work from the same data. When the
// players cannot be listed, the frame ends before the exchange.
void frontnet_net_lobby_update() {
  net_front.player_count = 0;
  if (KyNetwork_EnumeratePlayers(nullptr, player_found, nullptr) != 0) {
    report(__LINE__, "KyNetwork_EnumeratePlayers() failed");
    return;
  }
  // The log can get shorter when a player leaves, which would strand the scroll position below its
  // end. With three lines the limit works out at -1 and is raised to 0.
  if (net_front.chat_scroll > net_front.chat_count - kLobbyChatShown)
    net_front.chat_scroll = std::max(0, net_front.chat_count - kLobbyChatShown);
  lobby_fill_local_block();
  if (KyNetwork_Exchange(&net_front.blocks[local_place()]) != 0) report(__LINE__, "KyNetwork_Exchange failed");
  // Tested before the blocks are applied, because the network has already been stopped and the
  // state changed when this returns true.
  if (is_com(net_front.selected_service) && other_player_left()) return;
  bool versions_agree = true;
  const int start = lobby_apply_blocks(versions_agree);
  lobby_after_blocks();
  if (start < 0) return;
  // The map opens only when the versions agree. network_map_several is set ahead of the state
  // change because the map reads it while loading.
  if (versions_agree) {
    network_map_several = true;
    frontend_set_state(kFrontNetMap);
  } else {
    show_version_mismatch();
  }
}

// --- the serial settings screen --------------------------------------------------------------------

void frontnet_serial_setup() {
  serial_settings_setup();
  open_menu_by_index(24);
  show_front_pointer();
}

void frontnet_serial_leave() {
  close_menu_by_type(24);
  serial_settings_leave();
}

// --- message boxes ---------------------------------------------------------------------------------

int network_error_text(int code) {
  switch (code) {
    case 4: return 535;
    case 5: return 536;
    case 6: return 537;
    case 7: return 538;
    case -1: return 539;
    case -2: return 540;
    case -800: return 541;
    case -801: return 542;
    case -802: return 543;
    default: return 0;
  }
}

void show_network_error(int code) {
  const int text = network_error_text(code);
  if (text == 0) {
    report(__LINE__, "Unknown network error");
    return;
  }
  // Only time with the application active counts towards the 3000 ms. `last` moves on in either
  // case, so time in the background is left out: after 1000 ms in view and 5000 ms away, the box
  // stays for another 2000 ms. Escape closes it early.
  uint32_t shown = 0, last = host::clock_ms();
  message_box_until(frontend_text(text), [&] {
    const uint32_t now = host::clock_ms();
    if (KyAppIsActive() != 0) shown += now - last;
    last = now;
    // The box holds up the screens' normal frames, so the key presses have to be taken inside this
    // loop for the test below to see them.
    take_key_presses();
    if (key_down_in_frame(scan::kEscape)) {
      mark_key_used(scan::kEscape);
      return true;
    }
    return shown >= 3000;
  });
}

void show_version_mismatch() {
  // The network is stopped before the box appears, because no exchange takes place while the box
  // waits for a key. If stopping fails, the box is not shown and the state stays as it is.
  if (KyNetwork_Stop() != 0) {
    report(__LINE__, "KyNetwork_Stop() failed");
    return;
  }
  // Keys pressed before the box opened are marked as used, so that an earlier Space or Enter does
  // not close it before it can be read.
  clear_keys({scan::kEscape, scan::kSpace, scan::kEnter});
  char text[4 * 48];
  version_mismatch_text(text, sizeof text);
  message_box_until(text, [] {
    take_key_presses();
    return key_down_in_frame(scan::kEscape) || key_down_in_frame(scan::kSpace) || key_down_in_frame(scan::kEnter);
  });
  // The key that closed the box is used up too, otherwise the next screen could take it as its
  // own.
  clear_keys({scan::kEscape, scan::kSpace, scan::kEnter});
  if (!start_selected_network_service()) frontend_set_state(kFrontMainMenu);
}
