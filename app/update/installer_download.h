// SPDX-License-Identifier: MIT
// Streams a release's installer into the user's temporary folder, under the bare name of its
// address, and reports the progress.
#pragma once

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
// The written file, or the failure: UpdateException for a status other than 200, any other
// exception for network and file errors.
using Hecha = std::function<void(QString fichero, std::exception_ptr fallo)>;

// Starts the download; the file is opened only once the final status is 200, and a file left
// by an earlier attempt is overwritten. A transfer that receives nothing for `inactividadMs`
// fails like a network error; a broken one leaves its partial file. Nothing is reported once
// `contexto` is gone; the request is a child of `contexto`.
void descargar(UpdateHttpClient &cliente, QObject *contexto, const UpdateInfo &info,
    int inactividadMs, Progreso alProgresar, Hecha hecha);

} // namespace DescargaInstalador
