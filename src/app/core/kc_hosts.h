#pragma once

#include "kl_maker.h"

#include <QString>
#include <QStringView>
#include <QUrl>

// The outside addresses the program names. A collector points the download
// at another server with the settings key "URL" in section "Download".

// The list owner's web host: named in the Download command and its texts,
// and home of the beer page.
inline constexpr QStringView kListOwnerHost = u"www.ruvs-bier.example";

// The list provider's server that hands out the current list.
inline constexpr QStringView kDownloadHost = u"download.ruvs-bier.example";
inline constexpr QStringView kDownloadPath = u"/redirect/bier/bier.txt";

// The maker's web domain and host, and the support mail address, come with
// the maker's library: kMakerDomain, kMakerHost and kSupportEMail of
// kl_maker.h.

// The home page of the handheld List application.
inline constexpr QStringView kListAppHomepage = u"http://www.list-handheld.example/";

// The address the list is fetched from: the configured one when it is not
// empty (settings key "URL" in section "Download", or the converter's --url),
// else the list provider's built-in address.
QUrl listDownloadUrl(const QString &configured = {});

// The address the list is fetched from, as the user gave it (trimmed), for
// ListDownloader::get, which can then name an address that is no URL.
QString listDownloadAddress(const QString &configured = {});
