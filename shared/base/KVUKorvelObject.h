#pragma once

#include <string>

// Base of the domain records: a record identified by its key text.
class TKorvelObject {
public:
    explicit TKorvelObject(std::string pChave = std::string()) : Chave(std::move(pChave)) {}
    virtual ~TKorvelObject() = default;
    TKorvelObject(const TKorvelObject&) = default;
    TKorvelObject& operator=(const TKorvelObject&) = default;

    std::string Chave;
};
