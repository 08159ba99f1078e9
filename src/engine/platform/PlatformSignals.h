#pragma once
// Ctrl-C and SIGTERM for backends without SDL (which turns them into its own quit event): the first signal
// asks the game to quit through the normal path, so preferences and logs are closed as after any end; a
// second one ends the process at once, for a game that does not stop.
namespace hearth::engine {

class PlatformSignals {
public:
    // Installs the handlers for SIGINT and SIGTERM; nested calls are counted and share one installation.
    static void install();
    // Puts back the handlers that were there before, once the last install() is matched.
    static void uninstall();
    // True once after a signal arrived (a second call without a new signal is false).
    static bool takeQuitRequest();
};

} // namespace hearth::engine
