// The main of every test program: GoogleTest with each test in places of its own (TestPlaces.h).
#include "platform/testsupport/TestPlaces.h"

#include <gtest/gtest.h>

namespace {

class OwnPlaces : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { korvel::test::EnterTestPlaces(); }
    void OnTestEnd(const ::testing::TestInfo&) override { korvel::test::LeaveTestPlaces(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    korvel::test::ProcessFolder();
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnPlaces);
    return RUN_ALL_TESTS();
}
