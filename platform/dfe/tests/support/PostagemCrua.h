#pragma once

// The floors of the sending benchmarks: a SOAP envelope posted straight through libcurl over the company's test
// certificate, as the stand-ins expect it.

#include "platform/testsupport/TestCertificates.h"

#include <curl/curl.h>

#include <optional>
#include <string>
#include <vector>

namespace korvel::test {

// The envelope posted to pUrl with the given headers (TLS 1.2, the test CA, a 10 s time-out); the answer, or nothing
// when the transfer failed.
inline std::optional<std::string> PostaCru(const std::string& pUrl, const std::string& pEnvelope,
                                           const std::vector<std::string>& pCabecalhos) {
    const auto& certs = TestCertificates::Get();
    CURL* h = curl_easy_init();
    std::string resposta;
    curl_slist* cabecalhos = nullptr;
    for (const std::string& c : pCabecalhos)
        cabecalhos = curl_slist_append(cabecalhos, c.c_str());
    const auto acumula = +[](char* dados, size_t tamanho, size_t n, void* destino) {
        static_cast<std::string*>(destino)->append(dados, tamanho * n);
        return tamanho * n;
    };
    curl_easy_setopt(h, CURLOPT_URL, pUrl.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, pEnvelope.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(pEnvelope.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(h, CURLOPT_SSLCERT, certs.CompanyPkcs12.c_str());
    curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(h, CURLOPT_KEYPASSWD, certs.CompanyPkcs12Password.c_str());
    curl_easy_setopt(h, CURLOPT_CAINFO, certs.CaCert.c_str());
    curl_easy_setopt(h, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, acumula);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    const bool ok = curl_easy_perform(h) == CURLE_OK;
    curl_slist_free_all(cabecalhos);
    curl_easy_cleanup(h);
    if (!ok)
        return std::nullopt;
    return resposta;
}

// The NF-e batch authorisation posted raw; true when the stand-in authorised the batch.
inline bool PostaAutorizacaoCrua(const std::string& pUrl, const std::string& pEnvelope) {
    const auto resposta =
        PostaCru(pUrl, pEnvelope,
                 {"Content-Type: application/soap+xml; charset=utf-8; "
                  "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote\""});
    return resposta && resposta->find("<cStat>100</cStat>") != std::string::npos;
}

} // namespace korvel::test
