// SPDX-License-Identifier: MIT
// How the embedded browser's C++ classes appear in QML.
#pragma once

#include "web/browser/browser_component.h"
#include "web/browser/cef_webview.h"

#include <QQmlEngine>

// QML_FOREIGN registers the class it names, which keeps the QML macros out of that class's own
// header.
struct BrowserComponentForeign {
    Q_GADGET
    QML_FOREIGN(BrowserComponent)
    QML_NAMED_ELEMENT(ComponenteNavegador)
    QML_SINGLETON

public:
    // The QML engine calls this factory to obtain the singleton, so QML works on the same instance
    // that C++ reaches through instance().
    static BrowserComponent *create(QQmlEngine *, QJSEngine *)
    {
        BrowserComponent *component = BrowserComponent::instance();
        // Without this the engine would own the object and could delete it while C++ still holds
        // it.
        QQmlEngine::setObjectOwnership(component, QQmlEngine::CppOwnership);
        return component;
    }
};

// QML can name this type and use its instances, but trying to create one fails with the text
// below.
struct NavegadorForeign {
    Q_GADGET
    QML_FOREIGN(Navegador)
    QML_NAMED_ELEMENT(Navegador)
    QML_UNCREATABLE("Handed out by the browser component")
};

struct AvisoConexionForeign {
    Q_GADGET
    QML_FOREIGN(AvisoConexion)
    QML_NAMED_ELEMENT(AvisoConexion)
    QML_UNCREATABLE("Owned by its browser view")
};

struct AvisoPaginaDetenidaForeign {
    Q_GADGET
    QML_FOREIGN(AvisoPaginaDetenida)
    QML_NAMED_ELEMENT(AvisoPaginaDetenida)
    QML_UNCREATABLE("Owned by its browser view")
};

struct AvisoSinRespuestaForeign {
    Q_GADGET
    QML_FOREIGN(AvisoSinRespuesta)
    QML_NAMED_ELEMENT(AvisoSinRespuesta)
    QML_UNCREATABLE("Owned by its browser view")
};

// With no QML_UNCREATABLE here, QML files may declare instances of this type themselves.
struct CefWebviewLogicaForeign {
    Q_GADGET
    QML_FOREIGN(CefWebviewLogica)
    QML_NAMED_ELEMENT(CefWebviewLogica)
};
