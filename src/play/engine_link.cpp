/*
 * Holds the one table of doors, tells from its empty entries which players cannot be served, and
 * chooses between voice and beep for messages.
 */
#include "play/engine_link.h"

#include "platform/platform.h"
#include "settings/settings.h"

namespace quendo {

GameLinks game_links;

void speak_or_beep(void (*speak)()) {
    if (voice_off == 0 && message_voice != 0)
        speak();
    else
        platform::play_warning_beep();
}

std::string missing_player_text(int sente_type, int gote_type) {
    const bool computer = sente_type == player_computer || gote_type == player_computer;
    const bool remote = is_remote_player(sente_type) || is_remote_player(gote_type);
    // The computer is tested first, so its message wins when both doors are empty.
    if (computer && !game_links.think)
        return "「コンピュータの思考」は、まだ組み込まれていません。"
               "対局者を人にして下さい。";
    if (remote && !game_links.receive_remote_move)
        return "「通信対局」は、まだ組み込まれていません。対局者を人にして下さい。";
    return "";
}

}  // namespace quendo
