// SPDX-License-Identifier: MIT
// Drives the system's print dialog as a user would, through its own controls.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSpinBox>

// What the user picks; an empty `impresora` picks printing to a file.
struct EleccionImpresion {
    QString impresora;
    int copias = 1;
    bool intercalar = true;
    int desde = 0; // 0: every page
    int hasta = 0;
    const char *duplex = "noDuplex"; // or "duplexLong", "duplexShort"
    QString archivo;
};

// The print dialog on screen, if there is one.
inline QPrintDialog *dialogoImpresionVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Closes, unanswered, any print dialog a failed test left behind, so the next one finds its own.
inline void cerrarDialogosImpresion()
{
    while (QPrintDialog *d = dialogoImpresionVisible())
        d->reject();
}

// Sets the dialog's controls; false when one of them is missing or refuses the value.
inline bool elegirEnDialogo(QPrintDialog *d, const EleccionImpresion &e)
{
    auto *impresoras = d->findChild<QComboBox *>(QStringLiteral("printers"));
    if (!impresoras)
        return false;
    // Printing to a file is the list's last entry.
    const int indice
        = e.impresora.isEmpty() ? impresoras->count() - 1 : impresoras->findText(e.impresora);
    if (indice < 0)
        return false;
    impresoras->setCurrentIndex(indice);
    if (e.impresora.isEmpty()) {
        auto *archivo = d->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (!archivo)
            return false;
        archivo->setText(e.archivo);
    }
    auto *copias = d->findChild<QSpinBox *>(QStringLiteral("copies"));
    auto *intercalar = d->findChild<QAbstractButton *>(QStringLiteral("collate"));
    auto *duplex = d->findChild<QAbstractButton *>(QLatin1String(e.duplex));
    // A printer that cannot print both sides offers no choice.
    if (!copias || !intercalar || !duplex || !duplex->isEnabled())
        return false;
    copias->setValue(e.copias);
    intercalar->setChecked(e.intercalar);
    duplex->setChecked(true);
    if (e.desde > 0) {
        auto *rango = d->findChild<QAbstractButton *>(QStringLiteral("printRange"));
        auto *desde = d->findChild<QSpinBox *>(QStringLiteral("from"));
        auto *hasta = d->findChild<QSpinBox *>(QStringLiteral("to"));
        if (!rango || !desde || !hasta)
            return false;
        rango->click();
        desde->setValue(e.desde);
        hasta->setValue(e.hasta);
    }
    return copias->value() == e.copias;
}
