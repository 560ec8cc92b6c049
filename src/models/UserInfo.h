#pragma once
#include <QString>

namespace Models {

// The signed-in user. Every field is text, as the service sends it.
struct user_info {
    QString api_token;
    QString id;
    QString user;
    QString email;
    QString type;
    QString credits;
    QString pdaemon;
    QString initialized;
    QString dfcountry;
};

// The account's default site-account data sent by the account update.
struct UserDefaultInfo {
    QString email;
    QString name;
    QString country;
    QString phone;
    QString website;
    bool updateall = false;
};

} // namespace Models
