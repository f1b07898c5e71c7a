// SPDX-License-Identifier: MIT
#include "programa.h"

#include "programa/enlace_plataforma.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrograma, "vecinara.app")

Programa *Programa::instancia()
{
    // Lives as long as the process: the engines that show it come and go.
    static Programa *programa = new Programa;
    return programa;
}

void Programa::setInsignia(qint64 insignia)
{
    if (insignia < kMarca)
        insignia = 0;
    if (m_insignia == insignia)
        return;
    m_insignia = insignia;
    Q_EMIT insigniaChanged();
}

void Programa::traerAlFrente(const QString &testigo)
{
    Q_EMIT alFrentePedido(testigo);
}

void Programa::recibirArgumentos(const QStringList &argumentos)
{
    for (const QString &argumento : argumentos) {
        const EnlacePlataforma::Lectura lectura = EnlacePlataforma::leer(argumento);
        if (!lectura.motivo.isEmpty()) {
            // Scheme and host alone: the rest may carry a user's data.
            const QUrl url(argumento);
            qCWarning(lcPrograma).noquote()
                << "refused to open an address the program was given, since" << lectura.motivo
                << "-" << url.scheme() + QStringLiteral("://") + url.host();
        } else if (!lectura.direccion.isEmpty()) {
            Q_EMIT enlaceRecibido(lectura.direccion);
        }
    }
}
