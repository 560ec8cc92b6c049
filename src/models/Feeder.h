#pragma once
#include <QString>

namespace Models {

// One account on another ad site.
struct Feeder {
    int id = 0;
    QString type;
    QString name;
    QString fuser;
    QString fpass;
};

} // namespace Models
