#pragma once
// Ad templates: the reusable parts of an ad (contact, location, web fields,
// category, currency, price kind) kept under a name, one file per signed-in
// user in the user data folder. One of them may be the default, which fills
// every new ad.
//
// The file is JSON, written whole through a temporary file and renamed into
// place, so a crash leaves the old file or the new one. It is read back with
// limits: a file over MaxFileBytes or not a regular file is not read at all,
// at most MaxTemplates entries are kept, and an entry that is not a proper
// template (no name, a value of the wrong type or size) is left out.
#include <QList>
#include <QString>

struct TAdTemplate {
    QString name;
    QString contact;
    QString location;        // the location as shown ("Florești, Cluj")
    QString locationChoice;  // "country,city,subcity" ids of that location, or empty
    QString postcode;
    QString www;
    QString wwwname;
    int category = 0;        // 0: none
    int subcategory = 0;
    QString currency;
    int priceKind = -1;      // -1: none

    // Nothing worth keeping (every field empty).
    bool IsEmpty() const;
    bool operator==(const TAdTemplate&) const = default;
};

class TTemplateStore {
public:
    static constexpr qint64 MaxFileBytes = 1 << 20;
    static constexpr int MaxTemplates = 100;
    static constexpr int MaxNameChars = 60;
    static constexpr int MaxFieldChars = 1000;

    enum class ReadState { Ok, Missing, Unreadable };

    explicit TTemplateStore(QString path = QString()) : Path(std::move(path)) {}

    // The file of a user's templates in the user data folder; the user key
    // (the account id, or the user name) is encoded so any text makes a safe
    // file name.
    static QString FileFor(const QString& userKey);

    const QString& FilePath() const { return Path; }
    void SetFilePath(const QString& path) { Path = path; }

    // Reads the file (a missing file is an empty store). Unreadable: too
    // large, not a file, or not a template list; the store is then empty and
    // the next Save() keeps the old file aside as FilePath() + ".bad".
    ReadState Load();
    // Writes the store atomically; false when the file could not be written.
    bool Save();

    const QList<TAdTemplate>& All() const { return Items; }
    int Count() const { return int(Items.size()); }
    // The template of that name (names compare without regard to case), or nullptr.
    const TAdTemplate* Find(const QString& name) const;
    // Adds a template or replaces the one of the same name. False when the
    // name is empty or the store is full (a replacement always fits).
    bool Put(const TAdTemplate& t);
    bool Remove(const QString& name);

    // The name of the default template, empty for none.
    QString DefaultName() const { return Default; }
    const TAdTemplate* DefaultTemplate() const { return Find(Default); }
    // Makes the named template the default; an empty or unknown name: none.
    void SetDefault(const QString& name);

    // A name as kept: trimmed, line breaks and controls removed, at most MaxNameChars.
    static QString CleanName(const QString& name);

private:
    QString Path;
    QList<TAdTemplate> Items;
    QString Default;
    bool KeepOldAside = false;
};
