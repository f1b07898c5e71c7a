// SPDX-License-Identifier: MIT
#pragma once

#include "web/printing/puente_impresion.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

// The windows a page opens with no address, to write and print a document in them (a report, a
// list), as real windows of the program that never show; and the documents of a view the engine
// renders to PDF for printing. A page gets a few such windows at a time; they close when it
// closes them or leaves, never while their document is being rendered. The view in QML holds
// the windows and renders; this object decides.
class VentanasOcultas : public QObject {
    Q_OBJECT
    /// @brief Whether the view needs its hidden windows' layer (made with the first request).
    Q_PROPERTY(bool activa READ activa NOTIFY activaChanged)
    /// @brief How many hidden windows are open.
    Q_PROPERTY(int abiertas READ abiertas NOTIFY abiertasChanged)
    /// @brief Run in a document before it is rendered: the sheet it is laid out on.
    Q_PROPERTY(QString scriptPapel READ scriptPapel CONSTANT)

public:
    // The most hidden windows a view holds at once: a page that opens them in a loop gets no
    // more until it closes some.
    static constexpr int kMaximo = 4;

    explicit VentanasOcultas(QObject *parent = nullptr);

    [[nodiscard]] bool activa() const { return m_activa; }
    [[nodiscard]] int abiertas() const { return m_abiertas; }
    [[nodiscard]] static QString scriptPapel();

    // Whether a window the browser asks for has no address of its own (the page opened it to
    // write it): about:blank, with or without a fragment, or nothing.
    [[nodiscard]] Q_INVOKABLE static bool sinDireccion(const QUrl &url);
    // Whether an address is a web page's (http or https), which a hidden window does not show.
    [[nodiscard]] Q_INVOKABLE static bool esDireccionWeb(const QUrl &url);
    // A new hidden window is to be made: answers whether it may, and counts it when it may.
    [[nodiscard]] Q_INVOKABLE bool reservar();
    // A hidden window has gone.
    Q_INVOKABLE void cerrada(QObject *vista);
    // The window is the program's now: answers the number its page's print messages name it by.
    [[nodiscard]] Q_INVOKABLE int adoptada(QObject *vista);
    // The hidden window a print message names, if it is still open.
    [[nodiscard]] QObject *vista(int numero) const;
    // Closes a hidden window, once its document is rendered when it is being rendered.
    void cerrar(QObject *vista) { Q_EMIT cerrarPedido(vista); }
    // Whether the document of `vista` is being rendered: its window waits before it closes.
    [[nodiscard]] Q_INVOKABLE bool renderizando(QObject *vista) const;
    // The PDF rendered of the document of `vista`; empty when rendering failed.
    Q_INVOKABLE void renderizada(QObject *vista, const QByteArray &pdf);

    // Renders the document of `vista` (a WebEngineView) to PDF and hands it to `fin`, once; a
    // view that goes first ends it without a document.
    void renderizar(QObject *vista, PuenteImpresion::Renderizado fin);
    // The page that opened the windows has gone: they all close.
    void paginaDejada();

Q_SIGNALS:
    void activaChanged();
    void abiertasChanged();
    // To the view: render this view's document with the engine and answer renderizada().
    void renderizarPedido(QObject *vista);
    // To the view: close every hidden window that is not being rendered, and the others once
    // they are.
    void cerrarTodasPedido();
    // To the view: close this hidden window, as its page asked.
    void cerrarPedido(QObject *vista);

private:
    void activar();

    bool m_activa = false;
    int m_abiertas = 0;
    QHash<QObject *, PuenteImpresion::Renderizado> m_pendientes;
    // The views whose end is watched.
    QHash<QObject *, bool> m_vigiladas;
    // The adopted windows by their number; numbers are never reused.
    QHash<int, QPointer<QObject>> m_numeradas;
    int m_ultimoNumero = 0;
};
