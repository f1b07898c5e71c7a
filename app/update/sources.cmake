# SPDX-License-Identifier: MIT
# Self-update: manifest check, the user's snooze and skip, verified download, installer start,
# all behind UpdateService, and the update dialog that uses it.
target_sources(vecinara_core PRIVATE
    update/update_http_client.cpp update/update_http_client.h
    update/update_dialog.cpp update/update_dialog.h
    update/update_exception.h update/update_log.h
    update/update_info.cpp update/update_info.h
    update/manifest_check.cpp update/manifest_check.h
    update/update_rules.cpp update/update_rules.h
    update/installer_download.cpp update/installer_download.h
    update/installer_folder.cpp update/installer_folder.h
    update/installer_digest.cpp update/installer_digest.h
    update/installer_signature.cpp update/installer_signature.h
    update/libcrypto.cpp update/libcrypto.h
    update/installer_launch.cpp update/installer_launch.h
    update/package_installer.cpp update/package_installer.h
    update/update_service.cpp update/update_service.h
)
if(WIN32)
    target_sources(vecinara_core PRIVATE update/installer_folder_windows.cpp)
else()
    target_sources(vecinara_core PRIVATE update/installer_folder_unix.cpp)
endif()
list(APPEND VECINARA_QML_FILES update/qml/UpdateDialog.qml update/qml/BotonActualizacion.qml)
list(APPEND VECINARA_QML_TYPE_HEADERS update/qml_update.h)
