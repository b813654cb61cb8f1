/*
 * Wraps one SQLite connection and copies query results into memory. Both Open overloads and
 * OpenReadOnly end in the same opening code, which first closes the current connection. Statements
 * with parameters and both GetTable forms go through Run, which prepares, binds, steps and
 * finalizes; Exec without parameters hands its text to sqlite3_exec instead. A filled record holds
 * its own strings, so it stays readable after the statement or the connection is gone.
 */
#include "zu_sqlite3.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <unistd.h>

#include "codepage.h"
#include "volumes.h"

namespace {

constexpr int kBusyTimeoutMs = 5000;

}  // namespace

const char* ZUSqlite3Record::GetField(const char* column) const {
    if (!column || IsEnd()) return "";
    // Names match without regard to ASCII case, and the first match wins when a join yields two
    // columns of the same name. The pointer refers to the record's own string, so refilling the
    // record invalidates it.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (::strcasecmp(m_columns[i].c_str(), column) == 0) return m_rows[m_current][i].c_str();
    return "";
}

ZUSqlite3Value::ZUSqlite3Value(const char* text) {
    if (text) m_value = std::string(text);
}

ZUSqlite3Value::ZUSqlite3Value(const wchar_t* text) {
    if (text) m_value = px::ToUtf8(text);
}

ZUSqlite3::~ZUSqlite3() { Close(); }

BOOL ZUSqlite3::Open(LPCWSTR path) { return Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); }

BOOL ZUSqlite3::OpenReadOnly(LPCWSTR path) { return Open(path, SQLITE_OPEN_READONLY); }

BOOL ZUSqlite3::Open(LPCWSTR path, int flags) {
    Close();
    const std::string native = px::NativePath(path);
    if (native.empty()) return FALSE;
    // A database holds logins: a new one is the owner's alone, whatever the umask, and SQLite
    // gives its journal the same mode.
    if (flags & SQLITE_OPEN_CREATE) {
        // O_EXCL makes this fail for an existing file, whose mode and content then stay as they
        // are. The failure is ignored because sqlite3_open_v2 below reports a path that can't be
        // opened; SQLite takes the empty file as a new database.
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    if (sqlite3_open_v2(native.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed too.
        Close();
        return FALSE;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    return TRUE;
}

void ZUSqlite3::Close() {
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int ZUSqlite3::Exec(const char* sql) {
    if (!m_db || !sql) return SQLITE_MISUSE;
    // sqlite3_exec runs every statement in a text separated by semicolons, whereas Run compiles
    // just the first one.
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int ZUSqlite3::Exec(const char* sql, std::initializer_list<ZUSqlite3Value> parameters) {
    return Run(sql, parameters, nullptr, nullptr);
}

int ZUSqlite3::GetTable(const char* sql, ZUSqlite3Record& record, std::string* errorText) {
    return Run(sql, {}, &record, errorText);
}

int ZUSqlite3::GetTable(const char* sql, std::initializer_list<ZUSqlite3Value> parameters,
                        ZUSqlite3Record& record, std::string* errorText) {
    return Run(sql, parameters, &record, errorText);
}

int ZUSqlite3::Run(const char* sql, std::initializer_list<ZUSqlite3Value> parameters, ZUSqlite3Record* record,
                   std::string* errorText) {
    if (record) *record = ZUSqlite3Record();
    if (!m_db || !sql) return SQLITE_MISUSE;
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    // Checked before binding, since SQLite would run a statement with an unbound parameter as if
    // it were NULL.
    if (result == SQLITE_OK && static_cast<int>(parameters.size()) != sqlite3_bind_parameter_count(statement))
        result = SQLITE_RANGE;
    // SQLite numbers parameters from 1.
    int index = 1;
    for (const ZUSqlite3Value& parameter : parameters) {
        if (result != SQLITE_OK) break;
        if (const auto* number = std::get_if<long long>(&parameter.m_value))
            result = sqlite3_bind_int64(statement, index, *number);
        else if (const auto* real = std::get_if<double>(&parameter.m_value))
            result = sqlite3_bind_double(statement, index, *real);
        else if (const auto* text = std::get_if<std::string>(&parameter.m_value))
            result = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                       SQLITE_TRANSIENT);
        else
            result = sqlite3_bind_null(statement, index);
        ++index;
    }
    // The statement is null when the text is empty or only a comment; that counts as success with
    // no rows.
    if (result == SQLITE_OK && statement) {
        const int columns = sqlite3_column_count(statement);
        if (record)
            for (int c = 0; c < columns; ++c)
                record->m_columns.emplace_back(sqlite3_column_name(statement, c));
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!record) continue;
            std::vector<std::string> row;
            for (int c = 0; c < columns; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.emplace_back(text ? text : "");
            }
            record->m_rows.push_back(std::move(row));
        }
        if (result == SQLITE_DONE) result = SQLITE_OK;
    }
    // A failure midway, after some rows were read, leaves the record empty rather than partly
    // filled.
    if (result != SQLITE_OK) {
        if (errorText) *errorText = sqlite3_errmsg(m_db);
        if (record) *record = ZUSqlite3Record();
    }
    sqlite3_finalize(statement);
    return result;
}
