#pragma once

// How the store and its file recovery read SQLite's result codes.

#include <sqlite3.h>

#include <string>

namespace platform::sqlite {

inline bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

inline std::string errorOf(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

}  // namespace platform::sqlite
