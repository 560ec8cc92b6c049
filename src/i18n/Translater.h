#pragma once
#include <QMap>
#include <QString>

// The interface texts of one language: component captions and message texts.
class TTranslater {
public:
    explicit TTranslater(const QString& language);
    QMap<QString, QString> Components;
    QMap<QString, QString> Messages;
    void LoadCatalogue(const QString& language);
    QString MessageText(const QString& key);
};
