// SPDX-License-Identifier: MIT
#pragma once

#include "core/services.h"

#include <QDBusConnection>
#include <QHash>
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
    // Shows one, in place of the shown notification `reemplaza` when it is not 0; `id` gets its
    // number, or 0 when the desktop refused it.
    virtual void mostrar(const QString &titulo, const QString &cuerpo, quint32 reemplaza,
        std::function<void(quint32 id)> id)
        = 0;
    virtual void cerrar(quint32 id) = 0;

    // The user clicked the notification, with the activation token the desktop gave for the
    // click (empty when it gave none); the desktop closed it (for whatever reason).
    std::function<void(quint32 id, const QString &testigo)> alPulsar;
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
    void mostrar(const QString &titulo, const QString &cuerpo, quint32 reemplaza,
        std::function<void(quint32 id)> id) override;
    void cerrar(quint32 id) override;

    // The longest title and body sent, in characters; a longer one is cut with an ellipsis.
    static constexpr qsizetype kLimiteTitulo = 120;
    static constexpr qsizetype kLimiteCuerpo = 1000;

    // A page's words as they are sent: never markup, so where the desktop reads markup its
    // special characters are escaped; without control and format characters (which could
    // reorder or hide what the desktop shows), except line breaks in the body; and at most
    // `limite` characters.
    [[nodiscard]] static QString textoPara(
        const QString &texto, bool leeMarcas, qsizetype limite, bool lineas);
    [[nodiscard]] static QString tituloPara(const QString &titulo, bool leeMarcas)
    {
        return textoPara(titulo, leeMarcas, kLimiteTitulo, false);
    }
    [[nodiscard]] static QString cuerpoPara(const QString &cuerpo, bool leeMarcas)
    {
        return textoPara(cuerpo, leeMarcas, kLimiteCuerpo, true);
    }

private Q_SLOTS:
    void alAccion(quint32 id, const QString &accion);
    void alTestigo(quint32 id, const QString &testigo);
    void alCierre(quint32 id, quint32 motivo);

private:
    bool conectar();

    std::optional<QDBusConnection> m_bus;
    bool m_escuchando = false;
    // Until the desktop says it does not read markup, the body is escaped.
    bool m_leeMarcas = true;
    // The activation token of the click that comes next, by notification.
    QHash<quint32, QString> m_testigos;
};

VECINARA_DECLARE_SERVICE_SLOT(ServicioNotificaciones)
