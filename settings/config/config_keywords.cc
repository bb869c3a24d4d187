/*
 * Holds the built-in words of the three keyword tables and merges them into od_control's own
 * tables. A program may put its own words there beforehand; the merge fills just the entries it
 * left empty and brings all of them to upper case. It has to run before the configuration text is
 * read, because the reader compares upper-cased words with these entries and nothing else.
 */
#include "settings/config/config_keywords.h"

#include <span>
#include <string>

#include "fixed_text.h"

namespace kit {

// The order must follow ConfigKey, since the reader turns the index of a match straight into that
// enum. One text too many fails to compile, but one too few leaves a null pointer at the end.
const std::array<const char*, kConfigKeyCount> kDefaultConfigKeywords = {
    "Node",
    "BBSDir",
    "DoorDir",
    "LogFileName",
    "DisableLogging",
    "SundayPagingHours",
    "MondayPagingHours",
    "TuesdayPagingHours",
    "WednesdayPagingHours",
    "ThursdayPagingHours",
    "FridayPagingHours",
    "SaturdayPagingHours",
    "MaximumDoorTime",
    "SysopName",
    "SystemName",
    "SwappingDisable",
    "SwappingDir",
    "SwappingNoEMS",
    "LockedBPS",
    "SerialPort",
    "CustomFileName",
    "CustomFileLine",
    "InactivityTimeout",
    "PageDuration",
    "ChatUserColour",
    "ChatSysopColour",
    "FileListTitleColour",
    "FileListNameColour",
    "FileListSizeColour",
    "FileListDescriptionColour",
    "FileListOfflineColour",
    "Personality",
    "NoFossil",
    "PortAddress",
    "PortIRQ",
    "ReceiveBuffer",
    "TransmitBuffer",
    "PagePromptColour",
    "LocalMode",
    "PopupMenuTitleColour",
    "PopupMenuBorderColour",
    "PopupMenuTextColour",
    "PopupMenuKeyColour",
    "PopupMenuHighlightColour",
    "PopupMenuHighKeyColour",
    "NoFIFO",
    "FIFOTriggerSize",
    "DisableDTR",
    "NoDTRDisable",
};

// Same rule with LineKey: the index found here is cast to it when a custom drop-file line is read.
const std::array<const char*, kLineKeyCount> kDefaultLineKeywords = {
    "Ignore",         "ComPort",        "FossilPort",    "ModemBPS",
    "LocalMode",      "UserName",       "UserFirstName", "UserLastName",
    "Alias",          "HoursLeft",      "MinutesLeft",   "SecondsLeft",
    "ANSI",           "AVATAR",         "PagePausing",   "ScreenLength",
    "ScreenClearing", "Security",       "City",          "Node",
    "SysopName",      "SysopFirstName", "SysopLastName", "SystemName",
    "RIP",
};

const std::array<const char*, kColourNameCount> kDefaultColourNames = {
    "BLACK",   "BLUE",   "GREEN", "CYAN",  "RED",    "MAGENTA",
    "YELLOW",  "WHITE",  "BROWN", "GREY",  "BRIGHT", "FLASHING",
};

namespace {

template <std::size_t Rows, std::size_t Width, std::size_t N>
void FillTable(char (&table)[Rows][Width],
               const std::array<const char*, N>& defaults) {
  static_assert(Rows == N, "table and defaults differ in length");
  for (std::size_t i = 0; i < Rows; ++i) {
    std::span<char> entry(table[i], Width);
    // Copied out first, because the entry is both the source and the target.
    std::string text(fixed_text::Get(entry));
    if (text.empty()) text = defaults[i];
    fixed_text::SetTerminated(entry, fixed_text::AsciiUpper(text));
  }
}

}  // namespace

void ODFillConfigKeywords(OdControl* control) {
  FillTable(control->od_cfg_text, kDefaultConfigKeywords);
  FillTable(control->od_cfg_lines, kDefaultLineKeywords);
  FillTable(control->od_color_names, kDefaultColourNames);
}

}  // namespace kit
