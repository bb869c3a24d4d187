// The door kit's public interface: the settings and caller record
// `od_control` and the od_* calls a door program is written against.
//
// One thread. Every call that waits for a key, and od_kernel(), may end the
// process through the kit's own exit (carrier lost, time or inactivity limit,
// sysop action); the caller of such a call never regains control then.
#ifndef ZBX_KIT_INCLUDE_OD_KIT_H_
#define ZBX_KIT_INCLUDE_OD_KIT_H_

#include <cstddef>
#include <cstdint>

// Input event, filled by od_get_input().
enum : std::uint16_t { EVENT_CHARACTER = 0, EVENT_EXTENDED_KEY = 1 };

struct tODInputEvent {
  std::uint16_t EventType;   // EVENT_CHARACTER or EVENT_EXTENDED_KEY
  std::uint8_t bFromRemote;  // nonzero: the key came from the caller
  std::uint8_t chKeyPress;   // the character, or the PC scan code
};

// PC scan codes of the extended keys od_get_input() reports.
enum : std::uint8_t {
  OD_KEY_F1 = 0x3B,
  OD_KEY_F2 = 0x3C,
  OD_KEY_F3 = 0x3D,
  OD_KEY_F4 = 0x3E,
  OD_KEY_F5 = 0x3F,
  OD_KEY_F6 = 0x40,
  OD_KEY_F7 = 0x41,
  OD_KEY_F8 = 0x42,
  OD_KEY_F9 = 0x43,
  OD_KEY_F10 = 0x44,
  OD_KEY_HOME = 0x47,
  OD_KEY_UP = 0x48,
  OD_KEY_PGUP = 0x49,
  OD_KEY_LEFT = 0x4B,
  OD_KEY_RIGHT = 0x4D,
  OD_KEY_END = 0x4F,
  OD_KEY_DOWN = 0x50,
  OD_KEY_PGDN = 0x51,
  OD_KEY_INSERT = 0x52,
  OD_KEY_DELETE = 0x53,
};

// od_info_type values: which drop file described the caller.
enum : std::uint8_t {
  OD_DROP_NONE = 0,
  OD_DROP_DORINFO = 1,
  OD_DROP_EXITINFO = 2,
  OD_DROP_CHAIN = 3,
  OD_DROP_SFDOORS = 4,
  OD_DROP_DOORSYS = 5,
  OD_DROP_DOORSYS_SHORT = 6,
  OD_DROP_CALLINFO = 7,
  OD_DROP_DOOR32 = 8,
  OD_DROP_CUSTOM = 9,
};

// Ours: a file the program needs in its directory, named for the set-up
// check (-CHECK). A list of them ends with a null name.
struct OdDoorFile {
  const char* name;   // found without regard to case
  bool required;      // missing: the door would not work for a caller
  const char* about;  // what it is, a few words
};

// The kit's settings and caller record. Strings are NUL-terminated in fixed
// fields; the usable length is one less than the field. The program sets the
// identity and component fields before od_init(); the kit fills the rest.
struct OdControl {
  // Identity, set by the program.
  char od_prog_name[40];
  char od_prog_version[40];
  char od_prog_copyright[80];

  // Optional components, switched on by the program before od_init().
  void (*od_config_file)();  // configuration reader, run by od_init()
  void (*od_mps)();          // status-line personalities
  void (*od_logfile)();      // log component's enable function

  // Configuration file.
  char* od_config_filename;  // -C value (points into the parser's buffer)
  void (*od_config_function)(char* keyword, char* options);
  char od_cfg_text[49][33];    // main keywords
  char od_cfg_lines[25][33];   // custom drop-file line keywords
  char od_color_names[12][33];  // colour words

  // The caller.
  char user_name[36];
  char user_handle[36];
  char user_location[26];
  char user_reasonforchat[78];
  std::int16_t user_timelimit;  // minutes left
  std::uint16_t user_security;
  std::uint8_t user_ansi;
  std::uint8_t user_avatar;
  std::uint8_t user_rip;
  std::uint8_t user_attribute;  // bit 1 (0x02): screen clearing
  std::uint8_t user_screen_length;

  // The system.
  char system_name[40];
  char sysop_name[40];
  char info_path[60];  // drop-file directory, or the drop file's path
  std::uint8_t od_info_type;
  std::uint16_t od_node;

  // Serial port and connection.
  std::uint32_t baud;  // 0: a local call
  std::int16_t port;   // 0 = COM1; -1 none
  std::int16_t od_com_address;
  std::uint8_t od_com_irq;
  std::uint8_t od_no_fossil;
  std::uint8_t od_com_no_fifo;
  std::uint8_t od_com_fifo_trigger;
  std::uint16_t od_com_rx_buf;
  std::uint16_t od_com_tx_buf;
  std::uint32_t od_open_handle;  // caller's already-open descriptor
  char od_disable_dtr[40];
  std::uint8_t od_disable;  // bit 7 (0x80): NoDTRDisable

