#pragma once

#include <memory>

// Root of the data-access objects, so that a controller can own one of any class.
class TObjetoDAO {
public:
    virtual ~TObjetoDAO() = default;
};

// Through it the DAOs of one connection reach the shared utility DAO, which it owns.
class TControlador {
public:
    TObjetoDAO* UtilBancoDAO() const noexcept { return FUtilBancoDAO.get(); }
    void SetUtilBancoDAO(std::unique_ptr<TObjetoDAO> pDAO) { FUtilBancoDAO = std::move(pDAO); }

private:
    std::unique_ptr<TObjetoDAO> FUtilBancoDAO;
};
