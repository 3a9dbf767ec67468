// The opening screen's music: one WAVE file at a time, with a notice when it has played to
// its end.
#pragma once

#include <functional>
#include <string>

namespace quendo {

// Starts playing a WAVE file (a relative path is taken from the program folder); on_end is
// called on the UI thread when the file has played to its end. 0 playing, 1 the file does
// not exist ("WAVEファイル(%s)がありません。" shown), 2 it could not be played ("音楽の再生に
// 失敗しました。" shown).
int play_wave_file(const std::string& path, std::function<void()> on_end);
// Stops the music, whether or not it still plays.
void close_wave_file();
// Whether music started by play_wave_file has not been closed.
bool wave_file_open();

}  // namespace quendo
