/*
 * Drives DbfTable against real dBase files: an external tool creates a two-column table in a
 * temporary directory, then the tests append, rewrite and reread rows through the class. One test
 * also has the file dumped by a second tool, so the bytes on disk are judged by code other than
 * DbfTable. The other lets several processes increment one stored number and checks that no
 * increment is lost.
 */
#include "platform/db/DbfTable.h"

#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using korvel::test::RunProgram;

class Dbf : public ::testing::Test {
protected:
    void SetUp() override {
        const auto r = RunProgram({"dbfcreate", pasta.Path() + "T.DBF", "-s", "NOME", "10", "-s", "VALOR", "6"});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
    }
    std::string Arquivo() const { return pasta.Path() + "T.dbf"; }

    korvel::test::ProgramResult Dump() const { return RunProgram({"dbfdump", "-m", Arquivo()}); }

    TTempDirectory pasta{"dbf"};
};

TEST_F(Dbf, RowsAreAppendedReadAndRewritten) {
    {
        // The block ends the table's life before the dump, so the tool and the second DbfTable see
        // what a closed table left on disk.
        DbfTable t(Arquivo());
        EXPECT_EQ(t.RecordCount(), 0);
        // Field names match without regard to case, and indexes start at 0, so "valor" finds the
        // second column.
        EXPECT_EQ(t.FieldIndex("valor"), 1);
        EXPECT_EQ(t.FieldIndex("OUTRA"), -1);
        EXPECT_THROW(t.FieldByName("OUTRA"), EDbfTable);
        const int r = t.Append();
        t.WriteString(r, t.FieldByName("NOME"), "Ação");
        t.WriteString(r, t.FieldByName("VALOR"), "    12");
        // VALOR is 6 wide; seven characters must be refused rather than cut.
        EXPECT_THROW(t.WriteString(r, 1, "1234567"), EDbfTable);
    }
    const auto dump = Dump();
    EXPECT_NE(dump.Output.find("VALOR: 12"), std::string::npos) << dump.Output;
    DbfTable t(Arquivo());
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.ReadString(0, 0), "Ação");
    // The value was written as "    12"; reading drops the padding blanks.
    EXPECT_EQ(t.ReadString(0, 1), "12");

    EXPECT_THROW(DbfTable(pasta.Path() + "nenhum.dbf"), EDbfTable);
}

TEST_F(Dbf, TheLockKeepsReadChangeWriteOfSeveralProcessesApart) {
    {
        DbfTable t(Arquivo());
        t.WriteString(t.Append(), 1, "0");
    }
    constexpr int Processos = 4;
    constexpr int Vezes = 300;
    std::vector<pid_t> filhos;
    for (int p = 0; p < Processos; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Carries the child's result to the parent. The child leaves through _exit, so it
            // neither goes on running the test nor destroys its copy of the fixture, whose
            // temporary directory the parent still uses.
            int status = 0;
            try {
                for (int i = 0; i < Vezes; ++i) {
                    // One table object spans both the read and the write, and is built anew on
                    // every pass so the processes can take turns.
                    DbfTable t(Arquivo());
                    t.WriteString(0, 1, std::to_string(std::stoi(t.ReadString(0, 1)) + 1));
                }
            } catch (const std::exception&) {
                status = 1;
            }
            ::_exit(status);
        }
        filhos.push_back(pid);
    }
    for (const pid_t pid : filhos) {
        // If waitpid fails, -1 stays and does not count as a normal exit, so the check below
        // fails.
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    DbfTable t(Arquivo());
    // 4 processes times 300 passes give 1200; two processes reading the same old number would
    // leave less.
    EXPECT_EQ(t.ReadString(0, 1), std::to_string(Processos * Vezes));
}

} // namespace
