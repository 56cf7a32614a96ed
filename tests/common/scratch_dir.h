// A fresh temporary working directory for the length of a test, so that
// score.dat from one test never reaches another.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

class ScratchDir {
  public:
    ScratchDir()
    {
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) != nullptr) previous_ = here;
        char pattern[] = "/tmp/bigtop-test-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
        if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
    }
    ~ScratchDir()
    {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) return;
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string previous_;
    std::string path_;
};
