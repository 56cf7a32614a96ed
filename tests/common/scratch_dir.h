// A fresh temporary working directory for the length of a test (or of a
// replayed session), so that score.dat from one never reaches another.
#pragma once

#include "common/score_io.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>

// Makes a new empty directory the working directory; restores the old one
// and removes the new one, whatever its permissions, at the end. A test that
// replaced the score file's read or write gets the system's back.
class ScratchDir {
  public:
    ScratchDir()
    {
        char pattern[] = "/tmp/bigtop-test-XXXXXX";
        std::error_code ignored;
        previous_ = std::filesystem::current_path(ignored);
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
        if (!path_.empty()) std::filesystem::current_path(path_, ignored);
        useSystemScoreFileIo();
    }
    ~ScratchDir()
    {
        useSystemScoreFileIo();
        std::error_code ignored;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
        if (path_.empty()) return;
        chmod(path_.c_str(), 0700);
        // Only real folders need opening up again; chmod follows links, and a
        // test's link to a device must never change the device.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
            if (entry.symlink_status(ignored).type() == std::filesystem::file_type::directory) {
                chmod(entry.path().c_str(), 0700);
            }
        }
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when no directory could be made (the test then runs where it was).
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::filesystem::path previous_;
};
