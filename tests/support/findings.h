#pragma once

// The findings of the icon checkers (ICO, CUR, ICNS) as the tests list and expect them.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <vector>

#include "codecs/icon_finding.h"

namespace glimmer::fixtures {

struct ExpectedFinding {
    IcoFinding::Severity severity;
    const char* contains;  // UTF-8
};

// One line a finding: "error: ..." or "warning: ...".
inline QString listed(const std::vector<IcoFinding>& findings) {
    QString out;
    for (const IcoFinding& f : findings)
        out += (f.severity == IcoFinding::Severity::Error ? "error: " : "warning: ") + f.message + "\n";
    return out;
}

inline bool any_error(const std::vector<IcoFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const IcoFinding& f) { return f.severity == IcoFinding::Severity::Error; });
}

// `findings` are `expected`, in order, each message holding its text and no full stop.
inline void expect_findings(const std::vector<IcoFinding>& findings, const std::vector<ExpectedFinding>& expected) {
    ASSERT_EQ(findings.size(), expected.size()) << listed(findings).toStdString();
    for (size_t i = 0; i < findings.size(); ++i) {
        EXPECT_EQ(findings[i].severity, expected[i].severity) << listed(findings).toStdString();
        EXPECT_TRUE(findings[i].message.contains(QString::fromUtf8(expected[i].contains)))
            << findings[i].message.toStdString();
        EXPECT_FALSE(findings[i].message.endsWith(u'.')) << findings[i].message.toStdString();
    }
}

}  // namespace glimmer::fixtures
