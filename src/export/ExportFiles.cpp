/*
 * Decides where and under what name each export is written, and gives the export table its cell
 * texts. FolderFor reads the folder stored by RememberFolder in the INI state file and falls back
 * to DefaultFolder under the export root. PrepareTarget, the first step of a writer, refuses an
 * empty folder, creates it through EnsureFolder and picks a free name through UniquePath.
 */
#include "export/ExportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "config/Paths.h"

#include "export/ExportTable.h"

QString ExportTable::Text(int row, int column) const {
    if (row < 0 || row >= rows.size()) return {};
    const auto& r = rows.at(row);
    if (column < 0 || column >= r.size()) return {};
    const QVariant& v = r.at(column);
    if (!v.isValid() || v.isNull()) return {};
    // Doubles get up to 15 significant digits in fixed or exponent form, e.g. 1234.5 gives
    // "1234.5" and 1e20 gives "1e+20"; every other type uses QVariant's own text.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

namespace ExportFiles {

QString Prefix(const QString& pageKey) {
    if (pageKey == QLatin1String("flist")) return QStringLiteral("FEEDERS-");
    if (pageKey == QLatin1String("plist")) return QStringLiteral("PLUGS-");
    if (pageKey == QLatin1String("rlist")) return QStringLiteral("REPORTS-");
    return {};
}

QString DefaultFolder(const QString& pageKey, const QString& root) {
    QString sub;
    if (pageKey == QLatin1String("flist")) sub = QStringLiteral("feeders");
    else if (pageKey == QLatin1String("plist")) sub = QStringLiteral("plugs");
    else if (pageKey == QLatin1String("rlist")) sub = QStringLiteral("report");
    else return root;
    return QDir(root).filePath(sub);
}

QString FolderFor(const QString& pageKey) {
    if (!pageKey.isEmpty()) {
        QSettings state(Paths::StateFile(), QSettings::IniFormat);
        // The key is "export/" plus the page key, as RememberFolder writes it; a stored folder is
        // returned without checking that it still exists.
        const QString chosen = state.value(QStringLiteral("export/") + pageKey).toString();
        if (!chosen.isEmpty()) return chosen;
    }
    // An empty or unknown page key ends here with the export root itself.
    return DefaultFolder(pageKey, Paths::ExportRoot());
}

void RememberFolder(const QString& pageKey, const QString& folder) {
    if (pageKey.isEmpty() || folder.isEmpty()) return;
    QSettings state(Paths::StateFile(), QSettings::IniFormat);
    state.setValue(QStringLiteral("export/") + pageKey, folder);
}

QString TimeStamp(const QDateTime& when) { return when.toString(QStringLiteral("dd.MM.yyyy_HHmmss")); }

QString UniquePath(const QString& folder, const QString& baseName, const QString& extension) {
    const QDir dir(folder);
    QString path = dir.filePath(baseName + QLatin1Char('.') + extension);
    // Numbering starts at 2 and climbs until a name is free, e.g. with report.pdf and report-2.pdf
    // taken the result is report-3.pdf.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.%3").arg(baseName).arg(n).arg(extension));
    return path;
}

bool EnsureFolder(const QString& folder, QString* error) {
    const QFileInfo info(folder);
    if (info.isDir()) return true;
    // Something other than a folder already has this path, so mkpath is not tried.
    if (info.exists()) {
        if (error) *error = QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

QString PrepareTarget(const QString& folder, const QString& baseName, const QString& extension, QString* error) {
    // An empty folder is refused before EnsureFolder, with its own message.
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("no export folder chosen");
        return {};
    }
    if (!EnsureFolder(folder, error)) return {};
    return UniquePath(folder, baseName, extension);
}

}  // namespace ExportFiles
