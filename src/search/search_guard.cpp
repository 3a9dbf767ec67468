/*
 * Copies nine search globals on construction and writes them back on destruction, so a routine may
 * change them in between and nested guards unwind innermost first.
 */
#include "search/search_guard.h"

#include "position/position_stack.h"
#include "search/node_state.h"
#include "tsume/mate_result.h"

namespace quendo {

search_state_guard::search_state_guard()
    : cur_ply_(cur_ply),
      teban_(teban),
      tseme_active_(tseme_active),
      mate_result_store_on_(mate_result_store_on),
      related_probe_on_(related_probe_on),
      search_level_(search_level),
      search_width_(search_width),
      search_depth_(search_depth),
      table_enable_flags_(table_enable_flags) {}

search_state_guard::~search_state_guard() {
    cur_ply = cur_ply_;
    // The current-ply pointers are not saved but rebuilt from cur_ply, so cur_ply must be restored
    // first.
    refresh_cur_pointers();
    teban = teban_;
    tseme_active = tseme_active_;
    mate_result_store_on = mate_result_store_on_;
    related_probe_on = related_probe_on_;
    search_level = search_level_;
    search_width = search_width_;
    search_depth = search_depth_;
    table_enable_flags = table_enable_flags_;
}

}  // namespace quendo
