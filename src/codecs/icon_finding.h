#pragma once

// One finding of an icon file checker (ICO, CUR, ICNS): a line of the checker's report; and
// the list the checkers make, which keeps the first findings of each kind and counts the rest.

#include <QCoreApplication>
#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace glimmer {

struct IcoFinding {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    QString message;  // without a full stop: "image 2 of 5 is a PNG image of 24 bits per pixel: ..."
    // How many findings the line stands for: 1, or for "… and N more of the same kind", N.
    qint64 count = 1;
    bool operator==(const IcoFinding&) const = default;
};

// The most findings of one kind that a checker lists; a file that repeats one fault more often
// gets a line that counts the others.
inline constexpr int MAX_FINDINGS_OF_A_KIND = 100;

// The findings of one check, in the order found. Of each kind (the checker's own numbering of
// its sentences) the first MAX_FINDINGS_OF_A_KIND are kept; the others are only counted, and
// their sentences are never made: `message` is called only for a finding that is kept.
class FindingList {
public:
    template <typename Message>
    void add(IcoFinding::Severity severity, int kind, Message&& message) {
        Kind& k = kinds_[kind];
        if (k.kept < MAX_FINDINGS_OF_A_KIND) {
            ++k.kept;
            k.last = findings_.size();
            k.severity = severity;
            findings_.push_back({severity, message(), 1});
        } else {
            ++k.more;
        }
    }
    template <typename Message>
    void error(int kind, Message&& message) {
        add(IcoFinding::Severity::Error, kind, std::forward<Message>(message));
    }
    template <typename Message>
    void warning(int kind, Message&& message) {
        add(IcoFinding::Severity::Warning, kind, std::forward<Message>(message));
    }
    bool empty() const { return findings_.empty(); }

    // The findings, each kind's count of the others ("… and 1999899 more of the same kind")
    // right after the last of that kind that is kept.
    std::vector<IcoFinding> take() {
        std::map<size_t, const Kind*> after;
        for (const auto& [kind, k] : kinds_)
            if (k.more) after[k.last] = &k;
        std::vector<IcoFinding> out;
        out.reserve(findings_.size() + after.size());
        for (size_t i = 0; i < findings_.size(); ++i) {
            out.push_back(std::move(findings_[i]));
            if (const auto it = after.find(i); it != after.end())
                out.push_back({it->second->severity,
                               QCoreApplication::translate("glimmer::IcoCheck", "… and %1 more of the same kind")
                                   .arg(it->second->more),
                               it->second->more});
        }
        findings_.clear();
        kinds_.clear();
        return out;
    }

private:
    struct Kind {
        int kept = 0;
        qint64 more = 0;
        size_t last = 0;
        IcoFinding::Severity severity = IcoFinding::Severity::Error;
    };
    std::vector<IcoFinding> findings_;
    std::map<int, Kind> kinds_;
};

// Sentences about the parts of one file (its images left out, or made again), a line each: the
// first MAX_FINDINGS_OF_A_KIND are kept and the others counted in one last line, so that a
// file of 65535 entries cannot make 65535 lines.
class SentenceList {
public:
    void add(const QString& sentence) {
        if (qsizetype(kept_.size()) < MAX_FINDINGS_OF_A_KIND)
            kept_.push_back(sentence);
        else
            ++more_;
    }
    // The sentences, and "… and 120 more." after them when there were more.
    std::vector<QString> take() {
        std::vector<QString> out = std::move(kept_);
        if (more_) out.push_back(QStringLiteral("\u2026 and %1 more.").arg(more_));
        kept_.clear();
        more_ = 0;
        return out;
    }

private:
    std::vector<QString> kept_;
    qint64 more_ = 0;
};

}  // namespace glimmer
