/*
 * Declares the generator of Sintegra files and the set of steps it may skip. A caller constructs
 * TSintegra, which connects at once, adjusts the public option fields if needed and calls one of
 * the two generating methods. The options say which records are wanted, while the exclusion set,
 * rewritten by each generating method, switches single steps off. The private methods share the
 * state of one run through FDm and the fields at the end of the class, so one object can serve
 * only one generation at a time.
 */
#pragma once

#include "fiscal/paf/sintegra/KVDSintegra.h"
#include "fiscal/paf/sintegra/KVUArquivoSintegra.h"
#include "platform/rtl/TDateTime.h"

#include <bitset>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

// Steps of a generation that can be skipped, in the order of their bits.
enum TRegistroExcluido {
    // The position of each member is its bit in TSetOfRegistrosExcluidos::Bits, so inserting or
    // moving one changes the meaning of stored numbers.
    sfMontaQueryVenda,
    sfMontaQueryItensVenda,
    sfMontaQueryCompras,
    sfMontaQueryItensCompra,
    sfDeleteTwFis75,
    sfInsertTwFis75Compra,
    sfInsertTwFis75Venda,
    sfInsertTwFis75Inventario,
    sfInsertTwFis75Restituicao,
    sfMontaQueryDinIni,
    // Switches off MontaQueryDin60 as a whole, and with it every kind of record 60 line.
    sfMontaQueryExpFis,
    sfMontaQueryDin50c,
    sfMontaQueryDin54c,
    sfMontaQueryDin50v,
    sfMontaQueryDin53c,
    sfMontaQueryDin53v,
    sfMontaQueryDin54v,
    sfMontaQueryDin61v,
    sfMontaQueryDin61rv,
    sfMontaQueryDin70c,
    sfMontaQueryInventario,
    sfMontaQueryDin74Inventario,
    sfMontaQueryDin75,
    sfMontaQueryDin88SP02,
    sfMontaQueryDin88SP03,
    sfMontaQueryDin88SP04,
    sfMontaQueryDin88STES,
    sfMontaQueryDin88STITNF,
    sfMontaQuerydinFil,
};
// Holds only while sfMontaQuerydinFil is the last member. A member added after it would be outside
// the bitset, and set() would throw std::out_of_range.
inline constexpr int kQuantidadeRegistrosExcluidos = sfMontaQuerydinFil + 1;

class TSetOfRegistrosExcluidos {
public:
    TSetOfRegistrosExcluidos() = default;
    TSetOfRegistrosExcluidos(std::initializer_list<TRegistroExcluido> pMembros) {
        for (auto m : pMembros)
            Include(m);
    }
    void Include(TRegistroExcluido m) { FBits.set(m); }
    void Exclude(TRegistroExcluido m) { FBits.reset(m); }
    bool Contains(TRegistroExcluido m) const { return FBits.test(m); }
    void Clear() { FBits.reset(); }
    bool Empty() const { return FBits.none(); }
    // Compras is bit 2 and ItensCompra bit 3, so a set of these two gives 4 + 8 = 12. The 29 bits
    // fit an unsigned long of 32 bits, so to_ulong cannot overflow.
    unsigned long Bits() const { return FBits.to_ulong(); }
    bool operator==(const TSetOfRegistrosExcluidos&) const = default;

private:
    std::bitset<kQuantidadeRegistrosExcluidos> FBits;
};

// Progress of an interactive generation: the step done and the number of steps.
using TProgressoSintegra = std::function<void(int pPasso, int pTotal)>;

// Generates the Sintegra file of one branch and period over a connection of its own.
class TSintegra {
public:
    // Calls of Passo for one file: 4 in the loop of Gera and 28 in MontaConsultas. They stand
    // outside the conditions, so skipped steps count too. Adding or removing a call means changing
    // this number.
    static constexpr int kPassos = 32;

    // Every option; interactive (messages through the message answerer, progress through Progressbar).
    TSintegra(const std::string& pFilial, const std::string& pTiposParaValidacao, const std::string& pUsuario,
              const std::string& pSenha, const std::string& pTipoBanco, const std::string& pDataBase,
              const std::string& pServidor, TDateTime pDataIni, TDateTime pDataFim, const std::string& pPath,
              bool pCheckInventario, bool pCheckVendas, bool pCheckFretes, bool pCheckCompras, bool pCb_54,
              bool pCb_60i, bool pCb_60d, bool pCb_60r, bool pCb_61r, bool pRegistrosMultiplos, int pRgGerencial,
              TDateTime pDataInventario, bool pCb_88STES_88STITNF);
    // The sales file in the background: no messages, one file.
    TSintegra(const std::string& pFilial, const std::string& pUsuario, const std::string& pSenha,
              const std::string& pTipoBanco, const std::string& pDataBase, const std::string& pServidor,
              TDateTime pDataIni, TDateTime pDataFim, const std::string& pPath);
    virtual ~TSintegra();
    TSintegra(const TSintegra&) = delete;
    TSintegra& operator=(const TSintegra&) = delete;

