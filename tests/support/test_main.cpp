// main() of every test program: screens run on Qt's offscreen platform, so an
// application object (the program's own, which turns an exception of a slot
// into an error message) exists for the whole run.
#include "core/app/u_application.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A failure outside any test (a suite's set-up or tear-down, the global
// environment) ends the program at once with a failing exit code: gtest would
// otherwise report the suite's tests as skipped, and ctest counts a skipped
// test as passed.
class SuiteFailureIsFatal : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { inTest_ = true; }
    void OnTestEnd(const ::testing::TestInfo&) override { inTest_ = false; }
    // (gtest holds its own lock here: the listener keeps track of the running test itself)
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || inTest_) return;
        std::fprintf(stderr, "%s:%d: failure outside any test: %s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }

private:
    bool inTest_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Listing the cases (ctest does it before every run) needs no application.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    KvoApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteFailureIsFatal);
    return RUN_ALL_TESTS();
}
