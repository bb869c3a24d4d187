/*
 * Checks how an errno becomes a Status: which class it falls in, what its text says and which
 * errno it carries. Statuses come from two builders, one for file operations in general and one
 * for refused locks, and the same errno can land in different classes depending on which was used.
 * A later failure can then be joined to the message of an earlier one.
 */
#include "od_status.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "tests/support/status_print.h"

namespace od_platform {
namespace {

TEST(StatusTest, ErrnoIsClassifiedOnceAndToldWithItsFile) {
  struct Case {
    int err;
    StatusCode code;
  };
  const Case cases[] = {
      {ENOENT, StatusCode::kNotFound},   {ENOTDIR, StatusCode::kNotFound},
      {EAGAIN, StatusCode::kBusy},       {EWOULDBLOCK, StatusCode::kBusy},
      {ESTALE, StatusCode::kReplaced},   {EISDIR, StatusCode::kNotRegular},
      {ENXIO, StatusCode::kNotRegular},  {EFBIG, StatusCode::kTooLarge},
      {EACCES, StatusCode::kNoAccess},   {EPERM, StatusCode::kNoAccess},
      {EIO, StatusCode::kFailed},        {ENOSPC, StatusCode::kFailed},
      {0, StatusCode::kFailed},  // a failure with no errno stays one
  };
  for (const Case& c : cases) {
    const Status s = Status::FromErrno("open", "/bbs/profile.lst", c.err);
    EXPECT_EQ(s.code(), c.code) << std::strerror(c.err);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.error(), c.err);
    EXPECT_EQ(s.what(), "cannot open /bbs/profile.lst");
    if (c.err != 0) {
      EXPECT_EQ(s.message(),
                std::string("cannot open /bbs/profile.lst: ") +
                    std::strerror(c.err));
    }
  }
  // The bare classifier reads 0 as success, while FromErrno above turns the same 0 into kFailed,
  // so a reported failure never passes for ok.
  EXPECT_EQ(ClassifyErrno(0), StatusCode::kOk);
}

TEST(StatusTest, RefusedLockIsBusyOnlyForAConflict) {
  // F_OFD_SETLK answers a conflict with EAGAIN or EACCES; EACCES from
  // open() is a permission, so only the lock's own table says busy.
  EXPECT_EQ(Status::LockFailure("f", EAGAIN), StatusCode::kBusy);
  EXPECT_EQ(Status::LockFailure("f", EACCES), StatusCode::kBusy);
  EXPECT_EQ(Status::FromErrno("open", "f", EACCES), StatusCode::kNoAccess);
  // ENOLCK is no conflict with another holder, so it must not read as busy.
  const Status other = Status::LockFailure("f", ENOLCK);
  EXPECT_EQ(other, StatusCode::kFailed);
  EXPECT_EQ(other.message(), std::string("cannot lock f: ") + std::strerror(ENOLCK));
}

TEST(StatusTest, AfterKeepsTheClassAndPutsTheFirstFailureFirst) {
  const Status first = Status::FromErrno("create a new file beside", "f", EACCES);
  // Class and errno come from the later failure, here EIO; only the text of the earlier EACCES is
  // carried along, in front.
  const Status then = Status::FromErrno("rewrite", "f", EIO).After(first.message());
  EXPECT_EQ(then, StatusCode::kFailed);
  EXPECT_EQ(then.error(), EIO);
  EXPECT_EQ(then.message(), first.message() + "; cannot rewrite f: " +
                                std::strerror(EIO));
  EXPECT_TRUE(Status().After("anything").ok());
  EXPECT_EQ(Status().message(), "");
}

}  // namespace
}  // namespace od_platform
