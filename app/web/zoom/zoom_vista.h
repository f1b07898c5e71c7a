// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class PreferencesStore;

// The zoom of one browser view: steps from 50 % to 300 %, and the level the user chose for each
// host, kept in the preferences so that a host opens at its level in later runs.
class ZoomVista : public QObject {
    Q_OBJECT
    /// @brief The level in force for the page shown, in percent.
    Q_PROPERTY(int nivel READ nivel NOTIFY nivelChanged)
    /// @brief The level as the view's zoom factor (1.0 is 100 %).
    Q_PROPERTY(double factor READ factor NOTIFY nivelChanged)

public:
    explicit ZoomVista(QObject *parent = nullptr);

    // The levels offered, in percent, from the smallest.
    [[nodiscard]] static const QList<int> &pasos();
    // The next level up or down from any level; the ends stay where they are.
    [[nodiscard]] static int siguiente(int nivel);
    [[nodiscard]] static int anterior(int nivel);
    // The stored level of the host, or 100; a stored value off the steps is taken as 100.
    [[nodiscard]] static int nivelGuardado(const PreferencesStore *prefs, const QString &host);
    // Stores the host's level (100 removes the host's entry). Answers whether it was stored.
    static bool guardar(PreferencesStore *prefs, const QString &host, int nivel);

    [[nodiscard]] int nivel() const { return m_nivel; }
    [[nodiscard]] double factor() const { return m_nivel / 100.0; }

    // The page shown now is at this address: its host's level comes into force.
    Q_INVOKABLE void mostrar(const QUrl &url);
    Q_INVOKABLE void acercar();
    Q_INVOKABLE void alejar();
    Q_INVOKABLE void restablecer();
    // A turn of the wheel with Control, in eighths of a degree: up enlarges, a step for each
    // notch (120); a touchpad's small turns add up to a notch.
    Q_INVOKABLE void rueda(int delta);

Q_SIGNALS:
    void nivelChanged();
    // The user changed the level (not a page that brought its own).
    void cambiadoPorUsuario();

private:
    void cambiar(int nivel);

    QString m_host;
    int m_nivel = 100;
    int m_rueda = 0;
};
