#pragma once
#include <QString>
#include <QStringList>

namespace Models {

// The ad record being edited; id 0 means not stored yet.
struct Plug {
    int id = 0;
};

} // namespace Models
