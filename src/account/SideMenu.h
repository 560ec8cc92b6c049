#pragma once
// The side menu: a drawer over the pages, opened by Image74 while signed in.
#include "app/Controls.h"

class TMultiView : public TPanel {
    Q_OBJECT
public:
    explicit TMultiView(QWidget* parent = nullptr, const QString& name = QString());
    Q_INVOKABLE void ShowMaster();
    Q_INVOKABLE void HideMaster();
    bool IsShowed() const { return isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
};
