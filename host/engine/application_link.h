// SPDX-License-Identifier: MIT
// What the application asks of the program around it, and hears from it, on the Qt engines.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QQmlComponent;
class QQmlContext;

namespace engine {

// Given to the application's root as its property "anfitrion" (where the root has one): the
// application asks through it for the window in front and for the icon's badge, and hears of the
// arguments of later starts. The host's callbacks are set once the engine runs; a badge asked for
// before that is handed on then.
class ApplicationLink final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The application's requests.
    Q_INVOKABLE void traerAlFrente(const QString &testigo);
    Q_INVOKABLE void mostrarInsignia(qint64 insignia);

    // The host's side.
    void setRaiseCallback(std::function<void(const std::string &)> callback);
    void setBadgeCallback(std::function<void(std::int64_t)> callback);
    void handArguments(const std::vector<std::string> &arguments);

    // Creates the root of `component` with the arguments of the start and this link, each set
    // only where the root declares it (a test's own module may declare neither).
    QObject *createRoot(
        QQmlComponent &component, QQmlContext *context, const QStringList &arguments);

Q_SIGNALS:
    void argumentosRecibidos(const QStringList &argumentos);

private:
    std::function<void(const std::string &)> m_raise;
    std::function<void(std::int64_t)> m_badge;
    std::optional<std::int64_t> m_lastBadge;
};

} // namespace engine
