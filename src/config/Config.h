#pragma once
// The user settings kept in main_conf.ini (section "mainconfig", Paths::ConfigFile()).
// The file is read once at start into MainConfig; the options panel edits
// MainConfig in memory; WriteConfig stores the whole set again.
#include <QString>
#include <QStringList>

struct TMainConfig {
    QString language;
    int auto_login = 0;
    int save_password = 0;
    int save_user = 0;
    int ssl = 0;              // never read; set to 1 by ReadConfig, so always written as 1
    int check_update = 0;
    QString user;
    QString apitoken;
    int auto_scalling = 0;
    double scalling = 0.0;    // slider value 5..30 (scale = value x 0.1); written as its integer part
    QString PhotoEditorColor;
    QString PhotoEditorFont;
    int PhotoEditorFontSize = 0;
    int PhotoEditorFontBold = 0;
    int PhotoEditorFontShadow = 0;
};

// The program-wide configuration values.
extern TMainConfig MainConfig;

// The file's path: Paths::ConfigFile() unless overridden.
// Tests that sign in or close the options panel should point it at a
// QTemporaryDir file first (SetConfigPath), so they never write the shipped file.
QString ConfigPath();
void SetConfigPath(const QString& path);   // empty = back to the default

// Reads every key into MainConfig; the current values are the defaults for
// missing keys and for integers that are not numbers. False when the file
// could not be opened (MainConfig then keeps its values, with ssl = 1).
bool ReadConfig();
// Writes every key from MainConfig, in their fixed order, through a temporary
// file renamed over the old one. Other sections and unknown keys are kept.
// False when the file could not be written (the old file stays intact).
bool WriteConfig();

// The key names in their fixed order.
const QStringList& ConfigKeys();
