#pragma once

// Empty base of the DAO factories.
class TFabricaDAO {
public:
    virtual ~TFabricaDAO() = default;
};
