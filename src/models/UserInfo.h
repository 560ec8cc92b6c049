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
// "email" and "name" are the default user name and password that new site
// accounts (feeders) take; country is the default country id.
struct UserDefaultInfo {
    QString email;
    QString name;
    int country = 0;
    QString phone;
    QString website;
};

} // namespace Models
