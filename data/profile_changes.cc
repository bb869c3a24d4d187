#include "data/profile_changes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace profile_merge {

int CountChangesSince(const Seen& seen, std::string_view file) {
  // +1 for each record now in the file, -1 for each one seen: what is left
  // was added (> 0) or is gone (< 0).
  std::map<std::pair<std::string, std::uint64_t>, int> balance;
  const auto key = [](const SeenRecord& r) {
    return std::pair(std::string(r.name.data(), r.name.size()), r.fingerprint);
  };
  for (const SeenRecord& r : Summarize(file)) ++balance[key(r)];
  for (const SeenRecord& r : seen) --balance[key(r)];
  // A record gone and one added under the same name is one profile edited.
  std::map<std::string, std::pair<int, int>> by_name;  // added, gone
  for (const auto& [record, n] : balance) {
    if (n > 0) by_name[record.first].first += n;
    if (n < 0) by_name[record.first].second -= n;
  }
  int changes = 0;
  for (const auto& [name, counts] : by_name) {
    changes += std::max(counts.first, counts.second);
  }
  return changes;
}

}  // namespace profile_merge
