// Every test runs on SDL's dummy drivers: no window, no sound card.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

int skippedOnCi = 0;

// With CI set a skipped test fails: a skip there means the machine lacks
// something the test command is meant to check. This printer stands in for
// the default one and reports such a test as failed, never as "[  SKIPPED ]",
// so ctest does not call it skipped either.
class CiPrinter : public testing::TestEventListener {
  public:
    explicit CiPrinter(testing::TestEventListener* inner) : inner_(inner) {}

  private:
    std::unique_ptr<testing::TestEventListener> inner_;

    void OnTestProgramStart(const testing::UnitTest& unit) override { inner_->OnTestProgramStart(unit); }
    void OnTestIterationStart(const testing::UnitTest& unit, int i) override { inner_->OnTestIterationStart(unit, i); }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& unit) override { inner_->OnEnvironmentsSetUpStart(unit); }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& unit) override { inner_->OnEnvironmentsSetUpEnd(unit); }
    void OnTestSuiteStart(const testing::TestSuite& suite) override { inner_->OnTestSuiteStart(suite); }
    void OnTestStart(const testing::TestInfo& info) override { inner_->OnTestStart(info); }
    void OnTestPartResult(const testing::TestPartResult& result) override { inner_->OnTestPartResult(result); }
    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (!info.result()->Skipped()) {
            inner_->OnTestEnd(info);
            return;
        }
        ++skippedOnCi;
        std::printf("[  FAILED  ] %s.%s: skipped, and CI is set\n", info.test_suite_name(), info.name());
    }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override { inner_->OnTestSuiteEnd(suite); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest& unit) override
    {
        inner_->OnEnvironmentsTearDownStart(unit);
    }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& unit) override { inner_->OnEnvironmentsTearDownEnd(unit); }
    void OnTestIterationEnd(const testing::UnitTest& unit, int i) override
    {
        if (skippedOnCi == 0) {
            inner_->OnTestIterationEnd(unit, i);
        } else {
            std::printf("[  FAILED  ] %d test(s) skipped on CI\n", skippedOnCi);
        }
    }
    void OnTestProgramEnd(const testing::UnitTest& unit) override { inner_->OnTestProgramEnd(unit); }
};

bool onCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && ci[0] != '\0';
}

// Asked to run on sdl12-compat (its folder on LD_LIBRARY_PATH), the program
// must really have loaded it, or the run proves nothing about that library.
bool compatRequestedButNotLoaded()
{
    const char* path = std::getenv("LD_LIBRARY_PATH");
    if (path == nullptr || std::strstr(path, "sdl12-compat") == nullptr) return false;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("sdl12-compat/libSDL-1.2") != std::string::npos) return false;
    }
    std::printf("[  FAILED  ] LD_LIBRARY_PATH names sdl12-compat, but SDL came from elsewhere\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    if (compatRequestedButNotLoaded()) return 1;
    if (onCi()) {
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
        if (printer != nullptr) listeners.Append(new CiPrinter(printer));
    }
    const int status = RUN_ALL_TESTS();
    return status != 0 || skippedOnCi > 0 ? 1 : 0;
}
