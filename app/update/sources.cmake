# SPDX-License-Identifier: MIT
# Self-update: manifest check, verified download, installer start and the update dialog.
target_sources(vecinara_core PRIVATE
    update/update_http_client.cpp update/update_http_client.h
    update/process_launcher.cpp update/process_launcher.h
    update/update_dialog.cpp update/update_dialog.h
    update/update_exception.h
    update/update_info.cpp update/update_info.h
    update/update_service.cpp update/update_service.h
)
list(APPEND VECINARA_QML_FILES update/qml/UpdateDialog.qml)
list(APPEND VECINARA_QML_TYPE_HEADERS update/qml_update.h)
