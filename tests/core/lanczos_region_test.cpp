// Resampling only where a picture changed gives what resampling all of it gives, bit for bit.
#include <gtest/gtest.h>

#include <string>

#include "resample/lanczos.h"
#include "resample/resample.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using glimmer::fixtures::gradient_pattern;
using glimmer::testing::SameRgba;

namespace {

// `picture` with the pixels of `rect` taken from another pattern.
QImage changed_in(const QImage& picture, const QRect& rect, int seed) {
    QImage out = picture.copy();
    const QImage other = gradient_pattern(picture.width(), picture.height(), seed);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            reinterpret_cast<quint32*>(out.scanLine(y))[x] =
                reinterpret_cast<const quint32*>(other.constScanLine(y))[x];
    return out;
}

}  // namespace

TEST(LanczosRegion, GivesWhatTheWholePictureGivesWithEveryKernel) {
    struct Case {
        QSize in, out;
        QRect changed;
        int most_columns;  // of the target made again
    };
    const Case cases[] = {
        {{1024, 1024}, {512, 512}, {500, 700, 1, 1}, 8},  // the master to its half, one pixel
        {{1024, 1024}, {256, 256}, {0, 0, 3, 1}, 8},      // at a corner
        {{512, 512}, {256, 256}, {500, 3, 12, 500}, 12},  // along the right edge
        {{256, 256}, {16, 16}, {250, 0, 6, 256}, 3},
        {{256, 256}, {128, 128}, {10, 10, 100, 3}, 56},
        {{48, 48}, {32, 32}, {47, 47, 1, 1}, 4},
        {{37, 37}, {16, 16}, {0, 0, 37, 37}, 16},  // all of it
        {{64, 64}, {64, 20}, {5, 5, 2, 2}, 2},     // one axis only
        {{64, 40}, {20, 40}, {5, 5, 2, 2}, 6},
        {{100, 100}, {100, 100}, {7, 8, 9, 10}, 9},  // the same size: the picture itself
        {{16, 16}, {48, 48}, {3, 4, 2, 2}, 24},      // enlarging
    };
    for (const std::string& kernel : lanczos_kernel_choices()) {
        ASSERT_TRUE(use_lanczos_kernels(kernel));
        for (const Case& c : cases) {
            SCOPED_TRACE(kernel + " " + std::to_string(c.in.width()) + " to " + std::to_string(c.out.width()));
            const QImage before = gradient_pattern(c.in.width(), c.in.height(), 5);
            const QImage after = changed_in(before, c.changed, 9);
            const QImage old_target = resize_lanczos(before, c.out.width(), c.out.height());
            QImage target = old_target.copy();
            const QRect made = resample_lanczos_region(after, c.changed, target);
            const QImage whole = resize_lanczos(after, c.out.width(), c.out.height());
            EXPECT_TRUE(SameRgba(target, whole));
            EXPECT_FALSE(made.isEmpty());
            EXPECT_LE(made.width(), c.most_columns);
            // Nothing outside what it made was written.
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x)
                    if (!made.contains(x, y)) {
                        ASSERT_EQ(reinterpret_cast<const quint32*>(target.constScanLine(y))[x],
                                  reinterpret_cast<const quint32*>(old_target.constScanLine(y))[x])
                            << x << ", " << y;
                    }
        }
    }
    use_lanczos_kernels({});
}

TEST(LanczosRegion, ANothingChangedOrOtherFormatsMakeNothing) {
    const QImage picture = gradient_pattern(64, 64, 1);
    QImage target = resize_lanczos(picture, 32, 32);
    const QImage kept = target.copy();
    EXPECT_TRUE(resample_lanczos_region(picture, QRect(), target).isEmpty());
    EXPECT_TRUE(resample_lanczos_region(picture, QRect(70, 70, 5, 5), target).isEmpty());  // outside it
    EXPECT_TRUE(
        resample_lanczos_region(picture.convertToFormat(QImage::Format_ARGB32), QRect(0, 0, 4, 4), target).isEmpty());
    EXPECT_EQ(target, kept);
}
