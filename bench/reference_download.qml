// SPDX-License-Identifier: MIT
import QtQuick
import QtWebEngine

WebEngineView {
    required property url address
    url: address
}
