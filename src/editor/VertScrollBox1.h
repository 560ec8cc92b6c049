#pragma once
// The optional-fields form of a category: one row per field (caption,
// description, input), built from the service's form document, with the
// answers written to and read from the optionals text.
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QPair>
#include <QScrollArea>
#include <QString>
#include <functional>

class QWidget;

class TVertScrollBox1 : public QScrollArea {
    Q_OBJECT
public:
    TVertScrollBox1(QWidget* parent, const QString& name);

    QString PendingData;  // optionals text for the next form built
    int RowCount = 0;

    // Builds the rows of a form document; lookup gives interface texts by key.
    // Applies PendingData afterwards when it is not empty.
    void PopulateChildrenJSON(const QJsonDocument& doc, const std::function<QString(const QString&)>& lookup);
    void AddNewEditChildren(const QString& caption, const QString& name, const QString& description);
    void AddNewSelectChildren(const QString& caption, const QString& name, const QString& description,
                              const QMap<QString, QString>& choices);

    // The answers given, in row order: (field name, value or choice code).
    QList<QPair<QString, QString>> Answers() const;
    QString GenerateDataChildren() const;
    void PopulateDataPerl(const QString& text);
    void LatePopulateDataPerl(const QString& text) { PendingData = text; }
    void ResetAllChildren();
    void ClearAllChildren();

    // Input control of a field, nullptr when there is none.
    QWidget* InputOf(const QString& name) const;
    QWidget* Content() const { return Inner; }

private:
    QWidget* Inner;
    QList<QWidget*> Children;  // caption, description, input for each row, in order
};
