// SPDX-License-Identifier: MIT
#include "nombre_descarga.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringList>

namespace NombreDescarga {

namespace {

int bytes(const QString &s)
{
    return int(s.toUtf8().size());
}

// Shortens `s` by whole characters (never half of a surrogate pair) until its UTF-8 fits.
QString recortar(QString s, int limite)
{
    while (!s.isEmpty() && bytes(s) > limite) {
        s.chop(1);
        if (!s.isEmpty() && s.back().isHighSurrogate())
            s.chop(1);
    }
    return s;
}

// Characters that would be invisible, move text around or end a line in a file manager.
bool quitar(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool reservadoEnWindows(const QString &nombre)
{
    static const QRegularExpression reservado(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³])$"),
        QRegularExpression::CaseInsensitiveOption);
    // Windows takes the part before the first dot, without trailing spaces, as the device.
    const QString raiz = nombre.section(QLatin1Char('.'), 0, 0).trimmed();
    return reservado.match(raiz).hasMatch();
}

// Where the extension starts (its dot), -1 for none; ".tar.gz" and the like count as one.
qsizetype inicioExtension(const QString &nombre)
{
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    if (punto <= 0 || nombre.size() - punto > 16)
        return -1;
    const qsizetype tar = punto - 4;
    if (tar > 0 && nombre.mid(tar, 4).compare(QLatin1String(".tar"), Qt::CaseInsensitive) == 0)
        return tar;
    return punto;
}

// Fits the name into the limit by shortening the part before its extension.
QString ajustar(const QString &raiz, const QString &extension, int limite)
{
    const int resto = limite - bytes(extension);
    if (resto <= 0)
        return recortar(raiz + extension, limite);
    return recortar(raiz, resto) + extension;
}

} // namespace

QString seguro(const QString &propuesto, const QString &tipoMime, int limiteBytes, Reglas reglas)
{
    // The last component only: a server or page cannot choose the folder.
    static const QRegularExpression separador(QStringLiteral("[/\\\\]"));
    QString nombre = propuesto.split(separador).constLast();

    QString limpio;
    limpio.reserve(nombre.size());
    for (qsizetype i = 0; i < nombre.size(); ++i) {
        const QChar c = nombre.at(i);
        // A pair of surrogates is one character; a lone half is not text and goes.
        if (c.isHighSurrogate() && i + 1 < nombre.size() && nombre.at(i + 1).isLowSurrogate()) {
            const char32_t punto = QChar::surrogateToUcs4(c, nombre.at(i + 1));
            if (!quitar(punto))
                limpio.append(nombre.mid(i, 2));
            ++i;
        } else if (quitar(c.unicode())) {
            continue;
        } else if (reglas == Reglas::Windows && QStringLiteral("<>:\"|?*").contains(c)) {
            limpio.append(QLatin1Char('_'));
        } else {
            limpio.append(c);
        }
    }
    nombre = limpio;

    // A leading dot hides the file, a leading dash reads as an option to a command.
    qsizetype inicio = 0;
    while (inicio < nombre.size()
        && (nombre.at(inicio) == QLatin1Char('.') || nombre.at(inicio) == QLatin1Char('-')
            || nombre.at(inicio).isSpace()))
        ++inicio;
    nombre = nombre.mid(inicio);
    auto quitarFinal = [&nombre, reglas] {
        while (!nombre.isEmpty()
            && (nombre.back().isSpace()
                || (reglas == Reglas::Windows && nombre.back() == QLatin1Char('.'))))
            nombre.chop(1);
    };
    quitarFinal();
    if (reglas == Reglas::Windows && reservadoEnWindows(nombre))
        nombre.prepend(QLatin1Char('_'));

    if (nombre.isEmpty()) {
        nombre = QStringLiteral("descarga");
        const QMimeType tipo
            = QMimeDatabase().mimeTypeForName(tipoMime.section(QLatin1Char(';'), 0, 0).trimmed());
        if (tipo.isValid() && !tipo.preferredSuffix().isEmpty())
            nombre += QLatin1Char('.') + tipo.preferredSuffix();
    }

    if (bytes(nombre) > limiteBytes) {
        const qsizetype punto = inicioExtension(nombre);
        nombre = punto < 0 ? recortar(nombre, limiteBytes)
                           : ajustar(nombre.left(punto), nombre.mid(punto), limiteBytes);
        quitarFinal();
    }
    return nombre;
}

