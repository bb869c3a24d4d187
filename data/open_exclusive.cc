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

ExclusiveFile OpenLocked(const std::string& name, od_platform::LockMode mode,
                         std::int32_t wait, od_platform::Clock& clock) {
  ExclusiveFile result;
  result.name = name;
  result.status = od_platform::OpenWithRetry(name, mode, wait, clock,
                                             [] { od_kernel(); }, &result.file);
  return result;
}

ExclusiveFile OpenExclusiveFile(const char* pszFileName, const char* pszAccess,
                                std::int32_t Wait, od_platform::Clock& clock) {
  if (pszFileName == nullptr || pszAccess == nullptr ||
      std::strchr("rwa", pszAccess[0]) == nullptr || pszAccess[0] == '\0') {
    ExclusiveFile result;
    if (pszFileName != nullptr) result.name = pszFileName;
    result.status = od_platform::Status(
        od_platform::StatusCode::kFailed, result.name,
        std::string("no stream mode to open it with: \"") +
            (pszAccess != nullptr ? pszAccess : "") + "\"");
    return result;
  }
  return OpenLocked(pszFileName,
                    ModeWrites(pszAccess) ? od_platform::LockMode::kExclusive
                                          : od_platform::LockMode::kShared,
                    Wait, clock);
}

od_platform::Status ExclusiveFile::ReadAll(std::string* bytes,
                                               std::size_t room) const {
  std::error_code unknown;
  const std::uintmax_t size =
      std::filesystem::file_size(od_platform::ResolveDosName("", name), unknown);
  bytes->clear();
  if (!unknown) bytes->reserve(static_cast<std::size_t>(size) + room);
  return file.ReadAll(bytes);
}

ExclusiveFile OpenExclusiveFile(const char* pszFileName, const char* pszAccess,
                                std::int32_t Wait) {
  return OpenExclusiveFile(pszFileName, pszAccess, Wait,
                           od_platform::SystemClock());
}
