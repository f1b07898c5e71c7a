// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the program's own context menu offers for one right click: the page's navigation, the
// selection, the text field's editing, the link and the spelling of the word under the pointer.
// The menu in QML shows the sections that apply and greys what cannot be done.
class MenuContextualLogica : public QObject {
    Q_OBJECT
    /// @brief Address of the link under the pointer; empty when there is none.
    Q_PROPERTY(QUrl enlace READ enlace NOTIFY cambiado)
    /// @brief Whether the click was on a link.
    Q_PROPERTY(bool hayEnlace READ hayEnlace NOTIFY cambiado)
    /// @brief Whether the click was on selected text outside a text field.
    Q_PROPERTY(bool haySeleccion READ haySeleccion NOTIFY cambiado)
    /// @brief Whether the click was in a text field.
    Q_PROPERTY(bool editable READ editable NOTIFY cambiado)
    /// @brief Whether the click was on the page itself: no link, selection or field.
    Q_PROPERTY(bool enPagina READ enPagina NOTIFY cambiado)
    /// @brief Whether the page can go back.
    Q_PROPERTY(bool puedeAtras READ puedeAtras NOTIFY cambiado)
    /// @brief Whether the page can go forward.
    Q_PROPERTY(bool puedeAdelante READ puedeAdelante NOTIFY cambiado)
    /// @brief Whether the field's selection can be cut.
    Q_PROPERTY(bool puedeCortar READ puedeCortar NOTIFY cambiado)
    /// @brief Whether there is a selection to copy.
    Q_PROPERTY(bool puedeCopiar READ puedeCopiar NOTIFY cambiado)
    /// @brief Whether the field takes a paste.
    Q_PROPERTY(bool puedePegar READ puedePegar NOTIFY cambiado)
    /// @brief Whether the field's text can be selected whole.
    Q_PROPERTY(bool puedeSeleccionarTodo READ puedeSeleccionarTodo NOTIFY cambiado)
    /// @brief The misspelt word under the pointer; empty when there is none.
    Q_PROPERTY(QString palabraMalEscrita READ palabraMalEscrita NOTIFY cambiado)
    /// @brief Up to five corrections for the misspelt word.
    Q_PROPERTY(QStringList sugerencias READ sugerencias NOTIFY cambiado)

public:
    // The edit flags of the browser's request, by their values.
    enum Edicion {
        Cortar = 0x4,
        Copiar = 0x8,
        Pegar = 0x10,
        SeleccionarTodo = 0x40,
    };
    static constexpr int kMaxSugerencias = 5;

    explicit MenuContextualLogica(QObject *parent = nullptr);

    [[nodiscard]] QUrl enlace() const { return m_enlace; }
    [[nodiscard]] bool hayEnlace() const { return !m_enlace.isEmpty(); }
    [[nodiscard]] bool haySeleccion() const { return !m_editable && !m_seleccion.isEmpty(); }
    [[nodiscard]] bool editable() const { return m_editable; }
    [[nodiscard]] bool enPagina() const { return !hayEnlace() && !haySeleccion() && !m_editable; }
    [[nodiscard]] bool puedeAtras() const { return m_atras; }
    [[nodiscard]] bool puedeAdelante() const { return m_adelante; }
    [[nodiscard]] bool puedeCortar() const { return m_edicion & Cortar; }
    [[nodiscard]] bool puedeCopiar() const;
    [[nodiscard]] bool puedePegar() const { return m_edicion & Pegar; }
    [[nodiscard]] bool puedeSeleccionarTodo() const { return m_edicion & SeleccionarTodo; }
    [[nodiscard]] QString palabraMalEscrita() const { return m_malEscrita; }
    [[nodiscard]] QStringList sugerencias() const { return m_sugerencias; }

    // Takes what the browser reported for this click.
    Q_INVOKABLE void preparar(const QUrl &enlace, const QString &seleccion, bool editable,
        int edicion, const QString &malEscrita, const QStringList &sugerencias, bool atras,
        bool adelante);
    // Puts the link's address on the clipboard, as text and as an address.
    Q_INVOKABLE void copiarEnlace() const;
    // Adds the misspelt word to the user's own words: from now on the menu takes it as spelt
    // right, and the browser does too from the program's next start, when it reads the list.
    Q_INVOKABLE void anadirAlDiccionario();

Q_SIGNALS:
    void cambiado();

private:
    QUrl m_enlace;
    QString m_seleccion;
    bool m_editable = false;
    int m_edicion = 0;
    QString m_malEscrita;
    QStringList m_sugerencias;
    bool m_atras = false;
    bool m_adelante = false;
};
