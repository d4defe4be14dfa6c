// Another program's statements on a database file, on a connection of its
// own: what a user's other tools may do to the file between the program's
// reads.
#pragma once

#include <sqlite3.h>
#include <gtest/gtest.h>

#include <string>

namespace pvtest {

inline void OtherProgramExec(const std::string& path, const std::string& sql) {
  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(other);
  sqlite3_close_v2(other);
}

}  // namespace pvtest