QString numerado(const QString &nombre, int n, int limiteBytes)
{
    if (n <= 0)
        return nombre;
    const qsizetype punto = inicioExtension(nombre);
    const QString raiz = punto < 0 ? nombre : nombre.left(punto);
    const QString extension = punto < 0 ? QString() : nombre.mid(punto);
    const QString marca = QStringLiteral(" (%1)").arg(n);
    const int resto = limiteBytes - bytes(marca) - bytes(extension);
    if (resto <= 0)
        return ajustar(raiz, marca + extension, limiteBytes);
    return recortar(raiz, resto) + marca + extension;
}

QString NombresLibres::reservar(
    const QString &nombre, const std::function<bool(const QString &)> &existe, int limiteBytes)
{
    constexpr int kMayor = 100000;
    const auto libre = [&](const QString &candidato) {
        return !m_reservados.contains(candidato.toLower()) && !existe(candidato);
    };
    QString elegido;
    if (libre(nombre)) {
        elegido = nombre;
    } else {
        int &n = m_ultimo[nombre.toLower()];
        while (elegido.isEmpty() && n < kMayor) {
            const QString candidato = numerado(nombre, ++n, limiteBytes);
            if (libre(candidato))
                elegido = candidato;
        }
    }
    if (!elegido.isEmpty())
        m_reservados.insert(elegido.toLower());
    return elegido;
}

void NombresLibres::soltar(const QString &nombre)
{
    m_reservados.remove(nombre.toLower());
}

const QStringList &extensionesPrograma(Reglas reglas)
{
    // Run, installed or mounted by a double click on either desktop (or through Wine, Java or
    // an interpreter when one is installed).
    static const QStringList comunes {
        QStringLiteral(".sh"),
        QStringLiteral(".bash"),
        QStringLiteral(".zsh"),
        QStringLiteral(".csh"),
        QStringLiteral(".ksh"),
        QStringLiteral(".run"),
        QStringLiteral(".bin"),
        QStringLiteral(".appimage"),
        QStringLiteral(".desktop"),
        QStringLiteral(".deb"),
        QStringLiteral(".rpm"),
        QStringLiteral(".flatpakref"),
        QStringLiteral(".jar"),
        QStringLiteral(".jnlp"),
        QStringLiteral(".py"),
        QStringLiteral(".pl"),
        QStringLiteral(".exe"),
        QStringLiteral(".msi"),
        QStringLiteral(".msix"),
        QStringLiteral(".bat"),
        QStringLiteral(".cmd"),
        QStringLiteral(".com"),
        QStringLiteral(".scr"),
        QStringLiteral(".ps1"),
        QStringLiteral(".vbs"),
        QStringLiteral(".wsf"),
        QStringLiteral(".lnk"),
        QStringLiteral(".reg"),
    };
    // What Windows itself runs by its file associations: scripts of its script hosts, HTML
    // applications, shortcuts to places and commands, control panel and console files, compiled
    // help, and disk images it mounts (whose contents may run), and app installers.
    static const QStringList windows = comunes
        + QStringList {
              QStringLiteral(".hta"),
              QStringLiteral(".js"),
              QStringLiteral(".jse"),
              QStringLiteral(".vbe"),
              QStringLiteral(".url"),
              QStringLiteral(".scf"),
              QStringLiteral(".pif"),
              QStringLiteral(".cpl"),
              QStringLiteral(".msc"),
              QStringLiteral(".chm"),
              QStringLiteral(".iso"),
              QStringLiteral(".img"),
              QStringLiteral(".vhd"),
              QStringLiteral(".vhdx"),
              QStringLiteral(".appinstaller"),
          };
    return reglas == Reglas::Windows ? windows : comunes;
}

bool esPrograma(const QString &ruta, Reglas reglas)
{
    const QFileInfo info(ruta);
    if (info.isFile() && info.isExecutable())
        return true;
    const QString nombre = info.fileName().toLower();
    for (const QString &extension : extensionesPrograma(reglas)) {
        if (nombre.endsWith(extension))
            return true;
    }
    // What the desktop would take the file for, by its name and by its contents (a program
    // under the name of a document is still a program).
    static const QStringList tiposPrograma {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
    };
    const QMimeDatabase tipos;
    for (const QMimeType &tipo : { tipos.mimeTypeForFile(info, QMimeDatabase::MatchDefault),
             tipos.mimeTypeForFile(info, QMimeDatabase::MatchContent) }) {
        for (const QString &programa : tiposPrograma) {
            if (tipo.inherits(programa))
                return true;
        }
    }
    return false;
}

} // namespace NombreDescarga
