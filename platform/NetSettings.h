#pragma once
// Outside addresses and network limits. Each has a built-in default that an
// environment variable overrides, so tests point every one of them at
// loopback and no test sends traffic off the machine.
#include <QString>
#include <QStringList>

namespace platform {

// Base address of the Graph API, always ending in "/" (BRISOLA_GRAPH_BASE).
QString graphBase();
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
