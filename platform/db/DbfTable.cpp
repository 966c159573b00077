/*
 * Gives locked access to a dBase file through shapelib. The constructor takes the lock on its own
 * descriptor before the library opens the file, and Close undoes this in reverse. Reads and writes
 * go straight to the library handle, so they must come before Close.
 */
#include "platform/db/DbfTable.h"

#include "platform/rtl/Encoding.h"

#include <shapefil.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

struct DbfTable::Handle {
    DBFHandle dbf = nullptr;
};

namespace {

std::string SystemReason(int err) {
    return std::strerror(err);
}

} // namespace

DbfTable::DbfTable(const std::string& path) : path_(path), h_(std::make_unique<Handle>()) {
    // O_CLOEXEC keeps an executed child from inheriting the descriptor and holding the lock on.
    lockFd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (lockFd_ < 0)
        throw EDbfTable(path + ": " + SystemReason(errno));
    int rc;
    // A signal can interrupt the wait, so EINTR tries again.
    do {
        rc = ::flock(lockFd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        ::close(lockFd_);
        throw EDbfTable(path + ": " + SystemReason(err));
    }
    // Cleared so that a failure which sets no errno falls back to the "não é uma tabela dBase"
    // text, not to a stale reason.
    errno = 0;
    h_->dbf = DBFOpen(path.c_str(), "rb+");
    if (h_->dbf == nullptr) {
        const int err = errno;
        ::close(lockFd_);
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        lockFd_ = -1;
        throw EDbfTable(path + ": " + (err != 0 ? SystemReason(err) : std::string("não é uma tabela dBase")));
    }
}

DbfTable::~DbfTable() {
    Close();
}

void DbfTable::Close() {
    // The rows reach the file before another process may take the lock.
    if (h_ && h_->dbf != nullptr) {
        DBFClose(h_->dbf);
        // Resetting both handles lets the destructor call Close again harmlessly.
        h_->dbf = nullptr;
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

int DbfTable::RecordCount() const {
    return DBFGetRecordCount(h_->dbf);
}

int DbfTable::FieldIndex(const std::string& name) const {
    return DBFGetFieldIndex(h_->dbf, name.c_str());
}

int DbfTable::FieldByName(const std::string& name) const {
    const int i = FieldIndex(name);
    if (i < 0)
        throw EDbfTable(path_ + ": coluna " + name + " não encontrada");
    return i;
}

std::string DbfTable::ReadString(int record, int field) const {
    if (DBFIsAttributeNULL(h_->dbf, record, field))
        return std::string();
    const char* value = DBFReadStringAttribute(h_->dbf, record, field);
    return value == nullptr ? std::string() : Win1252ToUtf8(value);
}

void DbfTable::WriteString(int record, int field, const std::string& value) {
    // Width is compared in file bytes: "ação" takes 6 bytes in UTF-8 but 4 in Windows-1252.
    const std::string bytes = Utf8ToWin1252(value);
    int width = 0;
    DBFGetFieldInfo(h_->dbf, field, nullptr, &width, nullptr);
    if (static_cast<int>(bytes.size()) > width)
        throw EDbfTable(path_ + ": o valor \"" + value + "\" não cabe na coluna de " + std::to_string(width) +
                        " caracteres");
    if (!DBFWriteStringAttribute(h_->dbf, record, field, bytes.c_str()))
        throw EDbfTable(path_ + ": não foi possível gravar o registro " + std::to_string(record + 1));
}

int DbfTable::Append() {
    // Writing at the index equal to the count makes the library add a record: with 5 records, 0 to
    // 4, the new one is 5.
    const int record = RecordCount();
    if (!DBFWriteStringAttribute(h_->dbf, record, 0, ""))
        throw EDbfTable(path_ + ": não foi possível acrescentar um registro");
    return record;
}
