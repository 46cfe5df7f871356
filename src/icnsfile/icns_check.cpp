// The checker of ICNS files: the reader's own element walk, each element against the others,
// and the reader itself for what cannot be decoded.
#include "icnsfile/icns_check.h"

#include <QCoreApplication>
#include <algorithm>
#include <set>
#include <type_traits>

#include "codecs/png_format.h"
#include "icnsfile/icns.h"
#include "icnsfile/icns_elements.h"

namespace glimmer {

using icns::Element;
using icns::Kind;
using icns::type_name;

namespace {

// The kinds of finding, each capped on its own (FindingList).
enum FindingKind : int {
    kNotIcns,
    kStatedLength,
    kWalk,
    kRepeated,
    kPngInRgb,
    kNoMask,
    kToc,
    kUnreadable,
    kHidden,
    kTail,
};

class IcnsChecker {
public:
    IcnsChecker(const QByteArray& data, const DecodedImages* read) : data_(data), file_(data), read_(read) {}

    std::vector<IcoFinding> run() {
        quint32 stated = 0;
        if (!icns::starts_with_magic(file_) || !file_.u32_be(icns::header::kLength, &stated)) {
            error_(kNotIcns, QCoreApplication::translate("glimmer::IcnsCheck", "the file is not an ICNS file"));
            return findings_.take();
        }
        const qint64 size = file_.size();
        if (stated > size)
            error_(kStatedLength,
                   QCoreApplication::translate("glimmer::IcnsCheck",
                                               "the header states a length of %1 bytes, but the file holds %2")
                       .arg(stated)
                       .arg(size));
        std::vector<Element> elements;
        QString walk_error;
        const bool walked = icns::walk_elements(file_.sub(0, std::min<qint64>(stated, size)), icns::header::kSize,
                                                &elements, &walk_error);
        if (!walked) error_(kWalk, sentence(walk_error));
        check_elements(elements);
        if (walked && stated <= size && !png_in_rgb_) check_decoding();
        if (stated < size) check_tail(stated);
        return findings_.take();
    }

private:
    // A message of the reader as a finding: lower case first, no full stop.
    static QString sentence(QString text) {
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        if (!text.isEmpty()) text[0] = text[0].toLower();
        return text;
    }
    static QString quoted(quint32 type) { return QStringLiteral("“%1”").arg(type_name(type)); }

    // The findings of one kind are few in any real file; their words are cheap to make, but a
    // file of many elements makes them only as far as the cap.
    template <typename Message>
    void error_(int kind, Message&& message) {
        findings_.error(kind, words(std::forward<Message>(message)));
    }
    template <typename Message>
    void warning_(int kind, Message&& message) {
        findings_.warning(kind, words(std::forward<Message>(message)));
    }
    // A sentence already made, or the function that makes it.
    template <typename Message>
    static auto words(Message&& message) {
        if constexpr (std::is_invocable_v<Message>)
            return std::forward<Message>(message);
        else
            return [text = QString(message)] { return text; };
    }

    void check_elements(const std::vector<Element>& elements) {
        std::set<quint32> types;
        for (const Element& e : elements) types.insert(e.type);
        std::set<quint32> seen;
        for (auto it = elements.begin(); it != elements.end(); ++it) {
            const Element& e = *it;
            if (!seen.insert(e.type).second)
                warning_(kRepeated, [&] {
                    return QCoreApplication::translate(
                               "glimmer::IcnsCheck", "the element %1 appears more than once: readers keep one of them")
                        .arg(quoted(e.type));
                });
            if (e.type == icns::fourcc("TOC ")) check_toc(e, it + 1, elements.end());
            const icns::ElementType t = icns::element_type(e.type);
            if (t.kind == Kind::Rgb) {
                if (png::starts_with_signature(e.data)) {
                    png_in_rgb_ = true;
                    error_(kPngInRgb, [&] {
                        return QCoreApplication::translate(
                                   "glimmer::IcnsCheck",
                                   "the element %1 holds a PNG image: Finder's list view shows nothing "
                                   "for it (PNG belongs in the ic elements)")
                            .arg(quoted(e.type));
                    });
                } else if (!types.contains(t.mask)) {
                    error_(kNoMask, [&] {
                        return QCoreApplication::translate(
                                   "glimmer::IcnsCheck",
                                   "the element %1 has no mask %2: its %3x%3 image shows without "
                                   "transparency")
                            .arg(quoted(e.type), quoted(t.mask))
                            .arg(t.side);
                    });
                }
            }
        }
    }

    // The TOC lists each element after it: its type and its length with its header.
    void check_toc(const Element& toc, std::vector<Element>::const_iterator next,
                   std::vector<Element>::const_iterator end) {
        const qint64 entries = toc.data.size() / icns::element::kSize;
        if (toc.data.size() % icns::element::kSize != 0 || entries != end - next) {
            error_(kToc,
                   QCoreApplication::translate("glimmer::IcnsCheck",
                                               "the TOC does not list the elements that follow it: %1 bytes of entries "
                                               "for %2 elements")
                       .arg(toc.data.size())
                       .arg(end - next));
            return;
        }
        for (qint64 i = 0; i < entries; ++i, ++next) {
            quint32 type = 0, length = 0;
            toc.data.u32_be(i * icns::element::kSize + icns::element::kType, &type);
            toc.data.u32_be(i * icns::element::kSize + icns::element::kLength, &length);
            const qint64 actual = next->data.size() + icns::element::kSize;
            if (type != next->type || length != actual) {
                error_(kToc, QCoreApplication::translate(
                                 "glimmer::IcnsCheck",
                                 "the TOC's entry %1 says %2 of %3 bytes, but the element there is %4 "
                                 "of %5 bytes")
                                 .arg(i + 1)
                                 .arg(quoted(type))
                                 .arg(length)
                                 .arg(quoted(next->type))
                                 .arg(actual));
                return;
            }
        }
    }

    // What the reader itself leaves out: an element it cannot decode, or every image. An open
    // hands over what its reader found; the file is decoded once.
    void check_decoding() {
        DecodedImages own;
        if (!read_) own = decode_icns(data_);
        const DecodedImages& decoded = read_ ? *read_ : own;
        for (const QString& problem : decoded.problems) error_(kUnreadable, sentence(problem));
        if (!decoded.error.isEmpty()) error_(kUnreadable, sentence(decoded.error));
    }

    // Bytes after the stated length: whole elements that readers never see, or stray bytes.
    void check_tail(qint64 stated) {
        std::vector<Element> hidden;
        QString ignored;
        const qint64 extra = file_.size() - stated;
        if (icns::walk_elements(file_, stated, &hidden, &ignored))
            error_(kHidden,
                   QCoreApplication::translate("glimmer::IcnsCheck",
                                               "the header states a length of %1 bytes, but the file holds %2: readers "
                                               "stop there and miss the elements in its last %3 bytes")
                       .arg(stated)
                       .arg(file_.size())
                       .arg(extra));
        else
            warning_(kTail,
                     QCoreApplication::translate("glimmer::IcnsCheck", "%1 bytes after the last element").arg(extra));
    }

    const QByteArray& data_;
    ByteView file_;
    const DecodedImages* read_;
    bool png_in_rgb_ = false;
    FindingList findings_;
};

}  // namespace

std::vector<IcoFinding> check_icns(const QByteArray& data, const DecodedImages* read) {
    return IcnsChecker(data, read).run();
}

}  // namespace glimmer