  // Modes and limits.
  std::uint8_t od_force_local;
  std::uint8_t od_silent_mode;
  std::uint16_t od_maxtime;      // cap on minutes in the door; 0 none
  std::int16_t od_inactivity;    // seconds
  std::uint8_t od_page_pausing;  // screen files pause each screenful
  std::uint8_t od_always_clear;  // clear even when the caller turned it off
  std::uint16_t od_pagestartmin;
  std::uint16_t od_pageendmin;
  std::uint8_t od_okaytopage;  // 2: paging governed by the hours
  std::uint8_t od_page_len;

  // Sysop shell.
  std::uint8_t od_swapping_disable;
  std::uint8_t od_swapping_noems;
  char od_swapping_path[80];

  // Colours (attribute bytes).
  std::uint8_t od_chat_color1;  // sysop's text in chat
  std::uint8_t od_chat_color2;  // caller's text in chat
  std::uint8_t od_list_title_col;
  std::uint8_t od_list_name_col;
  std::uint8_t od_list_size_col;
  std::uint8_t od_list_comment_col;
  std::uint8_t od_list_offline_col;
  std::uint8_t od_continue_col;  // the page-pause prompt
  std::uint8_t od_menu_title_col;
  std::uint8_t od_menu_border_col;
  std::uint8_t od_menu_text_col;
  std::uint8_t od_menu_key_col;
  std::uint8_t od_menu_highlight_col;
  std::uint8_t od_menu_highkey_col;

  // Log.
  char od_logfile_name[80];
  std::uint8_t od_logfile_disable;
  const char* od_logfile_messages[14];
  const char* od_day[7];
  const char* od_month[12];

  // Ours: what -CHECK checks for the program beyond the kit's own start-up.
  const OdDoorFile* od_check_files;  // null: none
  std::uint8_t od_check_needs_ansi;  // callers without ANSI are turned away
  // Whether the program has something for the caller `user_name`, looked up
  // in `door_dir`; fills `about` (a NUL-terminated line of at most
  // `about_size` bytes) either way. Null: not checked.
  bool (*od_check_caller)(const char* door_dir, const char* user_name,
                          char* about, std::size_t about_size);

  // Errors and exit codes.
  std::uint8_t od_error;          // 3: od_parse_cmd_line given no argv
  std::uint8_t od_errorlevel[8];  // [1]: code for start-up failures
};

// The kit owns it for the whole run; zero-filled at program start.
extern OdControl od_control;

// Start and end.
// From this call on, SIGHUP and SIGTERM are the caller's carrier lost: noted
// at once, and the door ends with exit code 1 and its log line as soon as
// the kernel runs (at the end of od_init at the latest). Also unblocks them,
// should the BBS start the door with them blocked, and ignores SIGPIPE.
// Call it first thing in main, so a BBS that hangs up at once is heard;
// od_init calls it too. (Before main the dynamic loader runs, which no
// program code can cover: a BBS that wants no gap at all starts the door
// with the two signals blocked, and they are taken here.)
void od_catch_hangup_signals();
void od_parse_cmd_line(int argc, char* argv[]);  // may exit(1): help, bad use
void od_init();  // with -CHECK: reports the set-up and ends the process
[[noreturn]] void od_exit(int errorlevel, bool hangup);
void od_kernel();  // never blocks

// Output to the caller and the local screen.
void od_clr_scr();
void od_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void od_set_color(int foreground, int background);
void od_set_attrib(int attribute);
bool od_set_cursor(int row, int column);  // false, and no move, below 1
void od_repeat(char value, std::uint8_t times);
void od_disp_str(const char* text);  // text as it stands, no markup
bool od_send_file(const char* filename);  // false: nothing was shown

// Input.
char od_get_key(bool wait);  // raw character; 0 when none and !wait
bool od_get_input(tODInputEvent* event, std::uint32_t timeout_ms,
                  std::uint16_t flags);  // timeout 0xFFFFFFFF: no limit
char od_get_answer(const char* accepted);
void od_input_str(char* buffer, int max_length, unsigned char min_char,
                  unsigned char max_char);

// Components the program switches on through od_control.
void ODConfigInit();
void ODMPSEnable();
void ODLogEnable();

// The log.
bool od_log_open();
bool od_log_write(const char* text);

#endif  // ZBX_KIT_INCLUDE_OD_KIT_H_
