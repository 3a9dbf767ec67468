/*
 * Checks the platform layer by calling its free functions and then reading what the fixture's
 * backend recorded: status text, beeps, messages, timers and sounds. The same backend object also
 * sets up conditions, such as taken instance numbers, timers that fail to start or workers that
 * cannot be created, so a test arranges a state, makes the call and compares. Some settings and
 * hooks outlive a call, so tests put them back before they end. The bitmap and font tests need no
 * backend: they pass bytes or names to plain functions and compare the results.
 */
#include <pthread.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/bmp_image.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "support/paths.h"

namespace quendo::platform {
namespace {

using Services = test::BackendFixture;

TEST_F(Services, StatusColumnsKeepTheOtherColumnAndPadTheLeftToFortyBytes) {
    set_status_text("通常");
    set_status_right("右");
    EXPECT_EQ(backend.last_status(), std::string(40, ' ') + "   右");
    set_status_left("読み筋");
    // Three characters plus 34 spaces fill the 40 columns, so each of these characters counts as
    // two, not as its length in the std::string.
    EXPECT_EQ(backend.last_status(), "読み筋" + std::string(34, ' ') + "   右");
    set_status_pane("pane only");
    // The pane text set just before leaves both kept columns alone: the right one is still there
    // when the left changes. set_status_text, by contrast, clears them.
    set_status_left("L");
    EXPECT_EQ(backend.last_status(), "L" + std::string(39, ' ') + "   右");
    set_status_text("reset");
    set_status_left("L");
    EXPECT_EQ(backend.last_status(), "L" + std::string(39, ' ') + "   ");
    // A column keeps at most 255 bytes, cut between characters.
    set_status_text("");
    set_status_left(std::string(254, 'a') + "王");
    // The last character would pass 255, so it is dropped whole. A left column already over 40
    // gets no padding, but the three-space gap still follows.
    EXPECT_EQ(backend.last_status(), std::string(254, 'a') + "   ");
}

TEST_F(Services, StatusTextFromAWorkerThreadIsRecorded) {
    std::thread worker([] { set_status_right("worker"); });
    worker.join();
    EXPECT_EQ(backend.last_status(), std::string(40, ' ').append("   worker"));
}

TEST_F(Services, WorkerRunsOnItsOwnThreadWithTheStackAskedForAndJoins) {
    constexpr std::size_t kStack = std::size_t{64} << 20;
    std::thread::id worker_id;
    std::size_t stack = 0;
    auto worker = start_worker(kStack, [&] {
        worker_id = std::this_thread::get_id();
        pthread_attr_t attr;
        // If the attributes cannot be read, stack stays 0 and the size check below fails instead
        // of passing unnoticed.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        }
    });
    ASSERT_NE(worker, nullptr);
    worker->join();
    worker->join();  // a second join returns at once
    EXPECT_NE(worker_id, std::this_thread::get_id());
    EXPECT_GE(stack, kStack);

    // Dropping the handle waits for the body.
    bool done = false;
    {
        const auto dropped = start_worker(kStack, [&] {
            // The sleep keeps the body running when the scope closes, so a handle that did not
            // wait would show up as done still being false.
            sleep_ms(5);
            done = true;
        });
    }
    EXPECT_TRUE(done);
}

// The kept worker serves job after job on one thread; a job that starts a job while it runs
// gets a thread of its own rather than waiting for itself; a backend that can start no thread
// ends the kept one, so the next job is refused instead of running on the old thread.
TEST_F(Services, KeptWorkerServesJobsOnOneThreadAndNeverWaitsForItself) {
    constexpr std::size_t kStack = std::size_t{64} << 20;
    std::thread::id first, second, nested;
    std::size_t stack = 0;
    auto job = start_kept_worker_job(kStack, [&] {
        first = std::this_thread::get_id();
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        }
    });
    ASSERT_NE(job, nullptr);
    job->join();
    EXPECT_GE(stack, kStack);
    EXPECT_NE(first, std::this_thread::get_id());

    bool inner_done = false;
    job = start_kept_worker_job(kStack, [&] {
        second = std::this_thread::get_id();
        // Asked for from inside a running job, so the kept thread is busy; queueing this one
        // behind it would make inner->join() wait forever.
        auto inner = start_kept_worker_job(kStack, [&] {
            nested = std::this_thread::get_id();
            sleep_ms(5);
            inner_done = true;
        });
        // A failed ASSERT here returns from the lambda only, not from the test; inner_done then
        // stays false and is caught below.
        ASSERT_NE(inner, nullptr);
        inner->join();
    });
    ASSERT_NE(job, nullptr);
    job.reset();  // dropping the handle waits for the job
    EXPECT_EQ(second, first);
    EXPECT_TRUE(inner_done);
    // The outer job is still running while the nested one records its id, so the two ids cannot
    // match through reuse of a finished thread's id.
    EXPECT_NE(nested, first);

