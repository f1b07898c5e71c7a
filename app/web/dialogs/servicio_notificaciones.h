// SPDX-License-Identifier: MIT
#pragma once

#include "core/services.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop's notification service: whether there is one, and showing, closing and hearing
// about the program's notifications.
class ServicioNotificaciones {
public:
    virtual ~ServicioNotificaciones() = default;

    // Whether the desktop shows notifications now (a service running, or one the bus starts).
    [[nodiscard]] virtual bool disponible() = 0;
    // Shows one; `id` gets its number, or 0 when the desktop refused it.
    virtual void mostrar(
        const QString &titulo, const QString &cuerpo, std::function<void(quint32 id)> id)
        = 0;
    virtual void cerrar(quint32 id) = 0;

    // The user clicked the notification; the desktop closed it (for whatever reason).
    std::function<void(quint32 id)> alPulsar;
    std::function<void(quint32 id)> alCerrar;
};

// org.freedesktop.Notifications on the session bus, reached only when first needed.
class NotificacionesDBus final : public QObject, public ServicioNotificaciones {
    Q_OBJECT

public:
    // The name the desktop shows and the icon it draws, as the menu entry has them.
    static inline const QString kNombrePrograma = QStringLiteral("Vecinara");
    static inline const QString kIdEscritorio = QStringLiteral("com.vecinara.Desktop");

    explicit NotificacionesDBus(QObject *parent = nullptr);

    bool disponible() override;
    void mostrar(
        const QString &titulo, const QString &cuerpo, std::function<void(quint32 id)> id) override;
    void cerrar(quint32 id) override;

    // The body as it is sent: the page's words are never markup, so where the desktop reads
    // markup its special characters are escaped.
    [[nodiscard]] static QString cuerpoPara(const QString &cuerpo, bool leeMarcas);

private Q_SLOTS:
    void alAccion(quint32 id, const QString &accion);
    void alCierre(quint32 id, quint32 motivo);

private:
    bool conectar();

    std::optional<QDBusConnection> m_bus;
    bool m_escuchando = false;
    // Until the desktop says it does not read markup, the body is escaped.
    bool m_leeMarcas = true;
};

VECINARA_DECLARE_SERVICE_SLOT(ServicioNotificaciones)
