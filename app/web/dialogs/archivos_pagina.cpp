// SPDX-License-Identifier: MIT
#include "archivos_pagina.h"

#include "core/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStandardPaths>
#include <QTranslator>
#include <QVariant>

Q_DECLARE_LOGGING_CATEGORY(lcDialogos)

namespace {

// Qt WebEngine's FileDialogRequest.FileMode values.
constexpr int kAbrirUno = 0;
constexpr int kAbrirVarios = 1;
constexpr int kCarpeta = 2;

// Texts of Qt's own file dialog, which reads them with qsTr in its QML files' contexts.
class TraductorDialogo : public QTranslator {
public:
    QHash<QString, QString> textos;

    QString translate(const char *contexto, const char *fuente, const char *, int) const override
    {
        if (qstrcmp(contexto, "FileDialog") != 0 && qstrcmp(contexto, "FolderDialog") != 0)
            return {};
        return textos.value(QString::fromUtf8(fuente));
    }
    bool isEmpty() const override { return textos.isEmpty(); }
};

// One for the program, installed when a dialog first needs it.
TraductorDialogo &traductorDialogo()
{
    static TraductorDialogo traductor;
    static const bool instalado = QCoreApplication::installTranslator(&traductor);
    Q_UNUSED(instalado)
    return traductor;
}

// The palette of Qt's own file dialog in the program's light and dark themes.
QList<std::pair<const char *, QColor>> paletaDialogo(bool oscuro, const QColor &acento)
{
    if (oscuro)
        return { { "window", QColor(0x1E293B) }, { "base", QColor(0x1E293B) },
            { "light", QColor(0x273449) }, { "midlight", QColor(0x334155) },
            { "dark", QColor(0x0F172A) }, { "mid", QColor(0x475569) },
            { "button", QColor(0x334155) }, { "shadow", QColor(Qt::black) },
            { "windowText", QColor(Qt::white) }, { "text", QColor(Qt::white) },
            { "buttonText", QColor(Qt::white) }, { "highlight", acento },
            { "highlightedText", QColor(Qt::white) }, { "placeholderText", QColor(0x94A3B8) } };
    return { { "window", QColor(Qt::white) }, { "base", QColor(Qt::white) },
        { "light", QColor(0xF8FAFC) }, { "midlight", QColor(0xF1F5F9) },
        { "dark", QColor(0xCBD5E1) }, { "mid", QColor(0x94A3B8) }, { "button", QColor(0xE2E8F0) },
        { "shadow", QColor(Qt::black) }, { "windowText", QColor(0x1E293B) },
        { "text", QColor(0x1E293B) }, { "buttonText", QColor(0x1E293B) }, { "highlight", acento },
        { "highlightedText", QColor(0x1E293B) }, { "placeholderText", QColor(0x64748B) } };
}

void rechazar(QObject *peticion)
{
    if (peticion)
        QMetaObject::invokeMethod(peticion, "dialogReject");
}

} // namespace

ArchivosPagina::ArchivosPagina(QObject *parent)
    : QObject(parent)
{
}

ArchivosPagina::~ArchivosPagina()
{
    if (m_peticion)
        rechazar(m_peticion->get());
}

