#pragma once
// Outside addresses and network limits. Each has a built-in default that an
// environment variable overrides, so tests point every one of them at
// loopback and no test sends traffic off the machine.
#include <QString>
#include <QStringList>

namespace platform {

// Base address of the Graph API, always ending in "/" (BRISOLA_GRAPH_BASE).
QString graphBase();
// Facebook's web address for the sign-in dialog and the logout page,
// without a trailing "/" (BRISOLA_WEB_BASE).
QString webBase();
// The product's own web page, handed to the logout page as where to go
// next (BRISOLA_PRODUCT_PAGE).
QString productPage();
// The two host names whose look-up decides whether the network is up
// (BRISOLA_NETCHECK_HOSTS, two names separated by a comma).
QStringList netCheckHosts();
// An extra PEM file of trusted certificates, used beside the system's
// (BRISOLA_CA_FILE); empty when none is set.
QString extraCaFile();
// Connect and stall time-out of every transfer, in seconds
// (BRISOLA_HTTP_TIMEOUT); at least 1.
int networkTimeoutSeconds();

}  // namespace platform
