/*
 * Splits addresses into local paths and refused ones, keeping their order within each list, and
 * shows the refused ones in one message. Both overloads leave the decision on a URL to Sort.
 */
#include "Addresses.h"

#include "framework/MessageBox.h"

namespace {

void Sort(const QUrl& url, SAddresses& sorted) {
    if (url.isLocalFile())
        sorted.localFiles.append(url.toLocalFile());
    else
        sorted.refused.append(url.toDisplayString());
}

} // namespace

SAddresses SortAddresses(const QStringList& addresses) {
    SAddresses sorted;
    for (const QString& address : addresses) {
        if (address.isEmpty())
            continue;
        // Tested before QUrl, which finds no file scheme in a bare path and would have it refused.
        if (address.startsWith(u'/'))
            sorted.localFiles.append(address);
        else
            Sort(QUrl(address), sorted);
    }
    return sorted;
}

SAddresses SortAddresses(const QList<QUrl>& urls) {
    SAddresses sorted;
    for (const QUrl& url : urls)
        Sort(url, sorted);
    return sorted;
}

void ReportRefusedAddresses(const QStringList& refused) {
    if (refused.isEmpty())
        return;
    ZMessageBox(refused.join(u'\n') + QStringLiteral("\nZorvane opens local files only."));
}
