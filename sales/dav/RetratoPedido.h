#pragma once

#include <string>
#include <vector>

class TDbConnection;

// The stored rows of one DAV as they were loaded or last concluded: the header, its items with their
// purchase links and details, and its additional services. The screen writes items while they are typed;
// undoing puts those rows back as they were here, so header and items agree again.
class TRetratoPedido {
public:
    // Reads the DAV's rows now.
    void Tira(TDbConnection& pDb, const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed);
    void Esquece() noexcept;
    bool Tirado() const noexcept { return !CodFil.empty(); }
    bool De(const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed) const;
    // Writes the rows back in one transaction when they changed since; false when nothing changed.
    bool Repoe(TDbConnection& pDb);

private:
    std::vector<std::string> Le(TDbConnection& pDb) const;

    std::string CodFil, TipPed, NumPed;
    std::vector<std::string> Linhas;
};
