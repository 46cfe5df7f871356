// The frames Save makes from the master, made off the owner's thread: the same frames as
// regenerate_frames, the newest request only, delivered on the owner's thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>
#include <vector>

#include "document/rgba.h"
#include "open_save/frame_regenerator.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

using namespace glimmer;

namespace {

// A master with detail in every channel, so that each resampled size differs from a blank.
FrameMap patterned_frames(int seed) {
    FrameMap frames = blank_frames(256);
    QImage& master = frames.at(256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            set_pixel(master, x, y,
                      {static_cast<uchar>(x * seed), static_cast<uchar>(y + seed), static_cast<uchar>(x ^ y),
                       static_cast<uchar>((x + y) % 3 ? 255 : 90)});
    return frames;
}

struct Delivery {
    QImage master;
    FrameMap made;
    std::thread::id thread;
};

}  // namespace

TEST(FrameRegenerator, MakesWhatSaveMakesAndDeliversItOnTheOwnersThread) {
    std::vector<Delivery> deliveries;
    FrameRegenerator regenerator([&](const QImage& master, const FrameMap& made) {
        deliveries.push_back({master, made, std::this_thread::get_id()});
    });
    const FrameMap frames = patterned_frames(3);
    regenerator.request(frames, {32});
    regenerator.wait();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].thread, std::this_thread::get_id());
    EXPECT_EQ(deliveries[0].master.cacheKey(), frames.at(256).cacheKey());  // the master itself
    const FrameMap saved = regenerate_frames(frames, {32});
    std::vector<int> sizes;
    for (const auto& [size, image] : deliveries[0].made) {
        sizes.push_back(size);
        EXPECT_EQ(image, saved.at(size)) << size;
    }
    EXPECT_EQ(sizes, (std::vector<int>{128, 64, 16}));  // neither the master nor a locked frame
    QCoreApplication::processEvents();                  // the posted delivery finds nothing more
    EXPECT_EQ(deliveries.size(), 1u);
}

TEST(FrameRegenerator, TheNewestRequestSupersedesOlderOnes) {
    std::vector<Delivery> deliveries;
    FrameRegenerator regenerator([&](const QImage& master, const FrameMap& made) {
        deliveries.push_back({master, made, std::this_thread::get_id()});
    });
    const FrameMap older = patterned_frames(1);
    const FrameMap newer = patterned_frames(2);
    for (int i = 0; i < 5; ++i) regenerator.request(older, {});
    regenerator.request(newer, {});
    regenerator.wait();
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].master.cacheKey(), newer.at(256).cacheKey());
    EXPECT_EQ(deliveries[0].made.at(16), resize_lanczos(newer.at(256), 16, 16));

    regenerator.request(older, {});  // left running: the destructor waits for it
}
