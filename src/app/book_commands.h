// The book's commands in the program: the 定跡 menu, the book parts of the file commands
// (open, save, save as in book editing), reference mode (F5), the board's moves in book
// editing and the book window's hooks.
#pragma once

#include <string>

namespace quendo::app {

class CMainFrame;

void install_book_commands(CMainFrame* frame);

// The commands, callable from tests.
void NewBook();
void EditBook();
void SearchBookPosition(bool similar);
void ToggleBookReference();
void CopyBookTreeDiagram();
void AddToBook();
// しおりへ移動 in book editing: the book's bookmarks, the editor on the chosen one's node.
void GoToBookBookmark();
// The save-as dialog of a book: the path chosen, or empty.
std::string AskBookPath();

}  // namespace quendo::app
