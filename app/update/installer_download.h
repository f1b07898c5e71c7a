// SPDX-License-Identifier: MIT
// Streams a release's installer into a folder of its own (see CarpetaInstalador), under a name
// of the download's (nombreParcial), and reports the progress. The check that follows writes
// the installer under its own name.
#pragma once

#include "installer_folder.h"
#include "update_info.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;
class UpdateHttpClient;

namespace DescargaInstalador {

// The fraction received, when the total is known (Content-Length, else the manifest's size).
using Progreso = std::function<void(std::optional<double> fraccion)>;
// The written file and the folder it is in, or the failure: UpdateException for a status other
// than 200, any other exception for network and file errors.
using Hecha = std::function<void(
    QString fichero, CarpetaInstalador::Destino destino, std::exception_ptr fallo)>;

// Stops a running download, which then fails like a broken one; nothing once it has ended.
using Cancelar = std::function<void()>;

// The name under which the download is written in its folder: never the installer's own
// (UpdateInfo::nombreFichero), which only the verified copy takes.
[[nodiscard]] QString nombreParcial(const UpdateInfo &info);

// Starts the download of an http or https address (any other fails like a network error, with
// nothing read); the file is made only once the final status is 200, in a folder of its own
// where there is one (see CarpetaInstalador), else over a file left by an earlier attempt. A
// transfer that receives nothing for `inactividadMs` fails like a network error. The body may
// bring the manifest's size and no more, or `tope` bytes when the manifest gives none, and
// never more than `tope`: a published size past it fails at once, with nothing requested; a
// declared length other than that size (or past the cap) fails at once too. A broken one takes its
// own folder with it, or leaves its partial file in a shared one, and so does one whose request
// goes with `contexto` before it ends. Nothing is reported once `contexto` is gone; the request
// is a child of `contexto`.
Cancelar descargar(UpdateHttpClient &cliente, QObject *contexto, const UpdateInfo &info,
    int inactividadMs, qint64 tope, Progreso alProgresar, Hecha hecha);

} // namespace DescargaInstalador
