/*
 * Names ad events for messages, picks an ad object's handlers for one event in the order
 * subscribed, and checks an ad unit id by its form alone.
 */
#include "engine/ads/AdNetwork.h"

namespace eng {

const char* AdEventName(AdEvent e) {
    switch (e) {
        case AdEvent::Loaded: return "loaded";
        case AdEvent::FailedToLoad: return "failed to load";
        case AdEvent::Opening: return "opening";
        case AdEvent::Started: return "started";
        case AdEvent::Rewarded: return "rewarded";
        case AdEvent::Closed: return "closed";
        case AdEvent::LeftApplication: return "leaving the application";
    }
    return "?";
}

std::vector<AdHandler> AdObject::HandlersOf(AdEvent event) const {
    std::vector<AdHandler> out;
    for (const auto& [e, h] : handlers_)
        if (e == event) out.push_back(h);
    return out;
}

bool AdNetwork::ValidAdUnitId(std::string_view id) {
    constexpr std::string_view prefix = "ca-app-pub-";
    // The exact length, 11 + 16 + 1 + 10 = 38, is tested first, so an empty id fails here and
    // index 16 of the rest is sure to exist.
    if (id.size() != prefix.size() + 16 + 1 + 10 || id.substr(0, prefix.size()) != prefix) return false;
    const std::string_view rest = id.substr(prefix.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const bool digit = rest[i] >= '0' && rest[i] <= '9';
        if (i == 16 ? rest[i] != '/' : !digit) return false;
    }
    return true;
}

}  // namespace eng
