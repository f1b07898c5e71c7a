// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What the program tells the user about the site of a page: the bar over the main view while it
// shows a page outside the platform's domain, and whose page has taken the full screen.
class SitioAjeno : public QObject {
    Q_OBJECT
    /// @brief The page's address (or origin).
    Q_PROPERTY(QUrl direccion READ direccion WRITE setDireccion NOTIFY cambiado)
    /// @brief Whether the page lies outside the platform's domain: the main view shows the bar.
    Q_PROPERTY(bool fuera READ fuera NOTIFY cambiado)
    /// @brief The site's host as shown to the user; a page without a host shows its scheme.
    Q_PROPERTY(QString host READ host NOTIFY cambiado)
    /// @brief Whether the page came over a secure connection.
    Q_PROPERTY(bool segura READ segura NOTIFY cambiado)

public:
    using QObject::QObject;

    [[nodiscard]] QUrl direccion() const { return m_direccion; }
    void setDireccion(const QUrl &direccion);
    [[nodiscard]] bool fuera() const;
    [[nodiscard]] QString host() const;
    [[nodiscard]] bool segura() const;

    // The address that names the site: a page made in memory (blob:, filesystem:) belongs to
    // the origin inside its address.
    [[nodiscard]] static QUrl sitioDe(const QUrl &direccion);

Q_SIGNALS:
    void cambiado();

private:
    QUrl m_direccion;
};
