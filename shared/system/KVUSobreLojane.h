#pragma once

#include <string>

// Version of this build of the system and the database version it requires. Every instance reads
// and writes the same process-wide values.
class TSobreLojane {
public:
    // The one instance, filled with this build's values on first use.
    static TSobreLojane& GetSobreLojane();
    // Puts this build's values back (start-up and tests).
    static void Restaura();

    std::string SistemaVersao() const;
    void SetSistemaVersao(const std::string& v);
    int SistemaRelease() const;
    void SetSistemaRelease(int v);
    int SistemaBuild() const;
    void SetSistemaBuild(int v);
    // Lowest KV_IDF.VERBAS the connection objects accept.
    int BancoVersao() const;
    void SetBancoVersao(int v);
    int BancoRelease() const;
    void SetBancoRelease(int v);
    int PreparacaoMinima() const;
    void SetPreparacaoMinima(int v);
    std::string DescricaoVersao() const;
    void SetDescricaoVersao(const std::string& v);

private:
    TSobreLojane() = default;
};
