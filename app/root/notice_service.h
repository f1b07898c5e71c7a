// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QColor>
#include <QObject>
#include <QPointer>

// Transient notices at the bottom of the window. Code outside the screens reaches the one of
// the current window through the root navigator key.
class VECINARA_CORE_EXPORT NoticeService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows `texto` on `fondo`; transparent means the theme's notice colour.
    Q_INVOKABLE void mostrar(const QString &texto, const QColor &fondo = QColor(Qt::transparent));

Q_SIGNALS:
    // The window's notice bar listens to this.
    void avisoSolicitado(const QString &texto, const QColor &fondo);
};

// The root navigator's key: a process-wide handle through which code outside the screens finds
// the current window's context, or none before the frame is built or after it has gone.
class RootNavigatorKey {
public:
    static RootNavigatorKey &instance();
    // The notice service of the current window, or null.
    [[nodiscard]] NoticeService *currentContext() const { return m_context.data(); }
    void attach(NoticeService *context) { m_context = context; }

private:
    QPointer<NoticeService> m_context;
};

inline RootNavigatorKey &rootNavigatorKey() { return RootNavigatorKey::instance(); }
