// The command ids of the main window's menus, toolbars and accelerators.
#pragma once

namespace quendo::cmd {

// File.
constexpr int open = 32785, open_next = 32995, open_prev = 32996, open_tsume = 32958;
// The ids are constexpr because the update rules use them as case labels of one switch. Two names
// used there that share a value would not compile, so a new id needs a number of its own.
constexpr int save = 32943, save_as = 32786, print_board = 32811, print_record = 32819;
constexpr int preview_board = 32810, preview_record = 32818, batch_header = 32997;
constexpr int db_start = 32973, db_search = 32970, db_register = 32994, tsume_db_start = 32974;
// recent_first to recent_last is an inclusive range of 16 ids (42890 - 42875 + 1). The update
// rules test it as a range before their switch, so no other command may take a number inside it.
constexpr int exit = 57665, recent_first = 42875, recent_last = 42890;
// The developer's board file (.di2): no menu item, reached by its accelerator.
constexpr int save_di2 = 40004;
// Edit.
constexpr int copy_kif = 32805, copy_ki2 = 32808, copy_kif_line = 32896, copy_ki2_line = 32988;
constexpr int copy_tsume = 32966, copy_record_english = 40001, copy_board = 32806;
constexpr int copy_board_gaiji = 32823, copy_board_english = 40002, copy_bitmap = 32923;
constexpr int paste = 32807, merge = 32984, copy_variations = 32991;
constexpr int copy_csa = 40003;
constexpr int settings = 32803, think_settings = 32950, record_info = 32797;
constexpr int tsume_info = 32967, info_toolbar = 32989, edit_comment = 32798;
constexpr int delete_comments = 32826, edit_time = 32986, clear_times = 32987;
constexpr int bookmark_add = 32870, bookmark_go = 32871, bookmark_edit = 32944;
constexpr int truncate_record = 32964, branching = 32951, open_in_editor = 32992;
constexpr int text_player = 32917, text_kisen = 32918, text_senkei = 32919, text_title = 32920;
constexpr int text_time = 32893, text_place = 32894, text_source = 32895;
// The five user texts are not consecutive: 32924 to 32927, then 32929. The slot number can't be
// computed as id - text_user1 + 1, which would give 6 for the fifth, so each id is matched to its
// slot by name.
constexpr int text_user1 = 32924, text_user2 = 32925, text_user3 = 32926, text_user4 = 32927;
constexpr int text_user5 = 32929;
// Game.
constexpr int new_game = 32771, continue_game = 32773, resume_game = 32774;
constexpr int tsume_match = 32957, change_players = 32775, old_replay = 32776;
// hint and stop_thinking go through the same update rule and so get the same caption and state.
constexpr int hint = 32815, stop_thinking = 32825, book_reference = 32945;
constexpr int book_reference_run = 32975, analyze = 32956, solve = 32816, stop_solving = 32824;
constexpr int own_mate = 32959, yozume = 32884, tsume_batch = 32963;
constexpr int resign = 32777, interrupt = 32778, take_back = 32781, jishogi = 32779;
constexpr int time_loss = 32971, foul_win = 32941, mated = 32780, no_mate = 32965;
constexpr int sennichite = 32940, back_one = 32782;
// Board editing.
constexpr int board_edit = 32772, edit_even = 32788, edit_tsume = 32789, edit_all_to_box = 32790;
constexpr int edit_box_to_gote = 32872, edit_swap = 32791, edit_side = 32792;
// Book.
constexpr int book_new = 32853, book_edit = 32846, book_search = 32873;
// book_tree and book_add each serve to start and to stop their work; the caption changes while it
// runs.
constexpr int book_search_similar = 32972, book_tree = 32955, book_add = 32942;
// View.
constexpr int replay_start = 32863, replay_back_run = 32860, replay_back = 32857;
constexpr int replay_stop = 32861, replay_forward = 32856, replay_forward_run = 32858;
constexpr int replay_end = 32862, go_to_move = 32812;
constexpr int back_to_branch = 32952, forward_to_branch = 32953, forward_in_book = 32946;
constexpr int rotate = 32784, emphasis = 32794, last_piece = 32795;
// A radio group together with the two ids before and after: the values 0, 1 and 2 of the thinking
// display, in this order.
constexpr int thinking_none = 32932, thinking_one = 32933, thinking_three = 32934;
constexpr int board_colour = 32787, stand_colour = 32817, last_piece_colour = 32802;
constexpr int last_move_colour = 32809, variation_colour = 32890, background_colour = 32801;
constexpr int info_font = 32799, record_font = 32820, coord_font = 32821, comment_font = 32948;
constexpr int status_font = 32822, board_piece_dialog = 32814;
constexpr int record_window = 32796, record_times = 32977, record_branches = 32979;
// A radio group over the branch display: 0 is never, 1 is always, and a value above 1 selects
// branch_when.
constexpr int branch_never = 32879, branch_always = 32880, branch_when = 32881;
// These and comment_when form a radio group over the comment display: 0, 1, 2, and above 2 for
// comment_when.
constexpr int comment_none = 32980, comment_main = 32981, comment_window = 32982;
constexpr int comment_when = 32983;
constexpr int toolbar_text = 32939, replay_toolbar = 32930, main_toolbar = 59392;
constexpr int status_bar = 59393;
// Help.
constexpr int help = 57666, about = 57664;

}  // namespace quendo::cmd
