/*
 * Gives scripts the application's constants as static fields and overrides the package identifiers
 * from the settings. The fields are shared by the whole process, so a change by a script is seen
 * by C++ code too.
 */
#include "host/AppInfo.h"

#include "core/ClassBuilder.h"
#include "engine/platform/Settings.h"

namespace hearth::host {

void AppInfo::applySettings() {
    // The current value is passed as the fallback.
    APP_ID_VARNELLE = engine::Settings::getString("app_id_varnelle", APP_ID_VARNELLE);
    APP_ID_TOBRISK = engine::Settings::getString("app_id_tobrisk", APP_ID_TOBRISK);
    // APP_ID is a separate string, not a reference, so it must be copied again after
    // APP_ID_TOBRISK is read.
    APP_ID = APP_ID_TOBRISK;
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AppInfo>(r, "AppInfo")
        .staticField("versionString", &AppInfo::versionString)
        .staticField("versionCode", &AppInfo::versionCode)
        .staticField("language", &AppInfo::language)
        .staticField("APP_NAME_VARNELLE", &AppInfo::APP_NAME_VARNELLE)
        .staticField("APP_ID_VARNELLE", &AppInfo::APP_ID_VARNELLE)
        .staticField("APP_NAME_TOBRISK", &AppInfo::APP_NAME_TOBRISK)
        .staticField("APP_ID_TOBRISK", &AppInfo::APP_ID_TOBRISK)
        .staticField("APP_ID", &AppInfo::APP_ID)
        .staticField("DEBUG_MODE", &AppInfo::DEBUG_MODE)
        .staticField("DoExit", &AppInfo::DoExit)
        .staticField("DoBeforeExit", &AppInfo::DoBeforeExit);
});
} // namespace

} // namespace hearth::host
