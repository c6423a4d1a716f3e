/*
 * Builds the shared state on first call, so even static initialisers can use it.
 */
#include "shell/appstate.h"

namespace vellumo::shell {

AppState& appState() {
    static AppState state;
    return state;
}

} // namespace vellumo::shell
