#pragma once

#include <QStringView>

// The maker of this library and of the programs built on it: its web domain,
// its web host and its support mail address, the defaults of every project's
// information. The program's other outside addresses are in kc_hosts.h.
inline constexpr QStringView kMakerDomain = u"kelvra.example";
inline constexpr QStringView kMakerHost = u"www.kelvra.example";
inline constexpr QStringView kSupportEMail = u"support@kelvra.example";
