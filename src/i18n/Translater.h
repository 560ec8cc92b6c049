#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

#include "config/Paths.h"

// The interface texts of one language: component captions and message texts,
// read from <resources>/translations/<language>.res (Paths::ResourceDir()).
//
// Line format, judged by the first character:
//   $key^text            message entry
//   /anything            comment
//   name^text            component entry (name or name.property)
// A line that does not split at "^" into exactly two parts is ignored. Nothing
// is trimmed. A later line with the same key replaces the earlier text.
class TTranslater {
public:
    explicit TTranslater(const QString& language);
    QMap<QString, QString> Components;
    QMap<QString, QString> Messages;

    // Reads the language file into the maps (entries the file lacks are kept).
    // False when the file cannot be read; the maps are then unchanged and
    // LastError says why.
    bool LoadCatalogue(const QString& language);
    // The text of key; a missing key is added with an empty text.
    QString MessageText(const QString& key);
    // The text of a counted message in the plural form the loaded language
    // uses for n ("key#one", "key#few", "key#other"; see Plural.h). Falls back
    // to "key#other", then to "key".
    QString PluralText(const QString& key, qint64 n);

    // Reads catalogue text (already decoded) into the maps.
    void ParseCatalogue(const QString& text);
    // Decodes a file's bytes: UTF-8 / UTF-16 LE / UTF-16 BE by byte-order mark;
    // without a mark UTF-8 when the bytes are valid UTF-8, else Latin-1.
    static QString DecodeCatalogue(const QByteArray& bytes);

    QString Folder = Paths::Resource(QStringLiteral("translations/"));
    QString Language;                                // code of the file loaded last
    QString LastError;
};
