/*
 * Turns sold items into hardware pieces and joins these into kits, each priced from its pieces. A
 * caller feeds sales to TMPBem through AddNew or Add, runs Calcular once they are in, then reads
 * the kits and the items they used, and can empty the results with Reiniciar. A THardware shares
 * ownership of the item it came from, and a TConjunto owns its pieces, so holding a kit keeps the
 * whole chain alive. Price ceilings come either from the benefit table or from built-in figures,
 * and TipoConn tells which are in use.
 */
#pragma once

#include "platform/rtl/TDateTime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// MP-Bem benefit: hardware pieces of sold items grouped greedily into the kits of incisos I to VIII.

enum class TTipoMpb { tpMpbGeral = 0, tpConjuntoCPUTecladoMouse = 1, tpTablet = 2, tpSmartPhone = 3, tpRoteador = 4 };
enum class TEmConjunto { ecAvulso = 0, ecCPUTecladoMouse = 1, ecAllInOne = 2 };
// tpSemDB says that the built-in ceilings are in use, not that no connection exists: an open
// database lacking the TD_MPB feature row also reports it.
enum class TTipoConn { tpConnDB = 0, tpSemDB = 1 };

class TItemFiscal {
public:
    TTipoMpb TipoMPB = TTipoMpb::tpMpbGeral;
    TDateTime Data;
    bool PPB = false;
    std::string Codigo;
    int CodigoNCM = 0;
    std::string Descricao;
    int Quantidade = 0;
    int QuantidadeAproveitada = 0;
    double ValorUnitario = 0;

    // Counts one unit per call, so an item of quantity 2 whose two units both end up in kits
    // reaches 2.
    void AumentarQtdeAproveitada() { ++QuantidadeAproveitada; }
};

using TItemFiscalList = std::vector<std::shared_ptr<TItemFiscal>>;

// One physical unit of a sold item. The destructor is virtual because pieces are deleted through
// pointers to this base.
class THardware {
public:
    THardware(std::shared_ptr<TItemFiscal> item, double valorUnitario);
    virtual ~THardware() = default;

    bool Aproveitado = false;
    double ValorUnitario = 0;
    bool PPB = false;
    TDateTime Data;
    const TItemFiscal& ItemPai() const { return *FItemPai; }
    // Writable access lets work on a piece update the item that its sibling pieces share, such as
    // the used quantity.
    TItemFiscal& ItemPai() { return *FItemPai; }

    TEmConjunto QualConjuntoPertence() const;

private:
    std::shared_ptr<TItemFiscal> FItemPai;
};

// The generated classes inherit the constructor and add no members, so a piece's kind is carried
// by its type alone. The macro leaves out the final semicolon, which each use supplies.
#define KORVEL_MPB_PIECE(Name)                                                                                         \
    class Name final : public THardware {                                                                              \
    public:                                                                                                            \
        using THardware::THardware;                                                                                    \
    }
KORVEL_MPB_PIECE(TCPU);
KORVEL_MPB_PIECE(TMonitor);
KORVEL_MPB_PIECE(TTeclado);
KORVEL_MPB_PIECE(TMouse);
KORVEL_MPB_PIECE(TNotebook);
KORVEL_MPB_PIECE(TModem);
KORVEL_MPB_PIECE(TTablet);
KORVEL_MPB_PIECE(TSmartphone);
KORVEL_MPB_PIECE(TRoteador);
#undef KORVEL_MPB_PIECE

using THardwareList = std::vector<std::unique_ptr<THardware>>;

// A kit: its pieces belong to it; QTDITE counts identical kits.
class TConjunto {
public:
    virtual ~TConjunto() = default;
    std::string Chave;
    // Starts at 1 because the first kit counts itself; a second identical one raises it to 2
    // instead of adding another entry.
    int QTDITE = 1;
    void AumentaQuantidade() { ++QTDITE; }

    virtual double GetValorConjunto() const = 0;
    virtual bool IsConjuntoValido() const = 0;
    // The inciso's Roman numeral, "I" to "VIII".
    virtual const char* Inciso() const = 0;

    const THardwareList& Pecas() const { return FPecas; }
    // Takes ownership and appends, so the call order is the order of Pecas.
    void AdicionaPeca(std::unique_ptr<THardware> peca) { FPecas.push_back(std::move(peca)); }

protected:
    double SomaPecas() const;
    THardwareList FPecas;
};

