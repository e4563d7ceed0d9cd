/*
 * Fills one process-wide set of host suites and hands it out by const reference; a fetch builds a
 * local set first, so a failed one leaves the earlier set as it was.
 */
#include "ofx/OfxSuites.h"

namespace tessaroon::ofx {

namespace {
Suites gSuites;
}

// Its pointers are all null until a FetchSuites call has returned true.
const Suites& TheSuites() { return gSuites; }

bool FetchSuites(OfxHost* host) {
    if (host == nullptr || host->fetchSuite == nullptr) return false;
    Suites s;
    s.host = host;
    s.props = static_cast<const OfxPropertySuiteV1*>(host->fetchSuite(host->host, kOfxPropertySuite, 1));
    s.effects = static_cast<const OfxImageEffectSuiteV1*>(host->fetchSuite(host->host, kOfxImageEffectSuite, 1));
    s.params = static_cast<const OfxParameterSuiteV1*>(host->fetchSuite(host->host, kOfxParameterSuite, 1));
    s.messages = static_cast<const OfxMessageSuiteV1*>(host->fetchSuite(host->host, kOfxMessageSuite, 1));
    if (s.props == nullptr || s.effects == nullptr || s.params == nullptr) return false;
    gSuites = s;
    return true;
}

}  // namespace tessaroon::ofx
