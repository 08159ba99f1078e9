#pragma once
// Application constants that scripts read and may change. The two package identifiers are settings of the
// build (`app_id_varnelle`, `app_id_tobrisk`); boot copies them in, and APP_ID follows the active title.
#include <string>

namespace hearth::host {

struct AppInfo {
    static inline std::string versionString = "1.2.5";
    static inline int versionCode = 18;
    static inline int language = 3; // 3 selects the Thai texts
    static inline std::string APP_NAME_VARNELLE = "Varnelle";
    static inline std::string APP_ID_VARNELLE = "org.hearth.varnelle";
    static inline std::string APP_NAME_TOBRISK = "Tobrisk";
    static inline std::string APP_ID_TOBRISK = "org.hearth.tobrisk";
    static inline std::string APP_ID = APP_ID_TOBRISK; // the second title is the active one
    static inline bool DEBUG_MODE = false;
    static inline bool DoExit = false;
    static inline bool DoBeforeExit = false;

    // Takes the package identifiers from the build settings, when they name them.
    static void applySettings();
};

} // namespace hearth::host
