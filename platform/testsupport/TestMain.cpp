// The main of every test program: GoogleTest with each test in places of its own (TestPlaces.h).
#include "platform/testsupport/TestPlaces.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class OwnPlaces : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { korvel::test::EnterTestPlaces(); }
    void OnTestEnd(const ::testing::TestInfo&) override { korvel::test::LeaveTestPlaces(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The ODBC driver manager keeps the folders it first reads for the whole process: every test of the program
    // reads the build folder's odbcinst.ini and empty odbc.ini, never the machine's, whichever test comes first.
    ::setenv("ODBCSYSINI", KORVEL_BINARY_DIR "/odbc", 1);
    ::setenv("ODBCINI", KORVEL_BINARY_DIR "/odbc/odbc.ini", 1);
    korvel::test::ProcessFolder();
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnPlaces);
    return RUN_ALL_TESTS();
}
