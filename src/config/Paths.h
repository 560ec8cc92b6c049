#pragma once
// Where the program finds and keeps its files. Every file location of the
// program comes from here; no other code builds "res/...", "tmp" or export
// paths of its own.
//
// Two layouts, decided once from the program's own folder:
//  - build: a copy run from its build folder, with res/ beside it (or in the
//    current folder, as the tests arrange). Settings in res/main_conf.ini,
//    exports below the current folder in exports/, temporary photos in a
//    folder created for this run inside tmp/ beside the program.
//  - installed: <prefix>/bin/zantiro with the resources in
//    <prefix>/share/zantiro. Settings in the user's configuration folder
//    (~/.config/zantiro), created from the shipped default on first start;
//    service.ini from there when the user has one, else the shipped one;
//    temporary photos in a folder created for this run in ~/.cache/zantiro;
//    exports below the documents folder in ZANTIRO/.
// In either layout the program empties only the run folder it created itself.
#include <QString>

namespace Paths {

enum class Layout { Build, Installed };
Layout CurrentLayout();
bool Installed();

// At start: a copy run from its build folder and started elsewhere works from
// the program's folder (where res/ lives), as it always has; an installed copy
// stays in the folder it was started in.
void SettleWorkingFolder();

// The folder of the shipped resources (translations/, json/, fonts/, the
// default main_conf.ini and service.ini). In the build layout "res" of the
// current folder when there is one, else res/ beside the program.
QString ResourceDir();
// ResourceDir() + "/" + relative.
QString Resource(const QString& relative);

// The user's settings file (main_conf.ini). Installed: in the user's
// configuration folder, copied from the shipped default when missing.
QString ConfigFile();
// The installation settings read at start (service.ini).
QString ServiceIniFile();
// The file where small remembered choices live (the last export folders),
// kept beside the settings file in use (ConfigPath()).
QString StateFile();

// The folder of this run's temporary photos, created on first use (the call
// is safe from any thread). It is emptied when the window closes and removed
// when the program ends; nothing outside it is ever emptied.
QString TempDir();
// TempDir() + "/" + name + ".jpg".
QString TempFile(const QString& name);
// Deletes everything inside the run folder (if it was created); the folder stays.
void ClearTempDir();
// Deletes everything inside a folder (links removed, never followed); the
// folder itself stays. Failures are ignored, as is a missing folder.
void EmptyFolder(const QString& path);
// Removes the run folder itself (program end).
void RemoveTempDir();
// Installed layout only: removes run folders that earlier runs left behind
// (a crash). Only called while this user's single running copy is known to be us.
void RemoveStaleTempDirs();

// The folder of what the program keeps for the person between runs (drafts,
// templates), created on first use. Installed: ~/.local/share/zantiro;
// build layout: "userdata" beside the settings file in use, so a test that
// points the settings elsewhere gets a data folder of its own.
QString DataDir();
// DataDir() + "/" + relative.
QString DataFile(const QString& relative);

// The folder below which the lists are exported by default:
// build: <current folder>/exports; installed: <documents>/ZANTIRO.
QString ExportRoot();

}  // namespace Paths
