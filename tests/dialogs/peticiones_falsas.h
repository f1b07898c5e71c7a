// SPDX-License-Identifier: MIT
// Requests as Qt WebEngine hands them to a view: the same properties and methods, recording the
// answers they get.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// Records how a dialog or file request is answered, so a test can compare it afterwards. The
// MEMBER properties read and write the public fields directly, and the invokable methods can be
// called by name through Qt's meta-object system. Answering only adds to a list or counter and
// leaves accepted alone, so a repeated answer stays visible.
class PeticionDialogoFalsa : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accepted MEMBER accepted)
    Q_PROPERTY(int type MEMBER type)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString defaultText MEMBER defaultText)
    Q_PROPERTY(QUrl securityOrigin MEMBER securityOrigin)

public:
    explicit PeticionDialogoFalsa(int tipo, QString mensaje = {}, QObject *parent = nullptr)
        : QObject(parent)
        , type(tipo)
        , message(std::move(mensaje))
        , securityOrigin(QStringLiteral("https://app.example:8443"))
    {
    }

    bool accepted = false;
    int type = 0;
    QString message;
    QString defaultText;
    QUrl securityOrigin;
    // Kept in call order; dialogAccept with "x" adds "accept:x", and with an empty text "accept:",
    // still distinct from the plain "accept".
    QStringList respuestas;

    Q_INVOKABLE void dialogAccept() { respuestas << QStringLiteral("accept"); }
    Q_INVOKABLE void dialogAccept(const QString &texto)
    {
        respuestas << QStringLiteral("accept:") + texto;
    }
    Q_INVOKABLE void dialogReject() { respuestas << QStringLiteral("reject"); }
};

class PeticionArchivosFalsa : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accepted MEMBER accepted)
    Q_PROPERTY(int mode MEMBER mode)
    Q_PROPERTY(QStringList acceptedMimeTypes MEMBER acceptedMimeTypes)

public:
    explicit PeticionArchivosFalsa(int modo, QStringList tipos = {}, QObject *parent = nullptr)
        : QObject(parent)
        , mode(modo)
        , acceptedMimeTypes(std::move(tipos))
    {
    }

    bool accepted = false;
    int mode = 0;
    QStringList acceptedMimeTypes;
    // One entry per call, holding that call's whole file list.
    QList<QStringList> aceptadas;
    int rechazos = 0;

    Q_INVOKABLE void dialogAccept(const QStringList &archivos) { aceptadas << archivos; }
    Q_INVOKABLE void dialogReject() { ++rechazos; }
};
