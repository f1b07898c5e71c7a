// SPDX-License-Identifier: MIT
#include "print_service.h"

#include "core/build_settings.h"

#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcImpresion, "vecinara.printing")

namespace {

// The printing library lies beside the program's logic library, in the data folder: found from
// that library's own place, so an installed program and the tests find it alike.
QString rutaBiblioteca()
{
    const QString nombre = QStringLiteral("vecinara_printing");
    const QString carpeta = BuildSettings::libraryFolder();
    // Otherwise (Windows) the system finds it beside the program, where its libraries are.
    return carpeta.isEmpty() ? nombre : QDir(carpeta).filePath(nombre);
}

// The system's dialog, CUPS and the PDF reader are a library of their own, loaded with the first
// print: a start that prints nothing does not map them on its way to the page.
class ServicioImpresionDiferido final : public PrintService {
public:
    void imprimirPdf(const QByteArray &pdf, const QString &nombre, QWindow *ventana,
        std::function<void(ResultadoImpresion)> terminado) override
    {
        if (!m_real && !std::exchange(m_intentado, true))
            m_real = cargar();
        if (!m_real) {
            terminado(ResultadoImpresion::Rechazado);
            return;
        }
        m_real->imprimirPdf(pdf, nombre, ventana, std::move(terminado));
    }

private:
    static std::unique_ptr<PrintService> cargar()
    {
        QLibrary biblioteca(rutaBiblioteca());
        using Entrada = PrintService *(*)();
        // Stays loaded: the service it makes lives in it.
        const auto entrada
            = reinterpret_cast<Entrada>(biblioteca.resolve("vecinara_servicio_impresion"));
        if (!entrada) {
            qCWarning(lcImpresion) << "printing is not available:" << biblioteca.errorString();
            return nullptr;
        }
        return std::unique_ptr<PrintService>(entrada());
    }

    std::unique_ptr<PrintService> m_real;
    bool m_intentado = false;
};

} // namespace

VECINARA_SERVICE_SLOT(PrintService)

namespace Services {
std::unique_ptr<PrintService> makePrintService()
{
    return std::make_unique<ServicioImpresionDiferido>();
}
} // namespace Services
