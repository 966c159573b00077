/*
 * Composes the message of a network error and takes the credentials out of the address, both in
 * the message and in the stored copy.
 */
#include "platform/net/NetError.h"

namespace {

std::string Texto(const std::string& reason, const std::string& url, long status) {
    std::string t = reason;
    if (status != 0)
        t += " (HTTP " + std::to_string(status) + ")";
    if (!url.empty())
        t += " - " + url;
    return t;
}

} // namespace

ENetError::ENetError(const std::string& reason, const std::string& url, long status, std::string body)
    : Exception(Texto(reason, UrlSemCredenciais(url), status)), reason_(reason), url_(UrlSemCredenciais(url)),
      status_(status), body_(std::move(body)) {}

std::string UrlSemCredenciais(const std::string& url) {
    const size_t esquema = url.find("://");
    const size_t inicio = esquema == std::string::npos ? 0 : esquema + 3;
    const size_t fim = url.find_first_of("/?#", inicio);
    const size_t arroba = url.rfind('@', fim == std::string::npos ? std::string::npos : fim);
    if (arroba == std::string::npos || arroba < inicio)
        return url;
    return url.substr(0, inicio) + url.substr(arroba + 1);
}