    backend.set_workers_fail(true);
    bool ran = false;
    EXPECT_EQ(start_kept_worker_job(kStack, [&] { ran = true; }), nullptr);
    EXPECT_FALSE(ran);
    backend.set_workers_fail(false);
    job = start_kept_worker_job(kStack, [&] { ran = true; });
    ASSERT_NE(job, nullptr);
    job->join();
    EXPECT_TRUE(ran);
    // join() ends a job, not the kept thread, which would otherwise live on past this test.
    end_kept_worker();
}

// Window messages belong to the UI thread: a worker that pumps (a search polling for a stop)
// serves nothing, so a test's hook never runs beside the thread it acts for.
TEST_F(Services, OnlyTheUiThreadPumps) {
    int pumps = 0;
    // The hook is a plain function pointer, so the lambda captures nothing and reaches the counter
    // through the pointer passed beside it.
    backend.set_pump_hook([](void* count) { ++*static_cast<int*>(count); }, &pumps);
    backend.set_sounds_end_on_pump(true);
    bool sound_ended = false;
    ASSERT_TRUE(backend.play_sound_file("clip.wav", [&] { sound_ended = true; }));
    std::thread worker([] { pump_one_message(); });
    worker.join();
    EXPECT_EQ(pumps, 0);
    EXPECT_FALSE(sound_ended);
    pump_one_message();
    EXPECT_EQ(pumps, 1);
    EXPECT_TRUE(sound_ended);
    // The hook holds the address of a local, so it must be removed before pumps goes out of scope.
    backend.set_pump_hook(nullptr, nullptr);
}

TEST_F(Services, ModalFlagIsSetDuringABoxAndNestedBoxesLeaveItSet) {
    modal_dialog_open = 0;
    show_warning("a");
    EXPECT_EQ(modal_dialog_open, 0);
    // Stands for a box already open: the inner warning must put back the value it found, 1, rather
    // than clear it to 0.
    modal_dialog_open = 1;
    show_warning("b");
    EXPECT_EQ(modal_dialog_open, 1);
    modal_dialog_open = 0;
    EXPECT_EQ(backend.messages(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Services, WarningBeepFollowsTheSetting) {
    play_warning_beep();
    set_warning_sound_enabled(false);
    play_warning_beep();
    set_warning_sound_enabled(true);
    EXPECT_EQ(backend.beep_count(), 1);
}

TEST_F(Services, InstanceNumbersTakeTheFirstFreeAndRunOnWithoutOne) {
    backend.set_taken_instances({1, 2, 4});
    EXPECT_EQ(claim_instance_number(), 3);
    // 3 has just been claimed and 4 was taken from the start, so the next free number is 5.
    EXPECT_EQ(claim_instance_number(), 5);
    release_instance_number(3);
    EXPECT_EQ(claim_instance_number(), 3);
    std::set<int> all;
    for (int i = 1; i <= 32; ++i) all.insert(i);
    backend.set_taken_instances(all);
    // With 1 to 32 all taken the answer is 33, not an error.
    EXPECT_EQ(claim_instance_number(), 33);
}

TEST_F(Services, ProfileNumbersFallBackOnAnythingThatIsNotOne) {
    // Blanks around a number are ignored, but trailing letters reject the whole value, so "12x"
    // gives the default 0 and not 12. The third value does not fit a 32-bit int and also gives its
    // default.
    backend.set_profile_value("Piece", "type", " 12 ");
    backend.set_profile_value("Piece", "font", "12x");
    backend.set_profile_value("toolbar", "text", "99999999999");
    EXPECT_EQ(profile_int("Piece", "type", 255), 12);
    EXPECT_EQ(profile_int("Piece", "font", 0), 0);
    EXPECT_EQ(profile_int("toolbar", "text", 1), 1);
    EXPECT_EQ(profile_int("none", "none", 7), 7);
    write_profile_int("Window size", "max", -1);
    EXPECT_EQ(profile_int("Window size", "max", 0), -1);
}

TEST_F(Services, TimersTickOnlyWhileRunningAndCanFailToStart) {
    int ticks = 0;
    ASSERT_TRUE(start_timer(3, 1000, [&] { ++ticks; }));
    EXPECT_EQ(backend.timer_interval(3), 1000);
    EXPECT_TRUE(backend.fire_timer(3));
    stop_timer(3);
    EXPECT_FALSE(backend.fire_timer(3));
    EXPECT_EQ(ticks, 1);
    // A tick that stops its own timer.
    start_timer(2, 1000, [&] { stop_timer(2); });
    EXPECT_TRUE(backend.fire_timer(2));
    EXPECT_FALSE(backend.timer_running(2));
    backend.set_timers_fail(true);
    EXPECT_FALSE(start_timer(1, 500, [] {}));
}

TEST_F(Services, SoundEndsOnlyWhenPlayedToTheEnd) {
    int ended = 0;
    ASSERT_TRUE(play_sound_file("/music.wav", [&] { ++ended; }));
    stop_sound();
    // Stopping discards the end callback, so ended counts only the second playback.
    EXPECT_FALSE(backend.finish_sound());
    ASSERT_TRUE(play_sound_file("/music.wav", [&] { ++ended; }));
    EXPECT_TRUE(backend.finish_sound());
    EXPECT_EQ(ended, 1);
    backend.set_sound(false, false);
    EXPECT_FALSE(play_sound_file("/music.wav"));
}

TEST_F(Services, SurfaceDrawsPixelsAndSavesAReadablePng) {
    auto surface = create_surface(8, 6);
    surface->fill_rect(0, 0, 8, 6, rgb(0, 0, 255));
    // From (1, 1), 4 wide and 3 high, the frame's far corner is (4, 3). The outline is one pixel
    // thick, so (2, 2) keeps the blue fill.
    surface->frame_rect(1, 1, 4, 3, rgb(255, 0, 0));
    surface->draw_line(7, 0, 7, 5, rgb(0, 255, 0));
    Image sprite(2, 1, rgb(9, 9, 9));
    sprite.set(1, 0, 0);  // transparent
    surface->draw_image(sprite, 0, 0, 2, 1, 5, 5);
    Image shot = surface->snapshot();
    EXPECT_EQ(shot.at(1, 1), rgb(255, 0, 0));
    EXPECT_EQ(shot.at(4, 3), rgb(255, 0, 0));
    EXPECT_EQ(shot.at(2, 2), rgb(0, 0, 255));
    EXPECT_EQ(shot.at(7, 3), rgb(0, 255, 0));
    EXPECT_EQ(shot.at(5, 5), rgb(9, 9, 9));
    EXPECT_EQ(shot.at(6, 5), rgb(0, 0, 255));

    std::string path = test::make_temp_dir() + "s.png";
    ASSERT_TRUE(surface->save_png(path));
    std::string png;
    ASSERT_TRUE(files::read_all(path, png));
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The 8-byte signature is followed by a 4-byte chunk length, which puts the first chunk's type
    // at 12. The final chunk has no data and ends with a 4-byte checksum, so its type starts 8
    // bytes from the end.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

std::string le16(int v) {
    // The braces build the string from two characters, so zero bytes are kept: 40 gives 0x28 0x00.
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string le32(int v) {
    return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF);
}

TEST(Bmp, DecodesPalettedBottomUpRowsAndRefusesBrokenFiles) {
    // 3 x 2, 8 bits, two colours; rows padded to 4 bytes, stored bottom row first.
    std::string bmp = "BM" + le32(0) + le32(0) + le32(14 + 40 + 8);
    bmp += le32(40) + le32(3) + le32(2) + le16(1) + le16(8) + le32(0) + le32(0) + le32(0) +
           le32(0) + le32(2) + le32(0);
    // Entries are stored blue, green, red, zero. The explicit length 4 is needed because a plain
    // literal would end at its first zero byte.
    bmp += std::string("\x00\x00\xFF\x00", 4) + std::string("\xFF\x00\x00\x00", 4);  // red, blue
    bmp += std::string("\x00\x01\x00\x00", 4);                                       // bottom row
    bmp += std::string("\x01\x01\x00\x00", 4);                                       // top row
    Image image;
    BmpInfo info;
    ASSERT_TRUE(decode_bmp(bmp, image, &info));
    EXPECT_EQ(info.bits_per_pixel, 8);
    ASSERT_EQ(info.colour_table.size(), 2u);
    EXPECT_EQ(image.at(0, 1), rgb(255, 0, 0));
    EXPECT_EQ(image.at(1, 1), rgb(0, 0, 255));
    EXPECT_EQ(image.at(0, 0), rgb(0, 0, 255));
    // The file is 62 bytes of headers and colours plus two 4-byte rows, 70 in all. Losing one
    // byte, even row padding, refuses it and also empties the image filled by the earlier decode.
    EXPECT_FALSE(decode_bmp(bmp.substr(0, bmp.size() - 1), image));
    EXPECT_TRUE(image.empty());
    EXPECT_FALSE(decode_bmp("BM", image));
    std::string rle = bmp;
    // Byte 30 is the low byte of the compression field, 16 bytes into the header that starts at
    // 14; 1 means run-length coding, which is refused.
    rle[30] = 1;
    EXPECT_FALSE(decode_bmp(rle, image));
}

TEST(FontSubstitution, StoredFacesMapToInstalledFamilies) {
    const std::vector<std::string> installed = {"IPAGothic", "IPAMincho", "Noto Sans CJK JP"};
    EXPECT_EQ(substitute_font("ＭＳ 明朝", installed), "IPAMincho");
    EXPECT_EQ(substitute_font("ＭＳ ゴシック", installed), "IPAGothic");
    EXPECT_EQ(substitute_font("ＭＳ Ｐゴシック", installed), "Noto Sans CJK JP");
    EXPECT_EQ(substitute_font("Noto Sans CJK JP", installed), "Noto Sans CJK JP");
    // A face with no mapping falls back to an installed family; with nothing installed, the
    // requested name comes back unchanged.
    EXPECT_EQ(substitute_font("Unknown Face", installed), "IPAGothic");
    EXPECT_EQ(substitute_font("ＭＳ 明朝", {}), "ＭＳ 明朝");
}

}  // namespace
}  // namespace quendo::platform
