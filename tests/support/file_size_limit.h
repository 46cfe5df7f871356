#pragma once
// A file size limit (RLIMIT_FSIZE) for the lifetime of the object, with SIGXFSZ ignored, so
// that a write past the limit fails with EFBIG ("File too large") instead of ending the
// process: the stand-in for a disk that fills up, as `prlimit --fsize` is for whole programs.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

namespace glimmer::testing {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old_action_);
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit_), 0);
        struct rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        sigaction(SIGXFSZ, &old_action_, nullptr);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    struct rlimit old_limit_ = {};
    struct sigaction old_action_ = {};
};

}  // namespace glimmer::testing
