#pragma once
// Widget-free rules of the account pages: reading an account answer, the
// version comparison and the web addresses of the home and contact pages.
#include <QString>
#include <optional>

#include "models/UserInfo.h"

struct TRESTResponse;

namespace AccountCore {

// What an account answer carries besides the user record.
struct AccountDefaults {
    std::optional<QString> dfuser;    // default site-account user name
    std::optional<QString> dfpass;    // default site-account password
    std::optional<int> country;       // "dfcountry" when it is a whole number
    std::optional<QString> dfphone;
    std::optional<QString> dfwww;
};

// Reads an account answer into user (starting from its current values: absent
// optional fields keep them). Returns false, leaving user untouched, when the
// body is not a JSON object or lacks "id" or "user". A "dfcountry" that is
// not a whole number is ignored: the previous country stays.
bool ReadAccount(const TRESTResponse& response, Models::user_info& user, AccountDefaults& defaults);

// 0 normal, 1 not set up ("initialized" = "0"), 2 new account (type "NOU" wins).
int EnterMode(const Models::user_info& user);

// The version body: a decimal number with "." (surrounding blanks allowed).
// False for anything else (empty, letters, exponents, commas).
bool ParseVersion(const QString& body, double& version);
// Equal within max(min(|a|,|b|) x 1E-12, 1E-12).
bool SameVersion(double a, double b);

// Home-page amounts: whole euros, the integer part of the slider value.
int Amount(double sliderValue);

// Web addresses, relative to the site's base URL (which ends in "/"). The
// values are percent-encoded so an address like "a+b@x.ro" reaches the page intact.
QString CardPaymentUrl(const QString& site, const QString& uid, const QString& email, int amount);
QString PayPalUrl(const QString& site, const QString& email, int amount);
QString SmsUrl(const QString& site, const QString& uid);
QString HelpUrl(const QString& site);
QString FaqUrl(const QString& site);
QString ContactUrl(const QString& site);
QString DownloadUrl(const QString& site);

} // namespace AccountCore
