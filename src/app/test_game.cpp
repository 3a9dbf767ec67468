/*
 * Plays a scripted game through the program's own commands and move entry, with a timer in place
 * of a person's hands. start_test_game checks both texts, stores the network settings and leaves
 * the start of the game to the event loop. From then on each timer tick calls step, which reads
 * busy_state, app_mode and the side to move, and acts only when the program is idle. The list and
 * its position live in one TestGame, which the timer callbacks share and keep alive.
 */
#include "app/test_game.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/commands.h"
#include "platform/headless/recording_backend.h"
#include "play/game_flow.h"
#include "play/net/net_link.h"
#include "play/net/net_protocol.h"
#include "program/shell_state.h"
#include "settings/settings.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

struct TestGame {
    std::vector<std::string> moves;
    std::size_t next = 0;
    bool started = false;
};

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // A last piece without a comma sets start to size + 1, which ends the loop. Empty pieces are
    // dropped: "7776,,3334" gives two moves.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// Plays the person's next move when it is the person's turn; closes the window at the end.
void step(QWidget* frame, TestGame& game, QTimer* timer) {
    if (!game.started || busy_state != busy_kind::idle) return;
    if (app_mode == shell_mode::normal) {
        // Stopped before the window closes, so that no later tick closes it again.
        timer->stop();
        // The record stays as the autosave wrote it: the save question is answered no.
        if (auto* recording = dynamic_cast<platform::RecordingBackend*>(&platform::backend()))
            recording->script_answers({platform::Answer::no});
        frame->close();
        return;
    }
    if (app_mode != shell_mode::game ||
        player_type[static_cast<std::size_t>(player_index(teban))] != player_human)
        return;
    if (game.next >= game.moves.size()) {
        run_command(cmd::interrupt);
        return;
    }
    const std::string& m = game.moves[game.next++];
    if (m == "resign") {
        run_command(cmd::resign);
        return;
    }
    // "2822+" gives from 28 and to 22; the plus sign adds 0x80, so the stored target is 150.
    const int from = std::stoi(m.substr(0, 2)), to = std::stoi(m.substr(2, 2));
    game_move = {static_cast<std::uint8_t>(from),
                 static_cast<std::uint8_t>(to + (m.size() > 4 && m[4] == '+' ? 0x80 : 0))};
    app_mode = shell_mode::game_piece_held;
    play_human_move();
}

}  // namespace

bool start_test_game(QWidget* frame, const std::string& peer, const std::string& moves) {
    // The last colon divides the text, so an address may itself contain colons.
    const std::size_t colon = peer.rfind(':');
    if (colon == std::string::npos) return false;
    auto game = std::make_shared<TestGame>();
    game->moves = split(moves);
    for (const std::string& m : game->moves) {
        if (m == "resign") continue;
        if (m.size() < 4 || m.find_first_not_of("0123456789+") != std::string::npos) return false;
    }
    net_last_address = peer.substr(0, colon);
    net_port = std::atoi(peer.c_str() + colon + 1);
    auto* timer = new QTimer(frame);
    QObject::connect(timer, &QTimer::timeout, frame,
                     [frame, game, timer] { step(frame, *game, timer); });
    QTimer::singleShot(0, frame, [frame, game, timer] {
        timer->start(20);
        game->started = true;
        run_command(cmd::new_game);
        // A game that did not start ends the run at once.
        if (app_mode == shell_mode::normal) frame->close();
    });
    return true;
}

}  // namespace quendo::app
