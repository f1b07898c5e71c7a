// SPDX-License-Identifier: MIT
// Desktop appearance on Linux: the XDG desktop portal's settings, with the platform theme's
// palette as the fallback where no portal answers.
#include "desktop_settings.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QObject>
#include <QPalette>

namespace {

// Asks the portal over the session bus on each request and keeps no copy of the answers. A
// listener subscribed at construction calls the stored handler, which receives no value and so has
// to query again. Without a usable reply the dark preference is judged from the palette, while the
// text scale is reported as absent.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kTextScale = QStringLiteral("text-scaling-factor");

// The portal wraps each value in one or two variants depending on its version.
QVariant unwrap(QVariant v)
{
    // Peels until the type is no longer QDBusVariant, so a number in one wrapper or in two comes
    // out the same.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

class PortalListener : public QObject {
    Q_OBJECT
public:
    std::function<void()> handler;

public Q_SLOTS:
    // The parameter types must match the signature text given to bus.connect(), which is resolved
    // at run time.
    void settingChanged(const QString &ns, const QString &key, const QDBusVariant &)
    {
        // The portal sends one signal for all its settings, so other namespaces and keys are
        // dropped here.
        if (handler && ((ns == kAppearance && key == kColorScheme) || (ns == kGnomeInterface && key == kTextScale)))
            handler();
    }
};

class LinuxDesktopSettings final : public DesktopSettings {
public:
    LinuxDesktopSettings()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), &m_listener,
                        SLOT(settingChanged(QString, QString, QDBusVariant)));
        }
    }

    std::optional<bool> prefersDark() override
    {
        const QVariant v = read(kAppearance, kColorScheme);
        if (v.isValid()) {
            // 1 means dark and 2 light; 0 (no preference), or a value that does not convert, falls
            // through to the palette.
            const uint scheme = v.toUInt();
            if (scheme == 1)
                return true;
            if (scheme == 2)
                return false;
        }
        // No portal answer: judge by the platform theme's palette.
        const QPalette palette = QGuiApplication::palette();
        const int window = palette.color(QPalette::Window).lightness();
        const int text = palette.color(QPalette::WindowText).lightness();
        // Equal lightness tells nothing. Otherwise a window darker than its text means dark: 30
        // against 220 gives true.
        if (window == text)
            return std::nullopt;
        return window < text;
    }

    std::optional<double> textScale() override
    {
        const QVariant v = read(kGnomeInterface, kTextScale);
        bool ok = false;
        const double scale = v.toDouble(&ok);
        // A missing, non-numeric, zero or negative scale counts as none, so callers get a positive
        // number or nothing.
        if (!v.isValid() || !ok || scale <= 0)
            return std::nullopt;
        return scale;
    }

    void setChangeHandler(std::function<void()> handler) override { m_listener.handler = std::move(handler); }

private:
    QVariant read(const QString &ns, const QString &key)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return {};
        QDBusInterface portal(kService, kPath, kInterface, bus);
        // The call blocks its caller, so the wait for a reply is capped at half a second.
        portal.setTimeout(500);
        const QDBusMessage reply = portal.call(QStringLiteral("Read"), ns, key);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return unwrap(reply.arguments().constFirst());
    }

    PortalListener m_listener;
};

} // namespace

std::unique_ptr<DesktopSettings> DesktopSettings::createForPlatform()
{
    return std::make_unique<LinuxDesktopSettings>();
}

#include "desktop_settings_linux.moc"
