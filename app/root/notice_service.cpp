// SPDX-License-Identifier: MIT
#include "notice_service.h"

// Passes notice requests on as a signal and holds the process-wide navigator key.
void NoticeService::mostrar(const QString &texto, const QColor &fondo)
{
    Q_EMIT avisoSolicitado(texto, fondo);
}

RootNavigatorKey &RootNavigatorKey::instance()
{
    static RootNavigatorKey key;
    return key;
}
