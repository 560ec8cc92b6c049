#pragma once
#include <QObject>

// In-memory typed list table behind the grid.
class TClientDataSet1 : public QObject {
    Q_OBJECT
public:
    TClientDataSet1(QObject* parent, const QString& name) : QObject(parent) { setObjectName(name); }
    void EmptyDataSet() {}
};
