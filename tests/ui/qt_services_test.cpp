// The Qt side of the platform layer: drawing surfaces, the INI profile and the lock files.
#include <QImage>

#include "platform/files.h"
#include "platform/qt/headless_test_backend.h"
#include "platform/qt/qt_services.h"
#include "support/paths.h"
#include "support/scoped_env.h"

namespace quendo::platform {
namespace {

// Checks three Qt-backed services by their visible effects: pixels and a PNG on disk, an INI file
// reopened by a second store, and numbers contended by two lock objects. The tests are
// independent, each with a temporary directory of its own. Only the drawing test installs a global
// backend, and it takes it out again at its end.
TEST(QtSurface, DrawsTextWithASubstitutedFontAndSavesAPngQtCanRead) {
    HeadlessTestBackend backend;  // the installed fonts for the substitution
    set_backend(&backend);
    auto surface = make_qt_surface(120, 40);
    surface->fill_rect(0, 0, 120, 40, rgb(255, 255, 255));
    FontSpec font{"ＭＳ ゴシック", 20, 700, false};
    EXPECT_GT(surface->text_width("王手です。", font), 40);
    surface->draw_text(2, 2, "王手です。", font, rgb(0, 0, 0));
    surface->frame_rect(0, 0, 120, 40, rgb(255, 0, 0));
    Image shot = surface->snapshot();
    EXPECT_EQ(shot.at(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(shot.at(119, 39), rgb(255, 0, 0));
    // Paper and frame both have red at 255, so only the black text can fall below 128.
    int dark = 0;
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 110; ++x) dark += red_of(shot.at(x, y)) < 128;
    EXPECT_GT(dark, 20);  // the text left ink

    const std::string path = test::make_temp_dir() + "text.png";
    ASSERT_TRUE(surface->save_png(path));
    QImage back(QString::fromStdString(path));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(120, 40));
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
    // The backend is a local object, so the global pointer must not outlive it.
    set_backend(nullptr);
}

TEST(QtProfile, SectionsWithBlanksAndJapaneseValuesSurviveAReopen) {
    const std::string ini = test::make_temp_dir() + "Quendo7.ini";
    {
        QtProfileStore profile;
        profile.open(ini);
        EXPECT_FALSE(profile.value("Window size", "Rect"));
        profile.set_value("Window size", "Rect", "0005 0020 0635 0466");
        // QSettings takes an unquoted comma in an INI value as a list separator; this path must
        // come back as one string.
        profile.set_value("MRU", "file0", "/棋譜/名人戦, 第1局.kif");
        profile.set_value("MRU", "No.", "1");
        EXPECT_TRUE(profile.flush());
    }
    // The first store is already destroyed, so these values can only come from the file.
    QtProfileStore again;
    again.open(ini);
    EXPECT_EQ(again.value("Window size", "Rect").value_or(""), "0005 0020 0635 0466");
    EXPECT_EQ(again.value("MRU", "file0").value_or(""), "/棋譜/名人戦, 第1局.kif");
    EXPECT_EQ(again.value("MRU", "No.").value_or(""), "1");
}

TEST(QtInstanceLocks, ANumberHeldIsNotGivenTwiceAndComesBackWhenReleased) {
    const std::string runtime = test::make_temp_dir();
    // Drops the trailing slash from the path. Declared before the locks, the variable is restored
    // only after they are destroyed.
    const test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.substr(0, runtime.size() - 1));
    QtInstanceLocks first, second;
    EXPECT_TRUE(first.try_lock(7));
    EXPECT_FALSE(second.try_lock(7));
    EXPECT_TRUE(second.try_lock(8));
    first.unlock(7);
    // The second object still holds 8 here: one object can hold several numbers.
    EXPECT_TRUE(second.try_lock(7));
}

}  // namespace
}  // namespace quendo::platform
