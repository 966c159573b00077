#pragma once

#include "platform/rtl/Exception.h"

#include <memory>
#include <string>

// A dBase table that could not be opened, read or written.
KORVEL_EXCEPTION_CLASS(EDbfTable, Exception);

// A dBase (.dbf) file opened for reading and writing, held under an exclusive lock of the file from opening
// to closing, so that a read-change-write of its rows is not interleaved with another process doing the same.
// Texts are UTF-8 here and Windows-1252 in the file; values are read without their surrounding blanks.
class DbfTable {
public:
    // Waits for the lock. A missing or unreadable file raises with the library's or system's reason.
    explicit DbfTable(const std::string& path);
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    int RecordCount() const;
    // -1 when the table has no such column (names compared without case).
    int FieldIndex(const std::string& name) const;
    // Raises naming the column when it is missing.
    int FieldByName(const std::string& name) const;

    std::string ReadString(int record, int field) const;
    // Raises when the value does not fit the column.
    void WriteString(int record, int field, const std::string& value);
    // A new blank record at the end; its index.
    int Append();
    // Writes everything and releases the lock; the destructor does the same.
    void Close();

private:
    struct Handle;
    std::string path_;
    std::unique_ptr<Handle> h_;
    int lockFd_ = -1;
};
