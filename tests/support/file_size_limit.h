#pragma once
// A file size limit (RLIMIT_FSIZE) for the lifetime of the object, the stand-in for a disk
// that fills up, as `prlimit --fsize` is for whole programs. SIGXFSZ is ignored the way every
// program of ours ignores it in main() (the whole-process tests in e2e/ check the programs
// themselves), so that a write past the limit fails with EFBIG ("File too large").

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "fileio/file_io.h"

namespace glimmer::testing {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ignore_file_size_signal();
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit_), 0);
        struct rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~ScopedFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_limit_); }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    struct rlimit old_limit_ = {};
};

}  // namespace glimmer::testing
