// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// A request of Qt WebEngine (a script dialog, a file dialog) held until it is answered. The view
// hands it over owned by the QML engine, whose garbage collector may delete it while the dialog
// is still up: the page's script would then wait for an answer for ever. Held here, the request
// is the program's; it goes once answered, with whoever holds it.
class PeticionRetenida {
public:
    explicit PeticionRetenida(QObject *peticion)
        : m_peticion(peticion)
    {
        if (peticion && QQmlEngine::objectOwnership(peticion) == QQmlEngine::JavaScriptOwnership) {
            QQmlEngine::setObjectOwnership(peticion, QQmlEngine::CppOwnership);
            m_propia = true;
        }
    }
    ~PeticionRetenida()
    {
        // Later: the request may still be on the stack of the call that answered it.
        if (m_propia && m_peticion)
            m_peticion->deleteLater();
    }
    PeticionRetenida(const PeticionRetenida &) = delete;
    PeticionRetenida &operator=(const PeticionRetenida &) = delete;

    [[nodiscard]] QObject *get() const { return m_peticion; }

private:
    // Weak all the same: a request the program does not own may go with its owner.
    QPointer<QObject> m_peticion;
    bool m_propia = false;
};