QStringList ArchivosPagina::patronesPara(const QStringList &aceptados)
{
    // What is looked up: each entry once, the first ones only.
    QStringList distintos;
    QSet<QString> tomados;
    for (const QString &bruto : aceptados) {
        if (distintos.size() >= kAceptadosMaximo)
            break;
        const QString aceptado = bruto.trimmed().toLower();
        if (aceptado.isEmpty() || aceptado.size() > kLargoAceptado || tomados.contains(aceptado))
            continue;
        tomados.insert(aceptado);
        distintos.append(aceptado);
    }

    QStringList r;
    QSet<QString> vistos;
    const auto anadir = [&](const QString &patron) {
        if (!patron.isEmpty() && !vistos.contains(patron)) {
            vistos.insert(patron);
            r.append(patron);
        }
    };
    static const QMimeDatabase tipos;
    QList<QMimeType> todos;
    for (const QString &aceptado : std::as_const(distintos)) {
        if (aceptado.startsWith(QLatin1Char('.'))) {
            // An extension of letters and digits only: anything else would be a pattern of its
            // own in the dialog's filter.
            const QString ext = aceptado.mid(1);
            const bool limpia = !ext.isEmpty() && std::all_of(ext.begin(), ext.end(), [](QChar c) {
                return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
                    || c == QLatin1Char('.');
            });
            if (limpia)
                anadir(QLatin1String("*.") + ext);
        } else if (aceptado.endsWith(QLatin1String("/*"))) {
            const QString grupo = aceptado.chopped(1);
            if (grupo.size() < 2)
                continue;
            if (todos.isEmpty())
                todos = tipos.allMimeTypes();
            for (const QMimeType &t : std::as_const(todos)) {
                if (t.name().startsWith(grupo)) {
                    for (const QString &p : t.globPatterns())
                        anadir(p);
                }
            }
        } else if (aceptado.contains(QLatin1Char('/'))) {
            const QMimeType t = tipos.mimeTypeForName(aceptado);
            if (t.isValid()) {
                for (const QString &p : t.globPatterns())
                    anadir(p);
            }
        }
    }
    return r;
}

QString ArchivosPagina::carpetaParaEmpezar()
{
    if (PreferencesStore *prefs = Services::preferences()) {
        const PrefRead<QString> guardada = prefs->text(kClaveCarpeta);
        if (guardada.present() && QFileInfo(guardada.value).isDir())
            return guardada.value;
    }
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}

QString ArchivosPagina::scriptDePagina()
{
    QFile archivo(QStringLiteral(":/vecinara/scripts/archivos.js"));
    return archivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(archivo.readAll()) : QString();
}

QString ArchivosPagina::scriptDialogoAbierto()
{
    return QStringLiteral("window.__vecinaraDialogoArchivos && window.__vecinaraDialogoArchivos()");
}

void ArchivosPagina::pedir(QObject *peticion)
{
    if (!peticion)
        return;
    // Taken now, inside the view's signal: otherwise Qt WebEngine looks for a dialog of its own.
    peticion->setProperty("accepted", true);
    auto retenida = std::make_unique<PeticionRetenida>(peticion);
    // Told before any answer, so that the page's script knows the cancel that may follow for
    // the program's own; the user takes far longer to answer than this takes to arrive.
    Q_EMIT avisoAPagina(scriptDialogoAbierto());
    const int modo = peticion->property("mode").toInt();
    if (abierto() || (modo != kAbrirUno && modo != kAbrirVarios && modo != kCarpeta)) {
        rechazar(peticion);
        return;
    }
    m_peticion = std::move(retenida);
    m_modo = modo == kCarpeta ? Modo::Carpeta : modo == kAbrirVarios ? Modo::Varios : Modo::Uno;
    m_patrones = m_modo == Modo::Carpeta
        ? QStringList()
        : patronesPara(peticion->property("acceptedMimeTypes").toStringList());
    m_carpetaInicial = QUrl::fromLocalFile(carpetaParaEmpezar());
    Q_EMIT cambiado();
}

void ArchivosPagina::elegidos(const QList<QUrl> &archivos)
{
    if (!abierto())
        return;
    QStringList rutas;
    for (const QUrl &u : archivos) {
        if (u.isLocalFile())
            rutas.append(u.toLocalFile());
    }
    if (m_modo != Modo::Varios && rutas.size() > 1)
        rutas = rutas.mid(0, 1);
    if (rutas.isEmpty()) {
        cancelado();
        return;
    }
    const QFileInfo primero(rutas.constFirst());
    const QString carpeta
        = m_modo == Modo::Carpeta ? primero.absoluteFilePath() : primero.absolutePath();
    if (PreferencesStore *prefs = Services::preferences(); prefs && QFileInfo(carpeta).isDir())
        prefs->setText(kClaveCarpeta, carpeta);
    terminar(rutas);
}

