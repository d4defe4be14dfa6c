// The identity the database file keeps: made once, the same at every open
// and wherever the file goes, another for every other file; a file made
// before identities gets one at its first open that may write it, and one
// opened read-only is not written for it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/data/datastore.h"
#include "store_fixture.h"
#include "tests/support/read_only_path.h"

using storetest::ProgramFolder;
using storetest::RawDb;

namespace {

// What an older version's file holds: no identity.
void ForgetIdentity(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=0", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close_v2(db);
}

std::uint32_t IdentityAtOpen(std::optional<int> expectedOpen = 2) {
  CDataStore store;
  const int opened = store.OpenDatabase();
  if (expectedOpen) {
    EXPECT_EQ(opened, *expectedOpen);
  }
  return store.Identity();
}

TEST(DataStoreIdentity, MadeOnceItFollowsTheFileAndTellsFilesApart) {
  pv::MessageBoxRecorder boxes;
  ProgramFolder first, second;
  std::uint32_t made = 0;
  {
    pvtest::EnvScope home("PRAVENOR_HOME", first.Path());
    made = IdentityAtOpen(1);
    EXPECT_NE(made, 0u);
    EXPECT_EQ(IdentityAtOpen(), made);
  }
  // The folder renamed: the same database.
  const std::string renamed = first.Path() + "-renamed";
  std::filesystem::rename(first.Path(), renamed);
  {
    pvtest::EnvScope home("PRAVENOR_HOME", renamed);
    EXPECT_EQ(IdentityAtOpen(), made);
  }
  std::filesystem::rename(renamed, first.Path());
  // Another database.
  {
    pvtest::EnvScope home("PRAVENOR_HOME", second.Path());
    const std::uint32_t other = IdentityAtOpen(1);
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, made);
  }
  EXPECT_TRUE(boxes.Shown().empty());
}

// A file of an older version, without an identity: opened as it may be
// written, it gets one and keeps it; opened read-only, it gets none and is
// left as it was.
TEST(DataStoreIdentity, AnOlderFileGetsOneOnlyWhereItMayBeWritten) {
  for (const bool readOnlyFile : {false, true}) {
    SCOPED_TRACE(readOnlyFile ? "a read-only file" : "a file that may be written");
    ProgramFolder folder;
    {
      pv::MessageBoxRecorder quiet;
      ASSERT_NE(IdentityAtOpen(1), 0u);
    }
    ForgetIdentity(folder.Database());
    std::optional<pvtest::ReadOnlyForTest> readOnly;
    if (readOnlyFile) {
      readOnly.emplace(folder.Database());
      if (!readOnly->Made()) GTEST_SKIP() << "no way to make a file read-only here";
    }
    pv::MessageBoxRecorder boxes;
    const std::uint32_t made = IdentityAtOpen();
    EXPECT_EQ(boxes.Shown().size(), readOnlyFile ? 1u : 0u);  // the read-only warning
    if (readOnlyFile) {
      EXPECT_EQ(made, 0u);
      EXPECT_EQ(RawDb(folder.Database()).One("PRAGMA user_version"), "0");
    } else {
      EXPECT_NE(made, 0u);
      EXPECT_EQ(IdentityAtOpen(), made);
    }
  }
}

}  // namespace
