/*
 * Turns whatever ends a mate search early into a result code, and holds back the search's messages
 * while deferral is on. A thrown jump unwinds to a catch block, where tsume_unwind_caught maps it
 * and restores the starting ply. Notices share one mutex-guarded queue, emptied by
 * tsume_flush_notices.
 */
#include "tsume/tsume_stop.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/run_time.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

struct notice {
    bool beep;
    std::string text;
};
std::mutex notice_mutex;
std::vector<notice> pending;
bool deferred = false;

}  // namespace

void tsume_jump_to(int code) {
    throw tsume_jump{code};
}

int tsume_caught_code() noexcept {
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight this would
        // terminate the program.
        throw;
    } catch (const tsume_jump& jump) {
        // Code -3, like any code other than -1 and -2, ends up as tsume_time_over (-6).
        return jump.code == -1 ? tsume_stopped : jump.code == -2 ? 0 : tsume_time_over;
    } catch (const tsume_verify_jump&) {
        return tsume_time_over;
    } catch (const std::bad_alloc&) {
        return tsume_no_memory;
    } catch (const tsume_thread_failure&) {
        return tsume_no_thread;
    } catch (...) {
        return tsume_no_line;
    }
}

int tsume_unwind_caught(int start) {
    const int code = tsume_caught_code();
    cur_ply = start;
    refresh_cur_pointers();
    compute_hash();
    count_hands();
    tsume_verify_state = 0;
    return code;
}

namespace {
std::atomic<tsume_poll_observer> poll_observer{nullptr};
std::atomic<void*> poll_observer_context{nullptr};
}  // namespace

void set_tsume_poll_observer(tsume_poll_observer observer, void* context) {
    // The context is stored before the observer, so a poll that loads the new observer finds its
    // context in place.
    poll_observer_context = context;
    poll_observer = observer;
}

int tsume_poll_abort() {
    if (const auto observer = poll_observer.load()) observer(poll_observer_context.load());
    return poll_stop_requested();
}

void tsume_notice_error(const std::string& text) {
    {
        std::lock_guard lock(notice_mutex);
        if (deferred) {
            pending.push_back({false, text});
            return;
        }
    }
    // Shown after the lock is released, so an open message does not block other notices.
    platform::show_error(text);
}

void tsume_notice_beep() {
    {
        std::lock_guard lock(notice_mutex);
        if (deferred) {
            pending.push_back({true, {}});
            return;
        }
    }
    platform::play_warning_beep();
}

void tsume_set_deferred_notices(bool on) {
    std::lock_guard lock(notice_mutex);
    // Switching deferral off gives nothing by itself: notices already kept stay in pending until a
    // flush.
    deferred = on;
}

void tsume_flush_notices() {
    std::vector<notice> out;
    {
        std::lock_guard lock(notice_mutex);
        // The swap empties pending under the lock, so each notice is given once and in order; one
        // queued during the loop waits for the next flush.
        out.swap(pending);
    }
    for (const notice& n : out) {
        if (n.beep)
            platform::play_warning_beep();
        else
            platform::show_error(n.text);
    }
}

}  // namespace quendo
