// SPDX-License-Identifier: MIT
// Draws the welcome badge's soft shadow once, to the PNG the overlay shows (app/welcome/imagenes),
// so that nothing is blurred while the program runs: the 96 px disc's shape blurred with a
// 41-tap Gaussian (radius 20, deviation 21 / 3.3333, first across then down, kept in 8 bits in
// between, each pass's sum taken over 0.98 and capped at 1), in the accent at 40 %. The image
// reaches 20 px beyond the disc on every side; the overlay places it at (-20, -20 + 8) from the
// disc, 8 px lower than the disc. Usage: sombra_insignia <1|2 (pixels per logical pixel)> <out.png>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kDisco = 96;
constexpr int kRadio = 20;
constexpr double kGrosor = 0.98;
constexpr double kOpacidad = 0.40;
const QColor kAcento(QRgb(0x2563EB));

// One pass of the blur along one axis of a w by h grid of alphas; outside the grid is clear.
std::vector<double> pasada(const std::vector<double> &entrada, int w, int h, bool horizontal,
    const std::vector<double> &pesos)
{
    const int r = int(pesos.size() / 2);
    std::vector<double> salida(entrada.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double suma = 0;
            for (int k = -r; k <= r; ++k) {
                const int xx = horizontal ? x + k : x;
                const int yy = horizontal ? y : y + k;
                if (xx >= 0 && xx < w && yy >= 0 && yy < h)
                    suma += pesos[std::size_t(k + r)] * entrada[std::size_t(yy * w + xx)];
            }
            salida[std::size_t(y * w + x)] = std::clamp(suma / kGrosor, 0.0, 1.0);
        }
    }
    return salida;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::atoi(argv[1]) != 1 && std::atoi(argv[1]) != 2)) {
        std::fprintf(stderr, "usage: %s <1|2> <out.png>\n", argv[0]);
        return 2;
    }
    const int s = std::atoi(argv[1]);
    const int radio = kRadio * s;
    const int lado = (kDisco + 2 * kRadio) * s;

    // The disc's shape, with room for the blur around it.
    QImage disco(lado, lado, QImage::Format_ARGB32_Premultiplied);
    disco.fill(Qt::transparent);
    {
        QPainter p(&disco);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(radio, radio, kDisco * s, kDisco * s));
    }
    std::vector<double> alfa(std::size_t(lado * lado));
    for (int y = 0; y < lado; ++y) {
        for (int x = 0; x < lado; ++x)
            alfa[std::size_t(y * lado + x)] = qAlpha(disco.pixel(x, y)) / 255.0;
    }

    const double desviacion = (radio + 1.0) / 3.3333;
    std::vector<double> pesos(std::size_t(2 * radio + 1));
    double total = 0;
    for (int k = -radio; k <= radio; ++k)
        total += pesos[std::size_t(k + radio)]
            = std::exp(-double(k * k) / (2 * desviacion * desviacion));
    for (double &p : pesos)
        p /= total;

    std::vector<double> medio = pasada(alfa, lado, lado, true, pesos);
    for (double &a : medio)
        a = std::round(a * 255.0) / 255.0;
    const std::vector<double> sombra = pasada(medio, lado, lado, false, pesos);

    // Premultiplied accent at 40 % of the blurred shape.
    QImage salida(lado, lado, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < lado; ++y) {
        for (int x = 0; x < lado; ++x) {
            const double a = kOpacidad * sombra[std::size_t(y * lado + x)];
            salida.setPixel(x, y,
                qRgba(qRound(kAcento.red() * a), qRound(kAcento.green() * a),
                    qRound(kAcento.blue() * a), qRound(255 * a)));
        }
    }
    return salida.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
