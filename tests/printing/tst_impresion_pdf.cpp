// SPDX-License-Identifier: MIT
// Where a PDF cannot reach the printer as it is: Qt PDF draws the document's pages onto a Qt
// printer (here one that writes a PDF file).
#include "web/printing/print_queue.h"

#include <QApplication>
#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A document whose pages are told apart by a black bar at a different height on each page;
// the last page is landscape.
QByteArray sampleDocument(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            if (i == pages - 1)
                writer.setPageOrientation(QPageLayout::Landscape);
            writer.newPage();
        }
        painter.fillRect(QRect(0, 100 * i, 400, 60), Qt::black);
        painter.drawText(QPoint(20, 700), QStringLiteral("Página %1").arg(i + 1));
    }
    painter.end();
    return buffer.data();
}

// The printer writes a PDF file at `dpi` instead of going to a print queue.
void escribirEnArchivo(QPrinter &printer, const QString &file, int dpi)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(dpi);
}

int pageCount(const QString &file)
{
    QPdfDocument document;
    document.load(file);
    return document.status() == QPdfDocument::Status::Ready ? document.pageCount() : -1;
}

} // namespace

class TestImpresionPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyPageIsPrintedIntoTheFile()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("job.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        escribirEnArchivo(printer, out, 150);
        printer.setDocName(QStringLiteral("Vecinara"));
        QVERIFY(imprimirPaginasPdf(printer, sampleDocument(4)));
        QCOMPARE(pageCount(out), 4);

        // Each printed page carries its own page's picture: the bar of page 3 lies lower than
        // the bar of page 1.
        QPdfDocument printed;
        printed.load(out);
        const QImage first = printed.render(0, QSize(200, 283));
        const QImage third = printed.render(2, QSize(200, 283));
        const auto darkRows = [](const QImage &image) {
            int top = -1;
            for (int y = 0; y < image.height() && top < 0; ++y)
                if (const QRgb p = image.pixel(image.width() / 4, y); qAlpha(p) > 128 && qGray(p) < 64)
                    top = y;
            return top;
        };
        QVERIFY(darkRows(first) >= 0);
        QVERIFY(darkRows(third) > darkRows(first) + 40);
    }

    // Pages are drawn in bands at the printer's resolution: each bar lands where its page has it,
    // also in the lower bands.
    void everyBandLandsInItsPlace()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("bands.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        escribirEnArchivo(printer, out, 300);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QVERIFY(imprimirPaginasPdf(printer, sampleDocument(8)));
        QPdfDocument printed;
        printed.load(out);
        QCOMPARE(printed.pageCount(), 8);
        // The last page is landscape; the others carry their bar 100 points lower each.
        int first = -1;
        for (int page = 0; page < 7; ++page) {
            const QImage image = printed.render(page, QSize(595, 842));
            int top = -1;
            for (int y = 0; y < image.height() && top < 0; ++y)
                if (const QRgb p = image.pixel(100, y); qAlpha(p) > 128 && qGray(p) < 64)
                    top = y;
            if (page == 0)
                first = top;
            QVERIFY2(top >= 0 && std::abs(top - first - 100 * page) <= 6,
                     qPrintable(QStringLiteral("page %1: bar at %2").arg(page + 1).arg(top)));
        }
    }

    void thePrintersRangeIsHonoured()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("range.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        escribirEnArchivo(printer, out, 100);
        QPageRanges ranges;
        ranges.addRange(2, 3);
        printer.setPageRanges(ranges);
        QVERIFY(imprimirPaginasPdf(printer, sampleDocument(5)));
        QCOMPARE(pageCount(out), 2);
    }

    void somethingThatIsNotAPdfPrintsNothing()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("none.pdf"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        QVERIFY(!imprimirPaginasPdf(printer, QByteArrayLiteral("%PDF-1.4 not really")));
        QVERIFY(!imprimirPaginasPdf(printer, QByteArray()));
        QVERIFY(!QFileInfo::exists(out) || pageCount(out) <= 0);
    }
};

QTEST_MAIN(TestImpresionPdf)
#include "tst_impresion_pdf.moc"
