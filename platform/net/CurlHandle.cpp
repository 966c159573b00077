#include "platform/net/CurlHandle.h"

#include "platform/net/NetError.h"

#include <new>

namespace {

void InitCurl() {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK)
        throw ENetError(std::string("Falha ao iniciar a biblioteca de rede: ") + curl_easy_strerror(init), "");
}

} // namespace

TCurlHandle::TCurlHandle() {
    InitCurl();
    curl_ = curl_easy_init();
    if (curl_ == nullptr)
        throw std::bad_alloc();
    Set(CURLOPT_ERRORBUFFER, error_);
    // CURLOPT_NOSIGNAL stays off: libcurl then keeps SIGPIPE away from the host program while a TLS
    // peer that hung up is written to (the resolver is threaded, so no alarm signal is used).
    Set(CURLOPT_SSL_VERIFYPEER, 1L);
    Set(CURLOPT_SSL_VERIFYHOST, 2L);
}

TCurlHandle::~TCurlHandle() {
    curl_easy_cleanup(curl_);
}

void TCurlHandle::Check(CURLcode code) {
    if (code != CURLE_OK)
        throw ENetError(std::string("Opção de rede recusada: ") + curl_easy_strerror(code), "");
}

void TCurlHandle::Perform(const std::string& url, const std::string& detail) {
    error_[0] = '\0';
    const CURLcode code = curl_easy_perform(curl_);
    if (code == CURLE_OK)
        return;
    std::string reason = error_[0] != '\0' ? std::string(error_) : std::string(curl_easy_strerror(code));
    if (!detail.empty())
        reason += ": " + detail;
    if (code == CURLE_OPERATION_TIMEDOUT)
        throw ENetTimeout("Tempo esgotado na comunicação: " + reason, url);
    throw ENetError("Falha na comunicação: " + reason, url);
}

void TCurlList::Add(const std::string& line) {
    curl_slist* novo = curl_slist_append(list_, line.c_str());
    if (novo == nullptr)
        throw std::bad_alloc();
    list_ = novo;
}
