// Screenshots of the record, branch and comment windows and of the comment, move-time and
// board and piece dialogs, on a short record with a variation and comments.
#pragma once

class QDir;

namespace quendo::app {

class CMainFrame;

bool take_window_screenshots(CMainFrame* frame, const QDir& dir);

}  // namespace quendo::app
