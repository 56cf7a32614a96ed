// Rules of the game that a replay is checked against frame by frame, apart
// from its recorded states: those only say the program still does what it
// did, these say what it must do. Each rule counts the frames (or moments)
// it applied to and keeps its first breach; a replay names the rules it is
// meant to exercise, and each of those must apply at least once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RuleReport {
    const char* name;
    const char* statement;
    int applied = 0;
    std::string firstBreach; // empty while the rule held
};

// The names a replay's `rules` line may use.
const std::vector<RuleReport>& knownRules();

class RuleChecker {
  public:
    explicit RuleChecker(uint32_t frameMs);
    ~RuleChecker();
    RuleChecker(const RuleChecker&) = delete;
    RuleChecker& operator=(const RuleChecker&) = delete;
    RuleChecker(RuleChecker&&) = delete;
    RuleChecker& operator=(RuleChecker&&) = delete;

    // After every presented frame, with the program's state as it is then.
    void afterFrame();
    // When the program has handed over to the launcher (or gave up).
    void atEnd(bool handedOver);

    const std::vector<RuleReport>& reports() const { return reports_; }

  private:
    struct Memory;
    std::unique_ptr<Memory> memory_;
    std::vector<RuleReport> reports_;
};
