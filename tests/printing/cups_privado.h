// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

// A CUPS scheduler of the test's own, started in the foreground with a private configuration
// folder and a socket there (tests/printing/cups-privado), and reached by libcups and by Qt's
// CUPS support of this process through CUPS_SERVER. Its queues: "vecinara" (takes jobs),
// "parada" (stopped), "rechaza" (takes none).
class CupsPrivado {
public:
    CupsPrivado() = default;
    ~CupsPrivado();
    CupsPrivado(const CupsPrivado &) = delete;
    CupsPrivado &operator=(const CupsPrivado &) = delete;

    // Whether this process may start the scheduler (it must be root).
    [[nodiscard]] static bool puedeIniciar();
    // Starts the scheduler and waits until it answers; false with `error()` set when it cannot.
    bool iniciar();
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString carpeta() const { return m_dir.path() + QStringLiteral("/cups"); }

    // The ids of the jobs a queue holds, done or not, oldest first.
    [[nodiscard]] QList<int> trabajos(const QString &cola) const;
    // A job's attributes as the scheduler reports them: job-name, copies, page-ranges,
    // sides, print-color-mode, document-format... (several values joined by ",").
    [[nodiscard]] QVariantMap atributos(int trabajo) const;
    // The document of a job as the scheduler keeps it in its spool folder.
    [[nodiscard]] QByteArray documento(int trabajo) const;
    // Takes a queue away, as an administrator would.
    bool quitarCola(const QString &cola) const;

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_error;
};
