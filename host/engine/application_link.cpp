// SPDX-License-Identifier: MIT
#include "application_link.h"

#include <QQmlComponent>
#include <QQmlContext>

namespace engine {

void ApplicationLink::traerAlFrente(const QString &testigo)
{
    // A request made before the callback is set is dropped, not kept for later as a badge is.
    if (m_raise)
        m_raise(testigo.toStdString());
}

void ApplicationLink::mostrarInsignia(qint64 insignia)
{
    // Only the latest badge is kept: 3 and then 5 asked for before the callback is set hand on
    // just 5.
    m_lastBadge = insignia;
    if (m_badge)
        m_badge(insignia);
}

void ApplicationLink::setRaiseCallback(std::function<void(const std::string &)> callback)
{
    m_raise = std::move(callback);
}

void ApplicationLink::setBadgeCallback(std::function<void(std::int64_t)> callback)
{
    m_badge = std::move(callback);
    // Tests whether a badge was ever asked for, not its value, so a stored 0 is handed on too.
    if (m_badge && m_lastBadge)
        m_badge(*m_lastBadge);
}

void ApplicationLink::handArguments(const std::vector<std::string> &arguments)
{
    QStringList list;
    for (const std::string &a : arguments)
        list.append(QString::fromStdString(a));
    Q_EMIT argumentosRecibidos(list);
}

QObject *ApplicationLink::createRoot(
    QQmlComponent &component, QQmlContext *context, const QStringList &arguments)
{
    // The root is only begun here: its initial properties must be in place before
    // completeCreate(), so that bindings and completion handlers find them. The caller owns the
    // root that is returned.
    QObject *root = component.beginCreate(context);
    if (!root)
        return nullptr;
    const QVariantMap offered { { QStringLiteral("argumentos"), arguments },
        { QStringLiteral("anfitrion"), QVariant::fromValue<QObject *>(this) } };
    QVariantMap declared;
    for (auto it = offered.cbegin(); it != offered.cend(); ++it) {
        if (root->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            declared.insert(it.key(), it.value());
    }
    component.setInitialProperties(root, declared);
    component.completeCreate();
    return root;
}

} // namespace engine
