#pragma once
// Lists to export in the tests, and the outside readers that check the files.
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include "export/ExportTable.h"

namespace ExportFixtures {

// The feeders list as the grid shows it: id, name, type, fuser, fpass,
// atherror and the (empty) action column, with the grid widths.
inline ExportTable Feeders(int records) {
    ExportTable t;
    t.title = QStringLiteral("%1 feeders of %1, page 1 of 1").arg(records);
    t.headers = {QStringLiteral("ID"), QStringLiteral("Nume"), QStringLiteral("Tip"), QStringLiteral("Utilizator"),
                 QStringLiteral("Parolă"), QStringLiteral("Erori"), QStringLiteral(" ")};
    t.widths = {68, 220, 150, 205, 160, 85, 40};
    for (int i = 1; i <= records; ++i)
        t.rows << QList<QVariant>{i, QStringLiteral("Cont %1").arg(i), QStringLiteral("olx.ro"),
                                  QStringLiteral("user%1@example.ro").arg(i), QStringLiteral("p%1").arg(i), i % 3,
                                  QVariant()};
    return t;
}

// The report list: eight exported columns of 100 units in the PDF.
inline ExportTable Reports(int records, const QString& name = {}) {
    ExportTable t;
    t.title = QStringLiteral("Rapoarte");
    t.headers = {QStringLiteral("ID"), QStringLiteral("Nume"), QStringLiteral("Început"), QStringLiteral("Sfârșit"),
                 QStringLiteral("Total"), QStringLiteral("Trimise"), QStringLiteral("Erori"), QStringLiteral(" ")};
    t.widths = {68, 280, 142, 142, 90, 100, 70, 40};
    for (int i = 1; i <= records; ++i)
        t.rows << QList<QVariant>{i, name.isEmpty() ? QStringLiteral("Raport %1").arg(i) : name,
                                  QStringLiteral("2026-12-12 10:00:00"), QStringLiteral("2026-12-12 11:30:00"), 120, 118,
                                  2, QVariant()};
    return t;
}

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

inline Run Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.err = "cannot start " + program.toUtf8();
        return r;
    }
    p.waitForFinished(60000);
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Debian's own interpreter, which has python3-openpyxl, even when another python3 comes first on PATH.
inline QString Python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

inline QString PdfText(const QString& path, int page = 0) {
    QStringList args{QStringLiteral("-q"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << path << QStringLiteral("-");
    return QString::fromUtf8(Tool(QStringLiteral("pdftotext"), args).out);
}

// pdfinfo's "Key: value" lines.
inline QMap<QString, QString> PdfInfo(const QString& path) {
    QMap<QString, QString> info;
    const Run r = Tool(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0) info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

}  // namespace ExportFixtures
