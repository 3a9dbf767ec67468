/*
 * Plays one WAVE file at a time, with a single flag shared by start, stop and end notice.
 */
#include "play/music.h"

#include "platform/paths.h"
#include "platform/platform.h"

namespace quendo {

namespace {
bool music_open = false;
}

int play_wave_file(const std::string& path, std::function<void()> on_end) {
    std::string full = path;
    if (!full.empty() && full[0] != '/') full = platform::folders().program + full;
    if (full.empty() || !files::is_regular_file(full)) {
        platform::show_error("WAVEファイル(" + path + ")がありません。");
        return 1;
    }
    // Comes after the path check, so a missing file leaves the current music playing.
    close_wave_file();
    auto end = [on_end = std::move(on_end)] {
        // Cleared before on_end, so music started from there keeps its flag set.
        music_open = false;
        if (on_end) on_end();
    };
    if (!platform::play_sound_file(full, end)) {
        platform::show_error("音楽の再生に失敗しました。" + full);
        return 2;
    }
    music_open = true;
    return 0;
}

void close_wave_file() {
    // Without open music, stop_sound is not called.
    if (!music_open) return;
    music_open = false;
    platform::stop_sound();
}

bool wave_file_open() {
    return music_open;
}

}  // namespace quendo
