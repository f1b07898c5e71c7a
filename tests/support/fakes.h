// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform.h"
#include "core/preferences_store.h"
#include "theme/desktop_settings.h"

#include <QHash>
#include <QTimer>
#include <QVariant>

#include <optional>

// In-memory preferences whose writes can be made to fail.
class MemoryPreferences final : public PreferencesStore {
public:
    bool failWrites = false;
    int writes = 0;
    QHash<QString, QVariant> values;

    [[nodiscard]] PrefRead<QString> text(const QString &key) const override;
    [[nodiscard]] PrefRead<bool> flag(const QString &key) const override;
    [[nodiscard]] PrefRead<qint64> integer(const QString &key) const override;
    bool setText(const QString &key, const QString &value) override { return put(key, value); }
    bool setFlag(const QString &key, bool value) override { return put(key, value); }
    bool setInteger(const QString &key, qint64 value) override { return put(key, value); }
    bool remove(const QString &key) override;

private:
    bool put(const QString &key, const QVariant &value);
};

// Records what it is asked to open and answers as told; the user's browser is never started.
class RecordingExternalBrowser final : public ExternalBrowser {
public:
    QList<QUrl> opened;
    bool answer = true;
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }
};

// Records what it is asked to start and answers as told; nothing is started.
class RecordingProcessLauncher final : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    QList<Start> started;
    bool answer = true;
    bool startDetached(
        const QString &program, const QStringList &arguments, QString *error) override
    {
        started.append({ program, arguments });
        if (!answer && error)
            *error = QStringLiteral("refused");
        return answer;
    }
    // A watched program is recorded like a detached one and ends at once with this status.
    int watchedStatus = 0;
    QString watchedError;
    void startWatched(const QString &program, const QStringList &arguments, QObject *context,
        Ended ended) override
    {
        started.append({ program, arguments });
        QTimer::singleShot(0, context, [this, ended] { ended(watchedStatus, watchedError); });
    }
};

// A clock the test moves by hand.
class ManualClock final : public Clock {
public:
    QDateTime wall = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    qint64 monotonic = 0;
    [[nodiscard]] QDateTime now() const override { return wall; }
    [[nodiscard]] qint64 monotonicMs() const override { return monotonic; }
    void advance(qint64 ms)
    {
        wall = wall.addMSecs(ms);
        monotonic += ms;
    }
};

// Desktop settings the test sets by hand.
class FixedDesktopSettings final : public DesktopSettings {
public:
    std::optional<bool> dark;
    std::optional<double> scale;
    std::function<void()> handler;

    std::optional<bool> prefersDark() override { return dark; }
    std::optional<double> textScale() override { return scale; }
    void setChangeHandler(std::function<void()> h) override { handler = std::move(h); }
    void change()
    {
        if (handler)
            handler();
    }
};

// Makes the theme read settings the test sets by hand, light to begin with; `*made` points at
// the instance once the theme has made it.
void useFixedDesktopSettings(FixedDesktopSettings **made);
