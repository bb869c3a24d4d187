// Splitting and joining Linux paths: the one home for it, used by the
// stand-ins that work on one directory entry at a time (case-insensitive
// names, replace by rename) and by the drop-file search. "" stands for the
// current directory, so DirPart and JoinPath compose. DOS paths are turned
// into Linux ones first (od_platform::FromDosPath).
#ifndef ZBX_KIT_PLATFORM_PATH_PARTS_H_
#define ZBX_KIT_PLATFORM_PATH_PARTS_H_

#include <string>
#include <string_view>

namespace kit {

// The directory part of `path`, without the final "/": "" for a bare name,
// "/" for a name in the root.
std::string DirPart(std::string_view path);
// The last component of `path` ("" when it ends in "/").
std::string NamePart(std::string_view path);
// `dir` + "/" + `name`; just `name` when `dir` is "".
std::string JoinPath(std::string_view dir, std::string_view name);
// `path` as an absolute one, a relative path taken from the directory
// `from` (a leading "./" dropped; "." is `from` itself). Nothing else is
// normalized: ".." after a symbolic link is not the lexical parent.
std::string AbsolutePath(std::string_view path, std::string_view from);
// The same from the current directory, so that a later change of directory
// cannot send the path elsewhere; the path as given when the current
// directory cannot be had.
std::string AbsolutePath(std::string_view path);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_PATH_PARTS_H_
