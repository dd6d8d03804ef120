#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The addresses the desktop hands over (D-Bus Open, drops): local paths and file: URIs name files on
// this machine and open; any other address (https:, sftp:, ...) is refused with one message naming it.
struct SAddresses {
    QStringList localFiles; // paths, in the order given
    QStringList refused;    // the other addresses, as a user reads them (no password)
};

// Absolute paths and URIs; a string that is neither (a relative path) is refused, since nothing says
// what it is relative to.
SAddresses SortAddresses(const QStringList& addresses);
SAddresses SortAddresses(const QList<QUrl>& urls);

// The one message for the refused addresses of one request; nothing when there are none.
void ReportRefusedAddresses(const QStringList& refused);
