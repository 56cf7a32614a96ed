// Every test runs on SDL's dummy drivers: no window, no sound card.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// With CI set a skipped test fails: a skip there means the machine lacks
// something the test command is meant to check. It runs before the printer,
// so the test is reported (and seen by ctest) as failed, not skipped.
class SkipsFailOnCi : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (info.result()->Skipped()) ADD_FAILURE() << "skipped, and CI is set: a skip is a failure there";
    }
};

bool onCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && ci[0] != '\0';
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    if (onCi()) {
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
        listeners.Append(new SkipsFailOnCi);
        if (printer != nullptr) listeners.Append(printer);
    }
    return RUN_ALL_TESTS();
}
