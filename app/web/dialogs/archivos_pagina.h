// SPDX-License-Identifier: MIT
#pragma once

#include "web/dialogs/peticion_retenida.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

// A page's file input answered through the desktop's file dialog: one file, several, or a
// folder, with the input's accepted types as the dialog's filter, starting in the folder the
// user last took files from. The request is Qt WebEngine's own FileDialogRequest, reached by its
// properties and methods, and held here until it is answered.
class ArchivosPagina : public QObject {
    Q_OBJECT
    /// @brief Whether the file dialog is to show now.
    Q_PROPERTY(bool abierto READ abierto NOTIFY cambiado)
    /// @brief What the input takes.
    Q_PROPERTY(Modo modo READ modo NOTIFY cambiado)
    /// @brief Name patterns of the input's accepted types ("*.pdf"); empty when it takes any file.
    Q_PROPERTY(QStringList patrones READ patrones NOTIFY cambiado)
    /// @brief The folder the dialog opens in.
    Q_PROPERTY(QUrl carpetaInicial READ carpetaInicial NOTIFY cambiado)

public:
    // Uno, Varios and Carpeta in the order of Qt WebEngine's file modes; its save mode comes
    // from no file input and is refused.
    enum class Modo { Uno, Varios, Carpeta };
    Q_ENUM(Modo)

    // The preference that keeps the folder last used.
    static inline const QString kClaveCarpeta = QStringLiteral("file_dialog_folder");
    // The most of an input's accept list that is looked at, once duplicates are gone, and the
    // longest entry that can name a type: a page may list thousands.
    static constexpr qsizetype kAceptadosMaximo = 64;
    static constexpr qsizetype kLargoAceptado = 128;

    explicit ArchivosPagina(QObject *parent = nullptr);
    ~ArchivosPagina() override;

    [[nodiscard]] bool abierto() const { return m_peticion && m_peticion->get(); }
    [[nodiscard]] Modo modo() const { return m_modo; }
    [[nodiscard]] QStringList patrones() const { return m_patrones; }
    [[nodiscard]] QUrl carpetaInicial() const { return m_carpetaInicial; }

    // The name patterns for an input's accept list: extensions as they are, MIME types (and
    // groups such as "image/*") through the system's type database; duplicates and what names
    // no file are left out. The list is cut to its first kAceptadosMaximo distinct entries
    // before any look-up.
    [[nodiscard]] static QStringList patronesPara(const QStringList &aceptados);
    // The folder to start in: the remembered one while it exists, else the user's documents.
    [[nodiscard]] static QString carpetaParaEmpezar();
    // The page script that keeps an input's files when its dialog is cancelled.
    [[nodiscard]] static QString scriptDePagina();
    // Tells that script a dialog of the program is open for the page: only its cancel puts
    // the input's files back.
    [[nodiscard]] static QString scriptDialogoAbierto();

    // A FileDialogRequest of the view: taken, and the dialog asked for; a second one while the
    // first is open, or one of a kind no input makes, is refused.
    Q_INVOKABLE void pedir(QObject *peticion);
    // The user chose these (file addresses); the folder is remembered.
    Q_INVOKABLE void elegidos(const QList<QUrl> &archivos);
    // The user cancelled: the input stays as it was.
    Q_INVOKABLE void cancelado();
    // The dialog could not be made: the request is refused and the page goes on.
    Q_INVOKABLE void fallido(const QString &motivo);
    // The page went (a new document, or its process ended): the dialog goes too.
    Q_INVOKABLE void paginaIda();

    // Qt's own file dialog, shown where the desktop offers none, in the program's appearance:
    // the Material theme, accent and palette of the file dialogs open in the window of
    // `elemento`, an item whose QML file imports the Material style.
    Q_INVOKABLE void vestirDialogoPropio(QObject *elemento, bool oscuro, const QColor &acento);
    // Qt's own file dialog's texts that Qt's catalogues lack ("Filter", "File name"), as
    // source text to text in the program's language.
    Q_INVOKABLE void traducirDialogoPropio(const QVariantMap &textos);

Q_SIGNALS:
    void cambiado();
    // Run this script in the page (its top document) now, before the request is answered.
    void avisoAPagina(const QString &script);

private:
    void terminar(const QStringList &rutas);

    std::unique_ptr<PeticionRetenida> m_peticion;
    Modo m_modo = Modo::Uno;
    QStringList m_patrones;
    QUrl m_carpetaInicial;
};
