// SPDX-License-Identifier: MIT
#include "diccionario_usuario.h"

#include "web/browser/browser_component.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <optional>

// Keeps a set of words in memory and mirrors it in a checksummed text file and its backup. Lookups
// read the file on first use; adding a word reads it again, merges it into the set and writes both
// copies from the result. Words are held as UTF-8 bytes, so the length limit, the order and the
// checksum all apply to exactly what reaches the file. Loading only adds to the set, so a word
// never leaves it while the object lives.
Q_LOGGING_CATEGORY(lcDiccionario, "vecinara.web")

namespace {

constexpr QByteArrayView kPrefijoSuma = "checksum_v1 = ";

QString copiaDe(const QString &archivo)
{
    return archivo + QStringLiteral(".backup");
}

bool esUtf8(const QByteArray &bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy result; turning it into a QString is what runs the decoder, so
    // hasError() means something only after this line.
    const QString texto = decodificador.decode(bytes);
    return !decodificador.hasError();
}

bool bytesValidos(const QByteArray &palabra)
{
    if (palabra.isEmpty() || palabra.size() > DiccionarioUsuario::kMaxBytesPalabra
        || !esUtf8(palabra))
        return false;
    // Only ASCII blanks are looked for here, since a wider space takes several bytes in UTF-8;
    // palabraValida() covers those.
    return std::none_of(palabra.begin(), palabra.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

// The words of one file, or nothing when its checksum does not match its words (a file without
// a checksum line is taken as it is, as the browser does).
std::optional<QSet<QByteArray>> leer(const QString &ruta)
{
    QFile archivo(ruta);
    // A missing file is an empty list, as on a first run. One that exists but cannot be opened
    // counts as damaged, which sends cargar() to the backup.
    if (!archivo.open(QIODevice::ReadOnly))
        return archivo.exists() ? std::nullopt : std::optional(QSet<QByteArray>());
    QByteArray texto = archivo.readAll();
    const qsizetype suma = texto.lastIndexOf(kPrefijoSuma);
    if (suma >= 0) {
        // Everything up to the end of the file is compared, so even a newline after the checksum
        // makes it fail.
        const QByteArray esperada = texto.mid(suma + kPrefijoSuma.size());
        texto.truncate(suma);
        // The hash covers the word lines with their last newline: for "casa" and "sol" it is taken
        // over "casa\nsol\n".
        if (QCryptographicHash::hash(texto, QCryptographicHash::Md5).toHex() != esperada)
            return std::nullopt;
    }
    QSet<QByteArray> palabras;
    const QList<QByteArray> lineas = texto.split('\n');
    for (const QByteArray &linea : lineas) {
        const QByteArray palabra = linea.trimmed();
        // Also drops the empty piece that split() leaves after the last newline.
        if (bytesValidos(palabra))
            palabras.insert(palabra);
    }
    return palabras;
}

} // namespace

DiccionarioUsuario::DiccionarioUsuario(QString archivo)
    : m_archivo(std::move(archivo))
{
}

// When the path changes the former object is destroyed, so ask again rather than keep the
// reference.
DiccionarioUsuario &DiccionarioUsuario::delPerfil()
{
    // The profile's folder can only change between tests; the program has one.
    static std::unique_ptr<DiccionarioUsuario> actual;
    const QString archivo
        = QDir(BrowserComponent::storageFolder()).filePath(QString::fromLatin1(kNombreArchivo));
    if (!actual || actual->archivo() != archivo)
        actual = std::make_unique<DiccionarioUsuario>(archivo);
    return *actual;
}

bool DiccionarioUsuario::palabraValida(const QString &palabra)
{
    // The second check catches Unicode spaces such as U+00A0, whose bytes pass the first one.
    return bytesValidos(palabra.toUtf8())
        && std::none_of(palabra.begin(), palabra.end(), [](QChar c) { return c.isSpace(); });
}

QByteArray DiccionarioUsuario::contenido(const QSet<QByteArray> &palabras)
{
    QList<QByteArray> ordenadas(palabras.begin(), palabras.end());
    // A set has no fixed order; sorting by bytes gives the same words the same text and checksum.
    // Capitals come before small letters, and "ñu" after "zorro".
    std::sort(ordenadas.begin(), ordenadas.end());
    QByteArray texto;
    for (const QByteArray &palabra : std::as_const(ordenadas))
        texto += palabra + '\n';
    return texto + kPrefijoSuma.toByteArray()
        + QCryptographicHash::hash(texto, QCryptographicHash::Md5).toHex();
}

void DiccionarioUsuario::cargar()
{
    // The browser's own order: the file, else its backup when the file's checksum fails.
    std::optional<QSet<QByteArray>> palabras = leer(m_archivo);
    if (!palabras) {
        palabras = leer(copiaDe(m_archivo));
        if (!palabras)
            qCWarning(lcDiccionario) << "The spelling word list and its backup are damaged";
    }
    // United, not replaced, so a word whose writing failed earlier survives the reload.
    m_palabras.unite(palabras.value_or(QSet<QByteArray>()));
    // Set even when both copies are damaged, so lookups do not repeat the reading and the warning.
    m_cargado = true;
}

bool DiccionarioUsuario::contiene(const QString &palabra)
{
    if (!m_cargado)
        cargar();
    return m_palabras.contains(palabra.toUtf8());
}

QStringList DiccionarioUsuario::palabras()
{
    if (!m_cargado)
        cargar();
    QList<QByteArray> ordenadas(m_palabras.begin(), m_palabras.end());
    std::sort(ordenadas.begin(), ordenadas.end());
    QStringList lista;
    for (const QByteArray &palabra : std::as_const(ordenadas))
        lista << QString::fromUtf8(palabra);
    return lista;
}

bool DiccionarioUsuario::anadir(const QString &palabra)
{
    if (!palabraValida(palabra))
        return false;
    // What the file holds now joins the list, so nothing written since the first read is lost.
    m_cargado = false;
    cargar();
    m_palabras.insert(palabra.toUtf8());
    if (escribir())
        return true;
    qCWarning(lcDiccionario) << "Could not write the spelling word list" << m_archivo;
    return false;
}

bool DiccionarioUsuario::escribir() const
{
    const QByteArray texto = contenido(m_palabras);
    if (!QDir().mkpath(QFileInfo(m_archivo).absolutePath()))
        return false;
    // QSaveFile replaces its target only on commit(), so a failed write leaves that file as it
    // was. The main file goes first; if it fails, the backup is not touched.
    for (const QString &ruta : { m_archivo, copiaDe(m_archivo) }) {
        QSaveFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly) || archivo.write(texto) != texto.size()
            || !archivo.commit())
            return false;
    }
    return true;
}
