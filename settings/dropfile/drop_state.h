// What start-up learnt about the drop file, kept for the write-back at exit.
#ifndef ZBX_SETTINGS_DROPFILE_DROP_STATE_H_
#define ZBX_SETTINGS_DROPFILE_DROP_STATE_H_

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

struct DropState {
  std::string path;  // the drop file read, empty when none
  std::string dir;   // the directory it was found in
  std::uint32_t forced_speed = 0;          // 0: none
  std::optional<std::int16_t> forced_port;  // none: keep the drop file's
  bool name_prompt_due = false;
  int minutes_cut = 0;  // by od_maxtime, given back at exit
  int door32_comm_type = -1;  // DOOR32.SYS line 1, -1 when not read
  bool remote_without_dropfile = false;
  bool node_from_dropfile = false;  // no TASK, Node or -N: the file may say
  std::string raw;  // the drop file's bytes as read, for the write-back
  bool write_back = true;  // false: the form was a guess, leave the file
};

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DROP_STATE_H_
