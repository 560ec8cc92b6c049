#pragma once
#include <QString>
#include <QStringList>

namespace Models {

// One ad of the user and the progress of its save. id 0 means not stored yet.
struct Plug {
    int id = 0;
    QString name;
    QString description;
    QString price;            // as typed
    QString contact;
    QString category;         // "CAT_" + category_id
    int category_id = 0;      // 1..17
    QString subcategory;      // "SUB_" + subcategory_id
    int subcategory_id = 0;
    QString www;
    QString wwwname;
    QString type;             // "sell", "buy" or "info"
    QString country_name;     // only from a plug document
    QString country_id;
    QString city_name;        // only from a plug document
    QString city_id;
    QString subcity_name;     // only from a plug document
    QString subcity_id;
    QString currency;         // "RON", "EUR" or "USD"
    QString postcode;
    QString optionals;        // optionals text of the category form
    int img_count = 0;
    QString price_type;       // "0", "1" or "2"
    QStringList image_files;  // temporary photo files, in photo order
    bool post_after_save = false;
    bool save_finished = false;
    bool aux_flag = false;
    bool record_saved = false;
    int images_sent = 0;      // uploads of the current save that have completed
    bool optionals_saved = false;

    void Clear() { *this = Plug(); }
};

} // namespace Models