    // Sales records only (no purchases, freight, inventory or substitution-tax records).
    void GeraSintegraVendasDoPeriodo();
    // The records the options ask for.
    void GeraSintegra();

    // The connection belongs to FDm; the reference must not be kept longer than this object.
    TDbConnection& Conn() { return FDm->DBSintegra; }
    // 0 Oracle, 1 PostgreSQL.
    int TipoBanco() const { return FDm->TipoBanco(); }

    std::string Filial;
    TDateTime DataIni;
    TDateTime DataFim;
    std::string Path;
    std::string TiposParaValidacao;
    bool CheckVendas = true;
    bool CheckCompras = false;
    bool CheckFretes = false;
    bool CheckInventario = false;
    bool Cb_54 = true;
    bool Cb_60i = true;
    bool Cb_60d = true;
    bool Cb_60r = true;
    bool Cb_61r = true;
    bool Cb_88STES_88STITNF = false;
    bool RegistrosMultiplos = false;
    int RgGerencial = 1;
    TDateTime DataInventario;
    TProgressoSintegra Progressbar;
    // Both generating methods overwrite this set, so a value assigned from outside does not reach
    // the run.
    TSetOfRegistrosExcluidos RegistrosExcluidos;
    // Besides hiding messages and progress, this decides which exception a failed file throws.
    bool ExecucaoEmBackgroud = true;

protected:
    // The writer of one output file.
    virtual std::unique_ptr<TArquivoSintegra> CriaArquivo(const std::string& pNome);

private:
    void Conecta(const std::string& pTipoBanco, const std::string& pUsuario, const std::string& pSenha,
                 const std::string& pDataBase, const std::string& pServidor);
    void Gera();
    std::string NomeArquivo(const std::string& pEstado) const;
    void LimpaTabelasTrabalho();
    void CalculaCustoMedio();
    void AtualizaTipoVenda();
    void MontaConsultas(const std::string& pEstado);
    void EscreveArquivo(const std::string& pNome, const std::string& pEstado);
    void EscreveRegistros(TArquivoSintegra& pArquivo, const std::string& pEstado);

    // The fills and record queries of the build step.
    void MontaQueryVenda(const std::string& pEstado);
    void MontaQueryItensVenda();
    void MontaQueryCompras(const std::string& pEstado);
    void MontaQueryItensCompra();
    void MontaQueryInventario();
    void InsereRestituicao();
    void InsereTwFis75Compra();
    void InsereTwFis75Venda();
    void InsereTwFis75Inventario();
    void MontaQueryDinIni();
    void MontaQueryDin60();
    void MontaQueryView(TDbQuery& pQuery, const std::string& pView, bool pFilialPeriodo, const std::string& pOrdem);

    void Executa(TDbQuery& pQuery);
    void Passo();
    void Mensagem(const std::string& pTexto, int pIcone) const;
    bool Excluido(TRegistroExcluido m) const { return RegistrosExcluidos.Contains(m); }
    // True when a record that lists sold products is wanted. InsereTwFis75Venda relies on it: with
    // all five options off, its two series conditions would contradict each other.
    bool ItensDeVenda() const { return Cb_54 || Cb_60d || Cb_60i || Cb_60r || Cb_61r; }
    // Period conditions of the statements: dates in the text as DD/MM/YYYY.
    std::string DataSQL(TDateTime pData) const;
    std::string PeriodoSQL(const std::string& pColuna) const;

    std::unique_ptr<TdmSintegra> FDm;
    // State and POREMP of the branch, read by Gera before the first file; both are empty when the
    // branch is not found.
    std::string FUfLoja;
    std::string FPorEmp;
    // Created by MontaQueryDin60 and removed by EscreveRegistros; 0 means that there is none to
    // remove.
    int FSequenciaRownum = 0;
    int FPasso = 0;
    bool calculado = false;
    bool calcula_custo_medio = false;
};
