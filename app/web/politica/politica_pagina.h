// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QUrl>

// What a page may use of the program: its powers by the origin that asks, the page it sits in
// and the view that shows it, never by anything the page says of itself. Every capability asks
// here; none decides on its own.
namespace PoliticaPagina {

// The view a page is shown in.
enum class Vista {
    Principal, // the program's own frame: the platform
    Emergente, // the pop-up over it: whatever site the platform links to
    // A window a page opened with no address, hidden, that it writes and prints: the page that
    // opened it, for printing only.
    Oculta,
};

// What a page may ask for.
enum class Poder {
    // Pop-up requests on the window channel.
    Ventana,
    // The documents editor signed in from a token address.
    SesionEditor,
    // Clipboard writes with no user action (the clipboard override).
    Portapapeles,
    // The view's full screen.
    PantallaCompleta,
    // Desktop notifications.
    Notificaciones,
    // The count on the program's icon.
    Insignia,
    // An address handed to the desktop (mail, phone, text message).
    AperturaExterna,
    // A page handed to the user's browser to be printed there.
    ImpresionEnNavegador,
    // A print request that no user action started, and still no pause before it.
    ImpresionSinPausa,
    // One more download than the first without asking the user whether the site may download
    // several files.
    DescargaSinPregunta,
};

// Who asks.
struct Pagina {
    // The origin (or address) of the document that asks.
    QUrl origen;
    // The address of the view's top page; empty when it is the document that asks.
    QUrl superior;
    Vista vista = Vista::Principal;
    // Asked from a frame, not from the top document.
    bool marco = false;
    // The user pressed a key or clicked in the program a moment ago (AccionUsuario::reciente).
    bool accionReciente = false;
};

[[nodiscard]] bool permite(Poder poder, const Pagina &pagina);

// The platform host's origin: scheme, host and port (default ports counted).
[[nodiscard]] bool esPlataforma(const QUrl &url);
// The platform's or the documents editor's origin.
[[nodiscard]] bool esPropio(const QUrl &url);
// An http(s) address whose host is the platform's own domain or lies under it: a page the main
// view may show without the bar that names a foreign site.
[[nodiscard]] bool enDominioPropio(const QUrl &url);
// Same scheme, host and port (default ports counted).
[[nodiscard]] bool mismoOrigen(const QUrl &a, const QUrl &b);

} // namespace PoliticaPagina

// When the user last pressed a key or a mouse button in any window of the program: input that
// only the user can make, so a page's scripts cannot fake it. Watches from its first use on.
class AccionUsuario : public QObject {
    Q_OBJECT

public:
    // How long an action counts as the one that asked for what a page does next.
    static constexpr qint64 kVigenciaMs = 1500;

    // Starts watching the program's input; later calls do nothing.
    static void vigilar();
    // Whether the user acted within kVigenciaMs (by the registered clock).
    [[nodiscard]] static bool reciente();
    // For tests: an action now, as if the user had clicked.
    static void registrar();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    using QObject::QObject;
};