// Kit classes; pieces in the order of the kit's key.
class TConjuntoIncisoI final : public TConjunto {
public:
    double GetValorConjunto() const override { return SomaPecas(); }
    // The limit is inclusive: 2000 passes and 2000.01 does not. It is a constant that ignores
    // TD_MPB, so a 1500 kit still passes here when the table's ceiling is 1000.
    bool IsConjuntoValido() const override { return GetValorConjunto() <= 2000; }
    const char* Inciso() const override { return "I"; }
};
class TConjuntoIncisoII final : public TConjunto {
public:
    double GetValorConjunto() const override { return SomaPecas(); }
    bool IsConjuntoValido() const override { return GetValorConjunto() <= 4000; }
    const char* Inciso() const override { return "II"; }
};
class TConjuntoIncisoIII final : public TConjunto {
public:
    double GetValorConjunto() const override { return SomaPecas(); }
    bool IsConjuntoValido() const override { return GetValorConjunto() <= 4000; }
    const char* Inciso() const override { return "III"; }
};
class TConjuntoIncisoIV final : public TConjunto {
public:
    double GetValorConjunto() const override { return SomaPecas(); }
    // A CPU at 1500, a keyboard at 50 and a mouse at 30 sum to 1580 and pass.
    bool IsConjuntoValido() const override { return GetValorConjunto() <= 2100; }
    const char* Inciso() const override { return "IV"; }
};
class TConjuntoIncisoV final : public TConjunto {
public:
    double GetValorConjunto() const override { return SomaPecas(); }
    // Sets no price limit, as in incisos VI to VIII; a ceiling for these kits has to be applied
    // outside the kit class.
    bool IsConjuntoValido() const override { return true; }
    const char* Inciso() const override { return "V"; }
};
class TConjuntoIncisoVI final : public TConjunto {
public:
    double GetValorConjunto() const override { return SomaPecas(); }
    bool IsConjuntoValido() const override { return true; }
    const char* Inciso() const override { return "VI"; }
};
class TConjuntoIncisoVII final : public TConjunto {
public:
    double GetValorConjunto() const override { return SomaPecas(); }
    bool IsConjuntoValido() const override { return true; }
    const char* Inciso() const override { return "VII"; }
};
class TConjuntoIncisoVIII final : public TConjunto {
public:
    double GetValorConjunto() const override { return SomaPecas(); }
    bool IsConjuntoValido() const override { return true; }
    const char* Inciso() const override { return "VIII"; }
};

using TConjuntoList = std::vector<std::shared_ptr<TConjunto>>;

// A row of TD_MPB.
struct TInciso {
    int CODTAB = 0;
    std::string DESMPB;
    double VLRMAX = 0;
    bool MPBATI = false;
};
using TIncisoList = std::vector<TInciso>;

// Only declared here, so users of this header need not include the database classes.
class TDbConnection;

class TMPBem {
public:
    // An empty server means no database: the built-in ceilings apply.
    TMPBem(const std::string& pServidor, const std::string& pDataBase, const std::string& pServerType,
           const std::string& pUserName, const std::string& pPassword);
    // Reads the benefit table through an open connection the caller keeps.
    explicit TMPBem(TDbConnection& conexao);
    TMPBem();
    // Must be defined where TDbConnection is a complete type, because FDB deletes one.
    ~TMPBem();
    TMPBem(const TMPBem&) = delete;
    TMPBem& operator=(const TMPBem&) = delete;

    void AddNew(int pCodigoNCM, double pValorUnitario, int pQuantidade, const std::string& pDescricao,
                const std::string& pCodigo, TDateTime pData, const std::string& pTipMPB, bool pPPB);
    void Add(std::shared_ptr<TItemFiscal> pItemFiscal);
    void Calcular();

    // Kits and items stay valid for the caller after Reiniciar or destruction of the classifier.
    const TConjuntoList& GetConjuntosFormados() const { return FConjuntoListResult; }
    const TItemFiscalList& GetItensAproveitados() const { return FItemListResult; }
    // Empties the list behind GetConjuntosFormados, so a caller who still needs the kits copies
    // that list first.
    void Reiniciar();

    // Ignores letter case in the name and gives 0 for an unknown one, a ceiling that only free
    // pieces meet.
    double GetVLRMAXInciso(const std::string& Nome) const;
    TTipoConn TipoConn() const { return FTipoConn; }

private:
    void CarregaIncisos(TDbConnection& conexao);
    double Teto(int inciso) const;
    void IncisoUnico(THardwareList& lista, int inciso, const std::function<std::shared_ptr<TConjunto>()>& novo);
    void IncisoIII();
    void IncisoIV();
    void RegistraConjunto(std::shared_ptr<TConjunto> conjunto);

    TTipoConn FTipoConn = TTipoConn::tpSemDB;
    // Holds only a connection this object owns; one lent by the caller must not be put here, or it
    // would be deleted twice.
    std::unique_ptr<TDbConnection> FDB;
    TConjuntoList FConjuntoListResult;
    TItemFiscalList FItemListResult;
    // A piece has a single owner, so it sits in one of these lists or in a kit, never both; moving
    // it out leaves a null slot until that is erased.
    THardwareList FListaCPU, FListaMonitor, FListaMouse, FListaNotebook, FListaTablet, FListaModem, FListaTeclado,
        FListaSmartphone, FListaRoteador;
    TIncisoList FIncisoList;
};
