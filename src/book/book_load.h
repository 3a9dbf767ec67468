// Who holds the book: the game or the analysis (book_load_play), the reference mode
// (book_open_ref) and the editor (book_open_edit, book_new). The node array lives while
// book_ref_count is above 0; the comment table from the editor's or the reference mode's
// opening until book_close.
#pragma once

#include <string>

namespace quendo {

// 1 while book reference mode is on: releasing the game's reference then leaves the book
// loaded for the reference mode.
extern int book_reference_mode;

// Takes a reference to the book of the current handicap for play (kind 0 asks when it cannot
// be read, kind 2 is silent): 0, -1 (play goes on without it), -2 (the user declined; the
// caller releases its reference). Nothing for handicap 10.
int book_load_play(int kind);
// Loads a book with its comment file for editing and makes ply 0 its start position.
int book_open_edit(const std::string& path);
// Takes a reference for book reference mode, loading the book and its comments on first use.
int book_open_ref(const std::string& path);
// Opens the standard book of the current handicap for editing: 0, -1, -2 (handicap 10).
int book_open_standard();
// An empty book of the maximum node count for the handicap: 0 or -1.
int book_new(int teai_code);
// Drops one reference; the last frees the node array.
void book_release();
// Drops the game's reference (reference mode) or frees the book at once.
void book_release_play();
// book_release, then frees the comments.
void book_close();

// Holds a reference for play for as long as it lives and drops exactly that reference
// (the engine's think and the hint take one each, whatever way they end).
class book_play_reference {
  public:
    explicit book_play_reference(int kind);
    ~book_play_reference() {
        if (taken_) book_release();
    }
    book_play_reference(const book_play_reference&) = delete;
    book_play_reference& operator=(const book_play_reference&) = delete;
    int result() const { return result_; }

  private:
    int result_ = 0;
    bool taken_ = false;
};

}  // namespace quendo
