// SPDX-License-Identifier: MIT
#include "archivo_descarga.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ArchivoDescarga {

namespace {

// Gives a finished download its final name without replacing what already has it, and names and
// sweeps the temporary files. Windows needs a single move; elsewhere publicar goes through up to
// three methods, and only a method that the file system does not offer hands over to the next. The
// temporary file and its destination must be on the same file system, as nothing is copied.
// nombreParcial and barrerParciales share one name layout, so a change to either has to be made in
// both.
const QString kInicio = QStringLiteral(".vecinara-");
const QString kFinal = QStringLiteral(".parcial");

#ifndef Q_OS_WIN
// A method the file system does not offer: the next one is tried.
bool noOfrecido(int error)
{
    // EPERM is among them because link() gives it where hard links are not supported. If it had
    // another cause, the next method reports its own result.
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP
        || error == EPERM;
}

// Answers nothing when the file system does not offer the method.
std::optional<Publicado> renombrarSinReemplazar(const QByteArray &de, const QByteArray &a)
{
#ifdef RENAME_NOREPLACE
    // The check and the rename are one step in the kernel, so no other program can take the name
    // in between.
    if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, a.constData(), RENAME_NOREPLACE) == 0)
        return Publicado::Hecho;
    if (errno == EEXIST)
        return Publicado::Ocupado;
    if (noOfrecido(errno))
        return std::nullopt;
    return Publicado::Fallo;
#else
    Q_UNUSED(de)
    Q_UNUSED(a)
    return std::nullopt;
#endif
}

std::optional<Publicado> enlazar(const QByteArray &de, const QByteArray &a)
{
    // link() refuses a name that exists, a symbolic link included. For a moment the file has both
    // names.
    if (::link(de.constData(), a.constData()) != 0) {
        if (errno == EEXIST)
            return Publicado::Ocupado;
        // EMLINK means that the file can take no more links, which does not stop the next method.
        if (noOfrecido(errno) || errno == EMLINK)
            return std::nullopt;
        return Publicado::Fallo;
    }
    // The file has its name; the temporary one goes (or is swept with the rest of it).
    ::unlink(de.constData());
    return Publicado::Hecho;
}

Publicado reservar(const QByteArray &de, const QByteArray &a)
{
    // O_EXCL takes the name only if nothing has it, a link included; the rename then replaces
    // only that empty file of ours, never what a link points to.
    const int fd
        = ::open(a.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name is Ocupado; a missing folder or a denied one is Fallo, for which another
    // name would not help.
    if (fd < 0)
        return errno == EEXIST ? Publicado::Ocupado : Publicado::Fallo;
    ::close(fd);
    if (::rename(de.constData(), a.constData()) == 0)
        return Publicado::Hecho;
    ::unlink(a.constData());
    return Publicado::Fallo;
}
#endif

} // namespace

bool existe(const QString &ruta)
{
#ifdef Q_OS_WIN
    const QFileInfo info(ruta);
    // exists() follows links and is false for one whose target is missing; isSymLink() still finds
    // that name taken.
    return info.exists() || info.isSymLink();
#else
    struct stat datos { };
    if (::lstat(QFile::encodeName(ruta).constData(), &datos) == 0)
        return true;
    // When the name cannot be looked up, for example in a folder that denies access, it counts as
    // taken.
    return errno != ENOENT;
#endif
}

Publicado publicar(const QString &temporal, const QString &destino, Metodo metodo)
{
#ifdef Q_OS_WIN
    Q_UNUSED(metodo)
    // Without MOVEFILE_REPLACE_EXISTING a name that exists is refused, and nothing is copied.
    const std::wstring de = QDir::toNativeSeparators(temporal).toStdWString();
    const std::wstring a = QDir::toNativeSeparators(destino).toStdWString();
    if (::MoveFileExW(de.c_str(), a.c_str(), 0))
        return Publicado::Hecho;
    // Read at once, before another system call can change it.
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Publicado::Ocupado
                                                                       : Publicado::Fallo;
#else
    const QByteArray de = QFile::encodeName(temporal);
    const QByteArray a = QFile::encodeName(destino);
    // A method asked for by name is tried alone and fails if not offered. With Automatico, a file
    // system with neither of the first two ends in reservar, where the destination is briefly seen
    // as an empty file.
    if (metodo == Metodo::Automatico || metodo == Metodo::RenombrarSinReemplazar) {
        if (const auto hecho = renombrarSinReemplazar(de, a))
            return *hecho;
        if (metodo != Metodo::Automatico)
            return Publicado::Fallo;
    }
    if (metodo == Metodo::Automatico || metodo == Metodo::Enlazar) {
        if (const auto hecho = enlazar(de, a))
            return *hecho;
        if (metodo != Metodo::Automatico)
            return Publicado::Fallo;
    }
    return reservar(de, a);
#endif
}

QString nombreParcial(const QString &perfil, const QString &ejecucion, const QString &descarga)
{
    // Profile "ab12", run "7" and download "3" give ".vecinara-ab12-7-3.parcial".
    return kInicio + perfil + QLatin1Char('-') + ejecucion + QLatin1Char('-') + descarga + kFinal;
}

QString marcaPerfil(const QString &carpetaPerfil)
{
    // Made absolute and cleaned, so that a relative path or one with ".." gives the same mark as
    // the plain one; links are not resolved. The mark is 12 hexadecimal digits, with no dash or
    // wildcard to upset the sweep's pattern.
    const QString ruta = QDir::cleanPath(QFileInfo(carpetaPerfil).absoluteFilePath());
    return QString::fromLatin1(
        QCryptographicHash::hash(ruta.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

int barrerParciales(const QString &carpeta, const QString &perfil, const QString &ejecucion)
{
    // An empty folder would make QDir mean the working directory, and the sweep would run there.
    if (carpeta.isEmpty() || perfil.isEmpty())
        return 0;
    const QDir dir(carpeta);
    const QString propio = kInicio + perfil + QLatin1Char('-');
    // The closing dash keeps run "7" from also matching the files of run "71".
    const QString deEstaEjecucion = propio + ejecucion + QLatin1Char('-');
    // Chromium may add to the name it was given while it writes.
    const QStringList nombres
        = dir.entryList({ propio + QLatin1Char('*') + kFinal + QLatin1Char('*') },
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int barridos = 0;
    for (const QString &nombre : nombres) {
        // This run's downloads may still be writing. Files of the profile's other runs are taken
        // as leftovers, so none of those may be downloading into this folder.
        if (nombre.startsWith(deEstaEjecucion))
            continue;
        const QString ruta = dir.filePath(nombre);
#ifdef Q_OS_WIN
        const QFileInfo info(ruta);
        if (info.isSymLink() || !info.isFile())
            continue;
        barridos += QFile::remove(ruta) ? 1 : 0;
#else
        const QByteArray local = QFile::encodeName(ruta);
        struct stat datos { };
        // lstat looks at the entry itself, so links, folders and pipes with a matching name are
        // left alone.
        if (::lstat(local.constData(), &datos) != 0 || !S_ISREG(datos.st_mode))
            continue;
        barridos += ::unlink(local.constData()) == 0 ? 1 : 0;
#endif
    }
    return barridos;
}

} // namespace ArchivoDescarga
