// The SQLite store of the class library: a database object and the record set a query fills.
//
// Open takes a Windows path (volumes.h). Exec and GetTable return SQLite result codes, 0 on
// success; the record set holds every row of the query as 8-bit (UTF-8) text. A connection
// waits up to five seconds for a lock another program holds (Ostrel writes the file while
// Brindle reads it) before it reports SQLITE_BUSY.
//
// Besides the text statements the suite formats itself, Exec and GetTable take bound
// parameters ("... where fdUserName = ?"), so that no text value has to be pasted into SQL.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "wintypes.h"

struct sqlite3;

class ZUSqlite3Record {
public:
    int GetRecordCount() const { return static_cast<int>(m_rows.size()); }
    void MoveFirst() { m_current = 0; }
    void MoveNext() {
        if (m_current < m_rows.size()) ++m_current;
    }
    BOOL IsEnd() const { return m_current >= m_rows.size(); }
    // The current row's value of the column (name compared without case, as SQL does), as
    // UTF-8 text; "" for NULL, an unknown column or a record set at its end. Valid until the
    // record set changes.
    const char* GetField(const char* column) const;

private:
    friend class ZUSqlite3;
    std::vector<std::string> m_columns;
    std::vector<std::vector<std::string>> m_rows;
    size_t m_current = 0;
};

// One bound parameter: NULL, an integer, a real number or a text (wide text goes in as UTF-8).
class ZUSqlite3Value {
public:
    ZUSqlite3Value(std::nullptr_t) {}
    template <std::integral T>
    ZUSqlite3Value(T number) : m_value(static_cast<long long>(number)) {}
    ZUSqlite3Value(double number) : m_value(number) {}
    ZUSqlite3Value(const char* text);
    ZUSqlite3Value(const std::string& text) : m_value(text) {}
    ZUSqlite3Value(const wchar_t* text);
    ZUSqlite3Value(const std::wstring& text) : ZUSqlite3Value(text.c_str()) {}

private:
    friend class ZUSqlite3;
    std::variant<std::monostate, long long, double, std::string> m_value;
};

class ZUSqlite3 {
public:
    ZUSqlite3() = default;
    virtual ~ZUSqlite3();
    ZUSqlite3(const ZUSqlite3&) = delete;
    ZUSqlite3& operator=(const ZUSqlite3&) = delete;

    // Non-zero when the database is open; the file is created when missing (mode 0600, its
    // journal alike), its folder is not.
    BOOL Open(LPCWSTR path);
    // Opens an existing database for reading only (another program's store): a missing file
    // fails and is not created; statements that write fail with SQLITE_READONLY.
    BOOL OpenReadOnly(LPCWSTR path);
    void Close();

    // Runs one or more statements that return no rows.
    int Exec(const char* sql);
    int Exec(const char* sql, std::initializer_list<ZUSqlite3Value> parameters);
    // Runs one query into the record set (emptied first, positioned at its first row). The
    // error text, when asked for, receives SQLite's message on failure.
    int GetTable(const char* sql, ZUSqlite3Record& record, std::string* errorText = nullptr);
    int GetTable(const char* sql, std::initializer_list<ZUSqlite3Value> parameters, ZUSqlite3Record& record,
                 std::string* errorText = nullptr);

private:
    BOOL Open(LPCWSTR path, int flags);
    int Run(const char* sql, std::initializer_list<ZUSqlite3Value> parameters, ZUSqlite3Record* record,
            std::string* errorText);

    sqlite3* m_db = nullptr;
};
