/*
 * Fixture that builds a TForm1 on the editor page inside a temporary working folder. The folder
 * has its own copy of res/ and an empty tmp/, and the API and site base URLs point at a
 * RecordingServer. The constructor's order matters: the working folder and URLs are set before the
 * form is created. The destructor runs in reverse: form, server, then the old working folder.
 * Confirmation and message hooks record every prompt, and ConfirmAnswer decides what each
 * confirmation returns. The helpers build JPEG files or bytes, read files back and count the
 * requests the server received.
 */
#pragma once
// A window with the editor page, run in a temporary working folder (its own
// "tmp/" and a copy of "res/") against a recording server.
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/EditorPage.h"
#include "support/RecordingServer.h"
#include "support/WindowSetup.h"

struct EditorFixture {
    QTemporaryDir Dir;
    // Captured before the constructor changes folders, so the destructor can go back.
    QString OldCwd = QDir::currentPath();
    std::unique_ptr<RecordingServer> Srv;
    std::unique_ptr<TForm1> Form;
    QStringList Confirmations;
    QStringList ModalMessages;
    bool ConfirmAnswer = true;

    EditorFixture() {
        // ZT_BIN_DIR names the build output folder whose res/ is copied.
        CopyTree(QString::fromLocal8Bit(qgetenv("ZT_BIN_DIR")) + "/res", Dir.filePath("res"));
        QDir::setCurrent(Dir.path());
        QDir().mkpath("tmp");
        Srv = std::make_unique<RecordingServer>();
        ApiBaseUrl = Srv->baseUrl("api/");
        SiteBaseUrl = Srv->baseUrl("site/");
        // The form is created only after the working folder, tmp/ and both base URLs are in place.
        Form = std::make_unique<TForm1>();
        // Each question is recorded; the answer is whatever ConfirmAnswer holds when the question
        // is asked, so a test can change it between steps.
        Form->ConfirmationHook = [this](const QString& t) { Confirmations << t; return ConfirmAnswer; };
        Form->MessageBoxHook = [this](const QString& t) { ModalMessages << t; };
        Form->CurrentUser.api_token = "TOK";
        Form->CurrentUser.dfcountry = "1";
        Form->ShowPage("addp");
    }
    ~EditorFixture() {
        // The form goes first, before the server it may still talk to and before the working
        // folder is switched back.
        Form.reset();
        Srv.reset();
        QDir::setCurrent(OldCwd);
    }

    static void CopyTree(const QString& from, const QString& to) { WindowSetup::CopyTree(from, to); }

    TEditorPage* Ed() const { return Form->Editor; }
    // An interface text; a missing one would make message comparisons pointless.
    QString Text(const QString& key) const {
        const QString t = Form->MessageText(key);
        if (t.isEmpty()) qWarning("no interface text for %s", qPrintable(key));
        // Returns "<missing KEY>", which no real text equals, so a comparison against a missing
        // text fails instead of matching an empty string.
        return t.isEmpty() ? QStringLiteral("<missing %1>").arg(key) : t;
    }
    QString Bar() const {
        auto* l = Form->Ctl<QLabel>("Label40");
        // Text of the Label40 bar, or empty if the form has no such label.
        return l ? l->text() : QString();
    }

    // A JPEG of the given size written to the temporary folder.
    QString MakeJpeg(const QString& name, QSize size, QColor color = Qt::darkGreen) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        const QString path = Dir.filePath(name);
        img.save(path, "JPG", 90);
        return path;
    }
    static QByteArray JpegBytes(QSize size, QColor color = Qt::blue) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        // Encodes the image in memory at quality 80 and nothing is written to disk.
        img.save(&buf, "JPG", 80);
        return b;
    }
    static QByteArray ReadAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Number of requests the recording server has seen for path.
    int CountTo(const QString& path) const { return int(Srv->requestsTo(path).size()); }
};
