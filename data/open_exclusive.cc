// The guarded open shared by the roster and the profile store. The DOS
// original relied on sharing modes; here a read takes a shared lock and a
// write an exclusive one, and "access denied" is a conflicting lock.
#include <cstring>
#include <filesystem>
#include <string>

#include "data/open_exclusive.h"
#include "od_kit.h"

namespace {

// Any stream mode that may write needs the file to itself.
bool ModeWrites(const char* access) {
  return std::strpbrk(access, "wa+") != nullptr;
}

}  // namespace

GuardedFile OpenExclusiveFile(const char* pszFileName, const char* pszAccess,
                              std::int32_t Wait, od_platform::Clock& clock) {
  GuardedFile result;
  if (pszFileName != nullptr) result.name = pszFileName;
  if (pszFileName == nullptr || pszAccess == nullptr ||
      std::strchr("rwa", pszAccess[0]) == nullptr || pszAccess[0] == '\0') {
    result.status = od_platform::OpenStatus::kFailed;
    return result;
  }
  const od_platform::LockMode mode = ModeWrites(pszAccess)
                                         ? od_platform::LockMode::kExclusive
                                         : od_platform::LockMode::kShared;
  result.status = od_platform::OpenWithRetry(
      pszFileName, mode, Wait, clock, [] { od_kernel(); }, &result.locked);
  return result;
}

od_platform::ReadStatus GuardedFile::ReadAll(std::string* bytes,
                                             std::size_t room) const {
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(
      od_platform::ResolveDosName("", name), unknown);
  bytes->clear();
  if (!unknown) bytes->reserve(static_cast<std::size_t>(size) + room);
  return locked.ReadAll(bytes);
}

GuardedFile OpenExclusiveFile(const char* pszFileName, const char* pszAccess,
                              std::int32_t Wait) {
  return OpenExclusiveFile(pszFileName, pszAccess, Wait,
                           od_platform::SystemClock());
}
