// Pictures of the book window and the book dialogs (scripts/screenshots).
#pragma once

class QDir;
class QWidget;

namespace quendo::app {

// Edits a small new book for the pictures and leaves book editing afterwards, discarding it.
bool take_book_screenshots(QWidget* frame, const QDir& dir);

}  // namespace quendo::app
