#pragma once

#include "platform/db/TDbQuery.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The record types with a counter of their own, in the order of the totals record.
inline constexpr std::array<int, 15> kTiposContados = {10, 11, 50, 51, 53, 54, 55, 60, 61, 70, 71, 74, 75, 88, 90};

// Lines of each record type written to a file; 60M, 60A, 60I, 60D and 60R count as 60, 61R as 61.
class TContadoresSintegra {
public:
    // Counts a line by its first two characters; false when the type has no counter.
    bool Conta(std::string_view pLinha);
    void Soma(int pTipo, int pQuantidade);
    int Contador(int pTipo) const;
    // Every counted line.
    int Total() const;
    void Zera() { FContadores.fill(0); }

private:
    std::array<int, 100> FContadores{};
};

// The totals records for the counters of the other records: "90", CNPJ and state registration, the
// types of the first line (50, 51, 54, 60, 61, 74, 75, 88) and of the second (53, 55, 70, 71) with their
// counts, "99" and the grand total on the last line, and the number of 90 lines in position 126.
// With nothing to list, one line with the total alone.
std::vector<std::string> MontaRegistros90(const std::string& pCgc, const std::string& pInsEst,
                                          const TContadoresSintegra& pContadores);

// The Sintegra text file: Windows-1252 lines ended by CR LF, counted by type.
class TArquivoSintegra {
public:
    explicit TArquivoSintegra(std::string pNome);
    virtual ~TArquivoSintegra();
    TArquivoSintegra(const TArquivoSintegra&) = delete;
    TArquivoSintegra& operator=(const TArquivoSintegra&) = delete;

    const std::string& Nome() const { return FNome; }
    // Creates or replaces the file and zeroes the counters; EFCreateError when it cannot be made.
    void Abre();
    // The LINHA of every row, in the order of the query.
    void EscreveConsulta(TDbQuery& pConsulta);
    // An empty line is written and not counted; a type without counter is written, not counted,
    // and passed to OnTipoSemContador.
    void EscreveLinha(std::string_view pLinha);
    // The totals records; they count themselves.
    void EscreveRegistros90(const std::string& pCgc, const std::string& pInsEst);
    // Flushes and closes; EInOutError when the data did not reach the file.
    void Fecha();
    // Closes without flushing and removes the file.
    void Descarta() noexcept;

    const TContadoresSintegra& Contadores() const { return FContadores; }
    std::function<void(const std::string& pTipo)> OnTipoSemContador;

protected:
    // Writes the bytes of one line with its CR LF.
    virtual void Grava(std::string_view pBytes);

private:
    struct TFecha {
        void operator()(std::FILE* f) const noexcept { std::fclose(f); }
    };
    std::string FNome;
    std::unique_ptr<std::FILE, TFecha> FArquivo;
    std::vector<char> FBuffer;
    std::string FLinha;
    TContadoresSintegra FContadores;
};
