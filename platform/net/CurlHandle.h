#pragma once

#include <curl/curl.h>

#include <string>

// One libcurl easy handle with its error buffer; the library is initialised once per process.
class TCurlHandle {
public:
    TCurlHandle();
    ~TCurlHandle();
    TCurlHandle(const TCurlHandle&) = delete;
    TCurlHandle& operator=(const TCurlHandle&) = delete;

    CURL* get() const noexcept { return curl_; }
    template <typename T> void Set(CURLoption option, T value) { Check(curl_easy_setopt(curl_, option, value)); }

    // Runs the transfer; a failure raises ENetError (ENetTimeout for a time-out) naming url.
    void Perform(const std::string& url, const std::string& detail = {});

private:
    void Check(CURLcode code);

    CURL* curl_;
    char error_[CURL_ERROR_SIZE] = {};
};

// A libcurl header list, freed with its owner.
class TCurlList {
public:
    TCurlList() = default;
    ~TCurlList() { curl_slist_free_all(list_); }
    TCurlList(const TCurlList&) = delete;
    TCurlList& operator=(const TCurlList&) = delete;
    void Add(const std::string& line);
    curl_slist* get() const noexcept { return list_; }

private:
    curl_slist* list_ = nullptr;
};
