#pragma once

#include <string>

// Connection data of the local vault database (the middleware store).
class TIniGuardaLocal {
public:
    std::string host;
    std::string database;
    std::string usuario;
    std::string senha;
};
