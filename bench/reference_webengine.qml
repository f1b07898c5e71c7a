// SPDX-License-Identifier: MIT
import QtQuick
import QtWebEngine

WebEngineView {
    required property string address
    url: address
}
