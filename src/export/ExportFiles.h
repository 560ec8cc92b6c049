#pragma once
// File names and folders of the exports.
#include <QDateTime>
#include <QString>

namespace ExportFiles {

// "FEEDERS-", "PLUGS-", "REPORTS-" for the list page keys, "" for any other page.
QString Prefix(const QString& pageKey);
// "feeders", "plugs", "report" below root for the list page keys; root itself for another page.
QString DefaultFolder(const QString& pageKey, const QString& root);
// The folder the export dialog starts in for a page: the one last chosen for
// it, else its default folder below Paths::ExportRoot().
QString FolderFor(const QString& pageKey);
// Remembers a folder the user chose for a page (Paths::StateFile(), section "export").
void RememberFolder(const QString& pageKey, const QString& folder);
// "dd.MM.yyyy_HHmmss", e.g. 09.12.2025_143015.
QString TimeStamp(const QDateTime& when);

// folder/base.ext, or folder/base-2.ext, -3 ... when that name is taken, so
// an export never replaces an earlier one made within the same second.
QString UniquePath(const QString& folder, const QString& baseName, const QString& extension);

// Creates the folder (with its parents) when missing. False with a reason otherwise.
bool EnsureFolder(const QString& folder, QString* error);

// The steps every writer starts with: make the folder, pick a free name.
// Returns the path, or "" with *error set.
QString PrepareTarget(const QString& folder, const QString& baseName, const QString& extension, QString* error);

}  // namespace ExportFiles
