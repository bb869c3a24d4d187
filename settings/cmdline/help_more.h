// The help text's lines for the options the door has beyond the classic
// list (-STDIO, -HANDLE, -VERSION, ...), in the classic lines' layout. Made
// at build time by scripts/gen_man.py --help-lines from docs/man/zbx.options,
// the source of zbx(1) and the README's option table, so the three agree.
#ifndef ZBX_SETTINGS_CMDLINE_HELP_MORE_H_
#define ZBX_SETTINGS_CMDLINE_HELP_MORE_H_

namespace kit {

// Whole lines, each ending in "\n".
extern const char kMoreHelpLines[];

}  // namespace kit

#endif  // ZBX_SETTINGS_CMDLINE_HELP_MORE_H_
