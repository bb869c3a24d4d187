// The kit's defaults for the fields the configuration file can set.
#include "settings/config/kit_defaults.h"

#include <array>

#include "fixed_text.h"

namespace kit {
namespace {

struct ColourDefault {
  std::uint8_t OdControl::*field;
  std::uint8_t attribute;
};
constexpr std::array<ColourDefault, 14> kColourDefaults = {{
    {&OdControl::od_chat_color2, 0x0F},
    {&OdControl::od_chat_color1, 0x0C},
    {&OdControl::od_list_title_col, 0x0F},
    {&OdControl::od_list_name_col, 0x0E},
    {&OdControl::od_list_size_col, 0x0D},
    {&OdControl::od_list_comment_col, 0x03},
    {&OdControl::od_list_offline_col, 0x0C},
    {&OdControl::od_continue_col, 0x0F},
    {&OdControl::od_menu_title_col, 0x74},
    {&OdControl::od_menu_border_col, 0x70},
    {&OdControl::od_menu_text_col, 0x70},
    {&OdControl::od_menu_key_col, 0x7F},
    {&OdControl::od_menu_highlight_col, 0x07},
    {&OdControl::od_menu_highkey_col, 0x0F},
}};

// Hayes commands: escape to command mode, ignore DTR, back on line.
constexpr char kDisableDtrDefault[] = "~+++~  AT&D0|  ATO|";

}  // namespace

void ODApplyKitDefaults(OdControl* control) {
  // A colour that came out as 0 (black on black) cannot be told from an
  // unset one, so it gets the default too.
  for (const ColourDefault& c : kColourDefaults) {
    if (control->*c.field == 0) control->*c.field = c.attribute;
  }
  if (control->od_inactivity == 0) control->od_inactivity = 200;
  if (control->od_page_len == 0) control->od_page_len = 15;
  if (control->od_pagestartmin == 0 && control->od_pageendmin == 0) {
    control->od_pagestartmin = 480;
    control->od_pageendmin = 1320;
  }
  if (control->od_okaytopage == 0) control->od_okaytopage = 2;
  if (control->od_com_rx_buf == 0) control->od_com_rx_buf = 256;
  if (control->od_com_tx_buf == 0) control->od_com_tx_buf = 3072;
  switch (control->od_com_fifo_trigger) {
    case 1: case 4: case 8: case 14:
      break;
    default:
      control->od_com_fifo_trigger = 4;
  }
  if (fixed_text::View(control->od_disable_dtr).empty()) {
    fixed_text::Assign(control->od_disable_dtr, kDisableDtrDefault);
  }
}

}  // namespace kit