void ArchivosPagina::cancelado()
{
    terminar({});
}

void ArchivosPagina::fallido(const QString &motivo)
{
    qCWarning(lcDialogos) << "no file dialog could be made:" << motivo;
    terminar({});
}

void ArchivosPagina::paginaIda()
{
    terminar({});
}

void ArchivosPagina::vestirDialogoPropio(QObject *elemento, bool oscuro, const QColor &acento)
{
    auto *item = qobject_cast<QQuickItem *>(elemento);
    QQmlContext *imports = item ? qmlContext(item) : nullptr;
    if (!imports || !item->window())
        return;
    const auto vestir = [&](QObject *objeto) {
        QQmlProperty tema(objeto, QStringLiteral("Material.theme"), imports);
        QQmlProperty color(objeto, QStringLiteral("Material.accent"), imports);
        return tema.write(oscuro ? 1 : 0) && color.write(acento);
    };
    // Qt's dialog is a pop-up of the window's overlay, outside the program's items. Its parts
    // take their style from whatever they found above them when they were made, which for
    // some is nothing: each part is dressed, and what it makes later takes after it.
    QList<QQuickItem *> pendientes { item->window()->contentItem() };
    while (!pendientes.isEmpty()) {
        QQuickItem *actual = pendientes.takeLast();
        QObject *popup = actual->parent();
        if (actual->inherits("QQuickPopupItem") && popup
            && (popup->inherits("QQuickFileDialogImpl")
                || popup->inherits("QQuickFolderDialogImpl"))) {
            bool vestido = vestir(popup);
            // Qt's dialog draws its frame, header, footer and list in the palette's colours.
            for (const auto &[rol, valor] : paletaDialogo(oscuro, acento)) {
                QQmlProperty propiedad(
                    popup, QStringLiteral("palette.") + QLatin1String(rol), imports);
                vestido = propiedad.write(valor) && vestido;
            }
            QList<QQuickItem *> partes { actual };
            while (!partes.isEmpty()) {
                QQuickItem *parte = partes.takeLast();
                partes.append(parte->childItems());
                vestido = vestir(parte) && vestido;
                // The folder bar's background has a border in the palette but a fixed white.
                if (parte->inherits("QQuickFolderBreadcrumbBar")) {
                    QQmlProperty fondo(parte, QStringLiteral("background.color"));
                    vestido = fondo.write(oscuro ? QColor(0x1E293B) : QColor(Qt::white)) && vestido;
                }
            }
            if (!vestido)
                qCWarning(lcDialogos) << "the file dialog's appearance could not be set";
            continue;
        }
        pendientes.append(actual->childItems());
    }
}

void ArchivosPagina::traducirDialogoPropio(const QVariantMap &textos)
{
    QHash<QString, QString> nuevos;
    for (auto it = textos.begin(); it != textos.end(); ++it) {
        if (!it.value().toString().isEmpty())
            nuevos.insert(it.key(), it.value().toString());
    }
    TraductorDialogo &traductor = traductorDialogo();
    if (traductor.textos == nuevos)
        return;
    const bool antes = !traductor.textos.isEmpty();
    traductor.textos = nuevos;
    // A dialog already made reads its texts again in the new language.
    if (QQmlEngine *motor = qmlEngine(this); motor && antes)
        motor->retranslate();
}

void ArchivosPagina::terminar(const QStringList &rutas)
{
    const std::unique_ptr<PeticionRetenida> retenida = std::move(m_peticion);
    QObject *peticion = retenida ? retenida->get() : nullptr;
    if (!peticion)
        return;
    if (rutas.isEmpty())
        rechazar(peticion);
    else
        QMetaObject::invokeMethod(peticion, "dialogAccept", Q_ARG(QStringList, rutas));
    Q_EMIT cambiado();
}
