/*
 * Turns the trace that the start-up plan kept of its drop-file search into text for the sysop,
 * without searching again. ReportDropSearch tells the search in the order it ran, and
 * NoDropFileReason goes over the same trace to pick the one cause most worth acting on. Both read
 * a finished StartupPlan and change nothing in it, so the plan must have been made first.
 */
#include "kit/session/setup_dropfile.h"

#include <algorithm>
#include <ctime>

namespace kit {
namespace {

// Gives the file's time in the local time zone, as "2024-03-05 14:07:09"; a time that localtime_r
// cannot convert comes out as "?".
std::string When(std::int64_t mtime) {
  const std::time_t t = static_cast<std::time_t>(mtime);
  std::tm local {};
  char text[32] = "?";
  if (::localtime_r(&t, &local) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  }
  return text;
}

}  // namespace

const char* DropKindName(std::uint8_t info_type) {
  switch (info_type) {
    case OD_DROP_DORINFO: return "DORINFOx.DEF";
    case OD_DROP_EXITINFO: return "EXITINFO.BBS with DORINFO1.DEF";
    case OD_DROP_CHAIN: return "CHAIN.TXT";
    case OD_DROP_SFDOORS: return "SFDOORS.DAT";
    case OD_DROP_DOORSYS: return "DOOR.SYS (long form)";
    case OD_DROP_DOORSYS_SHORT: return "DOOR.SYS (short form)";
    case OD_DROP_CALLINFO: return "CALLINFO.BBS";
    case OD_DROP_DOOR32: return "DOOR32.SYS";
    case OD_DROP_CUSTOM: return "custom drop file";
    default: return "none";
  }
}

void ReportDropSearch(const StartupPlan& plan, std::vector<std::string>* lines) {
  const DropChoiceTrace& trace = plan.search;
  const std::string& info_path = plan.info_path;
  const std::vector<DropTableEntry> table = DropNameTable(plan.od.od_node);
  if (!info_path.empty()) {
    if (trace.direct_tried) {
      lines->push_back("  -D/BBSDir \"" + info_path + "\" names a drop file: " +
              (trace.direct_used ? "found and readable, taken"
               : trace.direct_found
                   ? std::string("found, but it cannot be read (") +
                         trace.direct.unreadable.why() + "), searching"
                   : "not found, searching"));
    } else {
      lines->push_back("  -D/BBSDir \"" + info_path + "\" is searched as a directory");
    }
  }
  // A direct file that was taken ended the search, so there are no directories to tell of.
  if (trace.direct_used) return;
  for (const DropSearchLook& look : trace.looks) {
    // The search names the place by its field; the sysop knows it by option.
    const std::string source =
        look.source == "info_path" ? "-D/BBSDir" : look.source;
    const std::string where = "  " + source + " \"" + look.dir + "\"";
    // A passed-over entry does not count: a directory is reported as deciding the search only if
    // it has at least one file that was not skipped.
    bool any = false;
    for (const auto& e : look.found) any = any || !e.skipped;
    if (!any) {
      lines->push_back(where + ": no drop file" +
              (look.dir_status.code() == od_platform::StatusCode::kNotFound
                   ? " (no such directory)"
               : !look.dir_status.ok()
                   ? " (cannot be read: " + look.dir_status.why() + ")"
                   : ""));
      continue;
    }
    lines->push_back(where + ": holds drop files, so the search stops here:");
    std::vector<std::string> listed;
    for (const auto& e : look.found) {
      // The node's DORINFO may be DORINFO1.DEF itself: list a file once.
      if (std::find(listed.begin(), listed.end(), e.file.path) != listed.end()) {
        continue;
      }
      listed.push_back(e.file.path);
      // The entry's index is its row in DropNameTable, which gives the standard name; e.file.path
      // beside it shows how the file is really spelled on disk.
      const std::string& name = table[static_cast<std::size_t>(e.index)].name;
      lines->push_back("      " + name + " as " + e.file.path + ", written " +
              When(e.file.mtime) +
              (e.skipped ? " (passed over: the node's DORINFO comes first)"
               : e.file.readable
                   ? ""
                   : std::string(" (cannot be read: ") +
                         e.file.unreadable.why() + ")"));
    }
    // Later places were not decisive, so the account ends with the first directory that holds a
    // usable name, even if its file cannot be read.
    return;
  }
}

// Why no drop file was read, as what it is, with the fix.
std::string NoDropFileReason(const StartupPlan& plan, const std::string& user) {
  const DropChoiceTrace& trace = plan.search;
  const std::string as_user = " by " + user + ", the user the door runs as";
  if (trace.direct_found && !trace.direct.readable) {
    return trace.direct.path + " cannot be read" + as_user + " (" +
           trace.direct.unreadable.why() +
           "); let that user read it (chmod, or the BBS's group)";
  }
  // Permissions are checked over all places before the next loop looks for another node's file, so
  // an unreadable file in a later directory still wins over a stray DORINFO in an earlier one.
  for (const DropSearchLook& look : trace.looks) {
    for (const auto& e : look.found) {
      if (!e.skipped && !e.file.readable) {
        return e.file.path + " cannot be read" + as_user + " (" +
               e.file.unreadable.why() +
               "); let that user read it (chmod, or the BBS's group)";
      }
    }
    if (look.dir_status.code() == od_platform::StatusCode::kNoAccess) {
      return "the directory \"" + look.dir + "\" cannot be read" + as_user +
             " (" + look.dir_status.why() +
             "); give that user read and search access to it (chmod)";
    }
  }
  // "DORINFO" is seven characters long, so the character at index 7 is the node's: "DORINFO2.DEF"
  // yields "2", and the advice becomes "-N 2".
  for (const DropSearchLook& look : trace.looks) {
    if (!look.other_dorinfo.empty()) {
      const std::string& name = look.other_dorinfo.front();
      return "\"" + look.dir + "\" holds " + name + ", which is node " +
             name.substr(7, 1) + "'s drop file, but this is node " +
             std::to_string(plan.od.od_node) + " (it looks for " +
             NodeDorInfoName(plan.od.od_node) + "); give the node with -N " +
             name.substr(7, 1);
    }
  }
  // The general "no drop file found" text is held back in favour of the advice below. The
  // comparison is on the exact wording, so the two must change together.
  if (!plan.drop_error.empty() && plan.drop_error != "no drop file found") {
    return plan.drop_error;
  }
  return "no drop file was found; point -D (or BBSDir) at the node's drop "
         "file or its directory";
}

}  // namespace kit
