// The frames Save makes from the master, made off the owner's thread: the same frames as
// regenerate_frames, the newest request only, delivered on the owner's thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "document/rgba.h"
#include "open_save/frame_regenerator.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "support/image_compare.h"
#include "support/patterns.h"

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

TEST(RegenerationCache, MakesWhatSaveMakesAfterEveryKindOfChange) {
    FrameMap frames;
    for (int size : {1024, 512, 256, 128, 64, 48, 32, 16}) frames.emplace(size, blank_frame(size));
    frames[1024] = glimmer::fixtures::gradient_pattern(1024, 1024, 2);
    std::set<int> locked;
    auto paint = [&](int size, QRect rect, Rgba color) {
        QImage& frame = frames.at(size);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) set_pixel(frame, x, y, color);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the first time", [] {}},
        {"nothing", [] {}},
        {"one pixel of the master",
         [&] {
             paint(1024, {500, 600, 1, 1}, {1, 2, 3, 4});
         }},
        {"two far corners",
         [&] {
             paint(1024, {0, 0, 2, 2}, {250, 0, 0, 255});
             paint(1024, {1020, 1021, 4, 3}, {0, 250, 0, 128});
         }},
        {"a stroke across it",
         [&] {
             paint(1024, {0, 400, 1024, 3}, {9, 9, 200, 255});
         }},
        {"the 256 locked and drawn on",
         [&] {
             locked.insert(256);
             paint(256, {100, 100, 5, 5}, {255, 255, 0, 255});
         }},
        {"the master while the 256 is locked",
         [&] {
             paint(1024, {10, 10, 30, 30}, {0, 0, 0, 0});
         }},
        {"the 256 unlocked", [&] { locked.erase(256); }},
        {"the 64 locked",
         [&] {
             locked.insert(64);
             paint(1024, {700, 10, 3, 3}, {5, 5, 5, 255});
         }},
        {"the 512 removed",
         [&] {
             frames.erase(512);
             paint(1024, {300, 300, 1, 1}, {7, 7, 7, 7});
         }},
        {"a new master", [&] { frames.erase(1024); }},
        {"the new master drawn on",
         [&] {
             paint(256, {1, 1, 1, 1}, {1, 1, 1, 255});
         }},
    };
    RegenerationCache cache;
    FrameMap last;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const FrameMap made = cache.update(frames, locked);
        FrameMap expected = regenerate_frames(frames, locked);
        expected.erase(expected.begin());
        for (int size : locked) expected.erase(size);
        ASSERT_EQ(made.size(), expected.size());
        for (const auto& [size, image] : expected) {
            ASSERT_TRUE(made.count(size)) << size;
            EXPECT_TRUE(glimmer::testing::SameRgba(made.at(size), image)) << size;
            // After no change, every frame is the image given last time.
            if (std::string(step.what) == "nothing") {
                EXPECT_EQ(made.at(size).cacheKey(), last.at(size).cacheKey()) << size;
            }
        }
        for (const auto& [size, image] : made) frames[size] = image;  // as the document takes them
        last = made;
    }
}
